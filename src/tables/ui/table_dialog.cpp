/*
 * Runs a modal table editor whose grids, columns and buttons come from a schema. The cell text
 * lives in m_data, one entry per grid, and m_grids, m_models and m_copied share that index.
 * Showing the dialog reloads m_data from the file, the row tools change it directly and refresh
 * the model, and OK settles, checks and saves it before closing. The tools commit the open editor
 * first, so typed text is in m_data before rows are read or moved. Grids count from 0, rows and
 * schema columns from 1, and model column 0 holds the row number.
 */
#include "tables/ui/table_dialog.h"

#include <algorithm>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "shell/file_util.h"
#include "shell/messages.h"
#include "shell/ui/app_context.h"
#include "shell/ui/file_dialog_service.h"
#include "shell/ui/message_service.h"
#include "tables/csv_export.h"
#include "tables/table_registry.h"
#include "tables/table_text.h"
#include "tables/ui/dialog_frame.h"
#include "tables/ui/table_grid.h"
#include "tables/ui/table_model.h"

namespace tess {

namespace {

// Auto-default is off because QDialog would otherwise let Enter press a button, while Enter
// belongs to the grid here.
QPushButton* button(const char* name, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setAutoDefault(false);
  return b;
}

// The flag is a pointer to a bool member of GridDef, so one loop serves every row tool. One grid
// with the tool is enough for its button to exist; the page handler then enables it per page.
bool anyGrid(const ListSchema& s, bool GridDef::*flag) {
  for (const GridDef& g : s.grids)
    if (g.*flag) return true;
  return false;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

// Texts the language table has no entry for.
const char* const kDiscardChanges = "Discard the changes?";
const char* const kStrandedIntro =
    "These rows come after the end of the table and would not be saved:";
const char* const kStrandedChoices =
    "Move Up: the rows move up to close the gap and are saved with the others.\n"
    "Discard: the table is saved without them.\n"
    "Back to the Table: nothing is saved.";
const char* const kMoveUp = "Move Up";
const char* const kDiscard = "Discard";
const char* const kBackToTable = "Back to the Table";
const char* const kStrandedWhere = " (the table ends at row %1, whose \"%2\" cell is empty)";
const char* const kEmptyKeyCell = "Row %1 holds text but its \"%2\" cell is empty, so the table "
                                  "ends there. Fill in that cell or clear the row, then press OK "
                                  "again.";
const char* const kKeyWord = "key"; // a key column without a caption entry
const char* const kExportCsv = "Export CSV";
const char* const kCsvFilter = "CSV File (*.csv)";

// Gives "row 7" for {7} and "rows 7, 8, 12" for {7, 8, 12}. An empty list would give a bare "rows
// ", so the caller skips grids without such rows.
QString rowList(const std::vector<int>& rows) {
  QStringList numbers;
  for (const int r : rows)
    numbers << QString::number(r);
  return (rows.size() == 1 ? QStringLiteral("row ") : QStringLiteral("rows ")) +
         numbers.join(QStringLiteral(", "));
}

} // namespace

// Context and schema are kept by reference and must outlive the dialog. No file is read here: the
// grids start on an empty table, and loading waits for formShow.
TableDialog::TableDialog(AppContext& context, const ListSchema& schema, QWidget* parent)
    : QDialog(parent), m_context(context), m_schema(schema) {
  setObjectName(q(schema.dialogName));
  setModal(true);
  m_env.variant = context.variant();
  // The models below are each given m_data[i], so the table needs its entry per grid before the
  // loop starts.
  m_data = emptyTable(schema, m_env);

  auto* layout = new QVBoxLayout(this);
  const DialogHeading heading = addDialogHeading(this, layout);
  m_code = heading.code;
  m_desc = heading.desc;

  if (schema.grids.size() > 1) {
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(m_pages, 1);
  }
  for (size_t i = 0; i < schema.grids.size(); ++i) {
    const GridDef& def = schema.grids[i];
    auto* grid = new TableGrid(this);
    grid->setObjectName(q(def.objectName));
    auto* model = new TableModel(def, m_data[i], context.lang(), grid);
    grid->setTableModel(model);
    if (def.rowLabel)
      model->setRowLabel(
          [this, i](int row) { return q(m_schema.grids[i].rowLabel(m_data[i], row)); });
    grid->setJumpEnabled([this] { return m_context.settings().enableJumpFieldTables; });
    grid->setAutoSizeEnabled([this] { return m_context.settings().doubleClickAutoSize; });
    if (m_pages) {
      auto* page = new QWidget(m_pages);
      page->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
      auto* pl = new QVBoxLayout(page);
      pl->setContentsMargins(0, 0, 0, 0);
      pl->addWidget(grid);
      m_pages->addTab(page, QString());
    } else {
      layout->addWidget(grid, 1);
    }
    m_grids.push_back(grid);
    m_models.push_back(model);
    // Edits made through a model arrive here. The row tools bypass this signal and set m_edited
    // themselves.
    connect(model, &TableModel::edited, this, [this] { m_edited = true; });
  }
  m_copied.assign(schema.grids.size(), false);

  auto* buttons = new QHBoxLayout;
  if (anyGrid(schema, &GridDef::insertDelete)) {
    m_insert = button("Btn_InsRow", this);
    m_delete = button("Btn_DelRow", this);
    buttons->addWidget(m_insert);
    buttons->addWidget(m_delete);
    connect(m_insert, &QPushButton::clicked, this, &TableDialog::insertRowClick);
    connect(m_delete, &QPushButton::clicked, this, &TableDialog::deleteRowClick);
  }
  if (anyGrid(schema, &GridDef::copyPaste)) {
    m_copy = button("Btn_Copy_Row", this);
    m_paste = button("Btn_Paste_Row", this);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_paste);
    connect(m_copy, &QPushButton::clicked, this, &TableDialog::copyRowClick);
    connect(m_paste, &QPushButton::clicked, this, &TableDialog::pasteRowClick);
  }
  if (anyGrid(schema, &GridDef::csvExport)) {
    m_csv = button("Btn_Export_CSV", this);
    buttons->addWidget(m_csv);
    connect(m_csv, &QPushButton::clicked, this, &TableDialog::exportCsvClick);
  }
  for (const FillButton& fill : schema.fillButtons) {
    QPushButton* b = button(fill.objectName, this);
    buttons->addWidget(b);
    m_fills.push_back(b);
    // The fill is captured by value, so the click does not depend on the loop's reference. m_fills
    // keeps the schema's order, which setLang relies on to match captions by index.
    connect(b, &QPushButton::clicked, this, [this, fill] { fillColumnClick(fill); });
  }
  buttons->addStretch(1);
  m_ok = button("Btn_OK", this);
  m_cancel = button("Btn_Cancel", this);
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  layout->addLayout(buttons);
  connect(m_ok, &QPushButton::clicked, this, &TableDialog::okClick);
  connect(m_cancel, &QPushButton::clicked, this, &TableDialog::reject);
  // Connected only after the pages, grids and buttons exist: adding the first tab already changes
  // the current page, and the handler would run on a half-built dialog. Tools that some grid lacks
  // are disabled while its page is shown.
  if (m_pages)
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
      focusGrid();
      const GridDef& g = m_schema.grids[static_cast<size_t>(currentGrid())];
      if (m_insert) m_insert->setEnabled(g.insertDelete);
      if (m_delete) m_delete->setEnabled(g.insertDelete);
      if (m_copy) m_copy->setEnabled(g.copyPaste);
      if (m_paste) m_paste->setEnabled(g.copyPaste);
      if (m_csv) m_csv->setEnabled(g.csvExport);
    });

  resize(schema.clientWidth, 560);
  connect(&context, &AppContext::languageChanged, this, &TableDialog::setLang);
  setLang();
}

TableDialog::~TableDialog() {
  // The views ask their models for rows while the dialog is hidden on its way down; they and
  // their models go before the data they show.
  hide();
  // Each model was created with its grid as parent, so deleting the grid takes the model along and
  // m_models only needs clearing.
  for (TableGrid* grid : m_grids)
    delete grid;
  m_grids.clear();
  m_models.clear();
}

// Pages are added in schema order, so the tab index is also the index into m_grids, m_models and
// m_data.
int TableDialog::currentGrid() const { return m_pages ? m_pages->currentIndex() : 0; }

// Sets every text again from the language table and can run at any time, also while the dialog is
// open. A negative entry number means there is no text and gives an empty string.
void TableDialog::setLang() {
  const LanguageTable& lang = m_context.lang();
  const DialogTexts& t = m_schema.texts;
  auto text = [&](int entry) { return entry >= 0 ? q(lang[entry]) : QString(); };
  setWindowTitle(text(t.caption));
  m_code->setText(m_context.softwareCode());
  m_desc->setText(text(t.description));
  m_ok->setText(text(t.ok));
  m_cancel->setText(text(t.cancel));
  if (m_insert) m_insert->setText(text(t.insertRow));
  if (m_delete) m_delete->setText(text(t.deleteRow));
  if (m_copy) m_copy->setText(text(t.copyRow));
  if (m_paste) m_paste->setText(text(t.pasteRow));
  // The language table has no entry for the export button.
  if (m_csv) m_csv->setText(t.exportCsv >= 0 ? text(t.exportCsv) : QString::fromLatin1(kExportCsv));
  for (size_t i = 0; i < m_fills.size(); ++i)
    m_fills[i]->setText(text(m_schema.fillButtons[i].captionEntry));
  if (m_pages)
    for (int i = 0; i < m_pages->count(); ++i)
      m_pages->setTabText(i, text(m_schema.grids[static_cast<size_t>(i)].pageCaptionEntry));
  for (TableModel* m : m_models)
    m->retranslate();
  // Comes after retranslate because the number column is measured from the model's caption, and
  // the drop-down items depend on the language too.
  applyColumns();
}

// Applies what depends on m_env or the language: page and column visibility, widths and drop-down
// items. Widths go back to the schema's values, so a column the user resized loses its size here.
void TableDialog::applyColumns() {
  const LanguageTable& lang = m_context.lang();
  for (size_t i = 0; i < m_grids.size(); ++i) {
    const GridDef& def = m_schema.grids[i];
    if (m_pages) m_pages->setTabVisible(static_cast<int>(i), !def.pageHidden(m_env));
    // The number column fits its caption ("Channel" in the DMX table).
    const QString numberCaption =
        m_models[i]->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString();
    // The width is the caption plus 14 pixels, but at least 40: a 50 pixel caption gives 64, while
    // a 20 pixel one gives 34 and so 40.
    m_grids[i]->setColumnWidth(
        0, std::max(40,
                    m_grids[i]->horizontalHeader()->fontMetrics().horizontalAdvance(numberCaption) +
                        14));
    // Model column c is schema column c - 1, since the number column comes first in the model
    // only.
    for (int c = 1; c <= def.columnCount(); ++c) {
      m_grids[i]->setColumnWidth(c, def.columns[static_cast<size_t>(c - 1)].width);
      m_grids[i]->setColumnHidden(c, def.hidden(c, m_env));
      QStringList items;
      for (const std::string& item :
           columnItems(def.columns[static_cast<size_t>(c - 1)], m_env, lang))
        items << q(item);
      m_models[i]->setItems(c, items);
    }
  }
}

// Starts a fresh session on the file's contents and drops whatever the dialog held before. m_env
// is renewed first because the empty table, the loading and the hidden pages and columns all
// depend on it.
void TableDialog::formShow() {
  m_env.variant = m_context.variant();
  m_env.parGen = readParGenFile(m_context.filePath(ProjectFile::ParGen));
  // An editor left open must finish on the old data; otherwise its text could land in the newly
  // loaded table. The edit mark this may set is cleared below.
  for (TableGrid* g : m_grids)
    g->commitOpenEditor();
  // The capacity may follow the general parameters (one row per channel).
  for (size_t i = 0; i < m_grids.size(); ++i)
    m_models[i]->beginResetModelPublic();
  m_data = emptyTable(m_schema, m_env);
  const LoadResult load = loadTable(m_schema, m_env, m_context.filePath(m_schema.file), m_data);
  for (size_t i = 0; i < m_grids.size(); ++i) {
    m_models[i]->setGridData(m_data[i]);
    m_models[i]->endResetModelPublic();
  }
  m_copied.assign(m_schema.grids.size(), false);
  m_rowOps.clear();
  m_edited = false;
  applyColumns();
  if (m_pages) m_pages->setCurrentIndex(0);
  for (size_t i = 0; i < m_grids.size(); ++i) {
    TableGrid* g = m_grids[i];
    g->scrollToTop();
    // Finds the first visible data column. If all are hidden, first ends at columnCount(), the
    // index is invalid and the grid has no current cell.
    int first = 1;
    while (first < m_models[i]->columnCount() && g->isColumnHidden(first))
      ++first;
    g->setCurrentIndex(g->model()->index(0, first));
  }
  focusGrid();
  // Reported last, when the grids are already consistent and hold whatever loadTable left in
  // m_data. The dialog stays usable after a failed load.
  if (!load.ok()) m_context.messages().error(this, q(load.error));
}

void TableDialog::focusGrid() {
  m_grids[static_cast<size_t>(currentGrid())]->setFocus(Qt::OtherFocusReason);
}

// An unknown grid is ignored, and so is a row outside the table, though the page has been switched
// by then. With a column of 0, as showRow passes it, the first visible column is taken.
void TableDialog::selectCell(int gridIndex, int row, int column) {
  if (gridIndex < 0 || gridIndex >= static_cast<int>(m_grids.size())) return;
  if (m_pages) m_pages->setCurrentIndex(gridIndex);
  TableGrid* grid = m_grids[static_cast<size_t>(gridIndex)];
  int c = column;
  // No column named (or a hidden one): the row's first visible data column.
  if (c < 1 || c >= m_models[static_cast<size_t>(gridIndex)]->columnCount() ||
      grid->isColumnHidden(c)) {
    c = 1;
    // Stops at the last column, so c stays valid even if every column is hidden. With four model
    // columns and 1 and 2 hidden, c becomes 3.
    while (c < m_models[static_cast<size_t>(gridIndex)]->columnCount() - 1 &&
           grid->isColumnHidden(c))
      ++c;
  }
  const QModelIndex index = grid->model()->index(row - 1, c);
  if (!index.isValid()) return;
  grid->setCurrentIndex(index);
  grid->scrollTo(index);
  grid->setFocus(Qt::OtherFocusReason);
}

void TableDialog::showEvent(QShowEvent* event) {
  // Spontaneous show events come from the window system, for example when a minimized window is
  // restored. Loading again then would throw away the user's edits.
  if (!event->spontaneous()) formShow();
  QDialog::showEvent(event);
}

// The open editor is committed before the rows shift, so its text stays with the row it was typed
// in. A selected row of 0 means no current cell, and nothing happens.
void TableDialog::insertRowClick() {
  const int gi = currentGrid();
  TableGrid* grid = m_grids[static_cast<size_t>(gi)];
  grid->commitOpenEditor();
  const int row = grid->selectedRow();
  if (row < 1) return;
  insertRow(m_schema.grids[static_cast<size_t>(gi)], m_data[static_cast<size_t>(gi)], row);
  // Only grid 0 has a follower file. The number is the row's position at this moment, so the
  // operations must be replayed in the order they were recorded.
  if (gi == 0) m_rowOps.push_back({RowOp::Insert, row});
  m_edited = true;
  m_models[static_cast<size_t>(gi)]->refreshAll();
}

void TableDialog::deleteRowClick() {
  const int gi = currentGrid();
  TableGrid* grid = m_grids[static_cast<size_t>(gi)];
  grid->commitOpenEditor();
  const int row = grid->selectedRow();
  if (row < 1) return;
  // The row number is appended to the question. Nothing is changed or recorded until the user
  // agrees.
  const QString question =
      q(m_context.lang()[m_schema.texts.deleteQuestion]) + QString::number(row);
  if (!m_context.messages().ask(this, question, MsgIcon::Question)) return;
  deleteRow(m_schema.grids[static_cast<size_t>(gi)], m_data[static_cast<size_t>(gi)], row);
  if (gi == 0) m_rowOps.push_back({RowOp::Delete, row});
  m_edited = true;
  m_models[static_cast<size_t>(gi)]->refreshAll();
}

void TableDialog::fillColumnClick(const FillButton& fill) {
  const int gi = currentGrid();
  m_grids[static_cast<size_t>(gi)]->commitOpenEditor();
  GridData& data = m_data[static_cast<size_t>(gi)];
  // The column is checked against the visible grid, which may have fewer columns than the fill
  // expects; then no cell is changed.
  if (fill.column < 1 || fill.column > m_schema.grids[static_cast<size_t>(gi)].columnCount())
    return;
  for (auto& row : data.rows)
    row[static_cast<size_t>(fill.column - 1)] = fill.value;
  m_edited = true;
  m_models[static_cast<size_t>(gi)]->refreshAll();
}

void TableDialog::copyRowClick() {
  const int gi = currentGrid();
  TableGrid* grid = m_grids[static_cast<size_t>(gi)];
  grid->commitOpenEditor();
  const int row = grid->selectedRow();
  if (row < 1) return;
  QStringList cells;
  for (const std::string& c : copyRow(m_data[static_cast<size_t>(gi)], row))
    cells << q(c);
  // The clipboard belongs to the context, not to this dialog, and holds a single row; a new copy
  // replaces the old one.
  m_context.rowClipboard() = {cells};
  m_context.rowClipboardSource() = q(m_schema.dialogName + "." + grid->objectName().toStdString());
  // At most one flag is set, matching the single row on the clipboard: with two grids, a copy on
  // grid 1 leaves {false, true}, even if grid 0 was copied from before.
  m_copied.assign(m_copied.size(), false);
  m_copied[static_cast<size_t>(gi)] = true;
}

void TableDialog::pasteRowClick() {
  const int gi = currentGrid();
  TableGrid* grid = m_grids[static_cast<size_t>(gi)];
  grid->commitOpenEditor();
  const int row = grid->selectedRow();
  if (row < 1) return;
  const LanguageTable& lang = m_context.lang();
  const QStringList clip =
      m_context.rowClipboard().isEmpty() ? QStringList() : m_context.rowClipboard().first();
  const GridDef& def = m_schema.grids[static_cast<size_t>(gi)];
  GridData& data = m_data[static_cast<size_t>(gi)];
  // The verdict is settled before any cell changes, from the target row, this grid's copy flag and
  // the number of cells on the clipboard. The two errors and a refused overwrite leave the table
  // as it was.
  switch (pasteVerdict(def, data, row, m_copied[static_cast<size_t>(gi)],
                       static_cast<size_t>(clip.size()))) {
  case PasteVerdict::NoCopy: m_context.messages().error(this, q(lang[1102])); return;
  case PasteVerdict::WrongShape: m_context.messages().error(this, q(lang[1101])); return;
  case PasteVerdict::AskOverwrite:
    if (!m_context.messages().ask(this, q(lang[1100]))) return;
    break;
  case PasteVerdict::Paste: break;
  }
  std::vector<std::string> cells;
  for (const QString& c : clip)
    cells.push_back(c.toStdString());
  pasteRow(data, row, cells);
  m_edited = true;
  m_models[static_cast<size_t>(gi)]->refreshAll();
}

void TableDialog::exportCsvClick() {
  const int gi = currentGrid();
  const GridDef& def = m_schema.grids[static_cast<size_t>(gi)];
  // The button is disabled on pages without export, but the method is public and can be called
  // directly, so the flag is tested again.
  if (!def.csvExport) return;
  m_grids[static_cast<size_t>(gi)]->commitOpenEditor();
  const LanguageTable& lang = m_context.lang();
  const QString dir = QString::fromStdString(m_context.active().path.string());
  const QString name = m_context.fileDialogs().saveFileName(
      this, QString(), dir, QString::fromLatin1(kCsvFilter), QStringLiteral("csv"));
  if (name.isEmpty()) return;
  // An existing file is replaced only on Yes; No and Cancel both end the export.
  if (QFileInfo::exists(name) &&
      m_context.messages().show(this, MsgIcon::Question, q(lang[1103]), MsgButtons::YesNoCancel) !=
          MsgAnswer::Yes)
    return;
  std::vector<std::string> captions;
  std::vector<bool> hidden;
  // Captions and hidden flags are built in step, one entry per schema column, so hidden columns
  // keep their place in both lists. A column without a caption entry gets an empty string.
  for (int c = 1; c <= def.columnCount(); ++c) {
    const int entry = def.columns[static_cast<size_t>(c - 1)].captionEntry;
    captions.push_back(entry >= 0 ? lang[entry] : std::string());
    hidden.push_back(def.hidden(c, m_env));
  }
  // The text comes from m_data, so edits not yet saved with OK are exported too.
  const std::string text =
      toWindows1252(csvText(def, m_data[static_cast<size_t>(gi)], captions, hidden));
  std::string error;
  if (!writeFileAtomic(std::filesystem::path(name.toStdString()), text, &error))
    m_context.messages().error(
        this, q(error.empty() ? msg::fileCannotBeWritten(name.toStdString()) : error));
}

// Works in a fixed order: commit editors, settle stranded rows, check, save, update the follower
// file, close. A failure up to the save returns false with m_edited and m_rowOps kept, so the next
// OK still knows what changed.
bool TableDialog::okClick() {
  for (TableGrid* g : m_grids)
    g->commitOpenEditor();
  if (!settleStrandedRows()) return false;
  if (m_schema.check) {
    // Opened before the check runs and read after it. A row of 0 means the check named no cell,
    // and the selection stays where it is.
    CheckSpotScope spot;
    const std::string message = m_schema.check(CheckContext{m_context.lang(), m_env}, m_data);
    if (!message.empty()) {
      m_context.messages().error(this, q(message));
      // The row checks know their cell: the engineer lands on it.
      if (spot.spot().row > 0) selectCell(spot.spot().grid, spot.spot().row, spot.spot().column);
      return false;
    }
  }
  const auto path = m_context.filePath(m_schema.file);
  std::string error;
  if (!saveTable(m_schema, m_env, path, m_data, &error)) {
    m_context.messages().error(this,
                               q(error.empty() ? msg::fileCannotBeWritten(path.string()) : error));
    return false;
  }
  // The rows of a file matched to these rows by position follow the inserts and deletes.
  if (m_schema.hasFollower && !m_rowOps.empty()) {
    const auto followPath = m_context.filePath(m_schema.follower);
    const int capacity = m_schema.grids[0].capacity(m_env);
    std::string followError;
    if (m_schema.followRows)
      followError = m_schema.followRows(m_env.variant, followPath, m_rowOps, capacity);
    else if (const ListSchema* follower = findListSchema(m_schema.follower))
      followError = followRowOps(*follower, m_env.variant, followPath, m_rowOps, capacity);
    if (!followError.empty()) m_context.messages().error(this, q(followError));
  }
  // Cleared once handed over, so that the same inserts and deletes are not applied to the follower
  // a second time.
  m_rowOps.clear();
  m_edited = false;
  accept();
  return true;
}

// The first pass only collects one line per visible grid and asks a single question for all of
// them. Rows move only after Move Up, and a second look then finds grids that still do not end
// cleanly. Hidden pages are left out throughout.
bool TableDialog::settleStrandedRows() {
  const LanguageTable& lang = m_context.lang();
  QStringList lines;
  for (size_t i = 0; i < m_grids.size(); ++i) {
    const GridDef& def = m_schema.grids[i];
    if (def.pageHidden(m_env)) continue;
    const std::vector<int> rows = strandedRows(def, m_data[i]);
    if (rows.empty()) continue;
    const int entry = def.columns[static_cast<size_t>(def.keyColumn - 1)].captionEntry;
    QString line = QStringLiteral("  ");
    if (m_pages) line += m_pages->tabText(static_cast<int>(i)) + QStringLiteral(": ");
    // For rows 12 and 13 with the end at row 10 and no caption entry, this gives: rows 12, 13 (the
    // table ends at row 10, whose "key" cell is empty).
    line += rowList(rows) + QString::fromLatin1(kStrandedWhere)
                                .arg(tableEnd(def, m_data[i]))
                                .arg(entry >= 0 ? q(lang[entry]) : QString::fromLatin1(kKeyWord));
    lines << line;
  }
  if (lines.isEmpty()) return true;
  const QString text = QString::fromLatin1(kStrandedIntro) + QLatin1Char('\n') +
                       lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
                       QString::fromLatin1(kStrandedChoices);
  const MsgAnswer answer =
      m_context.messages().choose(this, MsgIcon::Question, text,
                                  {QString::fromLatin1(kMoveUp), QString::fromLatin1(kDiscard),
                                   QString::fromLatin1(kBackToTable)});
  // Yes stands for Move Up and No for Discard, in the order of the labels. Any other answer, such
  // as closing the box, goes back to the table.
  if (answer == MsgAnswer::No) return true; // saved without them
  if (answer != MsgAnswer::Yes) {
    focusGrid();
    return false;
  }
  for (size_t i = 0; i < m_grids.size(); ++i) {
    const GridDef& def = m_schema.grids[i];
    if (def.pageHidden(m_env)) continue;
    m_models[i]->beginResetModelPublic();
    // closeRowGap runs for every visible grid, but only the rows it reports for grid 0 are
    // recorded, as deletes, so the follower file closes the same gap.
    for (const int row : closeRowGap(def, m_data[i]))
      if (i == 0) m_rowOps.push_back({RowOp::Delete, row});
    m_models[i]->endResetModelPublic();
  }
  // A row with text but an empty key cell still ends the table: it needs the key first.
  for (size_t i = 0; i < m_grids.size(); ++i) {
    const GridDef& def = m_schema.grids[i];
    if (def.pageHidden(m_env) || strandedRows(def, m_data[i]).empty()) continue;
    const int end = tableEnd(def, m_data[i]);
    const int entry = def.columns[static_cast<size_t>(def.keyColumn - 1)].captionEntry;
    // The cell is selected before the message, so the row it names is already in view behind it.
    selectCell(static_cast<int>(i), end, def.keyColumn);
    m_context.messages().error(
        this, QString::fromLatin1(kEmptyKeyCell)
                  .arg(end)
                  .arg(entry >= 0 ? q(lang[entry]) : QString::fromLatin1(kKeyWord)));
    return false;
  }
  return true;
}

void TableDialog::reject() {
  // Text still in an editor counts as an edit, so it is committed before m_edited is tested. A
  // dialog that is not visible closes without asking.
  for (TableGrid* g : m_grids)
    g->commitOpenEditor();
  if (m_edited && isVisible() &&
      !m_context.messages().ask(this, QString::fromLatin1(kDiscardChanges))) {
    focusGrid();
    return;
  }
  m_edited = false;
  QDialog::reject();
}

} // namespace tess
