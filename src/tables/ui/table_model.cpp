#include "tables/ui/table_model.h"

#include <QApplication>
#include <QPalette>

namespace tess {

TableModel::TableModel(const GridDef& grid, GridData& data, const LanguageTable& lang,
                       QObject* parent)
    : QAbstractTableModel(parent), m_grid(grid), m_data(&data), m_lang(lang),
      m_items(grid.columns.size()) {}

const ColumnDef* TableModel::columnDef(int column) const {
  if (column < 1 || column > m_grid.columnCount()) return nullptr;
  return &m_grid.columns[static_cast<size_t>(column - 1)];
}

void TableModel::setItems(int column, const QStringList& items) {
  if (column >= 1 && column <= m_grid.columnCount())
    m_items[static_cast<size_t>(column - 1)] = items;
}

QStringList TableModel::items(int column) const {
  if (column < 1 || column > m_grid.columnCount()) return {};
  return m_items[static_cast<size_t>(column - 1)];
}

void TableModel::refreshAll() {
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TableModel::retranslate() { emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }

int TableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_data->rowCount();
}

int TableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_grid.columnCount() + 1;
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row() + 1;
  if (index.column() == 0) {
    if (role == Qt::DisplayRole) return m_rowLabel ? m_rowLabel(row) : QString::number(row);
    if (role == Qt::BackgroundRole) return QApplication::palette().button();
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
  }
  const ColumnDef* def = columnDef(index.column());
  const QString text = QString::fromStdString(m_data->cell(row, index.column()));
  if (def->editor == EditorKind::CheckBox) {
    if (role == Qt::CheckStateRole) return text == QLatin1String("Y") ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::EditRole) return text;
    return {};
  }
  if (role == Qt::DisplayRole || role == Qt::EditRole) return text;
  return {};
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const ColumnDef* def = index.isValid() ? columnDef(index.column()) : nullptr;
  if (!def) return false;
  std::string text;
  if (role == Qt::CheckStateRole && def->editor == EditorKind::CheckBox) {
    text.assign(1, value.value<Qt::CheckState>() == Qt::Checked ? 'Y' : 'N');
  } else if (role == Qt::EditRole) {
    QString s = value.toString();
    if (def->maxLength > 0) s.truncate(def->maxLength);
    text = s.toStdString();
  } else {
    return false;
  }
  std::string& cell = m_data->cell(index.row() + 1, index.column());
  if (cell == text) return true;
  cell = std::move(text);
  emit dataChanged(index, index);
  // A row label may count rows by their cells (enabled rows only).
  if (m_grid.rowLabel) emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, 0));
  emit edited();
  return true;
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  if (index.column() == 0) return Qt::ItemIsEnabled;
  const ColumnDef* def = columnDef(index.column());
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (def->readOnly) return f;
  if (def->editor == EditorKind::CheckBox)
    f |= Qt::ItemIsUserCheckable;
  else
    f |= Qt::ItemIsEditable;
  return f;
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) {
    if (role == Qt::DisplayRole) return section + 1;
    return {};
  }
  if (section == 0) {
    if (role == Qt::DisplayRole && m_grid.numberCaptionEntry >= 0)
      return QString::fromStdString(m_lang[m_grid.numberCaptionEntry]);
    return {};
  }
  const ColumnDef* def = columnDef(section);
  if (!def) return {};
  if (role == Qt::DisplayRole && def->captionEntry >= 0)
    return QString::fromStdString(m_lang[def->captionEntry]);
  if (role == Qt::ToolTipRole && def->hintEntry >= 0)
    return QString::fromStdString(m_lang[def->hintEntry]);
  return {};
}

} // namespace tess
