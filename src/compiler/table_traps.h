#pragma once
// The SNMP trap tables (256 read + 256 write slots of 48 bytes) and the DMX default values.

#include "compiler/table_support.h"
#include "shell/variant_registry.h"

namespace tess {

constexpr std::size_t kTrapRecordSize = 48;
constexpr std::size_t kTrapSlots = 256;                                  // per direction
constexpr std::size_t kTrapTableSize = 2 * kTrapSlots * kTrapRecordSize; // 24576
constexpr std::size_t kDmxTableSize = 512;

struct TrapTables {
  Bytes bytes = Bytes(kTrapTableSize, 0);
  int readCount = 0;
  int writeCount = 0;
  BlockPatches patches;      // counts and device addresses
  std::vector<SlotRow> rows; // the row of each used slot
  FieldNotes notes;          // when traced: offsets inside the table
};

// Conversion code of a Conversion text ("FLOAT" 1 ... "INT * 10" 10, else 0).
int trapConversionCode(std::string_view text);

// SNMP_Trap.xml (file nullptr when missing).
TrapTables buildTrapTables(const ListDocument* file, Variant variant, bool trace = false);
// The trap table of a family whose map type keeps the traps unread: cleared, both counts 0.
TrapTables clearedTrapTables();

// DMX_Default_Values.xml: byte k is the default value of channel k + 1.
// With notes: the source of each channel written.
Bytes buildDmxTable(const ListDocument* file, FieldNotes* notes = nullptr);

// The enabled trap rows the first readCount and writeCount slots hold, read back by the rows
// that wrote them (read page, then write page).
RecoveredRows recoverTrapTables(std::span<const std::uint8_t> table, std::size_t readCount,
                                std::size_t writeCount);
// The channels of the DMX table up to the last non-zero one.
RecoveredRows recoverDmxTable(std::span<const std::uint8_t> table);

} // namespace tess
