#pragma once
// TFSNMP_Trap_Access_MBus: the SNMP settings of a meter network's objects as one grid. The network
// editor fills it and copies the rows back when the dialog closes with OK.

#include <QDialog>
#include <vector>

#include "mbus/mbus_snmp_access.h"
#include "tables/list_schema.h"

class QPushButton;

namespace tess {

class AppContext;
class TableGrid;
class TableModel;
class DialogHeader;

class TFSNMP_Trap_Access_MBus : public QDialog {
  Q_OBJECT
public:
  explicit TFSNMP_Trap_Access_MBus(AppContext& context, QWidget* parent = nullptr);
  ~TFSNMP_Trap_Access_MBus() override;

  void setRows(std::vector<mbus::SnmpAccessRow> rows);
  std::vector<mbus::SnmpAccessRow> rows() const;
  TableGrid* grid() const { return m_grid; }
  // OK: closes with Accepted only when the check passes.
  bool okClick();
  void setLang();

private:
  AppContext& m_context;
  GridDef m_def;
  GridData m_data;
  TableGrid* m_grid = nullptr;
  TableModel* m_model = nullptr;
  DialogHeader* m_header = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
};

} // namespace tess
