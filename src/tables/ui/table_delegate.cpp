/*
 * Creates, fills and reads back the in-place editor of a table cell, choosing the widget from the
 * column definition that the TableModel supplies. Drop-down kinds get a QComboBox and other
 * editable kinds a QLineEdit, and both exchange plain text under Qt::EditRole. The event filter
 * turns Enter into commit, close and jump when the jump callback allows it.
 */
#include "tables/ui/table_delegate.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "tables/ui/table_model.h"

namespace tess {

namespace {

// Null when the index belongs to another kind of model; createEditor then opens no editor.
const ColumnDef* defOf(const QModelIndex& index) {
  const auto* model = qobject_cast<const TableModel*>(index.model());
  return model ? model->columnDef(index.column()) : nullptr;
}

} // namespace

TableDelegate::TableDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QWidget* TableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  const ColumnDef* def = defOf(index);
  if (!def || def->editor == EditorKind::CheckBox) return nullptr;
  const auto* model = qobject_cast<const TableModel*>(index.model());
  if (def->editor == EditorKind::List || def->editor == EditorKind::EditableList) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("CellCombo"));
    combo->addItems(model->items(index.column()));
    combo->setEditable(def->editor == EditorKind::EditableList);
    // lineEdit() is null until the combo is editable, so the limit comes after setEditable. A
    // maxLength of 0 means no limit.
    if (combo->isEditable() && def->maxLength > 0) combo->lineEdit()->setMaxLength(def->maxLength);
    return combo;
  }
  auto* edit = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
  if (!edit) edit = new QLineEdit(parent);
  edit->setObjectName(QStringLiteral("CellEdit"));
  if (def->maxLength > 0) edit->setMaxLength(def->maxLength);
  return edit;
}

void TableDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const QString text = index.data(Qt::EditRole).toString();
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    const int i = combo->findText(text);
    // findText gives -1 for text that is not in the list. A fixed list then shows no choice
    // instead of its first item, and setModelData leaves the cell alone; an editable one shows the
    // text itself.
    if (combo->isEditable())
      combo->setEditText(text);
    else
      combo->setCurrentIndex(i);
    return;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    edit->setText(text);
    return;
  }
  QStyledItemDelegate::setEditorData(editor, index);
}

void TableDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                 const QModelIndex& index) const {
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    // A list that was never chosen from keeps the cell as it was.
    if (!combo->isEditable() && combo->currentIndex() < 0) return;
    model->setData(index, combo->currentText(), Qt::EditRole);
    return;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    model->setData(index, edit->text(), Qt::EditRole);
    return;
  }
  QStyledItemDelegate::setModelData(editor, model, index);
}

bool TableDelegate::eventFilter(QObject* object, QEvent* event) {
  if (event->type() == QEvent::KeyPress && m_jump && m_jump()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      auto* editor = qobject_cast<QWidget*>(object);
      // The order matters: the text is stored and the editor closed before the grid moves its
      // current cell. NoHint keeps the view from moving on its own, and returning true keeps the
      // base filter from handling the same Enter again.
      emit commitData(editor);
      emit closeEditor(editor, QAbstractItemDelegate::NoHint);
      emit jumpRequested();
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace tess
