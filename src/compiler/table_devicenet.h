#pragma once
// The DeviceNet master tables laid before the main block: the node table, 1024 zero bytes, then the
// input and output offset tables (14336 bytes in all).

#include <filesystem>
#include <string>
#include <vector>

#include "compiler/table_support.h"
#include "shell/configuration.h"

namespace tess {

constexpr std::size_t kDeviceNetTablesSize = 14336;

// DNETM_DefOff.xml: per slave (in network order) the Offset texts of its input and output bytes.
struct DeviceNetOffsets {
  struct Node {
    std::vector<std::string> in;
    std::vector<std::string> out;
  };
  std::vector<Node> nodes;
};
// Reads DNETM_DefOff.xml; a missing file gives no nodes. error is set for a file that is not XML.
DeviceNetOffsets readDeviceNetOffsets(const std::filesystem::path& path, std::string* error);
// The same on the file as the configuration read it.
DeviceNetOffsets parseDeviceNetOffsets(const ConfigurationFile& file, std::string* error);

struct DeviceNetTables {
  Bytes bytes;
  int nodes = 0;
  int inputEntries = 0;
  int outputEntries = 0;
  BlockPatches patches; // counts and device addresses in the main block
  FieldNotes notes;     // when traced: nodes are slots 0 to 63, offset entries from 1000 and 2000
};

// DNETM_Net.xml (rows under the root; nullptr when missing) and the offsets.
DeviceNetTables buildDeviceNetTables(const ListDocument* network, const DeviceNetOffsets& offsets,
                                     bool trace = false);

// The network rows and the offset lists the tables hold, read back by the rows that wrote them
// (nodes from the main block's counts); bytes no entry maps are "None".
struct RecoveredDeviceNet {
  RecoveredRows network;
  DeviceNetOffsets offsets;
};
RecoveredDeviceNet recoverDeviceNetTables(std::span<const std::uint8_t> tables,
                                          std::size_t nodes, std::size_t inputEntries,
                                          std::size_t outputEntries);

} // namespace tess
