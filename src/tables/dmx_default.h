#pragma once
// The DMX default values (DMX_Default_Values.xml): one row per channel, values 0..255.

#include <string>

#include "tables/list_schema.h"

namespace tess {

const ListSchema& dmxDefaultSchema(); // TFDMXDefVal
std::string checkDmxDefault(const CheckContext& context, const TableCells& data);

// The number of channels: PROFINET_NB_IN of ParGen.xml, 512 when missing or not a number.
int dmxChannelCount(const TableEnv& env);

} // namespace tess
