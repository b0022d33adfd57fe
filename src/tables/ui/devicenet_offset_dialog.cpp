#include "tables/ui/devicenet_offset_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "shell/messages.h"
#include "shell/ui/app_context.h"
#include "shell/ui/message_service.h"
#include "tables/field_columns.h"
#include "tables/ui/dialog_frame.h"
#include "tables/ui/table_grid.h"
#include "tables/ui/table_model.h"

namespace tess {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

GridDef byteGridDef(const char* name, int byteCaption, int offsetCaption, int mnemonicCaption) {
  GridDef g;
  g.objectName = name;
  g.numberCaptionEntry = byteCaption;
  g.insertDelete = false;
  g.noKey = true;
  g.columns = {columns::list(offsetCaption, "Offset", 90, {}),
               columns::text(mnemonicCaption, "Mnemonic", 220)};
  return g;
}

QStringList offsetItems(int arraySize) {
  QStringList items;
  items.reserve(arraySize + 1);
  items << QStringLiteral("None");
  for (int i = 0; i < arraySize; ++i)
    items << QString::number(i);
  return items;
}

} // namespace

DeviceNetOffsetDialog::DeviceNetOffsetDialog(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
  setObjectName(QStringLiteral("TFDefOffset"));
  setModal(true);
  m_slaveDef.objectName = "ACG_DN_Slaves";
  m_slaveDef.numberCaptionEntry = 572;
  m_slaveDef.insertDelete = false;
  m_slaveDef.noKey = true;
  m_slaveDef.columns = {columns::text(573, "NB_IN", 100), columns::text(574, "NB_OUT", 100),
                        columns::text(575, "Mnemonic", 220)};
  m_inDef = byteGridDef("ACG_ByteIN", 576, 577, 578);
  m_outDef = byteGridDef("ACG_ByteOUT", 579, 580, 581);

  auto* layout = new QVBoxLayout(this);
  const DialogHeading heading = addDialogHeading(this, layout);
  m_code = heading.code;
  m_desc = heading.desc;

  const LanguageTable& lang = context.lang();
  m_select = new QLabel(this);
  m_select->setObjectName(QStringLiteral("L_Select_Slave"));
  layout->addWidget(m_select);
  m_slaveGrid = new TableGrid(this);
  m_slaveGrid->setObjectName(QStringLiteral("ACG_DN_Slaves"));
  m_slaveModel = new TableModel(m_slaveDef, m_slaveData, lang, m_slaveGrid);
  m_slaveModel->setRowLabel([this](int row) {
    return row >= 1 && row <= static_cast<int>(m_slaves.size())
               ? QString::number(m_slaves[static_cast<size_t>(row - 1)].id)
               : QString();
  });
  m_slaveGrid->setTableModel(m_slaveModel);
  m_slaveGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_slaveGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  layout->addWidget(m_slaveGrid, 2);

  m_hint1 = new QLabel(this);
  m_hint1->setObjectName(QStringLiteral("L_Select_Pos"));
  m_hint2 = new QLabel(this);
  m_hint2->setObjectName(QStringLiteral("L_Use_None"));
  layout->addWidget(m_hint1);
  layout->addWidget(m_hint2);

  m_pages = new QTabWidget(this);
  m_pages->setObjectName(QStringLiteral("PageControl1"));
  const auto makeByteGrid = [&](GridDef& def, GridData& data, TableModel*& model,
                                const char* sheet) {
    auto* page = new QWidget(m_pages);
    page->setObjectName(QLatin1String(sheet));
    auto* pl = new QVBoxLayout(page);
    pl->setContentsMargins(0, 0, 0, 0);
    auto* grid = new TableGrid(page);
    grid->setObjectName(q(def.objectName));
    model = new TableModel(def, data, lang, grid);
    model->setRowLabel([](int row) { return QString::number(row - 1); });
    grid->setTableModel(model);
    grid->setJumpEnabled([this] { return m_context.settings().enableJumpFieldTables; });
    grid->setAutoSizeEnabled([this] { return m_context.settings().doubleClickAutoSize; });
    grid->setColumnWidth(0, 50);
    for (int c = 1; c <= def.columnCount(); ++c)
      grid->setColumnWidth(c, def.columns[static_cast<size_t>(c - 1)].width);
    pl->addWidget(grid);
    m_pages->addTab(page, QString());
    return grid;
  };
  m_inGrid = makeByteGrid(m_inDef, m_inData, m_inModel, "TabSheet1");
  m_outGrid = makeByteGrid(m_outDef, m_outData, m_outModel, "TabSheet2");
  layout->addWidget(m_pages, 3);

  m_slaveGrid->setColumnWidth(0, 50);
  for (int c = 1; c <= m_slaveDef.columnCount(); ++c)
    m_slaveGrid->setColumnWidth(c, m_slaveDef.columns[static_cast<size_t>(c - 1)].width);
  connect(m_slaveGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) selectSlave(current.row());
          });

  const DialogButtons buttons = addOkCancelRow(this, layout);
  m_ok = buttons.ok;
  m_cancel = buttons.cancel;
  connect(m_ok, &QPushButton::clicked, this, &DeviceNetOffsetDialog::okClick);
  connect(m_cancel, &QPushButton::clicked, this, &DeviceNetOffsetDialog::reject);

  resize(560, 620);
  connect(&context, &AppContext::languageChanged, this, &DeviceNetOffsetDialog::setLang);
  setLang();
}

DeviceNetOffsetDialog::~DeviceNetOffsetDialog() = default;

void DeviceNetOffsetDialog::setLang() {
  const LanguageTable& lang = m_context.lang();
  setWindowTitle(q(lang[562]));
  m_code->setText(m_context.softwareCode());
  m_desc->setText(q(lang[563]));
  m_ok->setText(q(lang[564]));
  m_cancel->setText(q(lang[565]));
  m_select->setText(q(lang[566]));
  m_hint1->setText(q(lang[567]));
  m_hint2->setText(q(lang[568]) + QStringLiteral(" \"None\" ") + q(lang[569]));
  m_pages->setTabText(0, q(lang[570]));
  m_pages->setTabText(1, q(lang[571]));
  for (TableModel* m : {m_slaveModel, m_inModel, m_outModel})
    m->retranslate();
}

void DeviceNetOffsetDialog::formShow() {
  m_inGrid->commitOpenEditor();
  m_outGrid->commitOpenEditor();
  const ParGenFile parGen = readParGenFile(m_context.filePath(ProjectFile::ParGen));
  m_arrayIn = dnetArraySize(parGen, true);
  m_arrayOut = dnetArraySize(parGen, false);
  m_inModel->setItems(1, offsetItems(m_arrayIn));
  m_outModel->setItems(1, offsetItems(m_arrayOut));

  DnetOffsetLoad load = loadDnetOffsets(m_context.filePath(ProjectFile::DnetNet),
                                        m_context.filePath(ProjectFile::DnetDefOff));
  m_shown = -1;
  m_slaveModel->beginResetModelPublic();
  m_slaves = std::move(load.slaves);
  m_slaveData.rows.clear();
  m_slaveData.rows.reserve(m_slaves.size());
  for (const DnetSlave& s : m_slaves)
    m_slaveData.rows.push_back({std::to_string(s.byteIn), std::to_string(s.byteOut), s.mnemonic});
  m_slaveModel->endResetModelPublic();
  showBytes(m_slaves.empty() ? -1 : 0);
  if (!m_slaves.empty()) {
    const QSignalBlocker block(m_slaveGrid->selectionModel());
    m_slaveGrid->setCurrentIndex(m_slaveModel->index(0, 1));
  }
  m_pages->setCurrentIndex(0);
  if (!load.error.empty()) m_context.messages().error(this, q(load.error));
}

void DeviceNetOffsetDialog::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) formShow();
  QDialog::showEvent(event);
}

void DeviceNetOffsetDialog::storeShown() {
  m_inGrid->commitOpenEditor();
  m_outGrid->commitOpenEditor();
  if (m_shown < 0 || m_shown >= static_cast<int>(m_slaves.size())) return;
  DnetSlave& s = m_slaves[static_cast<size_t>(m_shown)];
  for (bool input : {true, false}) {
    const GridData& data = input ? m_inData : m_outData;
    auto& offsets = s.offsets(input);
    for (int j = 0; j < data.rowCount() && j < static_cast<int>(offsets.size()); ++j) {
      offsets[static_cast<size_t>(j)] = dnetOffsetValue(data.cell(j + 1, 1));
      s.setByteMnemonic(input, j, data.cell(j + 1, 2));
    }
  }
}

void DeviceNetOffsetDialog::showBytes(int index) {
  m_inModel->beginResetModelPublic();
  m_outModel->beginResetModelPublic();
  m_inData.rows.clear();
  m_outData.rows.clear();
  if (index >= 0 && index < static_cast<int>(m_slaves.size())) {
    const DnetSlave& s = m_slaves[static_cast<size_t>(index)];
    for (bool input : {true, false}) {
      GridData& data = input ? m_inData : m_outData;
      const auto& offsets = s.offsets(input);
      data.rows.reserve(offsets.size());
      for (int k = 0; k < static_cast<int>(offsets.size()); ++k)
        data.rows.push_back(
            {dnetOffsetText(offsets[static_cast<size_t>(k)]), s.byteMnemonic(input, k)});
    }
    m_shown = index;
  } else {
    m_shown = -1;
  }
  m_inModel->endResetModelPublic();
  m_outModel->endResetModelPublic();
  for (TableGrid* g : {m_inGrid, m_outGrid}) {
    g->scrollToTop();
    if (g->model()->rowCount() > 0) g->setCurrentIndex(g->model()->index(0, 1));
  }
}

void DeviceNetOffsetDialog::selectSlave(int index) {
  if (index == m_shown || index < 0 || index >= static_cast<int>(m_slaves.size())) return;
  storeShown();
  showBytes(index);
  const QModelIndex current = m_slaveGrid->currentIndex();
  if (!current.isValid() || current.row() != index) {
    const QSignalBlocker block(m_slaveGrid->selectionModel());
    m_slaveGrid->setCurrentIndex(m_slaveModel->index(index, 1));
  }
}

bool DeviceNetOffsetDialog::okClick() {
  storeShown();
  const std::string message = checkDnetOffsets(m_context.lang(), m_slaves, m_arrayIn, m_arrayOut);
  if (!message.empty()) {
    m_context.messages().error(this, q(message));
    return false;
  }
  const auto path = m_context.filePath(ProjectFile::DnetDefOff);
  std::string error;
  if (!saveDnetOffsets(path, m_context.variant(), m_slaves, &error)) {
    m_context.messages().error(this,
                               q(error.empty() ? msg::fileCannotBeWritten(path.string()) : error));
    return false;
  }
  accept();
  return true;
}

} // namespace tess
