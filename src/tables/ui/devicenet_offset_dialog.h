#pragma once
// TFDefOffset: the slaves of the DeviceNet network on top, and for the selected slave the
// PROFINET position ("None" for none) and mnemonic of each of its input and output bytes.

#include <QDialog>
#include <vector>

#include "tables/devicenet_tables.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace tess {

class AppContext;
class TableGrid;
class TableModel;

class DeviceNetOffsetDialog : public QDialog {
  Q_OBJECT
public:
  explicit DeviceNetOffsetDialog(AppContext& context, QWidget* parent = nullptr);
  ~DeviceNetOffsetDialog() override;

  const std::vector<DnetSlave>& slaves() const { return m_slaves; }
  // Slave_Before_Select: the slave shown in the byte pages, -1 when none.
  int shownSlave() const { return m_shown; }
  TableGrid* slaveGrid() const { return m_slaveGrid; }
  TableGrid* byteGrid(bool input) const { return input ? m_inGrid : m_outGrid; }

  void formShow();
  void setLang();
  // Stores the byte pages into the slave shown so far, then shows slave `index` (0-based).
  void selectSlave(int index);
  // OK: store, check, save, close; false when the dialog stays open.
  bool okClick();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void storeShown();
  void showBytes(int index);

  AppContext& m_context;
  std::vector<DnetSlave> m_slaves;
  int m_shown = -1;
  int m_arrayIn = 1438;
  int m_arrayOut = 1438;
  // The grids' shapes and cells: the slaves (read-only) and the bytes of the shown slave.
  GridDef m_slaveDef, m_inDef, m_outDef;
  GridData m_slaveData, m_inData, m_outData;
  TableGrid* m_slaveGrid = nullptr;
  TableGrid* m_inGrid = nullptr;
  TableGrid* m_outGrid = nullptr;
  TableModel* m_slaveModel = nullptr;
  TableModel* m_inModel = nullptr;
  TableModel* m_outModel = nullptr;
  QTabWidget* m_pages = nullptr;
  QLabel* m_code = nullptr;
  QLabel* m_desc = nullptr;
  QLabel* m_select = nullptr;
  QLabel* m_hint1 = nullptr;
  QLabel* m_hint2 = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
};

} // namespace tess
