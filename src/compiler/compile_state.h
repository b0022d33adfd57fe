#pragma once
// The working state of one compile, shared by the table readers.

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "compiler/byte_block.h"
#include "compiler/compiler.h"
#include "compiler/field_note.h"
#include "compiler/list_rows.h"
#include "compiler/param_layout.h"
#include "params/par_gen_file.h"

namespace tess {

// A table of fixed-size slots. Counted tables emit only their used slots.
struct TableImage {
  std::size_t slotSize = 32;
  std::size_t slots = 0;
  bool counted = false;
  Bytes bytes;
  std::size_t used = 0;
  FieldNotes notes; // offsets inside the table image

  void reset(std::size_t slotBytes, std::size_t slotCount, bool isCounted,
             std::span<const std::uint8_t> slotReset = {});
  std::span<const std::uint8_t> emitted() const;
  // Offset of a slot's first byte; throws CompileError when the table is full.
  std::size_t slotOffset(std::size_t slot, const char* tableName) const;
};

struct CompileState {
  Variant variant = 0;
  std::filesystem::path folder;
  bool trace = false;
  ParGenFile parGen;
  ParamRecords params;
  int mapType = 0;
  TableImage canFrames, pgn, canopen, nodes, deviceNet, modbus, modbusTcp, traps, dmx;
  std::vector<std::string> remarks;

  // Writes a table field, noting its source when tracing.
  void put(TableImage& table, std::size_t slot, std::size_t offset, int width, std::uint64_t value,
           const RowReader& row, const char* attributes);
  void put(TableImage& table, std::size_t slot, std::size_t offset, int width, std::uint64_t value,
           const char* source);
  void putText(TableImage& table, std::size_t slot, std::size_t offset, int width, std::string_view text,
               const RowReader& row, const char* attribute);
};

// Table readers (each resets nothing: the compile resets every table first).
void readCanFrames(CompileState& state);
void readModbusAccess(CompileState& state);
void readModbusTcpAccess(CompileState& state);
void readSnmpTraps(CompileState& state);
void readDmxDefaults(CompileState& state);
void readCanopenTables(CompileState& state);
void readCanopenNodes(CompileState& state); // node list and restart mask
void readPgnTables(CompileState& state, bool j1939);
void readDeviceNetTables(CompileState& state);

// Splits a dotted IPv4 address into four parts that must be integers (throws CompileError naming
// the row); a part outside 0..255 becomes 0. Returns the number with the first octet highest.
std::uint32_t ipAddressValue(const RowReader& row, const char* attribute);

} // namespace tess
