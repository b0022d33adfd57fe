/*
 * Turns a set of bank files back into configuration files and tests the result by compiling it
 * again. A compile of a new configuration supplies the expected file names and block places; the
 * given banks are matched to it, their parameter blocks checked by sum and their records
 * extracted. Recovery then reads parameters, tables and notes in that order and ends with the
 * comparison. Its parGen collects elements from parameters and tables alike, so ParGen.xml is made
 * anew when a table adds one. Values the banks lack are listed in notInBanks, mismatches in
 * notRecovered, and unusable input ends in error.
 */
#include "compiler/recover.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <sstream>

#include <pugixml.hpp>

#include "compiler/array_positions.h"
#include "compiler/bank_diff.h"
#include "compiler/bank_folder.h"
#include "compiler/compile_state.h"
#include "compiler/mbus_image.h"
#include "compiler/param_families.h"
#include "compiler/table_canopen.h"
#include "compiler/table_devicenet.h"
#include "compiler/table_modbus.h"
#include "compiler/table_pgn.h"
#include "compiler/table_traps.h"
#include "params/par_gen_descriptors.h"
#include "params/par_gen_model.h"
#include "shell/configuration.h"
#include "shell/file_util.h"
#include "tables/devicenet_tables.h"
#include "tables/list_schema.h"
#include "tables/table_registry.h"

namespace tess {

namespace {

using B = BlockKind;

std::string hex32(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", v);
  return text;
}

// The result points into bank.blocks and lasts only as long as that list is left unchanged.
const BlockInfo* findBlock(const BankImage& bank, BlockKind kind) {
  for (const BlockInfo& b : bank.blocks)
    if (b.kind == kind) return &b;
  return nullptr;
}

// A view, not a copy. subspan does not check its range, so the block must lie within the bank's
// bytes.
std::span<const std::uint8_t> blockBytes(const BankImage& bank, const BlockInfo& b) {
  return std::span<const std::uint8_t>(bank.bytes).subspan(b.offset, b.length);
}

// The first block of that kind in the set (a family may write a block twice).
struct PlacedBlock {
  // Null when the set has no such block. Test it before calling bytes(), which dereferences both
  // pointers.
  const BankImage* bank = nullptr;
  const BlockInfo* info = nullptr;
  std::span<const std::uint8_t> bytes() const { return blockBytes(*bank, *info); }
};
PlacedBlock firstBlock(const std::vector<BankImage>& banks, BlockKind kind) {
  for (const BankImage& bank : banks)
    if (const BlockInfo* b = findBlock(bank, kind)) return {&bank, b};
  return {};
}

// Every parameter block ends with the byte sum of the bytes before it.
std::string checksumFault(const BankImage& bank, const BlockInfo& b) {
  // An empty result means no fault, and is also the answer for blocks this rule does not cover:
  // other kinds, or lengths other than 2048.
  if (!isParameterBlock(b.kind) || b.length != kParamBlockSize) return {};
  const auto bytes = blockBytes(bank, b);
  const std::uint32_t sum = byteSum(bytes.first(kParamBlockSize - 4));
  // The sum covers bytes 0 to 2043; the last four hold it lowest byte first, so 78 56 34 12 reads
  // as 0x12345678.
  const std::uint32_t stored = bytes[kParamBlockSize - 4] |
                               (std::uint32_t{bytes[kParamBlockSize - 3]} << 8) |
                               (std::uint32_t{bytes[kParamBlockSize - 2]} << 16) |
                               (std::uint32_t{bytes[kParamBlockSize - 1]} << 24);
  if (sum == stored) return {};
  // Starts with a colon because the caller puts "The bank file" and the name directly before it.
  return ": the checksum of its " + std::string(blockName(b.kind)) + " (bytes " +
         std::to_string(b.offset) + " to " + std::to_string(b.offset + b.length - 1) + ") reads " +
         hex32(stored) + " but its bytes add up to " + hex32(sum) +
         ". The file is damaged or belongs to another product.";
}

// The records of the parameter blocks; the main block holds its record around a gap.
ParamRecords paramRecords(const std::vector<BankImage>& banks) {
  // The records start as zeros, so one whose block the product does not write stays all zero and
  // can still be read.
  ParamRecords r;
  if (const PlacedBlock m = firstBlock(banks, B::Main); m.bank) {
    const auto bytes = m.bytes();
    std::copy_n(bytes.begin(), kMainGapAt, r.main.begin());
    // Record bytes 712 to 843 lie at 1912 to 2043 of the block, behind the 1200-byte gap and
    // ending right before the checksum.
    std::copy_n(bytes.begin() + kMainGapAt + kMainGapSize, kMainRecordSize - kMainGapAt,
                r.main.begin() + kMainGapAt);
  }
  const std::pair<BlockKind, ParamRecord> others[] = {{B::K64, ParamRecord::K64},
                                                      {B::Profibus, ParamRecord::Profibus},
                                                      {B::Ethernet, ParamRecord::Ethernet}};
  // These records have no gap: each is the first 2044 bytes of its block, the checksum left off.
  for (const auto& [kind, rec] : others)
    if (const PlacedBlock b = firstBlock(banks, kind); b.bank)
      std::copy_n(b.bytes().begin(), kParamRecordSize, r.bytes(rec).begin());
  return r;
}

// A list file of the schema's shape from the rows read back; columns no row was read for take
// their defaults and are named in `unread`.
std::string listText(Variant variant, const ListSchema& schema, const RecoveredRows& rows,
                     std::vector<std::string>& unread) {
  ListFile file;
  file.root = schema.root;
  std::set<std::string> missing;
  // The schema sets the order of sections and columns. A section without rows is still written,
  // and rows whose section the schema does not name are dropped.
  for (const GridDef& grid : schema.grids) {
    ListSection section;
    section.name = grid.section;
    for (const RecoveredRow& r : rows) {
      if (r.section != grid.section) continue;
      ListRow row;
      for (const ColumnDef& c : grid.columns) {
        // A column that lists other variants only is left out altogether and not reported as
        // unread. An empty storedIn applies to every variant.
        if (!c.storedIn.empty() &&
            std::find(c.storedIn.begin(), c.storedIn.end(), variant) == c.storedIn.end())
          continue;
        if (const std::string* v = r.row.find(c.attribute)) {
          row.attributes.emplace_back(c.attribute, *v);
        } else {
          // The preset wins over missingDefault. The name goes into a set, so a column missing
          // from a hundred rows is reported once.
          row.attributes.emplace_back(c.attribute, c.preset.empty() ? c.missingDefault : c.preset);
          missing.insert(c.attribute);
        }
      }
      section.rows.push_back(std::move(row));
    }
    section.rowsInFile = section.rows.size();
    file.sections.push_back(std::move(section));
  }
  unread.assign(missing.begin(), missing.end());
  return listFileXml(file, schema.version(variant), schema.rowElement);
}

// The model's file with the elements read back written as they were read: the model keeps some
// of them in another form (one SNMP version of three flags, list indexes), which would not make
// the same bytes. Elements the model does not write are added after its own.
std::string withElementsAsRead(const std::string& modelXml, const ParGenFile& read) {
  pugi::xml_document doc;
  // pugixml drops comments unless asked to keep them. Text that does not parse is handed back
  // unchanged.
  if (!doc.load_string(modelXml.c_str(), pugi::parse_default | pugi::parse_comments))
    return modelXml;
  pugi::xml_node root = doc.child("Par_Gen");
  // Names the model has already written; without them the second loop would append a duplicate of
  // each element.
  std::set<std::string> written;
  for (pugi::xml_node e : root.children()) {
    if (e.type() != pugi::node_element) continue;
    written.insert(e.name());
    if (const auto it = read.elements.find(std::string_view(e.name())); it != read.elements.end())
      e.text().set(it->second.c_str());
  }
  for (const auto& [name, text] : read.elements)
    if (!written.count(name)) root.append_child(name.c_str()).text().set(text.c_str());
  std::ostringstream out;
  // Without format_no_declaration pugixml would put an XML declaration of its own before the root.
  doc.save(out, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

std::string withoutElements(const std::string& xml, const std::vector<std::string>& names) {
  pugi::xml_document doc;
  if (!doc.load_string(xml.c_str(), pugi::parse_default | pugi::parse_comments)) return xml;
  pugi::xml_node root = doc.child("Par_Gen");
  // Loops because root.child finds only the first element of that name, and a repeated one would
  // keep its value in the file. Names that do not occur are skipped.
  for (const std::string& name : names)
    while (pugi::xml_node e = root.child(name.c_str()))
      root.remove_child(e);
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

// The banks of a new configuration: where each block lies (no notes needed to place them).
CompileResult blockLayout(Variant variant) {
  // Default values are enough here, as callers use only the file names and block positions of the
  // result. The checks are turned off for the same reason.
  const Configuration config = configurationFromFiles(
      variant, "", {{ProjectFile::ParGen, parGenXml(variant, newConfigurationValues(variant))}});
  CompileOptions options;
  options.runChecks = false;
  return compileConfiguration(config, options);
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& s : items)
    out += (out.empty() ? "" : ", ") + s;
  return out;
}

// The working state of one recovery. banks and records must be complete before the first read
// method runs, and banks must not change afterwards, since blocks are found by pointers into it.
// parGen, alike, asDefault and out grow from step to step.
struct Recovery {
  Variant variant;
  std::vector<BankImage> banks;
  ParamRecords records;
  ParGenFile parGen;
  std::vector<std::string> alike;     // elements whose value shares its stored form
  std::vector<std::string> asDefault; // elements a file may leave out for the same bytes
  RecoveredConfiguration out;

  // Stores one list file and a single note on what it lacks: first the unread columns, then
  // `also`, as in "A, B; rows not enabled are not stored". A file without a schema is passed over
  // in silence.
  void addList(ProjectFile file, const RecoveredRows& rows, const std::string& also = {}) {
    const ListSchema* schema = findListSchema(file);
    if (!schema) return;
    std::vector<std::string> unread;
    out.files[file] = listText(variant, *schema, rows, unread);
    std::string note = joined(unread);
    if (!also.empty()) note += (note.empty() ? "" : "; ") + also;
    if (!note.empty()) out.notInBanks.push_back(std::string(projectFileName(file)) + ": " + note);
  }

  void readParameters() {
    // Variant 36 is read with the rows of variant 9.
    const ParamReaderSpec& reader = paramReader(variant == 36 ? 9 : variant);
    if (reader.always.empty() && reader.fromFile.empty()) return;
    // Only the fromFile groups are inverted. Each call adds to the same parGen, alike and
    // asDefault.
    for (const auto& rows : reader.fromFile)
      readFields(rows, records, parGen, &alike, &asDefault);
    // parGen was put together here and not loaded from disk, so the marks of a present,
    // well-formed file are set by hand.
    parGen.exists = true;
    parGen.wellFormed = true;
    // The model gives a complete file; the values as read are then laid over it, so that it
    // compiles to the same bytes.
    out.files[ProjectFile::ParGen] =
        withElementsAsRead(parGenXml(variant, readParGenValues(variant, parGen)), parGen);
  }

  // What ParGen.xml could not take from the banks, once the tables added what they store.
  void noteParameters() {
    if (!out.files.count(ProjectFile::ParGen)) return;
    std::vector<std::string> defaults;
    // Runs after the tables: an element they added to parGen is no longer missing and must not be
    // listed as a default.
    for (const ParamDescriptor* d : descriptorsFor(variant))
      if (d->hasKey() && !parGen.has(d->element)) defaults.push_back(d->element);
    std::string note;
    if (!defaults.empty()) note = "left at their defaults: " + joined(defaults);
    if (!alike.empty())
      note += (note.empty() ? "" : "; ") + std::string("read back as stored: ") + joined(alike);
    if (!note.empty()) out.notInBanks.push_back("ParGen.xml: " + note);
  }

  // SNMP_MapType is stored nowhere, but shows in what the banks hold: with map type 1 the trap
  // table is read (and counted), with 0 it is cleared.
  void readMapType() {
    if (variant != 16 && variant != 17 && variant != 18 && variant != 19) return;
    // The two trap counts of the main record, the same ones recoverTrapTables gets below. Either
    // one above 0 proves map type 1; an empty trap table cannot be told from type 0 and comes back
    // as 0.
    const bool traps = getU32(records.main, 416) != 0 || getU32(records.main, 420) != 0;
    parGen.elements["SNMP_MapType"] = traps ? "1" : "0";
    // readParameters has already made ParGen.xml, so it has to be made again to carry the new
    // element. The same holds wherever a table adds to parGen.
    out.files[ProjectFile::ParGen] =
        withElementsAsRead(parGenXml(variant, readParGenValues(variant, parGen)), parGen);
    if (!traps)
      out.notInBanks.push_back("ParGen.xml: SNMP_MapType (no trap is stored: read back as 0, "
                               "which keeps the trap table unread)");
  }

  void readTables() {
    // Must come first: the map type taken from parGen on the next line decides whether the Traps
    // block is read.
    readMapType();
    const int mapType = snmpMapType(variant, parGen);
    for (const BankImage& bank : banks)
      for (const BlockInfo& b : bank.blocks) {
        // Compares addresses, not contents: a second block of a kind, in this bank or a later one,
        // is passed over, so each table is read once.
        if (&b != firstBlock(banks, b.kind).info) continue;
        const auto bytes = blockBytes(bank, b);
        switch (b.kind) {
        case B::CanFrames: {
          // Send records always have bit 0 of byte 13 set; receive records leave it 0.
          const std::size_t count = bytes.size() / 32;
          std::size_t receive = 0;
          // Receive records come first, so the scan may stop at the first send record. In a
          // 96-byte block whose three records have bit 0 as 0, 0, 1 it gives 2 receive records and
          // 1 send record.
          while (receive < count && (bytes[receive * 32 + 13] & 1) == 0)
            ++receive;
          const RecoveredCanFrames f = recoverCanFrames(bytes, count, receive);
          addList(ProjectFile::CanRecFrames, f.receive);
          addList(ProjectFile::CanSendFrames, f.send);
          addList(ProjectFile::CanRecInfo, f.receiveInfo);
          addList(ProjectFile::CanSendInfo, f.sendInfo);
          break;
        }
        // This table's record count follows from the block length; the TCP table below takes its
        // count from the main record.
        case B::Modbus:
          addList(ProjectFile::ModbusSetAccess,
                  recoverModbusTable(bytes, bytes.size() / kModbusRecordSize, false),
                  "rows not enabled are not stored");
          break;
        case B::ModbusTcp:
          // The stored count is capped at kModbusTcpSlots, so a larger number in the main record
          // does not ask for more records than the table has.
          addList(
              ProjectFile::ModbusTcpSetAccess,
              recoverModbusTable(
                  bytes, std::min<std::size_t>(getU32(records.main, 72), kModbusTcpSlots), true));
          break;
        case B::Traps:
          if (readsTrapTable(variant, mapType, parGen))
            addList(ProjectFile::SnmpTrap,
                    recoverTrapTables(bytes, getU32(records.main, 416), getU32(records.main, 420)),
                    "rows not enabled are not stored");
          break;
        case B::Dmx:
          addList(ProjectFile::DmxDefaultValues, recoverDmxTable(bytes),
                  "channels after the last non-zero one");
          break;
        case B::PgnTables: {
          // These variants hold J1939 tables, the others that have this block NMEA 2000. The flag
          // picks the list files and the time-out element just as it does in readPgnTables, which
          // also wrote the counts at 144 and 148.
          const bool j1939 = variant == 6 || variant == 14 || variant == 32;
          const RecoveredPgnTables p =
              recoverPgnTables(bytes, getU32(records.main, 144), getU32(records.main, 148));
          addList(j1939 ? ProjectFile::J1939RecFrames : ProjectFile::NmeaRecFrames, p.receive);
          addList(j1939 ? ProjectFile::J1939SendFrames : ProjectFile::NmeaSendFrames, p.transmit);
          const char* timeoutKey = j1939 ? "J1939_TIMEOUT" : "NMEA2000_TIMEOUT";
          // Without a row with Delete the time-out is stored nowhere: it stays in the
          // defaults named above.
          if (p.timeout) {
            parGen.elements[timeoutKey] = std::to_string(*p.timeout);
            out.files[ProjectFile::ParGen] =
                withElementsAsRead(parGenXml(variant, readParGenValues(variant, parGen)), parGen);
          }
          break;
        }
        case B::CanopenTables: {
          std::array<std::size_t, 6> counts{};
          // Six 32-bit counts lie in a row in the main record, at 172, 176 and so on up to 192.
          for (std::size_t k = 0; k < 6; ++k)
            counts[k] = getU32(records.main, 172 + 4 * k);
          const RecoveredCanopenTables t = recoverCanopenTables(bytes, counts);
          addList(ProjectFile::SdoServer, t.server);
          addList(ProjectFile::SdoClient, t.client);
          addList(ProjectFile::Pdo, t.pdo);
          // Called from here and not from the CanopenNodes case, because a family without that
          // block still has a node count and a restart mask in its main record.
          readNodeList();
          break;
        }
        case B::CanopenNodes: break; // read with the tables
        case B::DeviceNetTables: {
          const RecoveredDeviceNet d =
              recoverDeviceNetTables(bytes, getU32(records.main, 124), getU32(records.main, 136),
                                     getU32(records.main, 140));
          addList(ProjectFile::DnetNet, d.network);
          std::vector<DnetSlave> slaves;
          // One slave per node, in the same order. This file does not go through addList, so its
          // note is added by hand.
          for (const DeviceNetOffsets::Node& n : d.offsets.nodes) {
            DnetSlave slave;
            for (const std::string& t : n.in)
              slave.offsetIn.push_back(dnetOffsetValue(t));
            for (const std::string& t : n.out)
              slave.offsetOut.push_back(dnetOffsetValue(t));
            slaves.push_back(std::move(slave));
          }
          out.files[ProjectFile::DnetDefOff] = dnetOffsetsXml(slaves, dnetVersion(variant));
          out.notInBanks.push_back("DNETM_DefOff.xml: Mnemonic");
          break;
        }
        // One call reads all the M-Bus blocks, which is why the cases below do nothing.
        case B::MBusParams: readMBus(); break;
        case B::MBusAux:
        case B::MBusNetwork:
        case B::MBusTraps: break; // read with the parameter block
        default: break;
        }
      }
  }

  // The meter network and its parameters, from the four M-Bus blocks together.
  void readMBus() {
    const PlacedBlock params = firstBlock(banks, B::MBusParams);
    const PlacedBlock aux = firstBlock(banks, B::MBusAux);
    const PlacedBlock net = firstBlock(banks, B::MBusNetwork);
    const PlacedBlock traps = firstBlock(banks, B::MBusTraps);
    // The trap block may be absent and is then passed as an empty span; without one of the other
    // three nothing is recovered here.
    if (!params.bank || !aux.bank || !net.bank) return;
    // The network block goes in as its whole bank with a start one byte into the block, unlike the
    // others, which are views of just their block.
    const RecoveredMBus m =
        recoverMBus(variant, params.bytes(), aux.bytes(), net.bank->bytes, net.info->offset + 1,
                    traps.bank ? traps.bytes() : std::span<const std::uint8_t>{});
    // Returns before anything is merged, so a failure leaves parGen and the files already made as
    // they were.
    if (!m.error.empty()) {
      out.notRecovered.push_back(std::string(projectFileName(ProjectFile::MBus)) + ": " + m.error);
      return;
    }
    // A value from the M-Bus blocks replaces one of the same name read earlier.
    for (const auto& [key, value] : m.parGen.elements)
      parGen.elements[key] = value;
    alike.insert(alike.end(), m.alike.begin(), m.alike.end());
    parGen.exists = parGen.wellFormed = true;
    out.files[ProjectFile::ParGen] =
        withElementsAsRead(parGenXml(variant, readParGenValues(variant, parGen)), parGen);
    out.files[ProjectFile::MBus] = mbus::networkXml(m.network, variant);
    out.notInBanks.push_back(std::string(projectFileName(ProjectFile::MBus)) + ": " +
                             joined(m.notInBanks));
    // The trap counts come from recoverMBus here, not from offsets 416 and 420 of the main record
    // as in the Traps case.
    if (m.variableMap && traps.bank)
      addList(ProjectFile::SnmpTrap, recoverTrapTables(traps.bytes(), m.readTraps, m.writeTraps),
              "rows not enabled are not stored");
  }

  // The guarded nodes (in a bank of their own where the family writes one) and the restart mask.
  void readNodeList() {
    const std::size_t count = getU32(records.main, 556);
    RecoveredRows guarded;
    if (const PlacedBlock nodes = firstBlock(banks, B::CanopenNodes); nodes.bank) {
      guarded = recoverNodeGuard(nodes.bytes(), count);
    } else {
      // Only the number of nodes is known, so that many rows are made with nothing set, at most
      // 128 whatever the stored count says.
      guarded.resize(std::min<std::size_t>(count, 128));
      if (count)
        out.notInBanks.push_back("NodeGuard.xml: the guard times, node IDs and life time "
                                 "factors (only their count is stored)");
    }
    addList(ProjectFile::NodeGuard, guarded);
    // The mask is the 16 bytes at 540 to 555, directly before the node count at 556.
    addList(ProjectFile::ReStart,
            recoverRestartList(std::span<const std::uint8_t>(records.main).subspan(540, 16)));
  }

  // Whether the files compile to the banks byte for byte. The files are compiled in place, not
  // copied: they are handed back unchanged.
  bool compilesToBanks(std::map<ProjectFile, std::string>& files,
                       CompileResult* result = nullptr) const {
    Configuration config = configurationFromFiles(variant, "recovered", std::move(files));
    CompileResult again = compileConfiguration(config);
    // The map was moved into config, so it must be taken back before returning; verify goes on
    // using it.
    files = takeFiles(std::move(config));
    // Banks are compared by position. That works because recoverConfiguration stores them in the
    // order a compile of this variant gives them.
    bool same = again.ok() && again.output.banks.size() == banks.size();
    for (std::size_t i = 0; same && i < banks.size(); ++i)
      same = again.output.banks[i].file == banks[i].file &&
             again.output.banks[i].bytes == banks[i].bytes;
    // Moved out only after the comparison, which still needs its banks.
    if (result) *result = std::move(again);
    return same;
  }

  // Tries the files as they are, then without elements that equal their defaults, then without
  // ParGen.xml, and keeps the first set that gives the same banks. If none does, it reports the
  // differences of the first attempt, whose result stays in `again`.
  void verify() {
    CompileResult again;
    if (compilesToBanks(out.files, &again)) return;
    // A missing element compiles to the rule's own default, which the checks may refuse as a
    // value (a port the dialog forbids): such elements come back missing.
    if (out.files.count(ProjectFile::ParGen) && !asDefault.empty()) {
      // Works on a copy, so out.files stays whole for the next attempt if this one fails.
      std::map<ProjectFile, std::string> leaner = out.files;
      leaner[ProjectFile::ParGen] = withoutElements(leaner[ProjectFile::ParGen], asDefault);
      if (compilesToBanks(leaner)) {
        // Only those the checks need out stay out: each other one is put back in turn.
        std::vector<std::string> leftOut = asDefault;
        // Each trial cuts from this full text, so an element put back returns with its value and
        // in its old place.
        const std::string full = out.files[ProjectFile::ParGen];
        // Drops one name at a time and keeps the shorter list only if it still compiles to the
        // banks. With A, B and C where just B is refused: A goes back, B fails and stays out, C
        // goes back, leaving B. Each name costs one full compile.
        for (const std::string& name : asDefault) {
          std::vector<std::string> fewer;
          for (const std::string& n : leftOut)
            if (n != name) fewer.push_back(n);
          std::map<ProjectFile, std::string> tried = out.files;
          tried[ProjectFile::ParGen] = withoutElements(full, fewer);
          if (compilesToBanks(tried)) leftOut = std::move(fewer);
        }
        out.files[ProjectFile::ParGen] = withoutElements(full, leftOut);
        out.notInBanks.push_back("ParGen.xml: left out, as the banks hold what their absence "
                                 "makes and the checks refuse it as a value: " +
                                 joined(leftOut));
        return;
      }
    }
    // Banks compiled without ParGen.xml hold the reset values, which no file makes.
    if (out.files.count(ProjectFile::ParGen)) {
      std::map<ProjectFile, std::string> without = out.files;
      without.erase(ProjectFile::ParGen);
      if (compilesToBanks(without)) {
        out.files = std::move(without);
        // The notes made so far about ParGen.xml describe a file that is no longer part of the
        // result.
        std::erase_if(out.notInBanks,
                      [](const std::string& s) { return s.rfind("ParGen.xml", 0) == 0; });
        out.notInBanks.push_back("ParGen.xml: the banks were compiled without it; none is written");
        return;
      }
    }
    // A refused compile leaves no banks to compare, so its error is the whole report.
    if (!again.ok()) {
      out.notRecovered.push_back("the recovered files are refused: " + again.error);
      return;
    }
    const Configuration config = configurationFromFiles(variant, "recovered", out.files);
    CompileOptions traced;
    traced.trace = true;
    // Compiled once more with tracing, because the earlier runs recorded no notes and a difference
    // could then not be named by its source.
    CompileResult explained = compileConfiguration(config, traced);
    BankSide read{banks, false};
    BankSide compiled{explained.output.banks, true};
    const CompileResult layout = newConfigurationLayout(variant);
    std::set<std::string> seen;
    for (const BankChange& c : diffBanks(read, compiled, layout.ok() ? &layout.output : nullptr)) {
      const std::string what =
          c.bank + ": " + (c.source.empty() ? "bytes at " + std::to_string(c.offset) : c.source);
      // Several differing places can share one source; each text is reported once, in the order
      // found.
      if (seen.insert(what).second) out.notRecovered.push_back(what);
    }
    // This point is reached only when the banks did not match, so an entry must be left even if
    // diffBanks lists nothing.
    if (out.notRecovered.empty()) out.notRecovered.push_back("the banks differ in length");
  }
};

} // namespace

// Takes the banks by value because they are moved into the working state. On the first fault it
// returns with only error set, before any file is made.
RecoveredConfiguration recoverConfiguration(Variant variant, std::vector<BankImage> banks) {
  // Positional initialisation: the braces follow the member order of Recovery.
  Recovery r{variant, {}, {}, {}, {}, {}, {}};
  const CompileResult layout = blockLayout(variant);
  if (!layout.ok()) {
    r.out.error = layout.error;
    return r.out;
  }
  // Goes by the layout, not by the input: banks may come in any order, those with other names are
  // ignored, and r.banks ends up in layout order, which the comparison in compilesToBanks needs.
  for (const BankImage& ref : layout.output.banks) {
    auto it = std::find_if(banks.begin(), banks.end(),
                           [&](const BankImage& b) { return b.file == ref.file; });
    if (it == banks.end()) {
      r.out.error = "The bank file " + ref.file + " is missing: this product writes " +
                    std::to_string(layout.output.banks.size()) +
                    " bank files and every one is needed.";
      return r.out;
    }
    BankImage bank = std::move(*it);
    // Has to run before the checksum loop, which walks bank.blocks; the folder overload hands over
    // banks with just a name and bytes.
    if (const std::string misfit = placeBlocks(ref, bank); !misfit.empty()) {
      r.out.error = "The bank file " + ref.file + misfit;
      return r.out;
    }
    for (const BlockInfo& b : bank.blocks)
      if (const std::string fault = checksumFault(bank, b); !fault.empty()) {
        r.out.error = "The bank file " + ref.file + fault;
        return r.out;
      }
    r.banks.push_back(std::move(bank));
  }
  // Waits until the last bank is in, since a block may lie in any of them.
  r.records = paramRecords(r.banks);
  r.readParameters();
  r.readTables();
  r.noteParameters();
  r.verify();
  return r.out;
}

RecoveredConfiguration recoverConfiguration(Variant variant,
                                            const std::filesystem::path& bankFolder) {
  RecoveredConfiguration out;
  std::error_code ec;
  // With an error code the query does not throw; a path that cannot be examined is reported as
  // missing.
  if (!std::filesystem::is_directory(bankFolder, ec)) {
    out.error = "The bank folder " + pathText(bankFolder) + " does not exist.";
    return out;
  }
  // A set a killed compile left half replaced is not one product's banks; settling it would
  // change the folder, which recovering only reads.
  if (std::filesystem::exists(bankFolder / kBankJournal, ec)) {
    out.error = "The bank folder " + pathText(bankFolder) + " holds " + kBankJournal +
                ": a compile was interrupted while replacing these banks. Copy the banks of a "
                "finished compile, or compile the configuration that wrote them again.";
    return out;
  }
  // Needed here only for the names of the files to load. The overload called below makes its own.
  const CompileResult layout = blockLayout(variant);
  if (!layout.ok()) {
    out.error = layout.error;
    return out;
  }
  std::vector<BankImage> banks;
  for (const BankImage& ref : layout.output.banks) {
    const std::filesystem::path path = bankFolder / ref.file;
    std::string bytes, why;
    if (!std::filesystem::exists(path, ec)) {
      out.error = "The bank file " + pathText(path) + " is missing: this product writes " +
                  std::to_string(layout.output.banks.size()) +
                  " bank files and every one is needed.";
      return out;
    }
    if (!readFileBytes(path, bytes, &why)) {
      out.error = "The bank file " + pathText(path) + " cannot be read (" + why + ").";
      return out;
    }
    BankImage bank;
    bank.file = ref.file;
    bank.bytes.assign(bytes.begin(), bytes.end());
    banks.push_back(std::move(bank));
  }
  out = recoverConfiguration(variant, std::move(banks));
  // Messages name the file where it lies.
  const std::string prefix = "The bank file ";
  if (out.error.rfind(prefix, 0) == 0) {
    // The name runs up to the first space or colon, so "The bank file X.bin: the checksum" becomes
    // the same sentence with the full path of X.bin. Bank file names must therefore contain
    // neither character. Other errors do not start with the prefix and pass through as they are.
    const std::size_t end = out.error.find_first_of(" :", prefix.size());
    const std::string file = out.error.substr(prefix.size(), end - prefix.size());
    out.error = prefix + pathText(bankFolder / file) + out.error.substr(end);
  }
  return out;
}

// Returns an empty string on success, otherwise the message to show. A recovery that ended in an
// error creates nothing.
std::string writeRecoveredConfiguration(const HomePaths& home, const std::string& name,
                                        const RecoveredConfiguration& recovered,
                                        const LanguageTable& lang, ActiveConfiguration* created) {
  if (!recovered.ok()) return recovered.error;
  ActiveConfiguration made;
  if (std::string message = createConfiguration(home, name, lang, &made); !message.empty())
    return message;
  for (const auto& [file, bytes] : recovered.files) {
    std::string error;
    if (!writeFileAtomic(made.path / projectFileName(file), bytes, &error)) {
      std::error_code ec;
      // Removes the whole configuration just created, so that no half-written one stays behind. A
      // failure to remove it is ignored, and the message names the write error.
      std::filesystem::remove_all(made.path, ec);
      return "The configuration " + name + " was not written: " + error;
    }
  }
  // Set only after the last file is written, so the caller's value is untouched on failure.
  if (created) *created = made;
  return {};
}

} // namespace tess
