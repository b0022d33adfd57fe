#include "mbus/ui/tf_meter_bus.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "mbus/mbus_edit.h"
#include "mbus/mbus_snmp_access.h"
#include "mbus/ui/meter_bus_pages.h"
#include "mbus/ui/tf_new_id_node.h"
#include "mbus/ui/tf_snmp_trap_access_mbus.h"
#include "shell/file_util.h"
#include "shell/messages.h"
#include "shell/text_util.h"
#include "shell/ui/app_context.h"
#include "shell/ui/dialog_header.h"
#include "shell/ui/file_dialog_service.h"
#include "shell/ui/message_service.h"

namespace tess {
namespace {

using namespace mbus;

// Captions the language table has no entry for.
const char* const kCopyVariable = "Copy Variable";
const char* const kPasteVariable = "Paste Variable";
const char* const kCopyNode = "Copy Node";
const char* const kPasteNode = "Paste Node";
const char* const kDelete = "Delete";
const char* const kSnmpAccess = "SNMP Access";
const char* const kNetworkRoot = "M-Bus Network";
const char* const kXmlFilter = "XML (*.xml)";
const char* const kCsvFilter = "comma-separated value (*.csv)";

constexpr int kNodeRole = Qt::UserRole;
constexpr int kVarRole = Qt::UserRole + 1;

QString q(const std::string& s) { return QString::fromStdString(s); }

QPushButton* button(QWidget* parent, const char* name) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setAutoDefault(false);
  return b;
}

QTreeWidgetItem* item(const std::string& text, int node, int variable) {
  auto* it = new QTreeWidgetItem(QStringList{q(text)});
  it->setData(0, kNodeRole, node);
  it->setData(0, kVarRole, variable);
  return it;
}

} // namespace

MeterBusClipboard& meterBusClipboard() {
  static MeterBusClipboard clipboard;
  return clipboard;
}

TFMeter_Bus::TFMeter_Bus(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
  setObjectName(QStringLiteral("TFMeter_Bus"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  m_header = new DialogHeader(context, this);
  layout->addWidget(m_header);

  auto* split = new QSplitter(this);
  m_tree = new QTreeWidget(split);
  m_tree->setObjectName(QStringLiteral("TV_MBus_Net"));
  m_tree->setHeaderHidden(true);
  m_tree->setUniformRowHeights(true); // stays quick with thousands of variables
  m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
  m_pages = new QTabWidget(split);
  m_pages->setObjectName(QStringLiteral("PageControl1"));
  m_nodePage = new NodePage(m_pages);
  m_varPage = new VariablePage(context.variant(), m_pages);
  m_pages->addTab(m_nodePage, QString());
  m_pages->addTab(m_varPage, QString());
  split->addWidget(m_tree);
  split->addWidget(m_pages);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);
  layout->addWidget(split, 1);

  auto* bottom = new QHBoxLayout;
  m_numByte = new QLabel(this);
  m_numByte->setObjectName(QStringLiteral("L_MBus_NumByte"));
  m_import = button(this, "Btn_ImportNet");
  m_export = button(this, "Btn_Export_Map");
  m_delete = button(this, "btn_Delete_Item");
  m_snmp = button(this, "Btn_SNMP_Access");
  m_ok = button(this, "Btn_OK");
  m_cancel = button(this, "Btn_Cancel");
  bottom->addWidget(m_numByte);
  bottom->addStretch(1);
  for (QPushButton* b : {m_import, m_export, m_delete, m_snmp, m_ok, m_cancel})
    bottom->addWidget(b);
  layout->addLayout(bottom);

  // The pop-up menu; its shortcuts work while the tree has the focus.
  m_menu = new QMenu(this);
  m_menu->setObjectName(QStringLiteral("PM_MBus"));
  auto action = [this](const char* name, const QString& text, const QKeySequence& key,
                       void (TFMeter_Bus::*slot)()) {
    QAction* a = m_menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetShortcut);
    m_tree->addAction(a);
    connect(a, &QAction::triggered, this, slot);
  };
  action("Copy_Variable", QString::fromLatin1(kCopyVariable), QKeySequence::Copy,
         &TFMeter_Bus::copyVariable);
  action("Paste_Variable", QString::fromLatin1(kPasteVariable), QKeySequence::Paste,
         &TFMeter_Bus::pasteVariable);
  action("Copy_Node", QString::fromLatin1(kCopyNode), QKeySequence(QStringLiteral("Ctrl+Shift+C")),
         &TFMeter_Bus::copyNode);
  action("Paste_Node", QString::fromLatin1(kPasteNode),
         QKeySequence(QStringLiteral("Ctrl+Shift+V")), &TFMeter_Bus::pasteNode);
  m_menu->addSeparator();
  action("Delete_Item", QString::fromLatin1(kDelete), QKeySequence::Delete,
         &TFMeter_Bus::btn_Delete_ItemClick);

  connect(m_tree, &QTreeWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { m_menu->popup(m_tree->viewport()->mapToGlobal(at)); });
  connect(m_tree, &QTreeWidget::currentItemChanged, this, &TFMeter_Bus::currentItemChanged);
  connect(m_nodePage->addButton(), &QPushButton::clicked, this, &TFMeter_Bus::nodeButtonClick);
  connect(m_varPage->addButton(), &QPushButton::clicked, this, &TFMeter_Bus::variableButtonClick);
  connect(m_delete, &QPushButton::clicked, this, &TFMeter_Bus::btn_Delete_ItemClick);
  connect(m_import, &QPushButton::clicked, this, &TFMeter_Bus::Btn_ImportNetClick);
  connect(m_export, &QPushButton::clicked, this, &TFMeter_Bus::Btn_Export_MapClick);
  connect(m_snmp, &QPushButton::clicked, this, &TFMeter_Bus::snmpAccessClick);
  connect(m_ok, &QPushButton::clicked, this, &TFMeter_Bus::okClick);
  connect(m_cancel, &QPushButton::clicked, this, &TFMeter_Bus::reject);
  connect(&context, &AppContext::languageChanged, this, &TFMeter_Bus::setLang);

  runNewIdNode = [](TFNewIDNode& d) { return d.exec() == QDialog::Accepted; };
  runSnmpAccess = [](TFSNMP_Trap_Access_MBus& d) { return d.exec() == QDialog::Accepted; };
  resize(780, 650);
  setLang();
  rebuildTree(-1, -1);
}

TFMeter_Bus::~TFMeter_Bus() = default;

void TFMeter_Bus::setLang() {
  const LanguageTable& lang = m_context.lang();
  setWindowTitle(q(lang[743]));
  m_header->description()->setText(q(lang[744]));
  m_ok->setText(q(lang[745]));
  m_cancel->setText(q(lang[746]));
  m_import->setText(q(lang[747]));
  m_pages->setTabText(0, q(lang[748]));
  m_pages->setTabText(1, q(lang[749]));
  m_export->setText(q(lang[906]));
  m_delete->setText(QString::fromLatin1(kDelete));
  m_snmp->setText(QString::fromLatin1(kSnmpAccess));
  m_nodePage->setLang(lang);
  m_varPage->setLang(lang);
  currentItemChanged();
  Aggiorna_Label_Num_Byte();
}

std::filesystem::path TFMeter_Bus::mbusFile() const {
  return m_context.filePath(ProjectFile::MBus);
}
std::filesystem::path TFMeter_Bus::parGenFile() const {
  return m_context.filePath(ProjectFile::ParGen);
}

void TFMeter_Bus::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) formShow();
  QDialog::showEvent(event);
}

bool TFMeter_Bus::formShow() {
  const Variant variant = m_context.variant();
  std::error_code ec;
  m_parGenExists = std::filesystem::exists(parGenFile(), ec);
  const ParGenFile parGen = readParGenFile(parGenFile());
  m_budget = budgetSettings(variant, parGen);
  m_layoutOptions = layoutOptions(variant, parGen);
  m_mapType = m_budget.mapType;
  m_snmp->setVisible(variant == 21 && m_mapType == 0);
  m_changed = false;
  m_net = {};
  const NetworkReadResult read = readNetworkFile(mbusFile(), variant);
  m_loadFailed = !read.ok();
  if (m_loadFailed)
    m_context.messages().error(this, q(read.error));
  else
    m_net = read.network;
  m_nodePage->showDefaults(nextFreePrimaryId(m_net));
  m_varPage->showDefaults();
  rebuildTree(-1, -1);
  m_pages->setCurrentIndex(0);
  return !m_loadFailed;
}

// ---- tree ---------------------------------------------------------------------------------------

void TFMeter_Bus::rebuildTree(int selectNode, int selectVariable) {
  const QSignalBlocker quiet(m_tree);
  m_tree->setUpdatesEnabled(false);
  m_tree->clear();
  m_root = item(kNetworkRoot, -1, -1);
  QList<QTreeWidgetItem*> nodes;
  nodes.reserve(static_cast<qsizetype>(m_net.nodes.size()));
  QTreeWidgetItem* select = m_root;
  for (std::size_t n = 0; n < m_net.nodes.size(); ++n) {
    const TNodo& node = m_net.nodes[n];
    QTreeWidgetItem* ni = item(nodeTreeText(node), static_cast<int>(n), -1);
    QList<QTreeWidgetItem*> vars;
    vars.reserve(static_cast<qsizetype>(node.Var_List.size()));
    for (std::size_t v = 0; v < node.Var_List.size(); ++v) {
      QTreeWidgetItem* vi =
          item(variableTreeText(node.Var_List[v]), static_cast<int>(n), static_cast<int>(v));
      if (static_cast<int>(n) == selectNode && static_cast<int>(v) == selectVariable) select = vi;
      vars.push_back(vi);
    }
    ni->addChildren(vars);
    if (static_cast<int>(n) == selectNode && selectVariable < 0) select = ni;
    nodes.push_back(ni);
  }
  m_root->addChildren(nodes);
  m_tree->addTopLevelItem(m_root);
  m_root->setExpanded(true);
  if (select != m_root && select->parent() && select->parent() != m_root)
    select->parent()->setExpanded(true);
  m_tree->setCurrentItem(select);
  m_tree->setUpdatesEnabled(true);
  m_tree->scrollToItem(select);
  currentItemChanged();
  Aggiorna_Label_Num_Byte();
}

void TFMeter_Bus::selectItem(int node, int variable) {
  QTreeWidgetItem* target = m_root;
  if (node >= 0 && node < m_root->childCount()) {
    target = m_root->child(node);
    if (variable >= 0 && variable < target->childCount()) target = target->child(variable);
  }
  m_tree->setCurrentItem(target);
}

int TFMeter_Bus::selectedNode() const {
  const QTreeWidgetItem* it = m_tree->currentItem();
  if (!it || it->data(0, kVarRole).toInt() >= 0) return -1;
  return it->data(0, kNodeRole).toInt();
}

int TFMeter_Bus::selectedVariable() const {
  const QTreeWidgetItem* it = m_tree->currentItem();
  return it ? it->data(0, kVarRole).toInt() : -1;
}

int TFMeter_Bus::ownerNode() const {
  const QTreeWidgetItem* it = m_tree->currentItem();
  return it ? it->data(0, kNodeRole).toInt() : -1;
}

void TFMeter_Bus::currentItemChanged() {
  const LanguageTable& lang = m_context.lang();
  const int node = selectedNode();
  const int var = selectedVariable();
  const int owner = ownerNode();
  m_nodePage->addButton()->setText(q(lang[node >= 0 ? 764 : 763]));
  m_varPage->addButton()->setText(q(lang[var >= 0 ? 782 : 781]));
  if (owner >= 0 && owner < static_cast<int>(m_net.nodes.size())) {
    const TNodo& n = m_net.nodes[static_cast<std::size_t>(owner)];
    m_varPage->setKind(n.Var_List_Type, m_mapType);
    if (node >= 0) {
      m_nodePage->display(n);
      m_varPage->showDefaults(); // ready for a new variable of this node
      m_pages->setCurrentIndex(0);
    }
    if (var >= 0 && var < static_cast<int>(n.Var_List.size())) {
      m_varPage->display(n.Var_List[static_cast<std::size_t>(var)]);
      m_pages->setCurrentIndex(1);
    }
  } else {
    m_nodePage->showDefaults(nextFreePrimaryId(m_net)); // ready for a new node
    m_varPage->setKind(0, m_mapType);
  }
}

// ---- counting -----------------------------------------------------------------------------------

NetworkLayout TFMeter_Bus::layout() const { return layoutNetwork(m_net, m_layoutOptions); }

int TFMeter_Bus::Calcola_Byte_Usati() const { return layout().bytesUsed; }

void TFMeter_Bus::Aggiorna_Label_Num_Byte() {
  m_numByte->setText(q(m_context.lang()[810]) + QString::number(Calcola_Byte_Usati()));
}

void TFMeter_Bus::setChanged() {
  m_changed = true;
  Aggiorna_Label_Num_Byte();
}

// ---- editing ------------------------------------------------------------------------------------

void TFMeter_Bus::nodeButtonClick() {
  const int node = selectedNode();
  const std::string error =
      Controllo_Dati_New_Nodo(m_context.lang(), m_net, m_nodePage->address(), node);
  if (!error.empty()) {
    m_context.messages().error(this, q(error));
    return;
  }
  if (node >= 0) {
    TNodo& n = m_net.nodes[static_cast<std::size_t>(node)];
    m_nodePage->apply(n);
    QTreeWidgetItem* it = m_tree->currentItem();
    it->setText(0, q(nodeTreeText(n)));
    m_varPage->setKind(n.Var_List_Type, m_mapType);
    setChanged();
    return;
  }
  TNodo n;
  m_nodePage->apply(n);
  m_net.nodes.push_back(std::move(n));
  setChanged();
  rebuildTree(static_cast<int>(m_net.nodes.size()) - 1, -1);
}

void TFMeter_Bus::variableButtonClick() {
  const int owner = ownerNode();
  const int var = selectedVariable();
  if (owner < 0) {
    m_context.messages().error(this, q(m_context.lang()[795]));
    return;
  }
  const std::string error = Controllo_Dati_New_Var(m_context.lang(), m_varPage->input());
  if (!error.empty()) {
    m_context.messages().error(this, q(error));
    return;
  }
  TNodo& n = m_net.nodes[static_cast<std::size_t>(owner)];
  if (var >= 0) {
    TVariabile& v = n.Var_List[static_cast<std::size_t>(var)];
    m_varPage->apply(v);
    m_tree->currentItem()->setText(0, q(variableTreeText(v)));
    setChanged();
    return;
  }
  TVariabile v;
  m_varPage->apply(v);
  n.Var_List.push_back(std::move(v));
  setChanged();
  // The node stays selected, so the next variable goes to the same node.
  QTreeWidgetItem* nodeItem = m_root->child(owner);
  nodeItem->addChild(
      item(variableTreeText(n.Var_List.back()), owner, static_cast<int>(n.Var_List.size()) - 1));
  nodeItem->setExpanded(true);
}

void TFMeter_Bus::btn_Delete_ItemClick() {
  const LanguageTable& lang = m_context.lang();
  const int owner = ownerNode();
  const int var = selectedVariable();
  if (owner < 0) {
    if (!m_context.messages().ask(this, q(lang[790]))) return;
    m_net.nodes.clear();
    setChanged();
    rebuildTree(-1, -1);
    return;
  }
  if (var < 0) {
    if (!m_context.messages().ask(this, q(lang[791]))) return;
    m_net.nodes.erase(m_net.nodes.begin() + owner);
    setChanged();
    rebuildTree(std::min(owner, static_cast<int>(m_net.nodes.size()) - 1), -1);
    return;
  }
  if (!m_context.messages().ask(this, q(lang[792]))) return;
  auto& vars = m_net.nodes[static_cast<std::size_t>(owner)].Var_List;
  vars.erase(vars.begin() + var);
  setChanged();
  rebuildTree(owner, -1);
}

void TFMeter_Bus::copyVariable() {
  const int owner = ownerNode();
  const int var = selectedVariable();
  if (var < 0) {
    m_context.messages().error(this, q(m_context.lang()[owner >= 0 ? 793 : 794]));
    return;
  }
  meterBusClipboard().variable =
      m_net.nodes[static_cast<std::size_t>(owner)].Var_List[static_cast<std::size_t>(var)];
}

void TFMeter_Bus::pasteVariable() {
  const MeterBusClipboard& clip = meterBusClipboard();
  if (!clip.variable) {
    m_context.messages().error(this, q(m_context.lang()[796]));
    return;
  }
  const int node = selectedNode();
  if (node < 0) {
    m_context.messages().error(this, q(m_context.lang()[797]));
    return;
  }
  auto& vars = m_net.nodes[static_cast<std::size_t>(node)].Var_List;
  vars.push_back(pastedVariable(*clip.variable));
  setChanged();
  rebuildTree(node, -1);
}

void TFMeter_Bus::copyNode() {
  const int node = selectedNode();
  if (node < 0) {
    m_context.messages().error(this, q(m_context.lang()[795]));
    return;
  }
  meterBusClipboard().node = m_net.nodes[static_cast<std::size_t>(node)];
}

void TFMeter_Bus::pasteNode() {
  const MeterBusClipboard& clip = meterBusClipboard();
  if (!clip.node) {
    m_context.messages().error(this, q(m_context.lang()[795]));
    return;
  }
  TFNewIDNode dialog(m_context, m_net, this);
  dialog.preset(clip.node->Node_ID_Type, clip.node->Node_ID_Primary, clip.node->Node_ID_Secondary);
  if (!runNewIdNode(dialog)) return;
  m_net.nodes.push_back(
      pastedNode(*clip.node, dialog.idType(), dialog.primary(), dialog.secondary()));
  setChanged();
  rebuildTree(static_cast<int>(m_net.nodes.size()) - 1, -1);
}

// ---- files --------------------------------------------------------------------------------------

void TFMeter_Bus::Btn_ImportNetClick() {
  const LanguageTable& lang = m_context.lang();
  const QString chosen = m_context.fileDialogs().openFileName(
      this, q(lang[747]), QString::fromStdString(m_context.active().path.string()),
      QString::fromLatin1(kXmlFilter));
  if (chosen.isEmpty()) return;
  std::error_code ec;
  if (std::filesystem::exists(mbusFile(), ec) && !m_context.messages().ask(this, q(lang[799])))
    return;
  // The chosen file must load before it replaces the network; the old file stays otherwise.
  std::string bytes, why;
  const std::filesystem::path source = chosen.toStdString();
  if (!readFileBytes(source, bytes, &why)) {
    m_context.messages().error(this, q(msg::fileCannotBeRead(chosen.toStdString(), why)));
    return;
  }
  const NetworkReadResult check = parseNetworkXml(bytes, m_context.variant());
  std::string error = check.error;
  if (error.empty()) writeFileAtomic(mbusFile(), bytes, &error);
  if (!error.empty()) {
    m_context.messages().error(this, q(error));
    return;
  }
  formShow();
}

void TFMeter_Bus::Btn_Export_MapClick() {
  QString name = m_context.fileDialogs().saveFileName(
      this, q(m_context.lang()[906]), QString::fromStdString(m_context.active().path.string()),
      QString::fromLatin1(kCsvFilter), QString());
  if (name.isEmpty()) return;
  if (!name.toUpper().contains(QLatin1String(".CSV"))) name += QLatin1String(".csv");
  std::string error;
  if (!writeFileAtomic(name.toStdString(), addressMapCsv(m_net, layout()), &error))
    m_context.messages().error(this, q(error));
}

void TFMeter_Bus::snmpAccessClick() {
  TFSNMP_Trap_Access_MBus dialog(m_context, this);
  dialog.setRows(Populate_SNMP_Table(m_net));
  if (!runSnmpAccess(dialog)) return;
  Copy_SNMP_Values(dialog.rows(), m_net);
  setChanged();
}

bool TFMeter_Bus::okClick() {
  const LanguageTable& lang = m_context.lang();
  if (m_loadFailed) {
    // Saving now would replace the unreadable file with an empty network.
    m_context.messages().error(this, q(readNetworkFile(mbusFile(), m_context.variant()).error));
    return false;
  }
  const NetworkAddressCheck addresses = checkPrimaryAddresses(lang, m_net);
  if (!addresses.error.empty()) {
    m_context.messages().error(this, q(addresses.error));
    return false;
  }
  if (!addresses.warning.empty()) m_context.messages().warning(this, q(addresses.warning));
  const int bytes = Calcola_Byte_Usati();
  const BudgetResult budget = checkBudget(m_context.variant(), lang, bytes, m_budget);
  if (!budget.error.empty()) {
    m_context.messages().error(this, q(budget.error));
    return false;
  }
  if (!budget.warning.empty()) m_context.messages().warning(this, q(budget.warning));
  std::string error;
  std::error_code ec;
  if (m_budget.autoCalc && std::filesystem::exists(parGenFile(), ec) &&
      !storeOutputSize(parGenFile(), bytes, &error)) {
    m_context.messages().error(this, q(error));
    return false;
  }
  if (!writeNetworkFile(mbusFile(), m_net, m_context.variant(), &error)) {
    m_context.messages().error(this, q(error));
    return false;
  }
  m_changed = false;
  accept();
  return true;
}

void TFMeter_Bus::reject() {
  if (m_changed && !m_context.messages().ask(this, q(m_context.lang()[798]))) return;
  m_changed = false;
  QDialog::reject();
}

} // namespace tess
