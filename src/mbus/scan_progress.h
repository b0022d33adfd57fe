// The scan's progress as the window and the command line show it.
#pragma once

#include <cstdint>
#include <string>

#include "mbus/scan_engine.h"

namespace tess::mbus {

// Elapsed time as m:ss, or h:mm:ss from an hour on.
std::string elapsedText(std::int64_t ms);

// "Address 17 of 250 - meters found: 2 - time 0:12", or for the secondary search
// "Secondary search depth 3 of 8 (mask 12FFFFFF) - meters found: 2 - time 0:12"; before the
// first address or mask (an address below 0, a depth below 1) "Preparing the scan - ...".
std::string scanProgressText(const ScanPosition& position, std::int64_t elapsedMs);

} // namespace tess::mbus
