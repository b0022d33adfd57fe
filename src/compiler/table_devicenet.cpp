/*
 * Builds the DeviceNet master tables from the network rows and the per-node offset lists, and
 * reads both back out of finished tables. Offset lists come from XML through
 * parseDeviceNetOffsets, which tries a light scanner first and falls back to pugixml.
 * buildDeviceNetTables writes one record per network row, then packs the mapped bytes of the nodes
 * into an input and an output table, matching lists to rows by position. recoverDeviceNetTables
 * decodes nodes through the same kNodeRows, but reads counts and offset entries at literal
 * positions that must follow the layout.
 */
#include "compiler/table_devicenet.h"

#include "compiler/array_positions.h"

#include <array>
#include <pugixml.hpp>

#include "compiler/messages.h"
#include "shell/file_util.h"
#include "shell/messages.h"
#include "shell/simple_xml.h"
#include "shell/text_util.h"
#include "shell/xml_budget.h"

namespace tess {
namespace {

const std::string kOffsetFile = projectFileName(ProjectFile::DnetDefOff);

constexpr std::size_t kNodeSlots = 64;
constexpr std::size_t kNodeRecord = 16;
constexpr std::size_t kOffsetSlots = 1536;
// The node table takes 64 x 16 = 1024 bytes and the zero gap another 1024. Each offset table takes
// 1536 x 4 = 6144 bytes, so the output table ends at 8192 + 6144 = 14336, which is
// kDeviceNetTablesSize. A change of slot count therefore touches that constant and the patched
// device addresses too.
constexpr std::size_t kInputTable = kNodeSlots * kNodeRecord + 1024; // 2048
constexpr std::size_t kOutputTable = kInputTable + kOffsetSlots * 4; // 8192

std::uint32_t u(long long v) { return static_cast<std::uint32_t>(v); }
std::size_t getLe16(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | (std::size_t{b[at + 1]} << 8);
}

// A node row as its record stores it, with the data areas of the nodes before it.
struct DeviceNetNode {
  std::uint32_t id, in, out, resets, inBefore, outBefore;
};

#define TESS_NUMBER(attr)                                                                          \
  [](std::uint64_t v, std::string_view, ListRow& o) { o.set(attr, std::to_string(v)); }

// Offset and width in bytes come first in each row. Bytes 1 to 3 and 8 to 9 belong to no field and
// keep the zero of the buffer. The sums at 12 and 14 have no decoder, because they follow from
// NB_IN and NB_OUT of the earlier records.
constexpr FieldRow<DeviceNetNode> kNodeRows[] = {
    decodedBy(numberRow<DeviceNetNode>(0, 1, "ID",
                                       [](const DeviceNetNode& n) -> std::uint64_t { return n.id; }),
              TESS_NUMBER("ID")),
    decodedBy(numberRow<DeviceNetNode>(4, 2, "NB_IN",
                                       [](const DeviceNetNode& n) -> std::uint64_t { return n.in; }),
              TESS_NUMBER("NB_IN")),
    decodedBy(numberRow<DeviceNetNode>(
                  6, 2, "NB_OUT", [](const DeviceNetNode& n) -> std::uint64_t { return n.out; }),
              TESS_NUMBER("NB_OUT")),
    decodedBy(numberRow<DeviceNetNode>(
                  10, 2, "Reset_DeviceNet, Reset_PROFINET",
                  [](const DeviceNetNode& n) -> std::uint64_t { return n.resets; }),
              [](std::uint64_t v, std::string_view, ListRow& o) {
                o.set("Reset_DeviceNet", yesNo(v & 1));
                o.set("Reset_PROFINET", yesNo(v & 2));
              }),
    numberRow<DeviceNetNode>(12, 2, "sum of NB_IN of the earlier nodes",
                             [](const DeviceNetNode& n) -> std::uint64_t { return n.inBefore; }),
    numberRow<DeviceNetNode>(14, 2, "sum of NB_OUT of the earlier nodes",
                             [](const DeviceNetNode& n) -> std::uint64_t { return n.outBefore; }),
};

// One mapped byte of a node: where it comes from and where it goes.
struct OffsetEntry {
  // source joins the node's ID and the byte index: byte 2 of node 3 gives 3 x 1024 + 2 = 3074. IDs
  // up to 63 keep it within two bytes, since 63 x 1024 + 1023 = 65535.
  std::uint32_t source, offset;
};

#undef TESS_NUMBER

constexpr FieldRow<OffsetEntry> kOffsetRows[] = {
    numberRow<OffsetEntry>(0, 2, "node address x 1024 + byte",
                           [](const OffsetEntry& e) -> std::uint64_t { return e.source; }),
    numberRow<OffsetEntry>(2, 2, "Offset",
                           [](const OffsetEntry& e) -> std::uint64_t { return e.offset; }),
};

// Gives one text per row, in file order. A row without Offset adds an empty text instead of being
// skipped, so later rows keep their byte index. A null list gives no texts.
std::vector<std::string> offsetTexts(const pugi::xml_node& list) {
  std::vector<std::string> texts;
  for (pugi::xml_node row = list.child("row"); row; row = row.next_sibling("row"))
    texts.emplace_back(row.attribute("Offset").value());
  return texts;
}

// Packs the entries of one direction from the first slot; returns their number.
// Entries are noted as slots from firstSlot (1000 for input, 2000 for output entries).
int packOffsets(Bytes& b, std::size_t table, const std::vector<std::uint32_t>& ids,
                const std::vector<long long>& byteCounts,
                const std::vector<const std::vector<std::string>*>& lists, FieldNotes* notes,
                int firstSlot) {
  // slot runs on across the nodes, so entries lie without gaps and its final value is the number
  // of used slots. ids, byteCounts and lists run in parallel, one element per node.
  std::size_t slot = 0;
  for (std::size_t node = 0; node < lists.size(); ++node) {
    for (const auto& [k, offset] : deviceNetMappedBytes(*lists[node], byteCounts[node])) {
      // Both checks come before the write. The offset has to fit its two bytes, and a 1537th entry
      // would run from the input table into the output table, or past the end of the buffer.
      if (offset > 0xFFFF)
        throw TableError(kOffsetFile + ": offset " + msg::doesNotFitField(offset, 0xFFFF));
      if (slot >= kOffsetSlots)
        throw TableError(msg::tableOverflow(kOffsetFile, kOffsetSlots, "mapped bytes"));
      NoteSink sink;
      if (notes)
        sink = {notes,
                kOffsetFile + (firstSlot == 1000 ? " ByteIN" : " ByteOUT") + " entry " +
                    std::to_string(slot + 1),
                firstSlot + static_cast<int>(slot)};
      writeRecord(b, table + 4 * slot, kOffsetRows,
                  OffsetEntry{ids[node] * 1024 + static_cast<std::uint32_t>(k), u(offset)}, sink);
      ++slot;
    }
  }
  return static_cast<int>(slot);
}

} // namespace

// Loads the file and leaves all parsing to parseDeviceNetOffsets. A failed existence query counts
// as a missing file: no nodes, and error stays untouched. A read failure travels in readError, so
// the parser reports it.
DeviceNetOffsets readDeviceNetOffsets(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return {};
  ConfigurationFile file;
  file.path = path;
  file.exists = true;
  std::string why;
  if (!readFileBytes(path, file.bytes, &why)) file.readError = why;
  return parseDeviceNetOffsets(file, error);
}

DeviceNetOffsets parseDeviceNetOffsets(const ConfigurationFile& file, std::string* error) {
  DeviceNetOffsets result;
  if (!file.exists) return result;
  const std::filesystem::path& path = file.path;
  const std::string& bytes = file.bytes;
  const bool read = file.readError.empty();
  const std::string& why = file.readError;
  if (std::string refusal = read ? xmlDensityRefusal(bytes, pathText(path)) : std::string();
      !refusal.empty()) {
    if (error) *error = std::move(refusal);
    return result;
  }
  SimpleXml simple;
  // result is filled only after the scan has succeeded, so the pugixml path below starts from an
  // empty one.
  if (read && scanSimpleXml(bytes, simple)) {
    // Per element: the node it is (Nodo_DNET), or the list it is (the first ByteIN / ByteOUT of
    // a node), as the parser's first-child lookups find them.
    struct Role {
      int node = -1;
      int list = -1; // 0 input, 1 output
    };
    // Roles are set while the loop runs, which needs each parent to stand before its children in
    // elements. Element 0 is the root and keeps the default role.
    std::vector<Role> roles(simple.elements.size());
    struct Entry {
      int node;
      int list;
      std::string_view offset;
    };
    std::vector<Entry> entries;
    entries.reserve(simple.elements.size());
    std::vector<std::array<bool, 2>> seen;
    for (std::size_t i = 1; i < simple.elements.size(); ++i) {
      const SimpleXmlElement& e = simple.elements[i];
      const Role& parent = roles[static_cast<std::size_t>(e.parent)];
      if (e.parent == 0 && e.name == "Nodo_DNET") {
        roles[i].node = static_cast<int>(result.nodes.size());
        result.nodes.emplace_back();
        seen.push_back({false, false});
      } else if (parent.node >= 0 && parent.list < 0 &&
                 (e.name == "ByteIN" || e.name == "ByteOUT")) {
        const int list = e.name == "ByteIN" ? 0 : 1;
        // A second ByteIN or ByteOUT of the same node keeps the default role, so its rows match no
        // branch and are dropped, just as node.child takes the first one in the fallback.
        if (!seen[static_cast<std::size_t>(parent.node)][static_cast<std::size_t>(list)]) {
          seen[static_cast<std::size_t>(parent.node)][static_cast<std::size_t>(list)] = true;
          roles[i] = {parent.node, list};
        }
      } else if (parent.list >= 0 && e.name == "row") {
        std::string_view offset;
        for (std::uint32_t a = 0; a < e.attributeCount; ++a)
          if (simple.attributes[e.firstAttribute + a].name == "Offset") {
            offset = simple.attributes[e.firstAttribute + a].value;
            break;
          }
        entries.push_back({parent.node, parent.list, offset});
      }
    }
    // Each list is sized once, then filled in file order.
    std::vector<std::array<std::size_t, 2>> counts(result.nodes.size(), {0, 0});
    for (const Entry& x : entries)
      ++counts[static_cast<std::size_t>(x.node)][static_cast<std::size_t>(x.list)];
    for (std::size_t n = 0; n < result.nodes.size(); ++n) {
      result.nodes[n].in.reserve(counts[n][0]);
      result.nodes[n].out.reserve(counts[n][1]);
    }
    for (const Entry& x : entries) {
      auto& node = result.nodes[static_cast<std::size_t>(x.node)];
      (x.list == 0 ? node.in : node.out).emplace_back(x.offset);
    }
    return result;
  }
  // Reached when the light scanner does not accept the bytes or the file was not read. In the
  // first case pugixml decides whether the text is well formed; in the second the read error is
  // reported.
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed =
      read ? doc.load_buffer(bytes.data(), bytes.size()) : pugi::xml_parse_result();
  if (!read || !parsed) {
    if (error)
      *error =
          read ? msg::fileNotWellFormed(pathText(path), std::string(parsed.description()) + " at " +
                                                            textPlace(bytes, parsed.offset))
               : msg::fileCannotBeRead(pathText(path), why);
    return result;
  }
  for (pugi::xml_node node = doc.document_element().child("Nodo_DNET"); node;
       node = node.next_sibling("Nodo_DNET"))
    result.nodes.push_back({offsetTexts(node.child("ByteIN")), offsetTexts(node.child("ByteOUT"))});
  return result;
}

DeviceNetTables buildDeviceNetTables(const ListDocument* network, const DeviceNetOffsets& offsets,
                                     bool trace) {
  DeviceNetTables t;
  FieldNotes* notes = trace ? &t.notes : nullptr;
  t.bytes.assign(kDeviceNetTablesSize, 0);
  // Covers both offset tables, from 2048 to the end, so unused entries hold 0xFF in all four
  // bytes. The node table and the gap stay zero.
  fill(t.bytes, kInputTable, 2 * kOffsetSlots * 4, 0xFF);
  const std::string file = projectFileName(ProjectFile::DnetNet);
  const auto rows = sectionRows(network, "");
  if (rows.size() > kNodeSlots) throw TableError(msg::tableOverflow(file, kNodeSlots, "nodes"));
  std::vector<std::uint32_t> ids;
  std::vector<long long> nbIn, nbOut;
  std::uint32_t sumIn = 0, sumOut = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const RowReader r(file, "", static_cast<int>(i + 1), rows[i]);
    const std::size_t at = i * kNodeRecord;
    const auto id = r.field("ID", 8);
    const long long in = r.field("NB_IN", 16);
    const long long out = r.field("NB_OUT", 16);
    std::uint32_t resets = 0;
    if (r.flag("Reset_DeviceNet")) resets |= 1;
    if (r.flag("Reset_PROFINET")) resets |= 2;
    // The sums are passed before this row's counts are added. With NB_IN of 8, 4 and 2, the three
    // records hold 0, 8 and 12.
    writeRecord(t.bytes, at, kNodeRows, DeviceNetNode{id, u(in), u(out), resets, sumIn, sumOut},
                rowSink(notes, r, i));
    sumIn += u(in);
    sumOut += u(out);
    ids.push_back(id & 0xFF);
    nbIn.push_back(in);
    nbOut.push_back(out);
  }
  t.nodes = static_cast<int>(rows.size());

  // Offset lists belong to the nodes by position; lists beyond the nodes are ignored.
  static const std::vector<std::string> kNone;
  std::vector<const std::vector<std::string>*> inLists, outLists;
  for (std::size_t n = 0; n < ids.size(); ++n) {
    // A node without a list gets the shared empty one, which keeps the vectors parallel to ids.
    // The pointers refer to offsets and kNone, and both outlive the packing.
    inLists.push_back(n < offsets.nodes.size() ? &offsets.nodes[n].in : &kNone);
    outLists.push_back(n < offsets.nodes.size() ? &offsets.nodes[n].out : &kNone);
  }
  t.inputEntries = packOffsets(t.bytes, kInputTable, ids, nbIn, inLists, notes, 1000);
  t.outputEntries = packOffsets(t.bytes, kOutputTable, ids, nbOut, outLists, notes, 2000);

  // The addresses repeat the layout: 0x65000 and 0x66800 lie 2048 and 8192 bytes above 0x64800, as
  // kInputTable and kOutputTable do above the start of the bytes. Moving a table means changing
  // both places.
  t.patches = {
      {ParamBlock::Main,
       124,
       4,
       static_cast<std::uint32_t>(t.nodes),
       {},
       "number of DeviceNet nodes"},
      {ParamBlock::Main,
       136,
       4,
       static_cast<std::uint32_t>(t.inputEntries),
       {},
       "number of input offset entries"},
      {ParamBlock::Main,
       140,
       4,
       static_cast<std::uint32_t>(t.outputEntries),
       {},
       "number of output offset entries"},
      {ParamBlock::Main, 220, 4, 0x64800, {}, "device address of the node table"},
      {ParamBlock::Main, 212, 4, 0x65000, {}, "device address of the input offset table"},
      {ParamBlock::Main, 216, 4, 0x66800, {}, "device address of the output offset table"},
  };
  return t;
}

RecoveredDeviceNet recoverDeviceNetTables(std::span<const std::uint8_t> tables,
                                          std::size_t nodes, std::size_t inputEntries,
                                          std::size_t outputEntries) {
  RecoveredDeviceNet out;
  // A buffer shorter than the full layout gives an empty result. With the size checked and the
  // counts capped at 64 and 1536, the reads below stay inside it.
  if (tables.size() < kDeviceNetTablesSize) return out;
  for (std::size_t i = 0; i < std::min(nodes, kNodeSlots); ++i) {
    RecoveredRow r;
    readRecord(tables, i * kNodeRecord, kNodeRows, r.row);
    DeviceNetOffsets::Node lists;
    // NB_IN and NB_OUT size the lists. "None" also tells the search below that a byte is still
    // free.
    lists.in.assign(static_cast<std::size_t>(getLe16(tables, i * kNodeRecord + 4)), "None");
    lists.out.assign(static_cast<std::size_t>(getLe16(tables, i * kNodeRecord + 6)), "None");
    out.network.push_back(std::move(r));
    out.offsets.nodes.push_back(std::move(lists));
  }
  // Entries were packed node after node: each goes to the first node from the current one whose
  // ID its key names and whose bytes reach its byte.
  for (const bool input : {true, false}) {
    const std::size_t table = input ? kInputTable : kOutputTable;
    const std::size_t count = std::min(input ? inputEntries : outputEntries, kOffsetSlots);
    // Moves forward only, and starts again for the output table. It stays put after a match, as
    // the next entry may belong to the same node. The free-byte test separates nodes that share an
    // ID: once byte 0 of the first is filled, another key for byte 0 goes to the next node with
    // that ID.
    std::size_t node = 0;
    for (std::size_t e = 0; e < count; ++e) {
      const std::size_t key = getLe16(tables, table + 4 * e);
      const std::size_t offset = getLe16(tables, table + 4 * e + 2);
      const std::size_t id = key / 1024, byte = key % 1024;
      while (node < out.network.size()) {
        auto& list = input ? out.offsets.nodes[node].in : out.offsets.nodes[node].out;
        const std::size_t nodeId = tables[node * kNodeRecord];
        if (nodeId == id && byte < list.size() && list[byte] == "None") {
          list[byte] = std::to_string(offset);
          break;
        }
        ++node;
      }
    }
  }
  return out;
}

} // namespace tess
