#pragma once
// Counts the Set Communication dialog takes from the configuration's other files: the poll bytes
// of the CAN and Modbus tables and the bytes an M-Bus network publishes.

#include <filesystem>

#include "params/par_gen_check.h"
#include "shell/config_store.h"

namespace tess {

class Configuration;

// Rows of both CAN frame files, in whole groups of eight (variant 0 only, else 0).
long long numCanPolls(Variant variant, const std::filesystem::path& receiveFrames,
                      const std::filesystem::path& sendFrames);
// Read and write rows of the Modbus access file, in whole groups of eight (variants 4 and 2004).
long long numModbusPolls(Variant variant, const std::filesystem::path& setAccess);
// Calcolate_Byte_Used_in_MBus_Configuration: bytes the enabled meters publish; at least 1.
long long mbusBytesUsed(const std::filesystem::path& mbusFile);

// The poll counts of an active configuration.
ParGenCounts parGenCounts(Variant variant, const ActiveConfiguration& active);
// The same on a loaded configuration.
ParGenCounts parGenCounts(const Configuration& config);

} // namespace tess
