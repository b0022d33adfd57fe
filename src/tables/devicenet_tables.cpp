/*
 * Describes the DeviceNet network table and maintains the offset file that belongs to it. The two
 * files are joined by position alone: the first Nodo_DNET element belongs to the first network
 * row, and no ID is compared. Row edits in the network table therefore have to be repeated on the
 * offset file, which followDnetRowOps does. Loading builds a list of DnetSlave with one offset per
 * byte, checkDnetOffsets tests that list, and saveDnetOffsets writes it back. An offset of -1
 * means that the byte has none.
 */
#include "tables/devicenet_tables.h"

#include "shell/configuration.h"

#include <climits>
#include <pugixml.hpp>
#include <sstream>
#include <unordered_map>

#include "params/par_gen_sizes.h"
#include "shell/file_util.h"
#include "shell/messages.h"
#include "shell/text_util.h"
#include "shell/xml_budget.h"
#include "tables/field_columns.h"
#include "tables/list_file.h"
#include "tables/messages.h"
#include "tables/table_text.h"

namespace tess {

namespace {

using namespace columns;

bool inRange(long long v, long long lo, long long hi) { return v >= lo && v <= hi; }

ListSchema makeNetSchema() {
  ListSchema s;
  s.dialogName = "TFDNet";
  s.file = ProjectFile::DnetNet;
  s.root = "DNET_Net";
  s.versions = {{1, "1.102"}};
  s.variants = {1};
  s.texts = {.caption = 546,
             .description = 547,
             .ok = 548,
             .cancel = 549,
             .insertRow = 551,
             .deleteRow = 550,
             .deleteQuestion = 561};
  s.clientWidth = 720;
  GridDef g;
  g.objectName = "ASG";
  g.rows = 64;
  g.numberCaptionEntry = 552;
  g.columns = {text(553, "ID", 60),
               text(554, "NB_IN", 90),
               text(555, "NB_OUT", 90),
               check(955, "Reset_DeviceNet", true, 130),
               check(956, "Reset_PROFINET", true, 130),
               text(556, "Mnemonic", 180)};
  setKey(g, "ID");
  g.rowPrefixEntry = 557;
  // The 64 possible IDs match the 64 rows of the grid.
  setRange(g, "ID", {0, 63, 558});
  setRange(g, "NB_IN", {0, 65535, 559});
  setRange(g, "NB_OUT", {0, 65535, 560});
  // The grid is copied here, so its key and ranges have to be complete before this line.
  s.grids = {g};
  s.check = checkDnetNet;
  s.hasFollower = true;
  s.follower = ProjectFile::DnetDefOff;
  s.followRows = followDnetRowOps;
  return s;
}

// A required whole number of a network row, in 0..max; the message when it is not.
std::optional<int> netNumber(const ListRow& row, const char* name, int max, const std::string& file,
                             size_t index, std::string& error) {
  // A missing attribute and a bad value get different messages, which is why the pointer is kept.
  // Rows are counted from 1 in both messages.
  const std::string* text = row.find(name);
  const auto v = text ? cellInteger(trimmed(*text)) : std::nullopt;
  if (v && inRange(*v, 0, max)) return static_cast<int>(*v);
  error = text ? msg::rowNotInRange(file, index + 1, *text, name, max)
               : msg::rowHasNoAttribute(file, index + 1, "", name);
  return std::nullopt;
}

// Stops at the end of the rows or after count of them, whichever comes first. With 4 bytes and 6
// rows the last two rows are ignored; with 2 rows the other two bytes keep their -1. The offsets
// vector must already hold count entries.
void readOffsetList(const pugi::xml_node& list, int count, std::vector<int>& offsets,
                    DnetSlave& slave, bool input) {
  int j = 0;
  for (pugi::xml_node row = list.child("row"); row && j < count;
       row = row.next_sibling("row"), ++j) {
    offsets[static_cast<size_t>(j)] = dnetOffsetValue(row.attribute("Offset").value());
    slave.setByteMnemonic(input, j, row.attribute("Mnemonic").value());
  }
}

std::string directionName(bool input) { return input ? "ByteIN" : "ByteOUT"; }

} // namespace

const ListSchema& dnetNetSchema() {
  static const ListSchema schema = makeNetSchema();
  return schema;
}

// Tests ID, NB_IN and NB_OUT row by row and returns the first range message. Without any page
// there is nothing to object to.
std::string checkDnetNet(const CheckContext& context, const TableCells& data) {
  if (data.empty()) return {};
  const LanguageTable& lang = context.lang;
  const GridCells& d = data[0];
  static const GridDef& grid = dnetNetSchema().grids[0];
  static const int kId = columnOf(grid, "ID"), kIn = columnOf(grid, "NB_IN"),
                   kOut = columnOf(grid, "NB_OUT");
  const int end = tableEnd(grid, d);
  for (int r = 1; r < end; ++r)
    for (int column : {kId, kIn, kOut})
      if (std::string m = rangeFailure(lang, grid, column, d, r); !m.empty()) return m;
  return {};
}

// A byte without a stored text yields a shared empty string. Otherwise the reference points into
// the list and must not be used after setByteMnemonic has lengthened that list.
const std::string& DnetSlave::byteMnemonic(bool input, int byte) const {
  static const std::string kEmpty;
  const auto& list = input ? mnemonicIn : mnemonicOut;
  return byte >= 0 && byte < static_cast<int>(list.size()) ? list[static_cast<size_t>(byte)]
                                                           : kEmpty;
}

// The list grows only when there is text to store, so trailing bytes without a mnemonic take no
// space. Storing text for byte 5 in an empty list makes it six long, while an empty text for a
// byte already in the list clears that entry.
void DnetSlave::setByteMnemonic(bool input, int byte, const std::string& text) {
  auto& list = mnemonics(input);
  if (byte < 0) return;
  if (byte >= static_cast<int>(list.size())) {
    if (text.empty()) return;
    list.resize(static_cast<size_t>(byte) + 1);
  }
  list[static_cast<size_t>(byte)] = text;
}

// The bank size serves both as the default for the parameter and as the result for a number that
// does not fit an int.
int dnetArraySize(const ParGenFile& parGen, bool input) {
  const long long v =
      parGen.integer(input ? "PROFINET_NB_IN" : "PROFINET_NB_OUT", sizes::kDeviceNetMaster.bank);
  return v < INT_MIN || v > INT_MAX ? static_cast<int>(sizes::kDeviceNetMaster.bank)
                                    : static_cast<int>(v);
}

std::string dnetOffsetText(int offset) {
  return offset < 0 ? std::string("None") : std::to_string(offset);
}

// Reverses dnetOffsetText: "None" is not a number and so becomes -1, as do negative and oversized
// numbers.
int dnetOffsetValue(const std::string& text) {
  const auto v = cellInteger(trimmed(text));
  return v && inRange(*v, 0, INT_MAX) ? static_cast<int>(*v) : -1;
}

namespace {

// The slaves of the network file with their offsets; `offsetFile` gives the offset file's bytes
// (false: it could not be read) once the slaves are known.
template <typename ReadOffsets>
DnetOffsetLoad matchOffsets(const ListReadResult& net, const std::string& netLabel,
                            const std::string& offsetLabel, bool offsetsExist,
                            ReadOffsets readOffsets) {
  DnetOffsetLoad out;
  const std::string& netFile = netLabel;
  const std::string& offsetFile = offsetLabel;
  // The first error is the one kept, but loading goes on, so the caller can receive an error
  // together with the slaves that were readable.
  if (!net.ok()) out.error = net.error;
  if (const ListSection* rows = net.file.section("")) {
    for (size_t i = 0; i < rows->rows.size(); ++i) {
      const ListRow& row = rows->rows[i];
      std::string error;
      const auto id = netNumber(row, "ID", 255, netFile, i, error);
      // Each step runs only if the one before succeeded; otherwise it hands the empty value on, so
      // the error text is that of the first bad attribute. IDs up to 255 are accepted when
      // loading, although the table's own range ends at 63.
      const auto in = id ? netNumber(row, "NB_IN", 65535, netFile, i, error) : id;
      const auto outCount = in ? netNumber(row, "NB_OUT", 65535, netFile, i, error) : in;
      // Ends the loop instead of skipping the row, because a gap would attach the offsets of later
      // nodes to the wrong slaves.
      if (!outCount) {
        if (out.error.empty()) out.error = error;
        break;
      }
      DnetSlave s;
      s.id = *id;
      s.byteIn = *in;
      s.byteOut = *outCount;
      s.mnemonic = row.value("Mnemonic");
      // The lists get their full length here, so bytes the offset file does not mention keep -1.
      s.offsetIn.assign(static_cast<size_t>(s.byteIn), -1);
      s.offsetOut.assign(static_cast<size_t>(s.byteOut), -1);
      out.slaves.push_back(std::move(s));
    }
  }

  out.offsetsExist = offsetsExist;
  // An absent offset file is no error: the slaves are returned without offsets.
  if (!out.offsetsExist) return out;
  std::string bytes, why;
  if (!readOffsets(bytes, why)) {
    if (out.error.empty()) out.error = msg::fileCannotBeRead(offsetFile, why);
    return out;
  }
  if (std::string refusal = xmlDensityRefusal(bytes, offsetFile); !refusal.empty()) {
    if (out.error.empty()) out.error = std::move(refusal);
    return out;
  }
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
  if (!parsed) {
    if (out.error.empty()) out.error = listParseError(offsetFile, bytes, parsed);
    return out;
  }
  // Nodes beyond the last slave are ignored, and slaves beyond the last node stay without offsets.
  // The number of nodes used is returned so that a difference can be seen.
  size_t k = 0;
  for (pugi::xml_node node = doc.document_element().child("Nodo_DNET");
       node && k < out.slaves.size(); node = node.next_sibling("Nodo_DNET"), ++k) {
    DnetSlave& s = out.slaves[k];
    readOffsetList(node.child("ByteIN"), s.byteIn, s.offsetIn, s, true);
    readOffsetList(node.child("ByteOUT"), s.byteOut, s.offsetOut, s, false);
  }
  out.nodesRead = static_cast<int>(k);
  return out;
}

} // namespace

DnetOffsetLoad loadDnetOffsets(const std::filesystem::path& netFile,
                               const std::filesystem::path& offsetFile) {
  // With an error code, exists does not throw, and a path that cannot be examined counts as
  // absent.
  std::error_code ec;
  return matchOffsets(
      readListFile(netFile, {}), pathText(netFile), pathText(offsetFile),
      std::filesystem::exists(offsetFile, ec),
      [&](std::string& bytes, std::string& why) { return readFileBytes(offsetFile, bytes, &why); });
}

DnetOffsetLoad loadDnetOffsets(const Configuration& config) {
  const ConfigurationFile& offsets = config.file(ProjectFile::DnetDefOff);
  return matchOffsets(config.listFile(ProjectFile::DnetNet),
                      pathText(config.path(ProjectFile::DnetNet)),
                      pathText(config.path(ProjectFile::DnetDefOff)), offsets.exists,
                      [&](std::string& bytes, std::string& why) {
                        // The configuration already holds the bytes, so an earlier read error is
                        // passed on here as the reason for failure.
                        if (!offsets.readError.empty()) {
                          why = offsets.readError;
                          return false;
                        }
                        bytes = offsets.bytes;
                        return true;
                      });
}

std::string checkDnetOffsets(const LanguageTable& lang, const std::vector<DnetSlave>& slaves,
                             int arrayIn, int arrayOut) {
  // An output position written by two DeviceNet bytes; input positions may repeat.
  struct Use {
    int id, byte;
  };
  // Maps an output position to the byte that took it first. If slave 3 byte 0 and slave 5 byte 2
  // both have offset 10, the second emplace fails and the message names both bytes.
  std::unordered_map<int, Use> used;
  for (const DnetSlave& s : slaves)
    for (int k = 0; k < static_cast<int>(s.offsetOut.size()); ++k) {
      const int offset = s.offsetOut[static_cast<size_t>(k)];
      if (offset < 0) continue;
      const auto [it, fresh] = used.emplace(offset, Use{s.id, k});
      if (!fresh)
        return lang[582] + msg::dnetSharedOffsetDetail(it->second.id, it->second.byte, s.id, k);
    }
  // What the device's tables can hold: positions inside the array, bytes its keys can name, and
  // no more entries than its slots.
  for (bool input : {true, false}) {
    const int array = input ? arrayIn : arrayOut;
    const std::string head = msg::dnetDirectionError(directionName(input));
    // Counted over all slaves together, but separately for each direction.
    int entries = 0;
    for (const DnetSlave& s : slaves) {
      const auto& offsets = s.offsets(input);
      for (int k = 0; k < static_cast<int>(offsets.size()); ++k) {
        const int offset = offsets[static_cast<size_t>(k)];
        if (offset < 0) continue;
        const std::string where = msg::dnetByteWhere(s.id, k);
        if (offset >= array) return head + msg::dnetOffsetOutside(offset, array - 1) + where;
        // Bytes count from 0, so the last one allowed is kDnetBytesPerKey - 1. Bytes without an
        // offset were skipped above and may lie beyond it.
        if (k >= kDnetBytesPerKey) return head + msg::dnetOnlyFirstBytes(kDnetBytesPerKey) + where;
        if (++entries > kDnetOffsetSlots)
          return head + msg::dnetTooManyBytes(kDnetOffsetSlots) + where;
      }
    }
  }
  return {};
}

std::string dnetOffsetsXml(const std::vector<DnetSlave>& slaves, const std::string& version) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Define_Offset");
  // Added to the document and not to the root element, so the version comment follows the closing
  // root tag.
  doc.append_child(pugi::node_comment).set_value(("SW_VERSION = " + version).c_str());
  for (const DnetSlave& s : slaves) {
    pugi::xml_node node = root.append_child("Nodo_DNET");
    for (bool input : {true, false}) {
      pugi::xml_node list = node.append_child(directionName(input).c_str());
      const auto& offsets = s.offsets(input);
      // Bytes without an offset are written too, as "None". Reading goes by position, so leaving
      // one out would shift the offsets after it.
      for (int k = 0; k < static_cast<int>(offsets.size()); ++k) {
        pugi::xml_node row = list.append_child("row");
        row.append_attribute("Offset") = dnetOffsetText(offsets[static_cast<size_t>(k)]).c_str();
        row.append_attribute("Mnemonic") = s.byteMnemonic(input, k).c_str();
      }
    }
  }
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

std::string dnetVersion(Variant variant) { return dnetNetSchema().version(variant); }

// Repeats row inserts and deletes on the offset file and returns an empty string on success.
// Without edits or without a file it does nothing, and it never creates the file.
std::string followDnetRowOps(Variant variant, const std::filesystem::path& path,
                             const std::vector<RowOp>& ops, int capacity) {
  std::error_code ec;
  if (ops.empty() || !std::filesystem::exists(path, ec)) return {};
  std::string bytes, why;
  if (!readFileBytes(path, bytes, &why)) return msg::fileCannotBeRead(pathText(path), why);
  if (std::string refusal = xmlDensityRefusal(bytes, pathText(path)); !refusal.empty())
    return refusal;
  // Has to live until the copying below is done, because the node list holds only handles into
  // this document.
  pugi::xml_document in;
  const pugi::xml_parse_result parsed = in.load_buffer(bytes.data(), bytes.size());
  if (!parsed) return listParseError(pathText(path), bytes, parsed);
  // The nodes as they stand, then the edits on that list; the file is written anew.
  std::vector<pugi::xml_node> nodes;
  for (pugi::xml_node n = in.document_element().child("Nodo_DNET"); n;
       n = n.next_sibling("Nodo_DNET"))
    nodes.push_back(n);
  // The edits are applied in order, each to the list the previous one left. From A, B, C, deleting
  // row 2 gives A, C, and inserting at row 1 then gives a new node, A, C.
  for (const RowOp& op : ops) {
    if (op.row < 1) continue;
    const size_t at = static_cast<size_t>(op.row - 1);
    if (op.kind == RowOp::Insert) {
      // Inserting directly behind the last node is allowed; farther down there is no node to move,
      // so the edit is dropped. The empty handle marks a node still to be made.
      if (at <= nodes.size())
        nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(at), pugi::xml_node());
    } else if (at < nodes.size()) {
      nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // Trimmed after each edit, so a node pushed off the end does not return when a later delete
    // makes room. A negative capacity means no limit.
    if (capacity >= 0 && nodes.size() > static_cast<size_t>(capacity))
      nodes.resize(static_cast<size_t>(capacity));
  }
  pugi::xml_document out;
  pugi::xml_node root = out.append_child("Define_Offset");
  out.append_child(pugi::node_comment).set_value(("SW_VERSION = " + dnetVersion(variant)).c_str());
  for (const pugi::xml_node& n : nodes) {
    // append_copy copies the whole subtree. A new node gets two empty lists, which load as bytes
    // without offsets.
    if (n) {
      root.append_copy(n);
    } else {
      pugi::xml_node fresh = root.append_child("Nodo_DNET");
      fresh.append_child("ByteIN");
      fresh.append_child("ByteOUT");
    }
  }
  std::ostringstream text;
  out.save(text, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
  std::string error;
  // An empty result would mean success, so a failure without a reason needs a general message.
  if (!writeFileAtomic(path, text.str(), &error))
    return error.empty() ? msg::fileCannotBeWritten(pathText(path)) : error;
  return {};
}

// Replaces the whole file with the given slaves in their order, which must be that of the network
// rows.
bool saveDnetOffsets(const std::filesystem::path& path, Variant variant,
                     const std::vector<DnetSlave>& slaves, std::string* error) {
  return writeFileAtomic(path, dnetOffsetsXml(slaves, dnetVersion(variant)), error);
}

} // namespace tess
