#pragma once
// The table dialog: built entirely from a list-file schema. One grid, or two grids on tab pages;
// the row tools the schema offers; FormShow (numbering, emptying, loading), OK (check, save,
// close) and Cancel. A table dialog is a schema and its check, not a new widget.

#include <QDialog>
#include <vector>

#include "tables/list_schema.h"
#include "tables/row_tools.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace tess {

class AppContext;
class TableGrid;
class TableModel;

class TableDialog : public QDialog {
  Q_OBJECT
public:
  TableDialog(AppContext& context, const ListSchema& schema, QWidget* parent = nullptr);
  ~TableDialog() override;

  const ListSchema& schema() const { return m_schema; }
  TableData& tableData() { return m_data; }
  const TableEnv& env() const { return m_env; }
  TableGrid* grid(int index) const { return m_grids.at(static_cast<size_t>(index)); }
  // The grid on the visible page.
  int currentGrid() const;

  // FormShow: numbers the rows, empties (or presets) every cell and loads the file.
  void formShow();
  // Puts the keyboard on a row (1-based) of a grid (0-based), its page shown; after the showing.
  void showRow(int grid, int row) { selectCell(grid, row, 0); }
  void setLang();

  // Row tools on the grid of the visible page, at its selected row.
  void insertRowClick();
  void deleteRowClick();
  void copyRowClick();
  void pasteRowClick();
  void exportCsvClick();
  // A fill button: one column of every row of the visible grid set to its value.
  void fillColumnClick(const FillButton& fill);
  // OK: check, save, close; false when the dialog stays open.
  bool okClick();
  // Cancel, Escape and the close box: a table with edits asks before they are dropped.
  void reject() override;
  // The user changed something since the showing.
  bool edited() const { return m_edited; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  void applyColumns();
  // The keyboard goes to the visible page's grid, at its current cell.
  void focusGrid();
  void selectCell(int grid, int row, int column);
  // Rows typed after the end of a table: asks what to do with them; false to go back.
  bool settleStrandedRows();

  AppContext& m_context;
  const ListSchema& m_schema;
  TableEnv m_env;
  TableData m_data;
  std::vector<TableGrid*> m_grids;
  std::vector<TableModel*> m_models;
  std::vector<bool> m_copied;  // Do_Copy_Read / Do_Copy_Write
  std::vector<RowOp> m_rowOps; // inserts and deletes on grid 0 since the showing
  bool m_edited = false;
  QTabWidget* m_pages = nullptr;
  QLabel* m_code = nullptr;
  QLabel* m_desc = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
  QPushButton* m_insert = nullptr;
  QPushButton* m_delete = nullptr;
  QPushButton* m_copy = nullptr;
  QPushButton* m_paste = nullptr;
  QPushButton* m_csv = nullptr;
  std::vector<QPushButton*> m_fills;
};

} // namespace tess
