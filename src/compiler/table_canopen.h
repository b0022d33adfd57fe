#pragma once
// The CANopen tables: six SDO/PDO sub-tables (57344 bytes), the guarded-node list (512 bytes) and
// the restart mask.

#include <array>

#include "compiler/table_support.h"

namespace tess {

constexpr std::size_t kCanopenRecordSize = 32;
constexpr std::array<std::size_t, 6> kCanopenSlots = {512, 512, 256, 256, 128, 128};
constexpr std::size_t kCanopenTableSize = 57344;
constexpr std::size_t kNodeListSize = 512;

struct CanopenTables {
  Bytes bytes;
  std::array<int, 6> counts{};
  BlockPatches patches; // the six counts, main and K64 172..192
  FieldNotes notes;     // when traced: offsets inside the table
};

struct NodeList {
  Bytes bytes = Bytes(kNodeListSize, 0);
  int count = 0;
  BlockPatches patches; // count, restart mask and device addresses
  FieldNotes notes;     // when traced
};

// SDO_Server_CANopen.xml, SDO_Client_CANopen.xml, PDO_CANopen.xml (each nullptr when missing).
CanopenTables buildCanopenTables(const ListDocument* sdoServer, const ListDocument* sdoClient,
                                 const ListDocument* pdo, bool trace = false);
// NodeGuard.xml and ReStart_CANopen.xml (rows directly under the root).
NodeList buildNodeList(const ListDocument* nodeGuard, const ListDocument* restart,
                       bool trace = false);

// The rows the first counts[k] records of the six parts of the table hold (server read and write,
// client read and write, receive and transmit PDO), read back by the rows that wrote them.
struct RecoveredCanopenTables {
  RecoveredRows server, client, pdo;
};
RecoveredCanopenTables recoverCanopenTables(std::span<const std::uint8_t> table,
                                            const std::array<std::size_t, 6>& counts);
// The guarded nodes of the node list, and the restart rows (node k is row k) from the mask.
RecoveredRows recoverNodeGuard(std::span<const std::uint8_t> nodes, std::size_t count);
RecoveredRows recoverRestartList(std::span<const std::uint8_t> mask);

} // namespace tess
