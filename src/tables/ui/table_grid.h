#pragma once
// The grid view of the table dialogs: the fixed number column, hidden columns, Jump_Next_Cell on
// Enter and Auto_Size_Col on a header double click, each when its setting is on.

#include <QTableView>
#include <functional>

namespace tess {

class TableModel;
class TableDelegate;

class TableGrid : public QTableView {
  Q_OBJECT
public:
  explicit TableGrid(QWidget* parent = nullptr);

  void setTableModel(TableModel* model);
  TableModel* tableModel() const { return m_model; }
  void setJumpEnabled(std::function<bool()> enabled);
  void setAutoSizeEnabled(std::function<bool()> enabled) { m_autoSize = std::move(enabled); }

  // The selected data row (1-based), 0 when none.
  int selectedRow() const;
  // Writes an open in-place editor into its cell and closes it.
  void commitOpenEditor();
  // Jump_Next_Cell: next column; after the last, column 1 of the next row; after the last row,
  // row 1.
  void jumpNextCell();
  // Auto_Size_Col: sizes a column to its widest text.
  void autoSizeColumn(int column);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Tab and Shift+Tab go cell by cell over the data columns, row after row.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
  TableModel* m_model = nullptr;
  TableDelegate* m_delegate;
  std::function<bool()> m_jump;
  std::function<bool()> m_autoSize;
};

} // namespace tess
