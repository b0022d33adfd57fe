// The scan result tree: meters, their decoded records and twelve detail lines per record, each
// with a check box. Lines are computed when the view asks for them, so a large result builds at
// once; the meter and record ticks are the records' own Enable flags.
#pragma once

#include <QAbstractItemModel>
#include <cstdint>
#include <vector>

#include "mbus/mbus_types.h"

namespace tess::mbus {

class ScanResultModel : public QAbstractItemModel {
  Q_OBJECT
public:
  explicit ScanResultModel(QObject* parent = nullptr);

  // Every line starts ticked.
  void setSlaves(std::vector<TSlave_MBus> slaves);
  void clear() { setSlaves({}); }
  // The meters with Enable set from their ticks.
  const std::vector<TSlave_MBus>& slaves() const { return m_slaves; }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
  // Where a line stands: meter, record (-1 for a meter line), detail (-1 for other lines).
  struct Place {
    int meter = -1;
    int record = -1;
    int detail = -1;
  };
  static quintptr pack(const Place& p);
  static Place unpack(quintptr id);

  std::vector<TSlave_MBus> m_slaves;
  // Ticks of the detail lines, a bit per line, per meter and record.
  std::vector<std::vector<std::uint16_t>> m_detailTicks;
};

} // namespace tess::mbus
