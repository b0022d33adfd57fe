/*
 * Works out which bytes of the gateway's input and output arrays the configured table rows occupy,
 * and prints the result as text, JSON or CSV. buildDataMap() runs a Builder: the variant picks at
 * most one bus mapper, the trap mapper follows, and each adds sources, which are bit ranges with a
 * text. settle() then turns the sources of each array into used ranges, parts beyond the end,
 * overlaps and gaps. It has to come last, because its results refer to sources by their position
 * in the list. mapCells() and the three printing functions only read the finished map.
 */
#include "datamap/data_map.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "compiler/array_positions.h"
#include "compiler/compiler.h"
#include "compiler/table_devicenet.h"
#include "datamap/messages.h"
#include "mbus/mbus_layout.h"
#include "shell/messages.h"
#include "shell/text_util.h"
#include "tables/can_info.h"
#include "tables/canopen_tables.h"
#include "tables/devicenet_tables.h"
#include "tables/modbus_access.h"
#include "tables/modbus_range.h"

namespace tess {
namespace {

// "file section row n" as the sources name their rows.
std::string rowPlace(const std::string& file, const std::string& section, const char* unit,
                     int row) {
  std::string s = file;
  if (!section.empty()) s += " " + section;
  return s + " " + unit + " " + std::to_string(row);
}

// " (a, b, c)" of the non-empty parts.
std::string details(std::initializer_list<std::string> parts) {
  std::string joined;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    if (!joined.empty()) joined += ", ";
    joined += p;
  }
  // With no part left the result is empty rather than a pair of bare brackets, so callers can
  // append it without a check.
  return joined.empty() ? std::string() : " (" + joined + ")";
}

// Blank text drops the label as well, so details() skips the whole part instead of printing a
// label without a value.
std::string labelled(const char* label, std::string_view text) {
  const std::string_view t = trim(text);
  return t.empty() ? std::string() : std::string(label) + std::string(t);
}

// Used once: run() fills the map, then take() moves it out. The configuration is held by reference
// and has to outlive the builder. A second run() would append to the sources of the first.
class Builder {
public:
  explicit Builder(const Configuration& config) : m_config(config) {}

  DataMap take() { return std::move(m_map); }
  void run();

private:
  MapArea& area(MapDirection d) { return d == MapDirection::Input ? m_map.input : m_map.output; }
  // Throws when the file could not be read, so a mapper never takes an unreadable list for an
  // empty one. buildDataMap() turns the exception into the error text of the map.
  const ListDocument& list(ProjectFile file) {
    const ListDocument& read = m_config.list(file);
    if (!read.ok()) throw TableError(read.error);
    return read;
  }
  // Returns the index of the table for this file and section, registering it on first use. Entries
  // are only appended, so an index stays valid. A table is registered even when it has no rows,
  // and run() relies on that to decide whether anything is mapped.
  int table(ProjectFile file, const std::string& section) {
    for (std::size_t i = 0; i < m_map.tables.size(); ++i)
      if (m_map.tables[i].file == file && m_map.tables[i].section == section)
        return static_cast<int>(i);
    std::string name = projectFileName(file);
    if (!section.empty()) name += " " + section;
    m_map.tables.push_back({file, section, name});
    return static_cast<int>(m_map.tables.size() - 1);
  }
  // The position in this list is the source index used by ranges, overlaps and cells, so the order
  // of the calls matters and nothing may be inserted in between later.
  void add(MapDirection d, MapSource s) { area(d).sources.push_back(std::move(s)); }
  // Bytes of one row given one by one (column k to position): consecutive columns on consecutive
  // positions make one source.
  void addBytes(MapDirection d, const MapSource& proto, const std::string& place,
                const std::vector<std::pair<int, long long>>& bytes,
                const std::function<std::string(int)>& column, const std::string& detail);

  void mapCan();
  void mapPgn(bool j1939);
  void mapCanopen();
  void mapDeviceNet();
  void mapModbus(bool tcp);
  void mapTraps(int mapType);
  void mapMBus();

  const Configuration& m_config;
  DataMap m_map;
};

void Builder::addBytes(MapDirection d, const MapSource& proto, const std::string& place,
                       const std::vector<std::pair<int, long long>>& bytes,
                       const std::function<std::string(int)>& column, const std::string& detail) {
  // Splits the pairs into runs. For example (0, 10), (1, 11), (2, 20) gives two sources: columns
  // 0-1 at bits 80 to 95 and column 2 at bits 160 to 167. An empty list adds nothing.
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t j = i;
    // Column and position must both rise by one. Bytes laid out backwards, such as (0, 11), (1,
    // 10), stay separate sources, because a text like "B1-B2" would suggest the opposite order.
    while (j + 1 < bytes.size() && bytes[j + 1].first == bytes[j].first + 1 &&
           bytes[j + 1].second == bytes[j].second + 1)
      ++j;
    // The copy carries the file, section, table, row and writes flag that the caller set; only the
    // range and the text are new for each run.
    MapSource s = proto;
    s.firstBit = bytes[i].second * 8;
    s.bitCount = static_cast<long long>(j - i + 1) * 8;
    s.text = place + " " + column(bytes[i].first);
    if (j > i) s.text += "-" + column(bytes[j].first);
    s.text += detail;
    add(d, std::move(s));
    i = j + 1;
  }
}

// CAN frames: info row k gives the positions of frame k's bytes 1..Dimension (-1: none).
void Builder::mapCan() {
  // Frames and their positions are in two files that are matched by row number only. The frame row
  // gives the length and the labels, the info row gives the places.
  const Variant v = m_config.variant;
  m_map.input.size = numByteMax(v, m_config.parGen, CanDirection::Receive);
  m_map.output.size = numByteMax(v, m_config.parGen, CanDirection::Send);
  struct Side {
    ProjectFile frames, info;
    const char* section;
    MapDirection direction;
  };
  const Side sides[] = {
      {ProjectFile::CanRecFrames, ProjectFile::CanRecInfo, "Receive_Frames", MapDirection::Input},
      {ProjectFile::CanSendFrames, ProjectFile::CanSendInfo, "Send_Frames", MapDirection::Output}};
  static constexpr std::string_view kB[] = {"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"};
  for (const Side& side : sides) {
    const std::string framesFile = projectFileName(side.frames);
    const std::string infoFile = projectFileName(side.info);
    const std::string section = side.section;
    const auto frames = sectionRows(&list(side.frames), section);
    const auto info = sectionRows(&list(side.info), "");
    MapSource proto;
    proto.file = side.info;
    proto.table = table(side.info, "");
    // Received frames fill the input array, so they take part in the overlap search. Send frames
    // only read the output array, and several of them may read the same byte without a conflict.
    proto.writes = side.direction == MapDirection::Input;
    // Stops at the shorter list: a frame without an info row, or an info row without a frame, has
    // no place in the map.
    for (std::size_t k = 0; k < frames.size() && k < info.size(); ++k) {
      const RowReader frame(framesFile, section, static_cast<int>(k + 1), frames[k]);
      const RowReader row(infoFile, "", static_cast<int>(k + 1), info[k]);
      const std::uint32_t dimension = frame.field("Dimension", 8);
      std::vector<std::pair<int, long long>> bytes;
      // The bound of 8 keeps the index inside kB even when Dimension is larger.
      for (std::uint32_t b = 0; b < 8 && b < dimension; ++b) {
        const long long position = row.required(kB[b]);
        // The skipped byte leaves a hole in the column numbers, so addBytes() starts a new source
        // after it. Positions 4, -1, 5 give B1 and B3 as two sources although bytes 4 and 5 are
        // neighbours.
        if (position == -1) continue;
        bytes.emplace_back(static_cast<int>(b), row.inField(kB[b], position, 16));
      }
      // Rows count from 1 in the sources and texts, while k counts from 0.
      proto.row = static_cast<int>(k + 1);
      addBytes(
          side.direction, proto, rowPlace(infoFile, "", "row", proto.row), bytes,
          [](int b) { return std::string(kB[b]); },
          details({labelled("Cob-ID ", frame.text("Cob_Id")),
                   std::string(trim(frame.text("Mnemonic")))}));
    }
  }
}

// Parameter groups lie one after the other: a row's place is the sum of the rows before it.
void Builder::mapPgn(bool j1939) {
  // The limit is used for both arrays. It does not stop the loop below: rows that run past it are
  // still added, and settle() lists the excess as outside.
  const long long limit = j1939 ? 1438 : 512;
  m_map.input.size = m_map.output.size = limit;
  const ProjectFile rxFile = j1939 ? ProjectFile::J1939RecFrames : ProjectFile::NmeaRecFrames;
  const ProjectFile txFile = j1939 ? ProjectFile::J1939SendFrames : ProjectFile::NmeaSendFrames;
  for (const ProjectFile file : {rxFile, txFile}) {
    const bool receive = file == rxFile;
    const std::string name = projectFileName(file);
    const auto rows = sectionRows(&list(file), "");
    MapSource s;
    s.file = file;
    s.table = table(file, "");
    s.writes = receive;
    // Byte offset of the next row. It restarts for each file because receive and send rows fill
    // different arrays. Counts of 8, 3 and 5 place the rows at bytes 0, 8 and 11, so changing one
    // count moves all rows after it.
    long long sum = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RowReader r(name, "", static_cast<int>(i + 1), rows[i]);
      std::string what;
      long long count = 0;
      // Only receive rows have a start value to show. It appears in the text but does not take
      // part in the placing, which uses the count alone.
      if (receive) {
        const PgnGroupBytes g = pgnReceiveBytes(r, j1939);
        count = g.count;
        what = "TP_Start " + std::to_string(g.start) + ", TP_NByte " + std::to_string(g.count);
      } else {
        count = pgnTransmitBytes(r);
        what = "TP_NByte " + std::to_string(count);
      }
      s.row = static_cast<int>(i + 1);
      s.firstBit = sum * 8;
      s.bitCount = count * 8;
      s.text = rowPlace(name, "", "row", s.row) + " " + what +
               details({labelled("PGN ", r.text("PGN")), labelled("SA ", r.text("SA")),
                        std::string(trim(r.text("Mnemonic")))});
      sum += count;
      // A row without bytes takes no space and is left out, but it keeps its number, so the rows
      // after it are still named as in the file. The source is passed as a copy, since s is reused
      // for the next row.
      if (count > 0) add(receive ? MapDirection::Input : MapDirection::Output, s);
    }
  }
}

void Builder::mapCanopen() {
  // The names cross here: the function ending in Out sizes the input array and the one ending in
  // In sizes the output array. Swapping them would shift the limits behind the outside and gap
  // results.
  m_map.input.size = canopenArrayOut(m_config.parGen);
  m_map.output.size = canopenArrayIn(m_config.parGen);
  // One section of a CANopen file with the array it touches. The same section name can point
  // either way: SDO_Read takes from the output array for the server and fills the input array for
  // the client. The pdo flag selects how the byte count and the labels are read.
  struct Page {
    ProjectFile file;
    const char* section;
    MapDirection direction;
    bool pdo;
  };
  // Data other nodes write, or the gateway reads from them, fill the input array.
  const Page pages[] = {{ProjectFile::SdoServer, "SDO_Read", MapDirection::Output, false},
                        {ProjectFile::SdoServer, "SDO_Write", MapDirection::Input, false},
                        {ProjectFile::SdoClient, "SDO_Read", MapDirection::Input, false},
                        {ProjectFile::SdoClient, "SDO_Write", MapDirection::Output, false},
                        {ProjectFile::Pdo, "Receive_PDO", MapDirection::Input, true},
                        {ProjectFile::Pdo, "Transmit_PDO", MapDirection::Output, true}};
  static constexpr std::string_view kAddress[] = {"Address_B1", "Address_B2", "Address_B3",
                                                  "Address_B4", "Address_B5", "Address_B6",
                                                  "Address_B7", "Address_B8"};
  for (const Page& page : pages) {
    const std::string name = projectFileName(page.file);
    const std::string section = page.section;
    const auto rows = sectionRows(&list(page.file), section);
    MapSource proto;
    proto.file = page.file;
    proto.section = section;
    proto.table = table(page.file, section);
    proto.writes = page.direction == MapDirection::Input;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RowReader r(name, section, static_cast<int>(i + 1), rows[i]);
      // PDO rows state their number of bytes directly, while SDO rows give NByte, which
      // sdoAddressCount() turns into the number of address columns in use.
      const long long count =
          page.pdo ? r.field("Dimension", 8) : sdoAddressCount(r.field("NByte", 8));
      std::vector<std::pair<int, long long>> bytes;
      // Only the columns in use are read, so leftovers in the later ones have no effect. Unlike in
      // mapCan(), no value marks a byte as absent: each column read gives a position.
      for (int k = 0; k < 8 && k < count; ++k)
        bytes.emplace_back(k, r.field(kAddress[k], 16));
      const std::string detail = page.pdo ? details({labelled("COB-ID ", r.text("COB-ID")),
                                                     std::string(trim(r.text("Mnemonic")))})
                                          : details({labelled("node ", r.text("Device_ID")),
                                                     labelled("Index ", r.text("Index")),
                                                     labelled("SubIndex ", r.text("SubIndex")),
                                                     std::string(trim(r.text("Mnemonic")))});
      proto.row = static_cast<int>(i + 1);
      addBytes(
          page.direction, proto, rowPlace(name, section, "row", proto.row), bytes,
          [](int k) { return std::string(kAddress[k]); }, detail);
    }
  }
}

// Each node's output bytes go to the input array, its input bytes come from the output array.
void Builder::mapDeviceNet() {
  m_map.input.size = dnetArraySize(m_config.parGen, false);
  m_map.output.size = dnetArraySize(m_config.parGen, true);
  const std::string netFile = projectFileName(ProjectFile::DnetNet);
  const std::string offFile = projectFileName(ProjectFile::DnetDefOff);
  const auto rows = sectionRows(&list(ProjectFile::DnetNet), "");
  std::string error;
  // The parser reports failure through the error text. It is thrown on here so that it reaches the
  // caller the same way as an unreadable list.
  const DeviceNetOffsets offsets =
      parseDeviceNetOffsets(m_config.file(ProjectFile::DnetDefOff), &error);
  if (!error.empty()) throw TableError(error);
  // Both lists take part (and have their colours) before any node is read.
  table(ProjectFile::DnetDefOff, "ByteOUT");
  // Called for the registration only; the returned index is not needed yet. The node loop finds
  // the same entries again by file and section.
  table(ProjectFile::DnetDefOff, "ByteIN");
  // Row n of the network list and node n of the offset list describe the same node, and the
  // shorter list ends the loop.
  for (std::size_t n = 0; n < rows.size() && n < offsets.nodes.size(); ++n) {
    const RowReader r(netFile, "", static_cast<int>(n + 1), rows[n]);
    const long long id = r.field("ID", 8);
    for (const bool out : {true, false}) {
      const std::string section = out ? "ByteOUT" : "ByteIN";
      MapSource proto;
      proto.file = ProjectFile::DnetDefOff;
      proto.section = section;
      proto.row = static_cast<int>(n + 1);
      proto.table = table(ProjectFile::DnetDefOff, section);
      // A node's output bytes fill the input array and can collide with those of other nodes. Its
      // input bytes are only read from the output array.
      proto.writes = out;
      // Gives pairs of byte number and array offset. addBytes() joins the pairs that are
      // consecutive in both, so a node whose bytes lie together shows as one source.
      const auto mapped = deviceNetMappedBytes(out ? offsets.nodes[n].out : offsets.nodes[n].in,
                                               r.field(out ? "NB_OUT" : "NB_IN", 16));
      std::vector<std::pair<int, long long>> bytes;
      for (const auto& [k, offset] : mapped)
        bytes.emplace_back(static_cast<int>(k), offset);
      addBytes(
          out ? MapDirection::Input : MapDirection::Output, proto,
          offFile + " node " + std::to_string(n + 1) + " " + section, bytes,
          [](int k) { return "byte " + std::to_string(k); },
          details({"ID " + std::to_string(id), std::string(trim(r.text("Mnemonic")))}));
    }
  }
}

void Builder::mapModbus(bool tcp) {
  const ModbusArraySizes sizes = modbusArraySizes(TableEnv{m_config.variant, m_config.parGen}, tcp);
  m_map.input.size = sizes.readSize;
  m_map.output.size = sizes.writeSize;
  const ProjectFile file = tcp ? ProjectFile::ModbusTcpSetAccess : ProjectFile::ModbusSetAccess;
  const std::string name = projectFileName(file);
  for (const bool write : {false, true}) {
    const std::string section = write ? "Modbus_Write" : "Modbus_Read";
    const auto rows = sectionRows(&list(file), section);
    MapSource s;
    s.file = file;
    s.section = section;
    s.table = table(file, section);
    // Modbus reads bring data in and fill the input array, while writes send data out of the
    // output array. Overlaps can therefore only come from the read section.
    s.writes = !write;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RowReader r(name, section, static_cast<int>(i + 1), rows[i]);
      // The device takes enabled rows (and rows of files without Enable) only.
      if (!tcp && r.has("Enable") && !r.flag("Enable")) continue;
      // Bit types are counted in points of one bit, all others in whole bytes. INPUT STATUS counts
      // as a bit type in the read section only.
      const bool bitType = r.is("Type", "COIL STATUS") || (!write && r.is("Type", "INPUT STATUS"));
      const long long position = r.field("Position", 16);
      const long long nPoint = r.field("NPoint", 16);
      const long long bit = bitType ? r.field("Bit", 16) : 0;
      s.row = static_cast<int>(i + 1);
      // Position counts bytes and Bit counts bits from there. A coil row with Position 10, Bit 3
      // and NPoint 4 covers bits 83 to 86, all inside byte 10, so another row can use the rest of
      // that byte without an overlap.
      s.firstBit = position * 8 + bit;
      // modbusLastByte() gives the last byte itself, not the one after it, hence the + 1: a last
      // byte of 13 for Position 10 means 4 bytes, or 32 bits.
      s.bitCount =
          bitType ? nPoint : (modbusLastByte(false, position, nPoint, 0) + 1 - position) * 8;
      s.text = rowPlace(name, section, "row", s.row) + " Position" +
               (bitType ? " bit " + std::to_string(bit) : std::string()) +
               details({tcp ? std::string(trim(r.text("IP_Address"))) : std::string(),
                        labelled("slave ", r.text("Slave_ID")), std::string(trim(r.text("Type"))),
                        labelled("address ", r.text("Address")),
                        std::to_string(nPoint) + (nPoint == 1 ? " point" : " points"),
                        std::string(trim(r.text("Mnemonic")))});
      if (nPoint > 0) add(write ? MapDirection::Output : MapDirection::Input, s);
    }
  }
}

// Traps read the values they send from the input array; SNMP sets fill the output array.
void Builder::mapTraps(int mapType) {
  // Leaves before any table is registered, so a variant with neither a bus mapper nor a trap table
  // ends up as not mapped.
  if (!readsTrapTable(m_config.variant, mapType, m_config.parGen)) return;
  // The position lists hold 0..1023 where no field-bus table sets the size.
  if (m_map.input.size == 0) m_map.input.size = 1024;
  // A size other than 0 set by the bus mapper is kept, which is why the traps have to be mapped
  // after it.
  if (m_map.output.size == 0) m_map.output.size = 1024;
  const std::string name = projectFileName(ProjectFile::SnmpTrap);
  for (const bool write : {false, true}) {
    // For this variant the write section is not read at all, so it has no table entry either.
    if (write && m_config.variant == 21) continue;
    const std::string section = write ? "SNMP_Trap_Write" : "SNMP_Trap_Read";
    const auto rows = sectionRows(&list(ProjectFile::SnmpTrap), section);
    MapSource s;
    s.file = ProjectFile::SnmpTrap;
    s.section = section;
    s.table = table(ProjectFile::SnmpTrap, section);
    // The reverse of mapModbus(): a trap row only looks at input bytes that a field bus may fill,
    // so sharing them is no overlap. SNMP sets do fill their bytes.
    s.writes = write;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RowReader r(name, section, static_cast<int>(i + 1), rows[i]);
      if (!r.flag("Enable")) continue;
      const bool isInt = r.is("Type", "INT");
      const long long bit = r.field("Bit", 16);
      s.row = static_cast<int>(i + 1);
      // Position 6 with Bit 2 starts at bit 50.
      s.firstBit = r.field("Position", 16) * 8 + bit;
      s.bitCount = trapBitCount(isInt, r.field("NumBits", 13));
      s.text = rowPlace(name, section, "row", s.row) + " Position" +
               (isInt ? " bit " + std::to_string(bit) : std::string()) +
               details({std::string(trim(r.text("Description"))),
                        std::string(trim(r.text("Mnemonic")))});
      if (s.bitCount > 0) add(write ? MapDirection::Output : MapDirection::Input, s);
    }
  }
}

// Meter values lie where the network layout puts them, the same layout the image is built from.
void Builder::mapMBus() {
  const Variant v = m_config.variant;
  m_map.input.size = mbusDataAreaSize(v, m_config.parGen);
  m_map.output.size = v == 21 ? 0 : 4; // the output module the description announces
  const mbus::NetworkReadResult& read = m_config.network();
  if (!read.ok()) throw TableError(read.error);

  // The same options decide the writes flag and the layout below, so the two cannot disagree about
  // single-slave mode.
  const mbus::LayoutOptions options = mbus::layoutOptions(v, m_config.parGen);
  const std::string name = projectFileName(ProjectFile::MBus);
  MapSource s;
  s.file = ProjectFile::MBus;
  s.table = table(ProjectFile::MBus, "");
  // In single-slave mode every meter is shown in turn in the same bytes: they share them by
  // design, so none of them counts as filling them against another.
  s.writes = !options.singleSlave;
  const mbus::NetworkLayout layout = mbus::layoutNetwork(read.network, options);
  // np.index, not the place in the loop, ties a layout entry to its meter and gives the meter
  // number shown.
  for (const mbus::NodePlace& np : layout.nodes) {
    const mbus::TNodo& node = read.network.nodes[np.index];
    s.row = static_cast<int>(np.index + 1);
    const std::string place = name + " meter " + std::to_string(np.index + 1);
    const std::string meter = details({std::string(trim(node.Description))});
    // Adds one part of the current meter. It works on the shared s, so s.row has to be set before
    // the call; each add() takes a copy. Parts without bytes are dropped.
    auto put = [&](int position, int bytes, const std::string& what) {
      s.firstBit = static_cast<long long>(position) * 8;
      s.bitCount = static_cast<long long>(bytes) * 8;
      s.text = place + meter + " " + what;
      if (bytes > 0) add(MapDirection::Input, s);
    };
    if (np.stateSize) put(np.statePosition, np.stateSize, "node state");
    if (np.identSize) put(np.identPosition, np.identSize, "identification number");
    for (const mbus::VariablePlace& vp : np.variables) {
      const mbus::TVariabile& var = node.Var_List[vp.index];
      // vp.after is the first byte behind the value, and a scale byte adds one more. Position 20
      // with after 24 gives 4 bytes, or 5 with the scale byte.
      put(vp.position, vp.after + (vp.scale ? 1 : 0) - vp.position,
          "value " + std::to_string(vp.index + 1) + details({std::string(trim(var.Description))}) +
              (vp.scale ? " with scale byte" : ""));
    }
  }
}

// The in-array and beyond-array parts of every source, the overlaps of the sources that fill
// the array, and the bytes nothing touches.
void settle(MapArea& a) {
  const auto& sources = a.sources;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const MapSource& s = sources[i];
    const long long start = s.startByte(), end = s.endByte();
    const int index = static_cast<int>(i);
    // The end is exclusive. In an array of 512 bytes a source over bytes 510 to 515 gives a used
    // range of 2 bytes at 510 and an outside range of 4 bytes at 512. A source that starts beyond
    // the array has only the outside part.
    if (start < a.size) a.used.push_back({start, std::min(end, a.size) - start, s.text, index});
    if (end > a.size) {
      const long long from = std::max(start, a.size);
      a.outside.push_back({from, end - from, s.text, index});
    }
  }
  // The gap search below needs this order. Sources with the same start keep their list order,
  // which also settles which one mapCells() names first.
  std::stable_sort(a.used.begin(), a.used.end(),
                   [](const MapRange& x, const MapRange& y) { return x.start < y.start; });

  // Overlaps: a sweep over the writers' bit ranges; where two or more are active, the bytes of
  // that stretch are filled twice. Memory stays in the number of sources, whatever the ranges.
  struct Edge {
    // One end of a writer's range. For a closing edge, bit is the first bit no longer filled.
    long long bit;
    bool open;
    int source;
  };
  std::vector<Edge> edges;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const MapSource& s = sources[i];
    // Sources that only read cannot fill a byte twice. An empty range must stay out as well: its
    // end would sort before its start, and the sweep would try to remove a source that is not
    // active yet.
    if (!s.writes || s.bitCount <= 0) continue;
    edges.push_back({s.firstBit, true, static_cast<int>(i)});
    edges.push_back({s.firstBit + s.bitCount, false, static_cast<int>(i)});
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) {
    // This order keeps ranges that merely touch apart: with bits 0 to 7 and 8 to 15 the first is
    // closed before the second opens, so no overlap appears at bit 8.
    return x.bit != y.bit ? x.bit < y.bit : (!x.open && y.open); // ends before starts
  });
  // Sources open at the current bit. The order is needed by the binary searches, by the comparison
  // with an earlier overlap and by set_union.
  std::vector<int> active; // kept sorted
  for (std::size_t e = 0; e < edges.size(); ++e) {
    const Edge& edge = edges[e];
    if (edge.open)
      active.insert(std::lower_bound(active.begin(), active.end(), edge.source), edge.source);
    else
      active.erase(std::lower_bound(active.begin(), active.end(), edge.source));
    // With several edges at one bit, only the set left after the last of them counts. The final
    // edge closes the last open range, so no stretch follows it.
    if (active.size() < 2 || e + 1 == edges.size() || edges[e + 1].bit == edge.bit) continue;
    // Bits edge.bit .. next edge are filled by every active source.
    const long long from = edge.bit / 8, to = (edges[e + 1].bit + 7) / 8;
    // The stretch is widened to whole bytes: shared bits 83 to 89 become bytes 10 and 11. Because
    // of this, two separate stretches can end up in the same byte, which the code below has to
    // join.
    MapOverlap* last = a.overlaps.empty() ? nullptr : &a.overlaps.back();
    if (last && last->start + last->length >= from) {
      // Joins the previous stretch: same byte, or the next one with the same sources.
      if (last->start + last->length == from && last->sourceIndexes != active) {
        // Stretches that only meet at a byte border but have different sources stay apart, so each
        // overlap names just the rows involved. The push may move the list in memory, so last is
        // not used after it.
        a.overlaps.push_back({from, to - from, {}, active});
        continue;
      }
      last->length = std::max(last->length, to - last->start);
      std::vector<int> joined;
      // Merges the two sorted lists without duplicates. The result goes to a new vector because
      // the output must not overlap the inputs.
      std::set_union(last->sourceIndexes.begin(), last->sourceIndexes.end(), active.begin(),
                     active.end(), std::back_inserter(joined));
      last->sourceIndexes = std::move(joined);
      continue;
    }
    a.overlaps.push_back({from, to - from, {}, active});
  }
  // The texts are filled in last, because joining stretches can still change the source lists
  // until the sweep ends.
  for (MapOverlap& o : a.overlaps)
    for (int i : o.sourceIndexes)
      o.sources.push_back(sources[static_cast<std::size_t>(i)].text);

  // Gaps: the stretches of the array between the used ranges (sorted by start).
  long long covered = 0;
  // covered is the first byte no range has reached so far. With 16 bytes and ranges 0-3, 2-5 and
  // 8-9, the gaps are 6-7 and 10-15.
  for (const MapRange& u : a.used) {
    if (u.start > covered) a.gaps.push_back({covered, u.start - covered, "unused", -1});
    // The maximum is needed because a range can lie inside an earlier, longer one; taking its end
    // alone would report used bytes as a gap.
    covered = std::max(covered, u.start + u.length);
  }
  if (a.size > covered) a.gaps.push_back({covered, a.size - covered, "unused", -1});
}

void Builder::run() {
  m_map.mapped = true;
  const Variant v = m_config.variant;
  // Variants that are not listed get no bus mapper and keep both sizes at 0, but they can still be
  // mapped through their trap table.
  switch (v) {
  case 0:
  case 15:
  case 27:
  case 34: mapCan(); break;
  case 4:
  case 18:
  case 25:
  case 30:
  case 1018:
  case 2004: mapModbus(false); break;
  case 11:
  case 19: mapModbus(true); break;
  case 6:
  case 14:
  case 32: mapPgn(true); break;
  case 7:
  case 28: mapPgn(false); break;
  case 8:
  case 24:
  case 33: mapCanopen(); break;
  case 1: mapDeviceNet(); break;
  case 10:
  case 21: mapMBus(); break;
  default: break;
  }
  mapTraps(snmpMapType(v, m_config.parGen));
  // Registered tables decide, not sources: a configuration whose tables have no rows yet is still
  // mapped and shows its arrays as one gap each.
  m_map.mapped = !m_map.tables.empty();
  if (!m_map.mapped) {
    m_map.input = {};
    m_map.output = {};
    return;
  }
  settle(m_map.input);
  settle(m_map.output);
}

// Turns start and length into an inclusive range: 10 with length 4 becomes "10-13", and a single
// byte is just "10".
std::string rangeText(long long start, long long length) {
  return length <= 1 ? std::to_string(start)
                     : std::to_string(start) + "-" + std::to_string(start + length - 1);
}

// These words are also the keys in the JSON output and the Direction values in the CSV, so
// changing them changes both formats.
const char* directionName(MapDirection d) { return d == MapDirection::Input ? "input" : "output"; }

} // namespace

DataMap buildDataMap(const Configuration& config) {
  // A ParGen.xml that cannot be read sizes nothing the device would take.
  if (!config.parGen.readError.empty()) return DataMap{config.parGen.readError, false, {}, {}, {}};
  // Checked after the read error, which is the more basic failure. A ParGen.xml that does not
  // exist is not refused here; the mapping goes on with what parGen holds.
  if (config.parGen.exists && !config.parGen.wellFormed)
    return DataMap{msg::parGenNotWellFormed(config.parGen.parseError) + ".", false, {}, {}, {}};
  Builder b(config);
  try {
    b.run();
  } catch (const std::exception& e) { // TableError, CompileError: a value the device cannot take
    // A fresh map, so the sources gathered before the failure are dropped and no half-filled array
    // is shown.
    DataMap refused;
    refused.error = e.what();
    return refused;
  }
  return b.take();
}

// One cell for each byte, up to kMaxMapCells. All loops stop at count, so ranges beyond that limit
// are cut instead of writing past the end.
std::vector<MapCell> mapCells(const MapArea& area) {
  const long long count = std::clamp(area.size, 0LL, kMaxMapCells);
  std::vector<MapCell> cells(static_cast<std::size_t>(count));
  for (const MapRange& u : area.used) {
    const MapSource& s = area.sources[static_cast<std::size_t>(u.sourceIndex)];
    for (long long b = u.start; b < std::min(u.start + u.length, count); ++b) {
      MapCell& c = cells[static_cast<std::size_t>(b)];
      // The first range to reach a byte gives the cell its table and source: the one with the
      // lowest start, then the earlier in the list. Later ranges only raise the count.
      if (c.table < 0) {
        c.table = s.table;
        c.source = u.sourceIndex;
      }
      // Counts readers and writers alike, so a value above 1 does not mean a conflict. That is
      // what the overlap flag below is for.
      ++c.sources;
    }
  }
  for (const MapOverlap& o : area.overlaps)
    for (long long b = o.start; b < std::min(o.start + o.length, count); ++b)
      cells[static_cast<std::size_t>(b)].overlap = true;
  return cells;
}

// One line for each range, with tabs between position, direction and source. An unmapped map gives
// a single message line. map.error is not printed, so a caller that wants to show a refusal takes
// it from the map.
std::string dataMapText(const DataMap& map) {
  if (!map.mapped) return msg::kNoMappedRows + std::string("\n");
  std::string out;
  for (const MapDirection d : {MapDirection::Input, MapDirection::Output}) {
    const MapArea& a = map.area(d);
    const std::string dir = directionName(d);
    out += dir + "\t" + std::to_string(a.size) + " bytes\t" + std::to_string(a.used.size()) +
           " ranges used, " + std::to_string(a.overlaps.size()) + " overlaps, " +
           std::to_string(a.outside.size()) + " outside\n";
    // Used ranges and gaps in array order, then the warnings.
    std::vector<const MapRange*> lines;
    // Pointers avoid copying the texts; they stay valid because the map is not changed here.
    for (const MapRange& r : a.used)
      lines.push_back(&r);
    for (const MapRange& r : a.gaps)
      lines.push_back(&r);
    std::stable_sort(lines.begin(), lines.end(),
                     [](const MapRange* x, const MapRange* y) { return x->start < y->start; });
    for (const MapRange* r : lines)
      out += rangeText(r->start, r->length) + "\t" + dir + "\t" + r->source + "\n";
    for (const MapOverlap& o : a.overlaps) {
      out += rangeText(o.start, o.length) + "\t" + dir + "\tOVERLAP: ";
      for (std::size_t i = 0; i < o.sources.size(); ++i)
        out += (i ? " | " : "") + o.sources[i];
      out += "\n";
    }
    for (const MapRange& r : a.outside)
      out += rangeText(r.start, r.length) + "\t" + dir + "\tOUTSIDE the " + std::to_string(a.size) +
             "-byte array: " + r.source + "\n";
  }
  return out;
}

// Writes both arrays in any case; for an unmapped map they come with whatever the map holds, and
// the mapped value tells the reader. Source texts contain names typed by users, so they go through
// jsonQuote().
std::string dataMapJson(const DataMap& map) {
  auto ranges = [](const std::vector<MapRange>& list) {
    std::string s = "[";
    for (std::size_t i = 0; i < list.size(); ++i)
      s += std::string(i ? ", " : "") + "{\"start\": " + std::to_string(list[i].start) +
           ", \"length\": " + std::to_string(list[i].length) +
           ", \"source\": " + jsonQuote(list[i].source) + "}";
    return s + "]";
  };
  std::string out = "{\"mapped\": " + std::string(map.mapped ? "true" : "false");
  for (const MapDirection d : {MapDirection::Input, MapDirection::Output}) {
    const MapArea& a = map.area(d);
    out += ", \"" + std::string(directionName(d)) + "\": {\"size\": " + std::to_string(a.size) +
           ", \"used\": " + ranges(a.used) + ", \"overlaps\": [";
    for (std::size_t i = 0; i < a.overlaps.size(); ++i) {
      const MapOverlap& o = a.overlaps[i];
      out += std::string(i ? ", " : "") + "{\"start\": " + std::to_string(o.start) +
             ", \"length\": " + std::to_string(o.length) + ", \"sources\": [";
      for (std::size_t k = 0; k < o.sources.size(); ++k)
        out += (k ? ", " : "") + jsonQuote(o.sources[k]);
      out += "]}";
    }
    out += "], \"outside\": " + ranges(a.outside) + ", \"gaps\": [";
    // Written without the ranges helper because a gap has no source worth listing, only a start
    // and a length.
    for (std::size_t i = 0; i < a.gaps.size(); ++i)
      out += std::string(i ? ", " : "") + "{\"start\": " + std::to_string(a.gaps[i].start) +
             ", \"length\": " + std::to_string(a.gaps[i].length) + "}";
    out += "]}";
  }
  return out + "}\n";
}

std::string dataMapCsv(const DataMap& map) {
  auto cell = [](const std::string& text) {
    // Quotes are added only where the text holds a separator, a quote or a line break. Quotes
    // inside are doubled: a"b becomes "a""b".
    if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
      if (c == '"') quoted += '"';
      quoted += c;
    }
    return quoted + "\"";
  };
  std::string out = "Direction;Start;Length;Kind;Source\r\n";
  for (const MapDirection d : {MapDirection::Input, MapDirection::Output}) {
    const MapArea& a = map.area(d);
    const std::string dir = directionName(d);
    // Only the source goes through cell(), since the other columns are numbers or fixed words
    // without separators.
    auto line = [&](long long start, long long length, const char* kind, const std::string& src) {
      out += dir + ";" + std::to_string(start) + ";" + std::to_string(length) + ";" + kind + ";" +
             cell(src) + "\r\n";
    };
    for (const MapRange& r : a.used)
      line(r.start, r.length, "used", r.source);
    for (const MapOverlap& o : a.overlaps) {
      std::string all;
      // All sources of an overlap go into one cell, so each line keeps its five columns.
      for (std::size_t i = 0; i < o.sources.size(); ++i)
        all += (i ? " | " : "") + o.sources[i];
      line(o.start, o.length, "overlap", all);
    }
    for (const MapRange& r : a.outside)
      line(r.start, r.length, "outside", r.source);
    // Gaps come last with an empty source column, so the lines are grouped by kind and not in
    // array order as in dataMapText().
    for (const MapRange& r : a.gaps)
      line(r.start, r.length, "gap", "");
  }
  return out;
}

} // namespace tess
