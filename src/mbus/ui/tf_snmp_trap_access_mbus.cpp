#include "mbus/ui/tf_snmp_trap_access_mbus.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/ui/app_context.h"
#include "shell/ui/dialog_header.h"
#include "shell/ui/message_service.h"
#include "tables/ui/table_grid.h"
#include "tables/ui/table_model.h"

namespace tess {
namespace {

using namespace mbus;

bool alwaysHidden(const TableEnv&) { return true; }

ColumnDef column(int caption, int hint, int width, EditorKind editor = EditorKind::Text,
                 bool readOnly = true) {
  ColumnDef c;
  c.captionEntry = caption;
  c.hintEntry = hint;
  c.width = width;
  c.editor = editor;
  c.readOnly = readOnly;
  return c;
}

GridDef accessGrid() {
  GridDef g;
  g.objectName = "ACG_SNMP_Read";
  g.numberCaptionEntry = 1906;
  g.noKey = true;
  g.insertDelete = false;
  ColumnDef nodeId = column(1907, 1920, 40);
  nodeId.hiddenRule = alwaysHidden;
  ColumnDef varId = column(1908, 1921, 40);
  varId.hiddenRule = alwaysHidden;
  ColumnDef community = column(1911, 1924, 110, EditorKind::EditableList, false);
  community.items = {"Public", "Private"};
  community.maxLength = 15;
  ColumnDef onChange = column(1913, 1926, 70, EditorKind::CheckBox, false);
  onChange.hiddenRule = alwaysHidden;
  ColumnDef description = column(1917, 1930, 120, EditorKind::Text, false);
  description.maxLength = 15;
  g.columns = {nodeId,
               varId,
               column(1909, 1922, 150),
               column(1910, 1923, 150),
               community,
               column(1912, 1925, 60),
               onChange,
               column(1914, 1927, 70, EditorKind::CheckBox, false),
               column(1915, 1928, 80, EditorKind::Text, false),
               column(1916, 1929, 90),
               description,
               column(1918, 1931, 110, EditorKind::Text, false),
               column(1919, 1932, 120, EditorKind::Text, false)};
  g.rows = 0;
  return g;
}

} // namespace

TFSNMP_Trap_Access_MBus::TFSNMP_Trap_Access_MBus(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_def(accessGrid()) {
  setObjectName(QStringLiteral("TFSNMP_Trap_Access_MBus"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  m_header = new DialogHeader(context, this);
  layout->addWidget(m_header);
  m_grid = new TableGrid(this);
  m_grid->setObjectName(QStringLiteral("ACG_SNMP_Read"));
  m_model = new TableModel(m_def, m_data, context.lang(), m_grid);
  m_grid->setTableModel(m_model);
  m_grid->setJumpEnabled([this] { return m_context.settings().enableJumpFieldTables; });
  m_grid->setAutoSizeEnabled([this] { return m_context.settings().doubleClickAutoSize; });
  layout->addWidget(m_grid, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_ok = new QPushButton(this);
  m_ok->setObjectName(QStringLiteral("Btn_OK"));
  m_cancel = new QPushButton(this);
  m_cancel->setObjectName(QStringLiteral("Btn_Cancel"));
  m_ok->setAutoDefault(false);
  m_cancel->setAutoDefault(false);
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  layout->addLayout(buttons);
  connect(m_ok, &QPushButton::clicked, this, &TFSNMP_Trap_Access_MBus::okClick);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(900, 500);
  setLang();
}

TFSNMP_Trap_Access_MBus::~TFSNMP_Trap_Access_MBus() = default;

void TFSNMP_Trap_Access_MBus::setLang() {
  const LanguageTable& lang = m_context.lang();
  setWindowTitle(QString::fromStdString(lang[1900]));
  m_header->description()->setText(QString::fromStdString(lang[1901]));
  m_ok->setText(QString::fromStdString(lang[1902]));
  m_cancel->setText(QString::fromStdString(lang[1903]));
  m_ok->setToolTip(QString::fromStdString(lang[1904]));
  m_cancel->setToolTip(QString::fromStdString(lang[1905]));
  m_model->retranslate();
  const TableEnv env{m_context.variant(), {}};
  m_grid->setColumnWidth(0, 40);
  for (int c = 1; c <= m_def.columnCount(); ++c) {
    const ColumnDef& def = m_def.columns[static_cast<std::size_t>(c - 1)];
    m_grid->setColumnWidth(c, def.width);
    m_grid->setColumnHidden(c, m_def.hidden(c, env));
    QStringList items;
    for (const std::string& item : def.items)
      items << QString::fromStdString(item);
    m_model->setItems(c, items);
  }
}

void TFSNMP_Trap_Access_MBus::setRows(std::vector<SnmpAccessRow> rows) {
  m_grid->commitOpenEditor();
  m_model->beginResetModelPublic();
  m_data.rows = std::move(rows);
  m_model->endResetModelPublic();
}

std::vector<SnmpAccessRow> TFSNMP_Trap_Access_MBus::rows() const { return m_data.rows; }

bool TFSNMP_Trap_Access_MBus::okClick() {
  m_grid->commitOpenEditor();
  const std::string message = checkSnmpAccessRows(m_context.lang(), m_data.rows);
  if (!message.empty()) {
    m_context.messages().error(this, QString::fromStdString(message));
    return false;
  }
  accept();
  return true;
}

} // namespace tess
