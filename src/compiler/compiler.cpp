/*
 * Turns one configuration into the bank files of its product and writes them to a folder. A
 * compile works on one shared state: records and tables are reset, ParGen.xml and the list files
 * are read into them, fixed device addresses are patched in, and the blocks are serialized bank by
 * bank in the order the family table gives. The order matters, because table readers use values
 * that ParGen.xml set and a checksum must cover the finished block. Failures are thrown inside and
 * become text in the result at the public entry point. Writing goes through a journal, and an
 * interrupted set is settled before a new one starts.
 */
#include "compiler/compiler.h"

#include <algorithm>
#include <map>

#include "compiler/messages.h"
#include "shell/file_util.h"

#include "compiler/array_positions.h"
#include "compiler/compile_state.h"
#include "compiler/configuration_check.h"
#include "compiler/param_families.h"
#include "compiler/table_canopen.h"
#include "compiler/table_devicenet.h"
#include "compiler/table_modbus.h"
#include "compiler/table_pgn.h"
#include "compiler/table_traps.h"
#include "shell/messages.h"
#include "shell/text_util.h"
#include "shell/variant_sets.h"

namespace tess {

namespace {

constexpr ParamRecord M = ParamRecord::Main;
constexpr ParamRecord K = ParamRecord::K64;

// Image buffers: the first bank of a family is built in buffer A, the others in B, C, D.
constexpr std::size_t kBufferA = 34816;
constexpr std::size_t kBufferB = 131073;

// Buffer A cannot hold the trap-first banks that the dialogs allow (variant 19 always needs
// 57344 bytes; 18, 30 and 1018 need up to 59392 with a full Modbus table): those use the size of
// the other buffers.
// The M-Bus families have buffers of their own: the network (and its copy) and the trap table.
constexpr std::size_t kBufferMBusTraps = 400001;

// The index counts the family's banks in table order, so reordering them in bankFamilies changes
// which limit applies. ImageBuffer throws once the limit is passed.
std::size_t bankCapacity(Variant v, std::size_t bankIndex) {
  if (isMBusVariant(v)) return bankIndex == 3 ? kBufferMBusTraps : kMBusNetworkCapacity;
  if (bankIndex > 0) return kBufferB;
  return vset::kTrapFirstBank.has(v) ? kBufferB : kBufferA;
}

// ---- device addresses patched into the parameter blocks ----------------------------------------

struct Patch {
  // One 4-byte value written into a parameter record for the listed variants; the text is used
  // only as the source of the field note.
  std::vector<Variant> variants;
  ParamRecord rec;
  std::uint16_t offset;
  std::uint32_t value;
  const char* what;
};

// Several entries may apply to one variant: variant 11 gets the address of its Modbus TCP table at
// two offsets in each of the two records.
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
      {{11}, M, 76, 0x58000, "device address of the Modbus TCP access table"},
      {{11}, M, 196, 0x58000, "device address of the Modbus TCP access table"},
      {{19}, M, 76, 0x68800, "device address of the Modbus TCP access table"},
      {{19}, M, 196, 0x68800, "device address of the Modbus TCP access table"},
      {{11, 19}, K, 76, 0x80000, "device address of the K64 copy of the Modbus TCP access table"},
      {{11, 19}, K, 196, 0x80000, "device address of the Modbus TCP access table (K64 side)"},
      {{22, 29}, K, 480, 0x68800, "device address of the DMX default values"},
  };
  return p;
}

// ---- families: which banks hold which blocks ----------------------------------------------------

struct BankSpec {
  // The blocks are laid one after another in this order. With fixed2048 the finished bank is
  // brought to the length of one parameter block.
  const char* file;
  std::vector<BlockKind> blocks;
  bool fixed2048 = false;
};

using B = BlockKind;

struct BankFamily {
  VariantSet variants;
  std::vector<BankSpec> banks;
};

// clang-format off
const std::vector<BankFamily>& bankFamilies() {
  // A variant must appear in one row only, since the first match is taken. A block named in two
  // banks is serialized once for each, as the Modbus table of variant 4 is for bank.bin and
  // bank2.bin.
  static const std::vector<BankFamily> kFamilies = {
      {{0}, {{"bank1.bin", {B::Main}}, {"bank2.bin", {B::CanFrames}}, {"bank3.bin", {B::K64}}}},
      {{27}, {{"bank1.bin", {B::Main}}, {"bank2.bin", {B::CanFrames}}}},
      {{15, 34}, {{"bank1.bin", {B::Main, B::Traps}}, {"bank2.bin", {B::CanFrames}}}},
      {{1}, {{"bank.bin", {B::DeviceNetTables, B::Main}}}},
      {{2}, {{"bank.bin", {B::Main}, true}}},
      {{3}, {{"bank.bin", {B::Profibus}}}},
      {{4, 2004}, {{"bank.bin", {B::Main, B::Modbus}}, {"bank1.bin", {B::K64}}, {"bank2.bin", {B::Modbus}}}},
      {{25}, {{"bank.bin", {B::Main, B::Modbus}}}},
      {{18, 1018}, {{"bank.bin", {B::Traps, B::Main, B::Modbus}}, {"bank1.bin", {B::K64}}, {"bank2.bin", {B::Traps, B::Modbus}}}},
      {{30}, {{"bank.bin", {B::Traps, B::Main, B::Modbus}}}},
      {{5, 26}, {{"bank.bin", {B::Main}}}},
      {{16, 37}, {{"bank.bin", {B::Main, B::Traps}}}},
      {{6}, {{"bank1.bin", {B::Main}}, {"bank2.bin", {B::PgnTables}}, {"bank3.bin", {B::K64}}}},
      {{14}, {{"bank1.bin", {B::Main}}, {"bank2.bin", {B::PgnTables}}}},
      {{32}, {{"bank1.bin", {B::Main, B::Traps}}, {"bank2.bin", {B::PgnTables}}}},
      {{7, 28}, {{"bank1.bin", {B::Main}, true}, {"bank2.bin", {B::PgnTables}}}},
      {{8}, {{"bank1.bin", {B::Main, B::CanopenNodes}}, {"bank2.bin", {B::CanopenTables}}, {"bank3.bin", {B::K64}}, {"bank4.bin", {B::CanopenTables, B::CanopenNodes}}}},
      {{24}, {{"bank1.bin", {B::Main}}, {"bank2.bin", {B::CanopenTables}}}},
      {{33}, {{"bank1.bin", {B::Main, B::CanopenNodes, B::Traps}}, {"bank2.bin", {B::CanopenTables}}}},
      {{9, 36}, {{"bank.bin", {B::Main}, true}, {"bank_K64.bin", {B::K64}}}},
      {{10, 21}, {{"bank.bin", {B::MBusParams, B::MBusNetwork}}, {"bank1.bin", {B::MBusAux}}, {"bank2.bin", {B::MBusNetwork}}, {"bank3.bin", {B::MBusTraps}}}},
      {{11}, {{"bank1.bin", {B::Main}, true}, {"bank2.bin", {B::ModbusTcp}}, {"bank3.bin", {B::K64}}}},
      {{19}, {{"bank.bin", {B::Traps, B::Main, B::ModbusTcp}}}},
      {{12}, {{"bank.bin", {B::Main}}, {"bank1.bin", {B::K64}}}},
      {{17}, {{"bank.bin", {B::Main, B::Traps}}, {"bank1.bin", {B::K64}}, {"bank1_K64.bin", {B::K64}}, {"bank2_K64.bin", {B::Traps}}}},
      {{13}, {{"bank.bin", {B::Main}, true}, {"bank1.bin", {B::K64}}}},
      {{35}, {{"bank.bin", {B::Main}, true}, {"bank1.bin", {B::K64}}, {"bank2.bin", {B::Traps}}}},
      {{20}, {{"bank.bin", {B::Main, B::Traps}}}},
      {{22}, {{"bank.bin", {B::K64, B::Dmx}}}},
      {{29}, {{"bank1.bin", {B::K64}}, {"bank2.bin", {B::Dmx}}}},
      {{23}, {{"bank.bin", {B::Main}, true}}},
      {{31}, {{"bank.bin", {B::Ethernet}}}},
  };
  return kFamilies;
}
// clang-format on

// The banks of a compile family, in file order; none for a number that is not a product.
std::vector<BankSpec> banksOf(Variant v) {
  for (const BankFamily& f : bankFamilies())
    if (f.variants.has(v)) return f.banks;
  // The empty list is what makes compileConfiguration reject the number.
  return {};
}

// ---- table resets
// --------------------------------------------------------------------------------

// Resets the tables the family uses; the others stay empty.
void resetTables(CompileState& s, const std::vector<BankSpec>& banks) {
  // True when any bank of the family holds the block, so a table is prepared once however many
  // banks repeat it.
  auto uses = [&](BlockKind kind) {
    for (const BankSpec& b : banks)
      if (std::find(b.blocks.begin(), b.blocks.end(), kind) != b.blocks.end()) return true;
    return false;
  };
  if (uses(B::CanFrames)) {
    std::uint8_t canSlot[32] = {};
    // Bytes 16 to 31 are the eight byte positions; 0xFFFF means "none" and stays wherever a frame
    // has no such byte.
    std::fill(canSlot + 16, canSlot + 32, 0xFF);
    s.canFrames.reset(32, 1024, true, canSlot);
  }
  if (uses(B::PgnTables)) {
    std::uint8_t pgnSlot[32] = {};
    std::fill(pgnSlot, pgnSlot + 12, 0xFF);
    s.pgn.reset(32, 1024, false, pgnSlot);
    // The upper 512 slots start with byte 30 set to 1, so unused slots differ between the two
    // halves of the table.
    for (std::size_t slot = 512; slot < 1024; ++slot)
      s.pgn.bytes[slot * 32 + 30] = 1;
  }
  if (uses(B::CanopenTables)) {
    std::uint8_t coSlot[32] = {};
    std::fill(coSlot + 12, coSlot + 28, 0xFF);
    s.canopen.reset(32, 1792, false, coSlot);
  }
  // The node list is prepared for the tables alone as well: readCanopen builds it in every CANopen
  // variant, even one such as 24 that has no node block in its banks.
  if (uses(B::CanopenNodes) || uses(B::CanopenTables)) s.nodes.reset(4, 128, false);
  if (uses(B::DeviceNetTables)) {
    s.deviceNet.reset(1, 14336, false);
    std::fill(s.deviceNet.bytes.begin() + 2048, s.deviceNet.bytes.end(), 0xFF);
    // The reset used one-byte slots to get 14336 bytes; 0 then marks an area without records of
    // one size.
    s.deviceNet.slotSize = 0;
  }
  // Counted: only the used records are emitted, whereas the Modbus TCP table on the next line goes
  // out at its full length.
  if (uses(B::Modbus)) s.modbus.reset(32, 1024, true);
  if (uses(B::ModbusTcp)) s.modbusTcp.reset(32, 960, false);
  if (uses(B::Traps) || uses(B::MBusTraps)) s.traps.reset(48, 512, false);
  if (uses(B::Dmx)) s.dmx.reset(1, 512, false);
}

// ---- ParGen.xml
// ------------------------------------------------------------------------------------

void readParGen(CompileState& s) {
  const std::filesystem::path path = s.config.path(ProjectFile::ParGen);
  // A file that could not be read or parsed stops the compile, but a missing one does not: it
  // leaves the unconditional fields and a map type of 0.
  if (!s.parGen.readError.empty()) throw CompileError(s.parGen.readError);
  if (s.parGen.exists && !s.parGen.wellFormed)
    throw CompileError(msg::parGenNotWellFormedCompile(s.parGen.parseError, pathText(path)));
  const ParamReaderSpec& reader = paramReader(s.variant);
  // Applied first, so that a field from the file can replace a value set here.
  for (const auto& rows : reader.always)
    applyFields(rows, s.parGen, s.params);
  if (!s.parGen.exists) return;
  for (const auto& rows : reader.fromFile)
    applyFields(rows, s.parGen, s.params);
  // Must be known before the tables are read: the Modbus builders take it, and it helps decide
  // whether traps are read.
  s.mapType = snmpMapType(s.variant, s.parGen);
}

bool readsTraps(const CompileState& s) { return readsTrapTable(s.variant, s.mapType, s.parGen); }

// ---- tables from the table builders ------------------------------------------------------------

void setTable(TableImage& t, Bytes bytes, std::size_t slotSize, std::size_t slots, std::size_t used,
              bool counted, FieldNotes notes) {
  // Replaces the reset image as a whole, so the builder's bytes must already hold the right
  // content in their empty slots.
  t.bytes = std::move(bytes);
  t.slotSize = slotSize;
  t.slots = slots;
  t.used = used;
  t.counted = counted;
  t.notes = std::move(notes);
}

// Carries the fields that a table builder computes for the parameter blocks, such as counts, into
// the records.
void applyTablePatches(CompileState& s, const BlockPatches& patches) {
  for (const BlockPatch& p : patches) {
    const ParamRecord rec = p.block == ParamBlock::Main ? M : K;
    // For these variants the patch at 560 in the main record and at 1744 in the K64 record is
    // dropped, and the record keeps what it held.
    if (vset::kUnannouncedNodeList.has(s.variant) &&
        ((rec == M && p.offset == 560) || (rec == K && p.offset == 1744)))
      continue;
    // Up to four bytes travel as a number; wider patches, such as a bit mask, are copied as a run
    // of bytes.
    if (p.width <= 4)
      s.params.put(rec, p.offset, p.width, p.value, s.trace ? p.source : std::string());
    else
      s.params.putBytes(rec, p.offset, p.bytes, p.source, false);
  }
}

// One reader for both Modbus forms; they differ in list file, builder, slot count and target
// table.
void readModbusTables(CompileState& s, bool tcp) {
  const ProjectFile source = tcp ? ProjectFile::ModbusTcpSetAccess : ProjectFile::ModbusSetAccess;
  const ListDocument& list = compilerList(s.config, source);
  ModbusTable m = tcp ? buildModbusTcpTable(&list, s.variant, s.mapType, s.trace)
                      : buildModbusTable(&list, s.variant, s.mapType, s.trace);
  applyTablePatches(s, m.patches);
  TableImage& t = tcp ? s.modbusTcp : s.modbus;
  // Only the plain Modbus table is counted. The TCP table is emitted with all its slots, whatever
  // the number of rows.
  setTable(t, std::move(m.bytes), kModbusRecordSize, tcp ? kModbusTcpSlots : kModbusSlots,
           static_cast<std::size_t>(m.count), !tcp, std::move(m.notes));
}

void readTraps(CompileState& s) {
  const ListDocument& list = compilerList(s.config, ProjectFile::SnmpTrap);
  TrapTables traps = buildTrapTables(&list, s.variant, s.trace);
  // For variants in this set the builder's patches are not applied to the ordinary records; the
  // table itself is still stored.
  if (!vset::kTrapsInMBusBlocks.has(s.variant)) applyTablePatches(s, traps.patches);
  // The used count adds read and write traps, although each kind has its own half of the table. It
  // is a total, not the index of the last filled slot.
  setTable(s.traps, std::move(traps.bytes), kTrapRecordSize, 2 * kTrapSlots,
           static_cast<std::size_t>(traps.readCount + traps.writeCount), false,
           std::move(traps.notes));
}

void readCanopen(CompileState& s) {
  const ListDocument& server = compilerList(s.config, ProjectFile::SdoServer);
  const ListDocument& client = compilerList(s.config, ProjectFile::SdoClient);
  const ListDocument& pdo = compilerList(s.config, ProjectFile::Pdo);
  CanopenTables co = buildCanopenTables(&server, &client, &pdo, s.trace);
  applyTablePatches(s, co.patches);
  std::size_t used = 0;
  // Sums the sub-tables' counts; as each starts at its own slot, the used records need not be
  // adjacent.
  for (int c : co.counts)
    used += static_cast<std::size_t>(c);
  setTable(s.canopen, std::move(co.bytes), kCanopenRecordSize,
           kCanopenTableSize / kCanopenRecordSize, used, false, std::move(co.notes));
  // The node list is cleared and read in every CANopen variant.
  const ListDocument& guard = compilerList(s.config, ProjectFile::NodeGuard);
  const ListDocument& restart = compilerList(s.config, ProjectFile::ReStart);
  NodeList nodes = buildNodeList(&guard, &restart, s.trace);
  applyTablePatches(s, nodes.patches);
  setTable(s.nodes, std::move(nodes.bytes), 4, 128, static_cast<std::size_t>(nodes.count), false,
           std::move(nodes.notes));
}

void readPgn(CompileState& s, bool j1939) {
  const ListDocument& rec =
      compilerList(s.config, j1939 ? ProjectFile::J1939RecFrames : ProjectFile::NmeaRecFrames);
  const ListDocument& send =
      compilerList(s.config, j1939 ? ProjectFile::J1939SendFrames : ProjectFile::NmeaSendFrames);
  PgnOptions o;
  o.protocol = j1939 ? PgnProtocol::J1939 : PgnProtocol::Nmea2000;
  o.variant = s.variant;
  // Bit 0 of the main record's field at 152 decides this, so ParGen.xml must have been applied
  // before.
  o.peerToPeer = (getU32(s.params.main, 152) & 1) != 0;
  o.timeout =
      static_cast<std::uint32_t>(s.parGen.integer(j1939 ? "J1939_TIMEOUT" : "NMEA2000_TIMEOUT", 0));
  o.trace = s.trace;
  PgnTables p = buildPgnTables(&rec, &send, o);
  applyTablePatches(s, p.patches);
  setTable(s.pgn, std::move(p.bytes), kPgnRecordSize, 2 * kPgnSlots,
           static_cast<std::size_t>(p.receiveCount + p.transmitCount), false, std::move(p.notes));
}

void readDeviceNet(CompileState& s) {
  const ListDocument& network = compilerList(s.config, ProjectFile::DnetNet);
  std::string error;
  const DeviceNetOffsets offsets =
      parseDeviceNetOffsets(s.config.file(ProjectFile::DnetDefOff), &error);
  // The offsets are parsed from a file of their own, and an error there stops the compile before
  // the tables are built with them.
  if (!error.empty()) throw CompileError(error);
  DeviceNetTables d = buildDeviceNetTables(&network, offsets, s.trace);
  applyTablePatches(s, d.patches);
  // Stored with slot size 0 as one area; the used count is the number of nodes.
  setTable(s.deviceNet, std::move(d.bytes), 0, 1, static_cast<std::size_t>(d.nodes), false,
           std::move(d.notes));
}

void readDmx(CompileState& s) {
  const ListDocument& list = compilerList(s.config, ProjectFile::DmxDefaultValues);
  // Rows beyond the table's size are not counted.
  const std::size_t rows = std::min<std::size_t>(sectionRows(&list, "").size(), kDmxTableSize);
  FieldNotes notes;
  Bytes bytes = buildDmxTable(&list, s.trace ? &notes : nullptr);
  setTable(s.dmx, std::move(bytes), 1, kDmxTableSize, rows, false, std::move(notes));
}

// The table readers follow the list files the registry gives the variant.
void readTables(CompileState& s) {
  // Several of these may run for one variant, and each fills its own table, except that both PGN
  // readers fill s.pgn.
  const auto has = [&](ProjectFile f) { return hasProjectFile(s.variant, f); };
  if (has(ProjectFile::CanRecFrames)) readCanFrames(s);
  if (has(ProjectFile::ModbusSetAccess)) readModbusTables(s, false);
  if (has(ProjectFile::ModbusTcpSetAccess)) readModbusTables(s, true);
  if (has(ProjectFile::J1939RecFrames)) readPgn(s, true);
  if (has(ProjectFile::NmeaRecFrames)) readPgn(s, false);
  if (has(ProjectFile::SdoServer)) readCanopen(s);
  if (has(ProjectFile::DnetNet)) readDeviceNet(s);
  if (has(ProjectFile::DmxDefaultValues)) readDmx(s);
  // When the traps are not read, variants with a map type still get the patches of a cleared trap
  // table, so the records describe an empty one.
  if (readsTraps(s))
    readTraps(s);
  else if (vset::kMapType.has(s.variant))
    applyTablePatches(s, clearedTrapTables().patches);
}

// Runs after the table readers, so an address written here wins over a patch at the same offset.
void applyPatches(CompileState& s) {
  for (const Patch& p : patches())
    if (std::find(p.variants.begin(), p.variants.end(), s.variant) != p.variants.end())
      s.params.put(p.rec, p.offset, 4, p.value, s.trace ? std::string(p.what) : std::string());
}

// ---- serialization
// -------------------------------------------------------------------------------

FieldNotes collapse(const FieldNotes& notes, std::size_t gapAt, std::size_t gap) {
  // Reduces the log of notes to one note per field, keyed by offset and width. A later note
  // replaces an earlier one unless it is marked as a merge, as for flags that share a field. Reset
  // notes are then cut back to the bytes nothing else wrote, and offsets are moved past the gap.
  std::map<std::pair<std::uint32_t, std::uint16_t>, FieldNote> byField;
  for (const FieldNote& n : notes) {
    auto key = std::make_pair(n.offset, n.width);
    auto it = byField.find(key);
    if (it != byField.end() && n.merge) {
      // Two flags "A" and "B" in one field end up as "A; B", while a source text already contained
      // is not repeated. If the earlier note was only the reset value, its text is replaced.
      if (it->second.reset)
        it->second.source = n.source; // the bit names the field; its other bits are the reset
      else if (it->second.source.find(n.source) == std::string::npos)
        it->second.source += "; " + n.source;
      it->second.bytes = n.bytes; // the field as the last bit left it
      it->second.reset = false;
    } else {
      byField[key] = n;
    }
  }
  // A reset value that a later field overwrote, wholly or in part, is no longer in the block.
  std::vector<bool> written;
  // Marks each byte that a real field covers, so that reset notes can be compared with fields of
  // another width or offset.
  for (const auto& [key, n] : byField)
    if (!n.reset) {
      if (written.size() < n.offset + n.width) written.resize(n.offset + n.width, false);
      std::fill_n(written.begin() + n.offset, n.width, true);
    }
  // A reset value that later fields overwrote in part keeps the runs of bytes they left.
  FieldNotes kept;
  for (const auto& entry : byField) {
    // A plain reference: older compilers cannot capture a structured binding in a lambda.
    const FieldNote& n = entry.second;
    std::size_t i = 0;
    // Splits a reset note around the written bytes: with 8 bytes at offset 0 and a field on bytes
    // 2 and 3, parts for bytes 0 to 1 and 4 to 7 remain. A fully overwritten note leaves nothing.
    while (i < n.width) {
      const auto isWritten = [&](std::size_t k) {
        // False for each byte of a note that is not a reset, so such a note passes through whole.
        return n.reset && n.offset + k < written.size() && written[n.offset + k];
      };
      if (isWritten(i)) {
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < n.width && !isWritten(end))
        ++end;
      FieldNote part = n;
      if (i > 0 || end < n.width) {
        part.offset = n.offset + static_cast<std::uint32_t>(i);
        part.width = static_cast<std::uint16_t>(end - i);
        part.bytes.assign(n.bytes.begin() + static_cast<std::ptrdiff_t>(i),
                          n.bytes.begin() + static_cast<std::ptrdiff_t>(end));
      }
      kept.push_back(std::move(part));
      i = end;
    }
  }
  // Sorted again because of the split: in the example above the part at offset 4 is produced
  // before the field at offset 2.
  std::stable_sort(kept.begin(), kept.end(), [](const FieldNote& a, const FieldNote& b) {
    return std::make_pair(a.offset, a.width) < std::make_pair(b.offset, b.width);
  });
  FieldNotes out;
  out.reserve(kept.size());
  for (FieldNote& n : kept) {
    // Notes carry offsets in the record, which has no gap. Those at or behind the gap move by its
    // size to match the emitted block.
    if (gap && n.offset >= gapAt) n.offset += static_cast<std::uint32_t>(gap);
    out.push_back(std::move(n));
  }
  return out;
}

// Builds the emitted form of a record: the main record gets a gap of zeros inserted, and each
// block ends in a 4-byte sum of the bytes before it.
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
  // Padded to just before the checksum, so the sum covers the gap and the padding but not itself.
  // This is why patches must be in the record by now.
  block.resize(kParamBlockSize - 4, 0);
  const std::uint32_t sum = byteSum(block);
  block.resize(kParamBlockSize);
  putU32(block, kParamBlockSize - 4, sum);
  return block;
}

struct Serialized {
  // Stays empty for blocks that come from a table, whose bytes go straight to the buffer.
  Bytes bytes;
  BlockInfo info;
};

// Appends the block to the buffer and describes it.
Serialized serialize(CompileState& s, BlockKind kind, ImageBuffer& buffer) {
  Serialized out;
  out.info.kind = kind;
  // Taken before anything is appended, so it is the block's start in the bank.
  out.info.offset = buffer.size();
  // When a case below sets this, the table supplies bytes, slot data and notes; otherwise
  // out.bytes is appended.
  const TableImage* table = nullptr;
  switch (kind) {
  case B::Main:
    out.bytes = parameterBlock(s.params.main, true);
    // Only the main record has the gap, so only its notes are shifted; the other blocks pass 0.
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
    out.bytes = parameterBlock(s.mbus->params, false);
    if (s.trace) out.info.notes = collapse(s.mbus->paramsNotes, 0, 0);
    break;
  case B::MBusAux:
    out.bytes = parameterBlock(s.mbus->aux, false);
    if (s.trace) out.info.notes = collapse(s.mbus->auxNotes, 0, 0);
    break;
  case B::MBusNetwork: {
    // 0xC0, then the image built for the offset right after it.
    FieldNotes notes;
    // The image depends on its place in the bank, so it is built anew for each bank. The start
    // byte comes first, hence size + 1: in a bank that begins with the network the image is built
    // for offset 1.
    const Bytes image = mbusNetworkImage(*s.mbus, buffer.size() + 1, s.trace ? &notes : nullptr);
    out.bytes.reserve(image.size() + 1);
    out.bytes.push_back(0xC0);
    out.bytes.insert(out.bytes.end(), image.begin(), image.end());
    if (s.trace) {
      out.info.notes.push_back(fieldNote(out.bytes, 0, 1, "start byte 0xC0"));
      for (FieldNote& n : notes) {
        // The notes count from the image, and the block begins one byte earlier.
        n.offset += 1;
        out.info.notes.push_back(std::move(n));
      }
    }
    break;
  }
  case B::MBusTraps:
    // Neither a table nor bytes are set, so the block has length 0 and its bank is empty.
    if (!isSnmpCapable(s.variant)) break; // the M-Bus product without an agent has no traps
    // With a variable map the bank carries the general trap table; otherwise it carries the
    // records prepared with the M-Bus image.
    if (s.mbus->variableMap) {
      table = &s.traps;
    } else {
      out.bytes = s.mbus->traps;
      out.info.slotSize = kMBusTrapRecordSize;
      out.info.usedSlots = s.mbus->trapCount;
      if (s.trace) out.info.notes = s.mbus->trapNotes;
    }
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
    // The length follows what was emitted, while usedSlots below is the count of rows; for an
    // uncounted table the two need not agree.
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

CompileOutput compileAll(Variant requested, const Configuration& config, bool trace) {
  CompileState s(config);
  // From here on the state sees variant 9, so the families, readers and patches of 9 apply; only
  // the remark still mentions 36.
  s.variant = requested == 36 ? 9 : requested;
  s.trace = trace;
  s.params.trace = trace;
  CompileOutput out;
  if (requested == 36)
    out.remarks.push_back("Variant 36 has no compile family of its own; it compiles as variant 9, "
                          "whose parameters it shares.");

  // 1. reset
  const std::vector<BankSpec> banks = banksOf(s.variant);
  s.params.reset();
  // Clears before reading, so slots that no row fills hold their reset pattern.
  resetTables(s, banks);
  s.mapType = 0;
  // 2. read
  if (!isMBusVariant(s.variant)) readParGen(s);
  // Has to follow ParGen.xml, whose values the readers use, and precede the M-Bus preparation,
  // which takes the number of used traps.
  readTables(s);
  if (isMBusVariant(s.variant))
    s.mbus = std::make_unique<MBusCompile>(
        prepareMBus(s.variant, config.network(), s.parGen, trace, s.traps.used, 0));
  // 3. patch
  applyPatches(s);
  // 4. serialize
  for (std::size_t i = 0; i < banks.size(); ++i) {
    const BankSpec& spec = banks[i];
    // A fresh buffer per bank: block offsets start at 0 again and the capacity is checked for this
    // bank alone.
    ImageBuffer buffer(spec.file, bankCapacity(s.variant, i));
    BankImage bank;
    bank.file = spec.file;
    for (BlockKind kind : spec.blocks) {
      Serialized block = serialize(s, kind, buffer);
      bank.blocks.push_back(std::move(block.info));
    }
    bank.bytes = buffer.take();
    // Pads with zeros to the length of one parameter block.
    if (spec.fixed2048) bank.bytes.resize(kParamBlockSize, 0);
    out.banks.push_back(std::move(bank));
  }
  out.remarks.insert(out.remarks.end(), s.remarks.begin(), s.remarks.end());
  return out;
}

} // namespace

// ---- shared state helpers
// ------------------------------------------------------------------------

void TableImage::reset(std::size_t slotBytes, std::size_t slotCount, bool isCounted,
                       std::span<const std::uint8_t> slotReset) {
  slotSize = slotBytes;
  slots = slotCount;
  counted = isCounted;
  used = 0;
  notes.clear();
  // Discards the old contents, so a table can be reset again at another size.
  bytes.assign(slotBytes * slotCount, 0);
  // Repeats the pattern in each slot; without a pattern the slots stay zero. The pattern must not
  // be longer than a slot, or the last copy would pass the end.
  if (!slotReset.empty())
    for (std::size_t i = 0; i < slotCount; ++i)
      std::copy(slotReset.begin(), slotReset.end(),
                bytes.begin() + static_cast<std::ptrdiff_t>(i * slotBytes));
}

std::span<const std::uint8_t> TableImage::emitted() const {
  // An uncounted table goes out whole, empty slots included; a counted CAN table with 3 used slots
  // gives 96 bytes. The span points into the table and is valid only while its bytes stay
  // unchanged.
  if (!counted) return bytes;
  return std::span<const std::uint8_t>(bytes).first(used * slotSize);
}

std::size_t TableImage::slotOffset(std::size_t slot, const char* tableName) const {
  // Slots count from 0, so a table of 1024 refuses slot 1024. Readers call this before writing a
  // row.
  if (slot >= slots) throw CompileError(msg::tableFull(tableName, slots));
  return slot * slotSize;
}

// ---- public
// ----------------------------------------------------------------------------------------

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
  case B::MBusParams: return "M-Bus parameter block";
  case B::MBusAux: return "M-Bus auxiliary block";
  case B::MBusNetwork: return "M-Bus network image";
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
  return compileConfiguration(loadConfiguration(variant, folder), options);
}

CompileResult compileConfiguration(const Configuration& config, const CompileOptions& options) {
  const Variant variant = config.variant;
  CompileResult result;
  // Tested before the checks and the compile, so neither runs for a number without banks.
  if (banksOf(variant == 36 ? 9 : variant).empty()) {
    result.error = msg::notAProduct(variant);
    return result;
  }
  try {
    // Used when the caller names no language, so that check messages have a table to draw on.
    static const LanguageTable english;
    if (options.runChecks) {
      // The first failed check ends the call, and no bank is built.
      result.error = firstConfigurationFailure(config, options.lang ? *options.lang : english);
      if (!result.ok()) return result;
    }
    result.output = compileAll(variant, config, options.trace);
  } catch (const CompileError& e) {
    // The specific types come before std::exception, which would otherwise catch CompileError and
    // give it the general prefix. An out_of_range from a record write ends in the last handler.
    result.error = e.what();
  } catch (const TableError& e) {
    result.error = msg::kErrorIn + std::string(e.what()) + ".";
  } catch (const std::exception& e) {
    result.error = msg::kCompileStopped + std::string(e.what());
  }
  // A failed result carries no banks, so callers cannot pick up part of a set.
  if (!result.ok()) result.output = {};
  return result;
}

const std::vector<std::string>& bankFileNames() {
  // Must hold each file name used in bankFamilies, since recovery is given this list of names.
  static const std::vector<std::string> kNames = {"bank.bin",      "bank1.bin",    "bank2.bin",
                                                  "bank3.bin",     "bank4.bin",    "bank_K64.bin",
                                                  "bank1_K64.bin", "bank2_K64.bin"};
  return kNames;
}

// Settles a set that an earlier write left unfinished. A folder that does not exist has nothing to
// settle and gives an empty result.
BankSetRecovery recoverBankSet(const std::filesystem::path& binFolder) {
  BankSetRecovery out;
  std::error_code ec;
  if (!std::filesystem::is_directory(binFolder, ec)) return out;
  const FileSetRecovery r = recoverFileSet(binFolder, kBankJournal, bankFileNames());
  // Error and note are independent: one reports what could not be finished, the other lists the
  // files that were.
  if (!r.error.empty()) out.error = msg::kInterruptedCompile + r.error + msg::kCompileAgain;
  if (!r.completed.empty()) {
    out.note = msg::kInterruptedCompileFinished;
    for (const std::string& name : r.completed)
      out.note += " " + name;
    out.note += ".";
  }
  return out;
}

// Replaces the banks in the folder as one set. Returns an empty text on success; `written`
// receives paths only when the new files are in place.
std::string writeBanks(const CompileOutput& output, const std::filesystem::path& binFolder,
                       std::vector<std::filesystem::path>* written) {
  std::error_code ec;
  if (!std::filesystem::is_directory(binFolder, ec)) {
    std::filesystem::create_directories(binFolder, ec);
    if (ec) return msg::folderCannotBeCreated(pathText(binFolder), ec.message());
  }
  // A set left half replaced is settled first, so that the new set starts from one whole set.
  // When it could not be finished its files are gone; the new set takes their place.
  const BankSetRecovery earlier = recoverBankSet(binFolder);
  // A journal still present after recovery blocks the write, because a new set would need the same
  // journal. Without one, an earlier error does not stop the new set.
  if (std::filesystem::exists(binFolder / kBankJournal, ec))
    return msg::kBanksNotWritten + earlier.error;
  std::vector<FileSetEntry> files;
  // The entries only view the bytes in output, which must stay unchanged until the set has been
  // replaced.
  for (const BankImage& bank : output.banks)
    files.push_back({bank.file, std::string_view(reinterpret_cast<const char*>(bank.bytes.data()),
                                                 bank.bytes.size())});
  std::string error;
  if (!replaceFileSet(binFolder, kBankJournal, files, &error)) {
    // A failure after the journal leaves it behind: the set is finished from it, or removed as a
    // whole. Before the journal, the old set was never touched.
    const bool journalLeft = std::filesystem::exists(binFolder / kBankJournal, ec);
    // Whether the journal exists has to be asked before this call, since recovery may remove it.
    const BankSetRecovery settled = recoverBankSet(binFolder);
    // The journal was there and recovery reported no error, so the new set counts as written
    // despite the failure.
    if (journalLeft && settled.error.empty()) {
      if (written)
        for (const auto& f : files)
          written->push_back(binFolder / f.name);
      // A note means that recovery completed files, which is a plain success. Without one the
      // banks are in place, but the original error is still passed on.
      return settled.note.empty() ? "The bank files were written, but " + error : std::string();
    }
    return settled.error.empty()
               ? "The bank files were not written, the old ones are kept: " + error
               : "The bank files were not written (" + error + "). " + settled.error;
  }
  if (written)
    for (const auto& f : files)
      written->push_back(binFolder / f.name);
  return {};
}

} // namespace tess
