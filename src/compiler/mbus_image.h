#pragma once
// The M-Bus images: the meter-network image (built for a start offset), the M-Bus parameter and
// auxiliary records and variant 21's M-Bus trap table.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "compiler/byte_block.h"
#include "compiler/field_note.h"
#include "mbus/mbus_layout.h"
#include "mbus/mbus_network.h"
#include "params/par_gen_file.h"
#include "shell/variant_registry.h"

namespace tess {

constexpr std::size_t kMBusNodeEntry = 23;
constexpr std::size_t kMBusVariableEntry = 26; // 27 in variant 21
constexpr std::size_t kMBusTrapSlots = 2048;
constexpr std::size_t kMBusTrapRecordSize = 48;
constexpr std::size_t kMBusNetworkCapacity = 200001;

struct MBusCompile {
  Variant variant = 10;
  bool trace = false;
  bool variableMap = false; // variant 21 with SNMP_MAP "VARIABLE"
  const mbus::MBusNetwork* network = nullptr; // the configuration's, which outlives the compile
  mbus::LayoutOptions options;
  mbus::NetworkLayout layout;
  // Parameter section values.
  std::uint8_t ip[4] = {}, mask[4] = {}, gateway[4] = {};
  std::uint8_t enableGateway = 0;
  std::uint16_t outputSize = 0;
  std::uint8_t baud = 0, parity = 0;
  std::uint32_t requestDelay = 0;
  std::uint8_t workingMode = 0, nsErrorCode = 0;
  // Records (2044 bytes each) and their notes.
  Bytes params, aux;
  FieldNotes paramsNotes, auxNotes;
  // Variant 21, fixed map: the used entries of the M-Bus trap table.
  Bytes traps;
  std::size_t trapCount = 0;
  FieldNotes trapNotes;
};

// Takes the read M_Bus.xml and ParGen.xml and fills everything but the network image. `readTraps`
// and `writeTraps` are the SNMP_Trap.xml counts of variant 21 with the variable map. Throws
// CompileError for a network that could not be read.
MBusCompile prepareMBus(Variant variant, const mbus::NetworkReadResult& network,
                        const ParGenFile& parGen, bool trace, std::size_t readTraps = 0,
                        std::size_t writeTraps = 0);

// The network image built for start offset `start` (its first byte is at `start`, every offset
// inside counts from the buffer's start). Notes are relative to the returned bytes' first byte.
Bytes mbusNetworkImage(const MBusCompile& m, std::size_t start, FieldNotes* notes);

// The meter network and the ParGen.xml elements read back from the M-Bus images, through the rows
// that write them. `bank` holds the network image from `start` (the byte after its 0xC0).
struct RecoveredMBus {
  mbus::MBusNetwork network;
  ParGenFile parGen;
  bool variableMap = false;
  std::size_t readTraps = 0, writeTraps = 0; // SNMP_Trap.xml counts with the variable map
  std::vector<std::string> notInBanks;       // M_Bus.xml fields the images do not hold
  std::vector<std::string> alike;            // ParGen.xml elements whose values share a form
  std::string error;                         // the image's own offsets do not fit its bank
};
RecoveredMBus recoverMBus(Variant variant, std::span<const std::uint8_t> params,
                          std::span<const std::uint8_t> aux, std::span<const std::uint8_t> bank,
                          std::size_t start, std::span<const std::uint8_t> traps);

} // namespace tess
