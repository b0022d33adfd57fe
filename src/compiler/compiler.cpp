#include "compiler/compiler.h"

#include <algorithm>
#include <map>

#include "compiler/compile_state.h"
#include "compiler/param_families.h"
#include "shell/file_util.h"
#include "shell/text_util.h"

namespace tess {

namespace {

constexpr ParamRecord M = ParamRecord::Main;
constexpr ParamRecord K = ParamRecord::K64;

// Every bank is built in a buffer of this capacity. The first bank's buffer was 34816 bytes, too
// small for the trap-first banks (variant 19 always needs 57344); all banks share the larger size.
constexpr std::size_t kBankCapacity = 131073;

// ---- device addresses patched into the parameter blocks ----------------------------------------

struct Patch {
  std::vector<Variant> variants;
  ParamRecord rec;
  std::uint16_t offset;
  std::uint32_t value;
  const char* what;
};

const std::vector<Patch>& patches() {
  static const std::vector<Patch> p = {
      {{0, 15, 27, 34}, K, 200, 0x80000, "device address of the CAN frame table"},
      {{4, 2004}, K, 196, 0x80000, "device address of the Modbus access table"},
      {{18, 1018}, K, 196, 0x86000, "device address of the Modbus access table"},
      {{6}, K, 204, 0x80000, "device address of the receive PGN table"},
      {{6}, K, 208, 0x84000, "device address of the transmit PGN table"},
      {{32}, M, 204, 0x58000, "device address of the receive PGN table"},
      {{32}, M, 208, 0x5C000, "device address of the transmit PGN table"},
      {{8}, K, 224, 0x80000, "device address of the SDO server read table"},
      {{8}, K, 228, 0x84000, "device address of the SDO server write table"},
      {{8}, K, 232, 0x88000, "device address of the SDO client read table"},
      {{8}, K, 236, 0x8A000, "device address of the SDO client write table"},
      {{8}, K, 240, 0x8C000, "device address of the receive PDO table"},
      {{8}, K, 244, 0x8D000, "device address of the transmit PDO table"},
      {{33}, M, 224, 0x56000, "device address of the SDO server read table"},
      {{33}, M, 228, 0x5A000, "device address of the SDO server write table"},
      {{33}, M, 232, 0x5E000, "device address of the SDO client read table"},
      {{33}, M, 236, 0x60000, "device address of the SDO client write table"},
      {{33}, M, 240, 0x62000, "device address of the receive PDO table"},
      {{33}, M, 244, 0x63000, "device address of the transmit PDO table"},
      {{8, 33}, M, 560, 0x68800, "device address of the CANopen node list"},
      {{8, 33}, K, 1744, 0x8E000, "device address of the CANopen node list (K64 side)"},
      {{11}, M, 76, 0x58000, "device address of the Modbus TCP access table"},
      {{11}, M, 196, 0x58000, "device address of the Modbus TCP access table"},
      {{19}, M, 76, 0x68800, "device address of the Modbus TCP access table"},
      {{19}, M, 196, 0x68800, "device address of the Modbus TCP access table"},
      {{11, 19}, K, 76, 0x80000, "device address of the K64 copy of the Modbus TCP access table"},
      {{11, 19}, K, 196, 0x80000, "device address of the Modbus TCP access table (K64 side)"},
      {{1}, M, 212, 0x65000, "device address of the DeviceNet input offset table"},
      {{1}, M, 216, 0x66800, "device address of the DeviceNet output offset table"},
      {{1}, M, 220, 0x64800, "device address of the DeviceNet node table"},
      {{22, 29}, K, 480, 0x68800, "device address of the DMX default values"},
  };
  return p;
}

// ---- families: which banks hold which blocks ----------------------------------------------------

struct BankSpec {
  const char* file;
  std::vector<BlockKind> blocks;
  bool fixed2048 = false;
};

using B = BlockKind;

std::vector<BankSpec> banksOf(Variant v) {
  switch (v) {
  case 0: return {{"bank1.bin", {B::Main}}, {"bank2.bin", {B::CanFrames}}, {"bank3.bin", {B::K64}}};
  case 27: return {{"bank1.bin", {B::Main}}, {"bank2.bin", {B::CanFrames}}};
  case 15: case 34: return {{"bank1.bin", {B::Main, B::Traps}}, {"bank2.bin", {B::CanFrames}}};
  case 1: return {{"bank.bin", {B::DeviceNetTables, B::Main}}};
  case 2: return {{"bank.bin", {B::Main}, true}};
  case 3: return {{"bank.bin", {B::Profibus}}};
  case 4: case 2004:
    return {{"bank.bin", {B::Main, B::Modbus}}, {"bank1.bin", {B::K64}}, {"bank2.bin", {B::Modbus}}};
  case 25: return {{"bank.bin", {B::Main, B::Modbus}}};
  case 18: case 1018:
    return {{"bank.bin", {B::Traps, B::Main, B::Modbus}}, {"bank1.bin", {B::K64}},
            {"bank2.bin", {B::Traps, B::Modbus}}};
  case 30: return {{"bank.bin", {B::Traps, B::Main, B::Modbus}}};
  case 5: case 26: return {{"bank.bin", {B::Main}}};
  case 16: case 37: return {{"bank.bin", {B::Main, B::Traps}}};
  case 6: return {{"bank1.bin", {B::Main}}, {"bank2.bin", {B::PgnTables}}, {"bank3.bin", {B::K64}}};
  case 14: return {{"bank1.bin", {B::Main}}, {"bank2.bin", {B::PgnTables}}};
  case 32: return {{"bank1.bin", {B::Main, B::Traps}}, {"bank2.bin", {B::PgnTables}}};
  case 7: case 28: return {{"bank1.bin", {B::Main}, true}, {"bank2.bin", {B::PgnTables}}};
  case 8:
    return {{"bank1.bin", {B::Main, B::CanopenNodes}}, {"bank2.bin", {B::CanopenTables}},
            {"bank3.bin", {B::K64}}, {"bank4.bin", {B::CanopenTables, B::CanopenNodes}}};
  case 24: return {{"bank1.bin", {B::Main}}, {"bank2.bin", {B::CanopenTables}}};
  case 33: return {{"bank1.bin", {B::Main, B::CanopenNodes, B::Traps}}, {"bank2.bin", {B::CanopenTables}}};
  case 9: case 36: return {{"bank.bin", {B::Main}, true}, {"bank_K64.bin", {B::K64}}};
  case 10: case 21:
    return {{"bank.bin", {B::MBusParams, B::MBusNetwork}}, {"bank1.bin", {B::MBusAux}},
            {"bank2.bin", {B::MBusNetwork}}, {"bank3.bin", {B::MBusTraps}}};
  case 11: return {{"bank1.bin", {B::Main}, true}, {"bank2.bin", {B::ModbusTcp}}, {"bank3.bin", {B::K64}}};
  case 19: return {{"bank.bin", {B::Traps, B::Main, B::ModbusTcp}}};
  case 12: return {{"bank.bin", {B::Main}}, {"bank1.bin", {B::K64}}};
  case 17:
    return {{"bank.bin", {B::Main, B::Traps}}, {"bank1.bin", {B::K64}}, {"bank1_K64.bin", {B::K64}},
            {"bank2_K64.bin", {B::Traps}}};
  case 13: return {{"bank.bin", {B::Main}, true}, {"bank1.bin", {B::K64}}};
  case 35: return {{"bank.bin", {B::Main}, true}, {"bank1.bin", {B::K64}}, {"bank2.bin", {B::Traps}}};
  case 20: return {{"bank.bin", {B::Main, B::Traps}}};
  case 22: return {{"bank.bin", {B::K64, B::Dmx}}};
  case 29: return {{"bank1.bin", {B::K64}}, {"bank2.bin", {B::Dmx}}};
  case 23: return {{"bank.bin", {B::Main}, true}};
  case 31: return {{"bank.bin", {B::Ethernet}}};
  default: return {};
  }
}

bool isMBusFamily(Variant v) { return v == 10 || v == 21; }

// ---- table resets --------------------------------------------------------------------------------

// Resets the tables the family uses; the others stay empty.
void resetTables(CompileState& s, const std::vector<BankSpec>& banks) {
  auto uses = [&](BlockKind kind) {
    for (const BankSpec& b : banks)
      if (std::find(b.blocks.begin(), b.blocks.end(), kind) != b.blocks.end()) return true;
    return false;
  };
  if (uses(B::CanFrames)) {
    std::uint8_t canSlot[32] = {};
    std::fill(canSlot + 16, canSlot + 32, 0xFF);
    s.canFrames.reset(32, 1024, true, canSlot);
  }
  if (uses(B::PgnTables)) {
    std::uint8_t pgnSlot[32] = {};
    std::fill(pgnSlot, pgnSlot + 12, 0xFF);
    s.pgn.reset(32, 1024, false, pgnSlot);
    for (std::size_t slot = 512; slot < 1024; ++slot) s.pgn.bytes[slot * 32 + 30] = 1;
  }
  if (uses(B::CanopenTables)) {
    std::uint8_t coSlot[32] = {};
    std::fill(coSlot + 12, coSlot + 28, 0xFF);
    s.canopen.reset(32, 1792, false, coSlot);
  }
  if (uses(B::CanopenNodes) || uses(B::CanopenTables)) s.nodes.reset(4, 128, false);
  if (uses(B::DeviceNetTables)) {
    s.deviceNet.reset(1, 14336, false);
    std::fill(s.deviceNet.bytes.begin() + 2048, s.deviceNet.bytes.end(), 0xFF);
    s.deviceNet.slotSize = 0;
  }
  if (uses(B::Modbus)) s.modbus.reset(32, 1024, true);
  if (uses(B::ModbusTcp)) s.modbusTcp.reset(32, 960, false);
  if (uses(B::Traps) || uses(B::MBusTraps)) s.traps.reset(48, 512, false);
  if (uses(B::Dmx)) s.dmx.reset(1, 512, false);
}

// ---- ParGen.xml ------------------------------------------------------------------------------------

void readParGen(CompileState& s) {
  const std::filesystem::path path = s.folder / "ParGen.xml";
  s.parGen = readParGenFile(path);
  if (s.parGen.exists && !s.parGen.wellFormed)
    throw CompileError("ParGen.xml is not well-formed XML; correct or delete it (" + path.string() + ").");
  const ParamReaderSpec& reader = paramReader(s.variant);
  for (const auto& rows : reader.always) applyFields(rows, s.parGen, s.params);
  if (!s.parGen.exists) return;
  for (const auto& rows : reader.fromFile) applyFields(rows, s.parGen, s.params);
  switch (s.variant) {
  case 16: case 17: case 18: case 19: s.mapType = static_cast<int>(s.parGen.integer("SNMP_MapType", 0)); break;
  case 30: case 1018: s.mapType = 1; break;
  default: break;
  }
}

bool readsTraps(const CompileState& s) {
  switch (s.variant) {
  case 15: case 20: case 32: case 33: case 34: case 35: case 37: return true;
  case 16: case 17: case 18: case 19: case 30: case 1018: return s.mapType == 1;
  case 21: return toUpper(trim(s.parGen.text("SNMP_MAP").value_or(""))) == "VARIABLE";
  default: return false;
  }
}

void readTables(CompileState& s) {
  switch (s.variant) {
  case 0: case 15: case 27: case 34: readCanFrames(s); break;
  case 4: case 18: case 25: case 30: case 1018: case 2004: readModbusAccess(s); break;
  case 11: case 19: readModbusTcpAccess(s); break;
  case 6: case 14: case 32: readPgnTables(s, true); break;
  case 7: case 28: readPgnTables(s, false); break;
  case 8: case 24: case 33:
    readCanopenTables(s);
    readCanopenNodes(s); // the node list is cleared first in every CANopen variant
    break;
  case 1: readDeviceNetTables(s); break;
  case 22: case 29: readDmxDefaults(s); break;
  default: break;
  }
  if (readsTraps(s)) readSnmpTraps(s);
}

void applyPatches(CompileState& s) {
  for (const Patch& p : patches())
    if (std::find(p.variants.begin(), p.variants.end(), s.variant) != p.variants.end())
      s.params.put(p.rec, p.offset, 4, p.value, s.trace ? std::string(p.what) : std::string());
}

// ---- serialization -------------------------------------------------------------------------------

FieldNotes collapse(const FieldNotes& notes, std::size_t gapAt, std::size_t gap) {
  std::map<std::pair<std::uint32_t, std::uint16_t>, FieldNote> byField;
  for (const FieldNote& n : notes) {
    auto key = std::make_pair(n.offset, n.width);
    auto it = byField.find(key);
    if (it != byField.end() && n.merge) {
      if (it->second.source.find(n.source) == std::string::npos) it->second.source += "; " + n.source;
    } else {
      byField[key] = n;
    }
  }
  FieldNotes out;
  out.reserve(byField.size());
  for (auto& [key, n] : byField) {
    if (gap && n.offset >= gapAt) n.offset += static_cast<std::uint32_t>(gap);
    out.push_back(std::move(n));
  }
  return out;
}

Bytes parameterBlock(const Bytes& record, bool mainRecord) {
  Bytes block;
  block.reserve(kParamBlockSize);
  if (mainRecord) {
    block.insert(block.end(), record.begin(), record.begin() + kMainGapAt);
    block.insert(block.end(), kMainGapSize, 0);
    block.insert(block.end(), record.begin() + kMainGapAt, record.end());
  } else {
    block = record;
  }
  block.resize(kParamBlockSize - 4, 0);
  const std::uint32_t sum = byteSum(block);
  block.resize(kParamBlockSize);
  putU32(block, kParamBlockSize - 4, sum);
  return block;
}

struct Serialized {
  Bytes bytes;
  BlockInfo info;
};

// Appends the block to the buffer and describes it.
Serialized serialize(CompileState& s, BlockKind kind, ImageBuffer& buffer) {
  Serialized out;
  out.info.kind = kind;
  out.info.offset = buffer.size();
  const TableImage* table = nullptr;
  switch (kind) {
  case B::Main:
    out.bytes = parameterBlock(s.params.main, true);
    if (s.trace) out.info.notes = collapse(s.params.mainNotes, kMainGapAt, kMainGapSize);
    break;
  case B::K64:
    out.bytes = parameterBlock(s.params.k64, false);
    if (s.trace) out.info.notes = collapse(s.params.k64Notes, 0, 0);
    break;
  case B::Profibus:
    out.bytes = parameterBlock(s.params.profibus, false);
    if (s.trace) out.info.notes = collapse(s.params.profibusNotes, 0, 0);
    break;
  case B::Ethernet:
    out.bytes = parameterBlock(s.params.ethernet, false);
    if (s.trace) out.info.notes = collapse(s.params.ethernetNotes, 0, 0);
    break;
  case B::MBusParams:
  case B::MBusAux: out.bytes = parameterBlock(Bytes(kParamRecordSize, 0), false); break;
  case B::MBusNetwork: out.bytes = {0xC0}; break;
  case B::MBusTraps:
    if (s.variant == 21 && readsTraps(s)) table = &s.traps;
    break;
  case B::CanFrames: table = &s.canFrames; break;
  case B::PgnTables: table = &s.pgn; break;
  case B::CanopenTables: table = &s.canopen; break;
  case B::CanopenNodes: table = &s.nodes; break;
  case B::DeviceNetTables: table = &s.deviceNet; break;
  case B::Modbus: table = &s.modbus; break;
  case B::ModbusTcp: table = &s.modbusTcp; break;
  case B::Traps: table = &s.traps; break;
  case B::Dmx: table = &s.dmx; break;
  }
  if (table) {
    const auto bytes = table->emitted();
    buffer.append(bytes);
    out.info.length = bytes.size();
    out.info.slotSize = table->slotSize;
    out.info.usedSlots = table->used;
    if (s.trace) out.info.notes = table->notes;
  } else {
    buffer.append(out.bytes);
    out.info.length = out.bytes.size();
  }
  return out;
}

CompileOutput compileAll(Variant requested, const std::filesystem::path& folder, bool trace) {
  CompileState s;
  s.variant = requested == 36 ? 9 : requested;
  s.folder = folder;
  s.trace = trace;
  s.params.trace = trace;
  CompileOutput out;
  if (requested == 36)
    out.remarks.push_back("Variant 36 has no compile family of its own; it compiles as variant 9, "
                          "whose parameters it shares.");

  // 1. reset
  const std::vector<BankSpec> banks = banksOf(s.variant);
  s.params.reset();
  resetTables(s, banks);
  s.mapType = 0;
  // 2. read
  if (!isMBusFamily(s.variant)) readParGen(s);
  else s.parGen = readParGenFile(folder / "ParGen.xml");
  readTables(s);
  // 3. patch
  applyPatches(s);
  // 4. serialize
  for (const BankSpec& spec : banks) {
    ImageBuffer buffer(spec.file, kBankCapacity);
    BankImage bank;
    bank.file = spec.file;
    for (BlockKind kind : spec.blocks) {
      Serialized block = serialize(s, kind, buffer);
      bank.blocks.push_back(std::move(block.info));
    }
    bank.bytes = buffer.take();
    if (spec.fixed2048) bank.bytes.resize(kParamBlockSize, 0);
    out.banks.push_back(std::move(bank));
  }
  if (isMBusFamily(s.variant))
    out.remarks.push_back("The M-Bus network and parameter images are not built by this version: "
                          "bank.bin, bank1.bin and bank2.bin hold reset blocks only.");
  out.remarks.insert(out.remarks.end(), s.remarks.begin(), s.remarks.end());
  return out;
}

} // namespace

// ---- shared state helpers ------------------------------------------------------------------------

void TableImage::reset(std::size_t slotBytes, std::size_t slotCount, bool isCounted,
                       std::span<const std::uint8_t> slotReset) {
  slotSize = slotBytes;
  slots = slotCount;
  counted = isCounted;
  used = 0;
  notes.clear();
  bytes.assign(slotBytes * slotCount, 0);
  if (!slotReset.empty())
    for (std::size_t i = 0; i < slotCount; ++i)
      std::copy(slotReset.begin(), slotReset.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i * slotBytes));
}

std::span<const std::uint8_t> TableImage::emitted() const {
  if (!counted) return bytes;
  return std::span<const std::uint8_t>(bytes).first(used * slotSize);
}

std::size_t TableImage::slotOffset(std::size_t slot, const char* tableName) const {
  if (slot >= slots)
    throw CompileError(std::string("The ") + tableName + " holds " + std::to_string(slots) +
                       " entries; the configuration has more.");
  return slot * slotSize;
}

void CompileState::put(TableImage& table, std::size_t slot, std::size_t offset, int width, std::uint64_t value,
                       const RowReader& row, const char* attributes) {
  const std::size_t at = slot * table.slotSize + offset;
  putLe(table.bytes, at, width, value);
  if (trace) {
    FieldNote n;
    n.offset = static_cast<std::uint32_t>(at);
    n.width = static_cast<std::uint16_t>(width);
    n.source = row.source(attributes);
    n.slot = static_cast<int>(slot);
    table.notes.push_back(std::move(n));
  }
}

void CompileState::put(TableImage& table, std::size_t slot, std::size_t offset, int width, std::uint64_t value,
                       const char* source) {
  const std::size_t at = slot * table.slotSize + offset;
  putLe(table.bytes, at, width, value);
  if (trace) {
    FieldNote n;
    n.offset = static_cast<std::uint32_t>(at);
    n.width = static_cast<std::uint16_t>(width);
    n.source = source;
    n.slot = static_cast<int>(slot);
    table.notes.push_back(std::move(n));
  }
}

void CompileState::putText(TableImage& table, std::size_t slot, std::size_t offset, int width,
                           std::string_view text, const RowReader& row, const char* attribute) {
  const std::size_t at = slot * table.slotSize + offset;
  tess::putText(table.bytes, at, static_cast<std::size_t>(width), text);
  if (trace) {
    FieldNote n;
    n.offset = static_cast<std::uint32_t>(at);
    n.width = static_cast<std::uint16_t>(width);
    n.source = row.source(attribute);
    n.text = true;
    n.slot = static_cast<int>(slot);
    table.notes.push_back(std::move(n));
  }
}

// ---- public ----------------------------------------------------------------------------------------

const char* blockName(BlockKind kind) {
  switch (kind) {
  case B::Main: return "main parameter block";
  case B::K64: return "K64 parameter block";
  case B::Profibus: return "PROFIBUS parameter block";
  case B::Ethernet: return "Ethernet parameter block";
  case B::CanFrames: return "CAN frame table";
  case B::PgnTables: return "PGN tables (receive, transmit)";
  case B::CanopenTables: return "CANopen tables";
  case B::CanopenNodes: return "CANopen node list";
  case B::DeviceNetTables: return "DeviceNet master tables";
  case B::Modbus: return "Modbus access table";
  case B::ModbusTcp: return "Modbus TCP access table";
  case B::Traps: return "SNMP trap tables (read, write)";
  case B::Dmx: return "DMX default values";
  case B::MBusParams: return "M-Bus parameter block (reset)";
  case B::MBusAux: return "M-Bus auxiliary block (reset)";
  case B::MBusNetwork: return "M-Bus network image (start byte only)";
  case B::MBusTraps: return "M-Bus trap bank";
  }
  return "";
}

bool isParameterBlock(BlockKind kind) {
  return kind == B::Main || kind == B::K64 || kind == B::Profibus || kind == B::Ethernet ||
         kind == B::MBusParams || kind == B::MBusAux;
}

CompileResult compileConfiguration(Variant variant, const std::filesystem::path& folder,
                                   const CompileOptions& options) {
  CompileResult result;
  if (banksOf(variant == 36 ? 9 : variant).empty()) {
    result.error = "Variant " + std::to_string(variant) + " is not a product of this family.";
    return result;
  }
  try {
    result.output = compileAll(variant, folder, options.trace);
  } catch (const CompileError& e) {
    result.error = e.what();
  } catch (const std::exception& e) {
    result.error = std::string("The compile stopped: ") + e.what();
  }
  if (!result.ok()) result.output = {};
  return result;
}

std::string writeBanks(const CompileOutput& output, const std::filesystem::path& binFolder,
                       std::vector<std::filesystem::path>* written) {
  std::error_code ec;
  if (!std::filesystem::is_directory(binFolder, ec)) {
    std::filesystem::create_directories(binFolder, ec);
    if (ec) return "The folder " + binFolder.string() + " cannot be created: " + ec.message();
  }
  for (const BankImage& bank : output.banks) {
    const std::filesystem::path path = binFolder / bank.file;
    std::string error;
    const std::string_view bytes(reinterpret_cast<const char*>(bank.bytes.data()), bank.bytes.size());
    if (!writeFileAtomic(path, bytes, &error))
      return "The bank file " + path.string() + " cannot be written: " + error;
    if (written) written->push_back(path);
  }
  return {};
}

} // namespace tess
