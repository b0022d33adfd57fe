#pragma once
// One delegate for every table grid: it picks the in-place editor from the column's editor kind
// (text with a maximum length, drop-down list, editable drop-down list; check boxes need none).

#include <QStyledItemDelegate>
#include <functional>

namespace tess {

class TableDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit TableDelegate(QObject* parent = nullptr);

  // Asked on Enter inside an editor: true when Enter jumps to the next cell.
  void setJumpEnabled(std::function<bool()> enabled) { m_jump = std::move(enabled); }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;

signals:
  void jumpRequested(); // Enter committed the editor and asks for the next cell

protected:
  bool eventFilter(QObject* object, QEvent* event) override;

private:
  std::function<bool()> m_jump;
};

} // namespace tess
