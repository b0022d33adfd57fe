// The lines of the scan result tree: one per meter, one per decoded record and twelve detail
// lines under each record.
#pragma once

#include <string>

#include "mbus/mbus_types.h"

namespace tess::mbus {

inline constexpr int kRecordDetailLines = 12;

std::string meterLine(const TSlave_MBus& meter);
std::string recordLine(const TVariable_MBus& record);
// Detail line 0..11: storage number, tariff, unit, data field, function field, type, value, DIF,
// VIF, DIFE, VIFE, DATA.
std::string recordDetailLine(const TVariable_MBus& record, int line);

} // namespace tess::mbus
