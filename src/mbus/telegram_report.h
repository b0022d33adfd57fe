// Text and JSON forms of decoded telegrams, for the command line and logs.
#pragma once

#include <string>

#include "mbus/mbus_types.h"

namespace tess::mbus {

// Header line and one line per record.
std::string telegramText(const DecodedTelegram& telegram);
// One JSON object on one line (no line break at the end).
std::string telegramJson(const DecodedTelegram& telegram);
// A meter found by a scan: its header line and one line per record, as the result tree shows them.
std::string slaveText(const TSlave_MBus& slave);

} // namespace tess::mbus
