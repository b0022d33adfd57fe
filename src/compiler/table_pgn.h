#pragma once
// The J1939 and NMEA 2000 parameter-group tables: 512 receive then 512 transmit slots of 32 bytes.

#include <optional>

#include "compiler/table_support.h"
#include "shell/variant_registry.h"

namespace tess {

constexpr std::size_t kPgnRecordSize = 32;
constexpr std::size_t kPgnSlots = 512;                                // per direction
constexpr std::size_t kPgnTableSize = 2 * kPgnSlots * kPgnRecordSize; // 32768

enum class PgnProtocol { J1939, Nmea2000 };

struct PgnOptions {
  PgnProtocol protocol = PgnProtocol::J1939;
  Variant variant = 6;
  bool peerToPeer = false;   // main offset 152 bit 0
  std::uint32_t timeout = 0; // J1939_TIMEOUT or NMEA2000_TIMEOUT, used by rows with Delete "Y"
  bool trace = false;        // note the source of every field
};

struct PgnTables {
  Bytes bytes;
  int receiveCount = 0;
  int transmitCount = 0;
  std::uint32_t inputSize = 0;  // running sum of the receive rows
  std::uint32_t outputSize = 0; // running sum of the transmit rows
  BlockPatches patches;         // counts (144, 148) and data sizes (116, 120), main and K64
  FieldNotes notes;             // with PgnOptions::trace: offsets inside the table
};

// J1939_Rec_Frames.xml / J1939_Send_Frames.xml or the NMEA files (rows under the root).
PgnTables buildPgnTables(const ListDocument* receive, const ListDocument* transmit,
                         const PgnOptions& options);

// The rows the first receiveCount receive and transmitCount transmit records hold, read back by
// the rows that wrote them, and the time-out the rows with Delete store (0: none does).
struct RecoveredPgnTables {
  RecoveredRows receive, transmit;
  std::optional<std::uint32_t> timeout;
};
RecoveredPgnTables recoverPgnTables(std::span<const std::uint8_t> table, std::size_t receiveCount,
                                    std::size_t transmitCount);

} // namespace tess
