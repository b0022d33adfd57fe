#pragma once
// One table model for every grid of every table dialog: column 0 is the fixed row-number column,
// columns 1..n are the schema's data columns over a GridData owned by the dialog.

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <vector>

#include "tables/list_schema.h"

namespace tess {

class TableModel : public QAbstractTableModel {
  Q_OBJECT
public:
  TableModel(const GridDef& grid, GridData& data, const LanguageTable& lang,
             QObject* parent = nullptr);

  const GridDef& grid() const { return m_grid; }
  GridData& gridData() { return *m_data; }
  void setGridData(GridData& data) { m_data = &data; }
  const ColumnDef* columnDef(int column) const; // nullptr for column 0

  // Drop-down items per data column, resolved at each showing.
  void setItems(int column, const QStringList& items);
  QStringList items(int column) const;
  // Text of the fixed column for a row (default: the row number).
  void setRowLabel(std::function<QString(int row)> label) { m_rowLabel = std::move(label); }

  // The cells changed under the model (row tools).
  void refreshAll();
  // Around replacing the whole table (the GridData may be reallocated in between).
  void beginResetModelPublic() { beginResetModel(); }
  void endResetModelPublic() { endResetModel(); }
  // Captions changed (language).
  void retranslate();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
  void edited(); // the user changed a cell

private:
  const GridDef& m_grid;
  GridData* m_data;
  const LanguageTable& m_lang;
  std::vector<QStringList> m_items;
  std::function<QString(int)> m_rowLabel;
};

} // namespace tess
