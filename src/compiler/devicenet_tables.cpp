// DeviceNet master tables: node table, 1024 zero bytes, input and output offset tables.

#include <pugixml.hpp>

#include "compiler/compile_state.h"
#include "shell/file_util.h"

namespace tess {

namespace {

constexpr ParamRecord M = ParamRecord::Main;
constexpr std::size_t kNodes = 64;
constexpr std::size_t kNodeBytes = 16;
// The node table takes 64 x 16 = 1024 bytes, and the zero bytes bring the start to 2048.
constexpr std::size_t kInputTable = 2048; // after the node table and the 1024 zero bytes
// An entry is 4 bytes, so the output table starts at 2048 + 6144 = 8192 and ends at 14336.
constexpr std::size_t kOutputTable = kInputTable + 1536 * 4;
constexpr std::size_t kEntries = 1536;

// What readOffsets needs of a node: the address for the entry keys, and the byte counts that limit
// how many rows are taken.
struct Node {
  std::uint32_t address;
  std::uint32_t in;
  std::uint32_t out;
};

// The offset file nests one level deeper than the list-file reader knows: one Nodo_DNET per node,
// each with ByteIN and ByteOUT holding one row per byte. Read with the same rules: a missing file
// gives no offsets, a malformed one stops the compile.
void readOffsets(CompileState& s, const std::vector<Node>& nodes) {
  const char* file = "DNETM_DefOff.xml";
  const std::filesystem::path path = s.folder / file;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  std::string bytes;
  if (!readFileBytes(path, bytes)) throw CompileError("The file " + path.string() + " cannot be read.");
  pugi::xml_document doc;
  // The in-place parse changes the buffer and leaves the document pointing into it, so bytes must
  // outlive doc; it is declared first for that reason.
  const pugi::xml_parse_result parsed = doc.load_buffer_inplace(bytes.data(), bytes.size());
  if (!parsed)
    throw CompileError("The file " + path.string() + " is not well-formed XML (" + parsed.description() +
                       " at byte " + std::to_string(parsed.offset) + ").");
  TableImage& t = s.deviceNet;
  // Indexed by the output flag, 0 for input and 1 for output. The counts run on across nodes,
  // which packs the entries of each table without gaps.
  std::size_t counts[2] = {0, 0};
  std::size_t j = 0;
  // Nodes are paired by position, not by address: the first Nodo_DNET belongs to the first row of
  // the node list. Surplus elements are ignored.
  for (pugi::xml_node node = doc.document_element().child("Nodo_DNET"); node && j < nodes.size();
       node = node.next_sibling("Nodo_DNET"), ++j) {
    for (const bool output : {false, true}) {
      const std::string section =
          "Nodo_DNET " + std::to_string(j + 1) + (output ? " ByteOUT" : " ByteIN");
      const std::uint32_t limit = output ? nodes[j].out : nodes[j].in;
      std::size_t k = 0;
      // k advances for skipped rows too, so it stays the byte's number within the node even when
      // earlier bytes have no entry.
      for (pugi::xml_node r = node.child(output ? "ByteOUT" : "ByteIN").child("row"); r && k < limit;
           r = r.next_sibling("row"), ++k) {
        ListRow listRow;
        if (const pugi::xml_attribute a = r.attribute("Offset")) listRow.attributes.emplace_back("Offset", a.value());
        const RowReader row(file, section, k, listRow);
        const long long offset = row.withDefault("Offset", -1); // "None" takes no entry
        if (offset < 0) continue;
        std::size_t& n = counts[output];
        if (n >= kEntries)
          throw CompileError(std::string("The DeviceNet ") + (output ? "output" : "input") +
                             " offset table holds 1536 entries; " + file + " has more.");
        const std::size_t at = (output ? kOutputTable : kInputTable) + 4 * n;
        // Node 5, byte 3 gives 5 x 1024 + 3 = 5123. Address 63 with byte 1023 gives 65535, the
        // highest key that fits the two bytes.
        const auto key = static_cast<std::uint64_t>(nodes[j].address) * 1024 + k;
        putLe(t.bytes, at, 2, key);
        putLe(t.bytes, at + 2, 2, static_cast<std::uint64_t>(offset));
        if (s.trace) {
          FieldNote kn{static_cast<std::uint32_t>(at), 2, row.where() + ": node address x 1024 + byte " +
                                                             std::to_string(k)};
          kn.slot = static_cast<int>((output ? 2000 : 1000) + n);
          FieldNote on{static_cast<std::uint32_t>(at + 2), 2, row.source("Offset")};
          on.slot = kn.slot;
          t.notes.push_back(std::move(kn));
          t.notes.push_back(std::move(on));
        }
        ++n;
      }
    }
  }
  // The counts are known only after the last node. When the offset file is missing, the early
  // return skips both writes.
  s.params.put(M, 136, 4, counts[0], "number of DeviceNet input offset entries");
  s.params.put(M, 140, 4, counts[1], "number of DeviceNet output offset entries");
}

} // namespace

void readDeviceNetTables(CompileState& s) {
  const char* file = "DNETM_Net.xml";
  const ListFile list = readCompilerList(s.folder, file, {});
  const std::string noSection;
  const auto& rows = sectionRows(list, noSection);
  if (rows.size() > kNodes)
    throw CompileError(std::string(file) + " has " + std::to_string(rows.size()) +
                       " nodes; the DeviceNet node table holds 64.");
  TableImage& t = s.deviceNet;
  t.slotSize = kNodeBytes; // the node slots; the offset entries are noted as slots 1000+ and 2000+
  std::vector<Node> nodes;
  std::uint32_t sumIn = 0;
  std::uint32_t sumOut = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const RowReader row(file, noSection, i, rows[i]);
    const Node n{static_cast<std::uint32_t>(row.required("ID")), static_cast<std::uint32_t>(row.required("NB_IN")),
                 static_cast<std::uint32_t>(row.required("NB_OUT"))};
    s.put(t, i, 0, 1, n.address, row, "ID");
    s.put(t, i, 4, 2, n.in, row, "NB_IN");
    s.put(t, i, 6, 2, n.out, row, "NB_OUT");
    s.put(t, i, 10, 2, (row.flag("Reset_DeviceNet") ? 1u : 0u) | (row.flag("Reset_PROFINET") ? 2u : 0u), row,
          "Reset_DeviceNet, Reset_PROFINET");
    // The sums are written before this node is added: nodes with NB_IN 8, 4 and 2 get 0, 8 and 12.
    s.put(t, i, 12, 2, sumIn, "sum of NB_IN of the earlier nodes");
    s.put(t, i, 14, 2, sumOut, "sum of NB_OUT of the earlier nodes");
    sumIn += n.in;
    sumOut += n.out;
    // The order must stay that of the rows, because readOffsets finds a node by its index.
    nodes.push_back(n);
  }
  t.used = nodes.size();
  // Node slots are 16 bytes but offset entries are 4, so no single slot size holds for the whole
  // image.
  t.slotSize = 0;
  s.params.put(M, 124, 4, nodes.size(), "number of DeviceNet nodes");
  readOffsets(s, nodes);
}

} // namespace tess
