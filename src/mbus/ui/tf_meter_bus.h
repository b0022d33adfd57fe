#pragma once
// TFMeter_Bus ("M-Bus Network"): the tree of meters and their values, a page for each, the byte
// count, import, the address map export, copy and paste, and the SNMP access grid (variant 21).

#include <QDialog>
#include <functional>
#include <optional>

#include "mbus/mbus_budget.h"
#include "mbus/mbus_layout.h"
#include "mbus/mbus_network.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QMenu;

namespace tess {

class AppContext;
class DialogHeader;
class NodePage;
class VariablePage;
class TFNewIDNode;
class TFSNMP_Trap_Access_MBus;

// Copy_Var and Copy_Node: kept until the application ends.
struct MeterBusClipboard {
  std::optional<mbus::TVariabile> variable;
  std::optional<mbus::TNodo> node;
};
MeterBusClipboard& meterBusClipboard();

class TFMeter_Bus : public QDialog {
  Q_OBJECT
public:
  explicit TFMeter_Bus(AppContext& context, QWidget* parent = nullptr);
  ~TFMeter_Bus() override;

  // FormShow: reads ParGen.xml and M_Bus.xml; false when M_Bus.xml cannot be loaded.
  bool formShow();
  void setLang();

  const mbus::MBusNetwork& network() const { return m_net; }
  bool changed() const { return m_changed; }
  int Calcola_Byte_Usati() const;
  QTreeWidget* tree() const { return m_tree; }
  // Selection: node -1 selects the root.
  void selectItem(int node, int variable = -1);

  void nodeButtonClick();     // ADD NODE / MODIFY NODE
  void variableButtonClick(); // ADD VARIABLE / MODIFY VARIABLE
  void btn_Delete_ItemClick();
  void copyVariable();
  void pasteVariable();
  void copyNode();
  void pasteNode();
  void Btn_ImportNetClick();
  void Btn_Export_MapClick();
  void snmpAccessClick();
  bool okClick();
  void reject() override; // Cancel, Esc and the close box

  // The modal sub-dialogs run through these (tests answer them without a modal loop).
  std::function<bool(TFNewIDNode&)> runNewIdNode;
  std::function<bool(TFSNMP_Trap_Access_MBus&)> runSnmpAccess;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void rebuildTree(int selectNode, int selectVariable);
  void currentItemChanged();
  void setChanged();
  void Aggiorna_Label_Num_Byte();
  int selectedNode() const;     // -1: none or root
  int selectedVariable() const; // -1: none
  int ownerNode() const;        // the selected node, or the node of the selected variable
  mbus::NetworkLayout layout() const;
  std::filesystem::path mbusFile() const;
  std::filesystem::path parGenFile() const;

  AppContext& m_context;
  mbus::MBusNetwork m_net;
  bool m_changed = false;
  bool m_loadFailed = false;
  bool m_shownOnce = false;
  int m_mapType = 1;
  mbus::LayoutOptions m_layoutOptions;
  mbus::BudgetSettings m_budget;
  bool m_parGenExists = false;

  DialogHeader* m_header;
  QTreeWidget* m_tree;
  QTreeWidgetItem* m_root = nullptr;
  QTabWidget* m_pages;
  NodePage* m_nodePage;
  VariablePage* m_varPage;
  QLabel* m_numByte;
  QPushButton* m_import;
  QPushButton* m_export;
  QPushButton* m_delete;
  QPushButton* m_snmp;
  QPushButton* m_ok;
  QPushButton* m_cancel;
  QMenu* m_menu;
};

} // namespace tess
