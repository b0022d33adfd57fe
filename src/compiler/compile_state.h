#pragma once
// The working state of one compile, shared by the table readers.

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "compiler/byte_block.h"
#include "compiler/compiler.h"
#include "compiler/field_note.h"
#include "compiler/list_rows.h"
#include "compiler/mbus_image.h"
#include "compiler/param_layout.h"
#include "compiler/table_support.h"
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
  CompileState(const Configuration& configuration)
      : config(configuration), parGen(configuration.parGen) {}
  const Configuration& config;
  Variant variant = 0;
  bool trace = false;
  const ParGenFile& parGen;
  ParamRecords params;
  int mapType = 0;
  TableImage canFrames, pgn, canopen, nodes, deviceNet, modbus, modbusTcp, traps, dmx;
  std::vector<std::string> remarks;
  std::unique_ptr<MBusCompile> mbus; // the M-Bus families
};

// The CAN frame table (the other tables come from the table builders).
void readCanFrames(CompileState& state);

// The frames and byte positions the first `count` records of the CAN frame table hold, read back
// by the rows that wrote them; records from receiveCount on are send frames.
struct RecoveredCanFrames {
  RecoveredRows receive, send, receiveInfo, sendInfo;
};
RecoveredCanFrames recoverCanFrames(std::span<const std::uint8_t> table, std::size_t count,
                                    std::size_t receiveCount);

} // namespace tess
