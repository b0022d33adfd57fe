/*
 * Shows the data map in a dialog and opens the editors behind it. reload() builds the map and
 * hands its areas to the two views, then fills the legend, the tab titles and the warning list. An
 * activated cell or list entry ends in openSource(), which runs the opener and reloads. The views
 * point into m_map, so they are detached before it is replaced. The free functions choose the
 * editor for a source, write the report and add the two main window buttons.
 */
#include "datamap/ui/data_map_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "datamap/messages.h"
#include "datamap/ui/data_map_view.h"
#include "mbus/ui/tf_meter_bus.h"
#include "report/io/report_pdf.h"
#include "shell/messages.h"
#include "shell/ui/app_context.h"
#include "shell/ui/file_dialog_service.h"
#include "shell/ui/message_service.h"
#include "tables/can_info.h"
#include "tables/table_registry.h"
#include "tables/ui/can_info_dialog.h"
#include "tables/ui/devicenet_offset_dialog.h"
#include "tables/ui/table_dialog.h"
#include "tables/ui/table_grid.h"

namespace tess {
namespace {

// List entries carry the direction and the source's index.
constexpr int kDirectionRole = Qt::UserRole;
constexpr int kSourceRole = Qt::UserRole + 1;

// The end shown is inclusive: start 4 with length 3 gives "4-6", and a length of 0 or 1 gives the
// start alone.
QString bytesText(long long start, long long length) {
  return length <= 1 ? QString::number(start)
                     : QStringLiteral("%1-%2").arg(start).arg(start + length - 1);
}

// Reports the error itself, so a caller has nothing to do but return on false.
bool projectValid(AppContext& context, QWidget* parent) {
  if (context.active().isActive()) return true;
  context.messages().error(parent, QString::fromUtf8(msg::kProjectNotValid));
  return false;
}

} // namespace

DataMapDialog::DataMapDialog(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
  setObjectName(QStringLiteral("TFData_Map"));
  setWindowTitle(tr("Data Map"));
  // The default opener; openSource() goes through this member, so a replacement takes effect for
  // cells and list entries alike.
  m_opener = [this](const MapSource& s) { openSourceDialog(m_context, this, s); };
  auto* layout = new QVBoxLayout(this);
  m_legend = new QLabel(this);
  m_legend->setObjectName(QStringLiteral("L_Legend"));
  m_legend->setWordWrap(true);
  layout->addWidget(m_legend);
  m_pages = new QTabWidget(this);
  m_pages->setObjectName(QStringLiteral("PC_Arrays"));
  for (const MapDirection d : {MapDirection::Input, MapDirection::Output}) {
    auto* view = new DataMapView(this);
    view->setObjectName(d == MapDirection::Input ? QStringLiteral("DM_Input")
                                                 : QStringLiteral("DM_Output"));
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(view);
    // The view sets its own size in setArea(), so the scroll area must not stretch it.
    scroll->setWidgetResizable(false);
    // Focus given to the scroll area passes to the view, whose key handler moves the current byte.
    scroll->setFocusProxy(view);
    // The title stays empty until reload() knows the array's size. Input must be added first, as
    // reload() addresses the tabs as 0 and 1.
    m_pages->addTab(scroll, QString());
    (d == MapDirection::Input ? m_input : m_output) = view;
    connect(view, &DataMapView::cellActivated, this,
            [this, d](long long byte) { openCell(d, byte); });
    connect(view, &DataMapView::currentChanged, this,
            [this, d](long long byte) { showCurrent(d, byte); });
  }
  layout->addWidget(m_pages, 1);
  m_cell = new QLabel(this);
  m_cell->setObjectName(QStringLiteral("L_Cell"));
  m_cell->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_cell->setMinimumHeight(3 * fontMetrics().height());
  m_cell->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  layout->addWidget(m_cell);
  auto* listCaption = new QLabel(tr("&Overlaps and bytes beyond the arrays:"), this);
  layout->addWidget(listCaption);
  m_warnings = new QListWidget(this);
  m_warnings->setObjectName(QStringLiteral("LB_Overlaps"));
  m_warnings->setMaximumHeight(8 * fontMetrics().height());
  listCaption->setBuddy(m_warnings);
  layout->addWidget(m_warnings);
  connect(m_warnings, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    const auto d = static_cast<MapDirection>(item->data(kDirectionRole).toInt());
    // The index counts within the sources of the entry's own direction, so both stored values are
    // needed to find the source. An index outside that list opens nothing.
    const int index = item->data(kSourceRole).toInt();
    const MapArea& a = m_map.area(d);
    if (index >= 0 && index < static_cast<int>(a.sources.size()))
      openSource(a.sources[static_cast<std::size_t>(index)]);
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  auto* refresh = buttons->addButton(tr("&Refresh"), QDialogButtonBox::ActionRole);
  refresh->setObjectName(QStringLiteral("Btn_Refresh"));
  buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("Btn_Close"));
  connect(refresh, &QPushButton::clicked, this, &DataMapDialog::reload);
  // The Close button has the reject role, so its click arrives here as rejected.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // The hint works before an area is set, because its width depends on the geometry alone: 44 + 32
  // * 18 + 2 = 622, plus 60 gives 682 pixels.
  resize(m_input->sizeHint().width() + 60, 640);
  reload();
}

void DataMapDialog::reload() {
  // setArea() puts the current byte back to 0, so both positions are kept for restoring below.
  const long long inAt = m_input->current(), outAt = m_output->current();
  // Each view holds a pointer into m_map and cells computed from it. Detaching both first keeps a
  // view from pairing its old cells with the new map.
  m_input->setArea(nullptr);
  m_output->setArea(nullptr);
  m_map = buildDataMap(loadConfiguration(m_context.variant(), m_context.active().path));
  m_warnings->clear();
  // An error or a product without mapped rows puts its message in the legend's place. The loop
  // below runs in these cases too, so the views and tab titles match the new map.
  if (!m_map.error.empty()) {
    m_legend->setText(QString::fromStdString(m_map.error));
  } else if (!m_map.mapped) {
    m_legend->setText(tr(msg::kNoMappedRows));
  } else {
    QString legend;
    // The position in tables is the number a cell carries as its table, so the swatch and the
    // cells get the same colour.
    for (std::size_t t = 0; t < m_map.tables.size(); ++t)
      legend += QStringLiteral("<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;</span> "
                               "%2&nbsp;&nbsp; ")
                    .arg(QString::fromLatin1(mapTableColour(static_cast<int>(t))),
                         QString::fromStdString(m_map.tables[t].name).toHtmlEscaped());
    legend += QStringLiteral("<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;</span> %2")
                  .arg(QString::fromLatin1(kMapOverlapColour), tr("overlap"));
    m_legend->setText(legend);
  }
  for (const MapDirection d : {MapDirection::Input, MapDirection::Output}) {
    const MapArea& a = m_map.area(d);
    const bool input = d == MapDirection::Input;
    DataMapView* view = input ? m_input : m_output;
    view->setArea(&a);
    // setCurrent() clamps the old position: byte 150 becomes 99 if the array now has 100 bytes,
    // and the -1 of the first load becomes 0.
    view->setCurrent(input ? inAt : outAt);
    m_pages->setTabText(input ? 0 : 1,
                        (input ? tr("&Input (%1 bytes)") : tr("O&utput (%1 bytes)")).arg(a.size));
    const QString dir = input ? tr("input") : tr("output");
    // An overlap gets one entry for each of its sources, so that each can be opened from the list;
    // two sources sharing byte 7 give two entries. sources and sourceIndexes run in parallel.
    for (const MapOverlap& o : a.overlaps)
      for (std::size_t k = 0; k < o.sources.size(); ++k) {
        // The three texts go into one arg() call, so a "%1" within a source's text is not taken
        // for a place marker.
        auto* item = new QListWidgetItem(
            tr("Overlap, %1 byte %2: %3")
                .arg(dir, bytesText(o.start, o.length), QString::fromStdString(o.sources[k])),
            m_warnings);
        item->setForeground(QColor(QString::fromLatin1(kMapOverlapColour)));
        item->setData(kDirectionRole, static_cast<int>(d));
        item->setData(kSourceRole, o.sourceIndexes[k]);
      }
    // The direction and size fill %1 and %2 first, which leaves %3 and %4 for the last call with
    // its two texts.
    for (const MapRange& r : a.outside) {
      auto* item = new QListWidgetItem(
          tr("Beyond the %1 array (%2 bytes), byte %3: %4")
              .arg(dir)
              .arg(a.size)
              .arg(bytesText(r.start, r.length), QString::fromStdString(r.source)),
          m_warnings);
      item->setData(kDirectionRole, static_cast<int>(d));
      item->setData(kSourceRole, r.sourceIndex);
    }
  }
  // setCurrent() sends no signal if the byte is already current, such as 0 after setArea(), so the
  // text is written here explicitly.
  showCurrent(MapDirection::Input, m_input->current());
}

void DataMapDialog::showCurrent(MapDirection d, long long byte) {
  m_cell->setText(view(d)->cellText(byte));
}

// The text is updated before the checks, so activating an unused cell still describes it. Where
// sources overlap, the cell opens the first one; the others can be reached through the list.
void DataMapDialog::openCell(MapDirection d, long long byte) {
  showCurrent(d, byte);
  const std::vector<MapCell>& cells = view(d)->cells();
  if (byte < 0 || byte >= static_cast<long long>(cells.size())) return;
  const int source = cells[static_cast<std::size_t>(byte)].source;
  if (source < 0) return;
  openSource(m_map.area(d).sources[static_cast<std::size_t>(source)]);
}

// The source may be a reference into m_map, which reload() replaces, so it must not be used after
// that call.
void DataMapDialog::openSource(const MapSource& source) {
  m_opener(source);
  reload(); // the table may have changed
}

// Files with a dialog of their own are handled in the switch, the rest through their table schema.
// Each dialog is shown first, then moved to the row, and exec() blocks until it is closed.
void openSourceDialog(AppContext& context, QWidget* parent, const MapSource& source) {
  switch (source.file) {
  case ProjectFile::CanRecInfo:
  case ProjectFile::CanSendInfo: {
    CanInfoDialog dialog(context,
                         source.file == ProjectFile::CanRecInfo ? CanDirection::Receive
                                                                : CanDirection::Send,
                         parent);
    dialog.show();
    // Source rows count from 1, while this selection counts from 0: row 1 is frame 0.
    dialog.selectFrame(source.row - 1);
    dialog.exec();
    return;
  }
  case ProjectFile::DnetDefOff: {
    DeviceNetOffsetDialog dialog(context, parent);
    dialog.show();
    dialog.selectSlave(source.row - 1);
    // The page of the source's direction, the keyboard on its grid.
    QWidget* grid = dialog.byteGrid(source.section == "ByteIN");
    // Tab widgets can be nested, so every one is searched, and each page that contains the grid is
    // brought to the front.
    for (QTabWidget* tabs : dialog.findChildren<QTabWidget*>())
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(grid)) tabs->setCurrentIndex(i);
    grid->setFocus(Qt::OtherFocusReason);
    dialog.exec();
    return;
  }
  case ProjectFile::MBus: {
    TFMeter_Bus dialog(context, parent);
    dialog.show();
    dialog.selectItem(source.row - 1);
    dialog.exec();
    return;
  }
  default: break;
  }
  // A file without a schema opens nothing.
  const ListSchema* schema = findTableSchema(source.file);
  if (!schema) return;
  // The first grid stays chosen if no section matches.
  int grid = 0;
  for (std::size_t g = 0; g < schema->grids.size(); ++g)
    if (schema->grids[g].section == source.section) grid = static_cast<int>(g);
  TableDialog dialog(context, *schema, parent);
  dialog.show();
  // Unlike the selections above, this call gets the row as it is, counted from 1.
  dialog.showRow(grid, source.row);
  dialog.exec();
}

void saveReport(AppContext& context, QWidget* parent) {
  if (!projectValid(context, parent)) return;
  const QString file = context.fileDialogs().saveFileName(
      parent, QObject::tr("Report"),
      QString::fromStdString(
          (context.home().projects() / (context.active().name + "-report.pdf")).string()),
      QObject::tr("PDF (*.pdf);;HTML (*.html)"), QStringLiteral("pdf"));
  // An empty name means the file dialog was cancelled.
  if (file.isEmpty()) return;
  // Override cursors are stacked, so this one needs its matching restore. That comes before the
  // message boxes, which would otherwise show the wait cursor.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const Configuration config = loadConfiguration(context.variant(), context.active().path);
  const ReportDate date = todayForReport();
  const std::filesystem::path path = file.toStdString();
  // The file name's ending decides the format: .html and .htm in either case give HTML, and
  // anything else, even no ending, gives PDF.
  const std::string error = file.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
                                    file.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive)
                                ? writeReportHtml(config, context.lang(), date, path)
                                : writeReportPdf(config, context.lang(), date, path);
  QApplication::restoreOverrideCursor();
  if (!error.empty())
    context.messages().error(parent, QString::fromStdString(error));
  else
    context.messages().information(parent, QObject::tr("The report was written to %1.").arg(file));
}

// The positions are fixed: tops 112 and 156 with a height of 36 leave 8 pixels between the
// buttons.
void addDataMapButtons(QWidget& mainWindow, AppContext& context) {
  auto button = [&](const char* name, const QString& caption, int top) {
    auto* b = new QPushButton(caption, &mainWindow);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(516, top, 166, 36);
    return b;
  };
  QPushButton* map = button("Btn_Data_Map", QObject::tr("Data &Map"), 112);
  QPushButton* report = button("Btn_Report", QObject::tr("&Report"), 156);
  // The handlers keep references. The main window is also the connection's receiver, so its end
  // disconnects them, but the context must outlive the window.
  QObject::connect(map, &QPushButton::clicked, &mainWindow, [&context, &mainWindow] {
    if (!projectValid(context, &mainWindow)) return;
    DataMapDialog dialog(context, &mainWindow);
    dialog.exec();
  });
  QObject::connect(report, &QPushButton::clicked, &mainWindow,
                   [&context, &mainWindow] { saveReport(context, &mainWindow); });
}

} // namespace tess
