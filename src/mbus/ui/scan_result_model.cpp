#include "mbus/ui/scan_result_model.h"

#include "mbus/scan_result_xml.h"
#include "mbus/scan_tree_text.h"

namespace tess::mbus {
namespace {

constexpr std::uint16_t kAllDetails = (1u << kRecordDetailLines) - 1;

} // namespace

ScanResultModel::ScanResultModel(QObject* parent) : QAbstractItemModel(parent) {}

void ScanResultModel::setSlaves(std::vector<TSlave_MBus> slaves) {
  beginResetModel();
  m_slaves = std::move(slaves);
  m_detailTicks.assign(m_slaves.size(), {});
  applyDefaultTicks(m_slaves);
  for (std::size_t m = 0; m < m_slaves.size(); ++m) {
    m_detailTicks[m].assign(m_slaves[m].List_Var.size(), kAllDetails);
  }
  endResetModel();
}

// Low 16 bits: meter + 1; next 32: record + 1; next 8: detail + 1. Zero is the invisible root.
quintptr ScanResultModel::pack(const Place& p) {
  return static_cast<quintptr>(p.meter + 1) |
         (static_cast<quintptr>(static_cast<std::uint32_t>(p.record + 1)) << 16) |
         (static_cast<quintptr>(p.detail + 1) << 48);
}

ScanResultModel::Place ScanResultModel::unpack(quintptr id) {
  Place p;
  p.meter = static_cast<int>(id & 0xFFFF) - 1;
  p.record = static_cast<int>((id >> 16) & 0xFFFFFFFF) - 1;
  p.detail = static_cast<int>((id >> 48) & 0xFF) - 1;
  return p;
}

QModelIndex ScanResultModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column != 0 || row >= rowCount(parent)) return {};
  if (!parent.isValid()) return createIndex(row, 0, pack({row, -1, -1}));
  Place p = unpack(parent.internalId());
  if (p.record < 0)
    p.record = row;
  else
    p.detail = row;
  return createIndex(row, 0, pack(p));
}

QModelIndex ScanResultModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  const Place p = unpack(child.internalId());
  if (p.detail >= 0) return createIndex(p.record, 0, pack({p.meter, p.record, -1}));
  if (p.record >= 0) return createIndex(p.meter, 0, pack({p.meter, -1, -1}));
  return {};
}

int ScanResultModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(m_slaves.size());
  if (parent.column() != 0) return 0;
  const Place p = unpack(parent.internalId());
  if (p.record < 0) return static_cast<int>(m_slaves[p.meter].List_Var.size());
  if (p.detail < 0) return kRecordDetailLines;
  return 0;
}

int ScanResultModel::columnCount(const QModelIndex&) const { return 1; }

QVariant ScanResultModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const Place p = unpack(index.internalId());
  const TSlave_MBus& meter = m_slaves[p.meter];
  // A line wider than the window can still be read whole in its tip.
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
    if (p.record < 0) return QString::fromStdString(meterLine(meter));
    const TVariable_MBus& v = meter.List_Var[p.record];
    if (p.detail < 0) return QString::fromStdString(recordLine(v));
    return QString::fromStdString(recordDetailLine(v, p.detail));
  }
  if (role == Qt::CheckStateRole) {
    bool on = false;
    if (p.record < 0)
      on = meter.Enable;
    else if (p.detail < 0)
      on = meter.List_Var[p.record].Enable;
    else
      on = (m_detailTicks[p.meter][p.record] >> p.detail) & 1u;
    return on ? Qt::Checked : Qt::Unchecked;
  }
  return {};
}

bool ScanResultModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::CheckStateRole) return false;
  const Place p = unpack(index.internalId());
  const bool on = value.toInt() == Qt::Checked;
  TSlave_MBus& meter = m_slaves[p.meter];
  if (p.record < 0) {
    meter.Enable = on;
  } else if (p.detail < 0) {
    meter.List_Var[p.record].Enable = on;
  } else {
    std::uint16_t& ticks = m_detailTicks[p.meter][p.record];
    const auto bit = static_cast<std::uint16_t>(1u << p.detail);
    ticks = on ? static_cast<std::uint16_t>(ticks | bit) : static_cast<std::uint16_t>(ticks & ~bit);
  }
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags ScanResultModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

} // namespace tess::mbus
