/*
 * Shows a TableModel as a grid with its own keyboard movement over the data columns, leaving out
 * number column 0 and hidden columns. Enter jumps through jumpNextCell, called by the delegate
 * when an editor is open and by keyPressEvent otherwise. Tab movement goes through moveCursor.
 */
#include "tables/ui/table_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

#include "tables/ui/table_delegate.h"
#include "tables/ui/table_model.h"

namespace tess {

TableGrid::TableGrid(QWidget* parent) : QTableView(parent), m_delegate(new TableDelegate(this)) {
  setItemDelegate(m_delegate);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setHighlightSections(false);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  setWordWrap(false);
  connect(m_delegate, &TableDelegate::jumpRequested, this, &TableGrid::jumpNextCell);
  connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int column) {
    if (m_autoSize && m_autoSize()) autoSizeColumn(column);
  });
}

void TableGrid::setTableModel(TableModel* model) {
  m_model = model;
  setModel(model);
}

// The callback is kept twice, since Enter reaches the delegate while editing and the grid
// otherwise. Both ask it at each key press, so a changed setting takes effect at once.
void TableGrid::setJumpEnabled(std::function<bool()> enabled) {
  m_jump = enabled;
  m_delegate->setJumpEnabled(std::move(enabled));
}

int TableGrid::selectedRow() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() + 1 : 0;
}

// Stores the text and closes the editor without moving the cursor. Without an open editor it does
// nothing, so callers may call it freely.
void TableGrid::commitOpenEditor() {
  if (state() != QAbstractItemView::EditingState) return;
  if (QWidget* editor = indexWidget(currentIndex())) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

// Goes right, then to column 1 of the next row, and from the last row back to the first: with 3
// data columns and 10 rows, the last cell leads to row 0, column 1. The loop ends at the starting
// cell if no other column is visible.
void TableGrid::jumpNextCell() {
  if (!m_model) return;
  const QModelIndex cur = currentIndex();
  if (!cur.isValid() || cur.column() < 1) return;
  const int lastColumn = m_model->columnCount() - 1;
  const int lastRow = m_model->rowCount() - 1;
  int row = cur.row();
  int column = cur.column();
  // Hidden columns are passed over like the grid passes over them.
  do {
    if (column < lastColumn) {
      ++column;
    } else {
      column = 1;
      row = row < lastRow ? row + 1 : 0;
    }
  } while (isColumnHidden(column) && !(row == cur.row() && column == cur.column()));
  setCurrentIndex(m_model->index(row, column));
}

// Unlike the Enter jump, this does not wrap: the first and last cells keep the cursor. Other
// cursor actions are left to QTableView.
QModelIndex TableGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  if ((action != MoveNext && action != MovePrevious) || !m_model)
    return QTableView::moveCursor(action, modifiers);
  const QModelIndex cur = currentIndex();
  const int lastColumn = m_model->columnCount() - 1;
  const int lastRow = m_model->rowCount() - 1;
  if (!cur.isValid() || lastColumn < 1 || lastRow < 0) return cur;
  int row = cur.row();
  int column = std::max(cur.column(), 1);
  // The bound covers every data cell, 30 steps' worth for 10 rows of 3 columns, so the search ends
  // even when all columns are hidden.
  for (int steps = 0; steps <= (lastRow + 1) * lastColumn; ++steps) {
    if (action == MoveNext) {
      if (column < lastColumn) {
        ++column;
      } else if (row < lastRow) {
        column = 1;
        ++row;
      } else {
        return cur; // the last cell keeps the cursor
      }
    } else if (column > 1) {
      --column;
    } else if (row > 0) {
      column = lastColumn;
      --row;
    } else {
      return cur;
    }
    if (!isColumnHidden(column)) return m_model->index(row, column);
  }
  return cur;
}

void TableGrid::autoSizeColumn(int column) { resizeColumnToContents(column); }

void TableGrid::keyPressEvent(QKeyEvent* event) {
  // While an editor is open, Enter is left to the delegate; jumping here as well would move twice.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_jump && m_jump() &&
      state() != QAbstractItemView::EditingState) {
    jumpNextCell();
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

} // namespace tess
