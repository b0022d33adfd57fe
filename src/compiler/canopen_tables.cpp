// CANopen SDO and PDO sub-tables, the node list from NodeGuard.xml and the restart mask.

#include "compiler/compile_state.h"

namespace tess {

namespace {

constexpr ParamRecord M = ParamRecord::Main;
constexpr ParamRecord K = ParamRecord::K64;

// Describes one range of slots in the shared CANopen image: where its rows come from, how many it
// may hold and, through the three flags, which record form they get.
struct SubTable {
  const char* file;
  const char* section;
  std::size_t firstSlot;
  std::size_t slots;
  bool client;
  bool write;
  bool pdo;
};

// The two sections of a file must stay next to each other, because the file is loaded once for
// both. The ranges follow without gaps up to slot 1792, and a row's position also fixes the offset
// of its count.
constexpr SubTable kSubTables[] = {
    {"SDO_Server_CANopen.xml", "SDO_Read", 0, 512, false, false, false},
    {"SDO_Server_CANopen.xml", "SDO_Write", 512, 512, false, true, false},
    {"SDO_Client_CANopen.xml", "SDO_Read", 1024, 256, true, false, false},
    {"SDO_Client_CANopen.xml", "SDO_Write", 1280, 256, true, true, false},
    {"PDO_CANopen.xml", "Receive_PDO", 1536, 128, false, false, true},
    {"PDO_CANopen.xml", "Transmit_PDO", 1664, 128, false, true, true},
};

const char* const kAddress[] = {"Address_B1", "Address_B2", "Address_B3", "Address_B4",
                                "Address_B5", "Address_B6", "Address_B7", "Address_B8"};

// Fills one 32-byte SDO record. Device_ID and Poll_Time are written for client rows only; in
// server rows those bytes keep their reset value.
void sdoEntry(CompileState& s, std::size_t slot, const SubTable& st, const RowReader& row) {
  TableImage& t = s.canopen;
  const long long nByte = row.required("NByte");
  s.put(t, slot, 0, 4, 0, "0");
  s.put(t, slot, 4, 2, static_cast<std::uint64_t>(row.required("Index")), row, "Index");
  s.put(t, slot, 6, 1, static_cast<std::uint64_t>(row.required("SubIndex")), row, "SubIndex");
  if (st.client) {
    s.put(t, slot, 7, 1, static_cast<std::uint64_t>(row.required("Device_ID")), row, "Device_ID");
    s.put(t, slot, 8, 4, static_cast<std::uint64_t>(row.required("Poll_Time")), row, "Poll_Time");
  }
  // Bytes 12 to 19 are cleared explicitly, since the table reset fills bytes 12 to 27 with 0xFF.
  putLe(t.bytes, slot * 32 + 12, 4, 0);
  putLe(t.bytes, slot * 32 + 16, 4, 0);
  s.put(t, slot, 20, 2, static_cast<std::uint64_t>(row.required("Address_B1")), row, "Address_B1");
  // Addresses beyond the object's size are stored as 0, not left at 0xFFFF: with NByte 2, B1 and
  // B2 are read and B3 and B4 become 0.
  s.put(t, slot, 22, 2, nByte >= 2 ? static_cast<std::uint64_t>(row.required("Address_B2")) : 0, row,
        "Address_B2 (NByte 2 or 4)");
  s.put(t, slot, 24, 2, nByte >= 4 ? static_cast<std::uint64_t>(row.required("Address_B3")) : 0, row,
        "Address_B3 (NByte 4)");
  s.put(t, slot, 26, 2, nByte >= 4 ? static_cast<std::uint64_t>(row.required("Address_B4")) : 0, row,
        "Address_B4 (NByte 4)");
  s.put(t, slot, 28, 1, static_cast<std::uint64_t>(nByte), row, "NByte");
  // 0 is a read and 1 a write; 3 is used only for a client write with On_Change set.
  std::uint64_t direction = st.write ? 1 : 0;
  if (st.client && st.write && row.exactY("On_Change")) direction = 3;
  s.put(t, slot, 29, 1, direction, row, st.client && st.write ? "direction, On_Change" : "direction");
}

// Fills one 32-byte PDO record; the same offsets serve receive and transmit rows, but offset 8 and
// the flags depend on the direction.
void pdoEntry(CompileState& s, std::size_t slot, const SubTable& st, const RowReader& row) {
  TableImage& t = s.canopen;
  const long long dimension = row.required("Dimension");
  s.put(t, slot, 0, 4, static_cast<std::uint64_t>(row.required("COB-ID")), row, "COB-ID");
  s.put(t, slot, 4, 4, 0, "0");
  // Synchronous sending exists for transmit rows only; EnableSync in a receive row has no effect.
  const bool sync = st.write && row.exactY("EnableSync");
  // The four bytes at offset 8 have three meanings: the time-out of a receive row, the SYNC count
  // of a synchronous transmit row (0 when absent), or the send time.
  if (!st.write)
    s.put(t, slot, 8, 4, static_cast<std::uint64_t>(row.required("TimeOut")), row, "TimeOut");
  else if (sync)
    s.put(t, slot, 8, 4, static_cast<std::uint64_t>(row.has("NumSync") ? row.required("NumSync") : 0), row,
          "NumSync (EnableSync)");
  else
    s.put(t, slot, 8, 4, static_cast<std::uint64_t>(row.required("Send_Time")), row, "Send_Time");
  // Addresses from Dimension on are stored as 0, and their attributes are not read.
  for (long long k = 0; k < 8; ++k)
    s.put(t, slot, 12 + 2 * static_cast<std::size_t>(k), 2,
          k < dimension ? static_cast<std::uint64_t>(row.required(kAddress[k])) : 0, row, kAddress[k]);
  s.put(t, slot, 28, 1, static_cast<std::uint64_t>(dimension), row, "Dimension");
  std::uint64_t flags = 0;
  if (st.write) {
    // EnableSync replaces the On_Change value instead of adding to it: both together give 9.
    // ADD_ID then sets bit 2, so a synchronous row with ADD_ID stores 13.
    flags = row.exactY("On_Change") ? 3 : 1;
    if (sync) flags = 9;
  }
  if (row.exactY("ADD_ID")) flags |= 4;
  s.put(t, slot, 29, 1, flags, row, st.write ? "On_Change, EnableSync, ADD_ID" : "ADD_ID");
  s.put(t, slot, 30, 2, 0, "0");
}

} // namespace

void readCanopenTables(CompileState& s) {
  std::string lastFile;
  ListFile list;
  for (std::size_t i = 0; i < std::size(kSubTables); ++i) {
    const SubTable& st = kSubTables[i];
    if (lastFile != st.file) {
      // Loads both sections of a file in one go. The name changes only at rows 0, 2 and 4, so i +
      // 1 stays inside the array.
      list = readCompilerList(s.folder, st.file, {kSubTables[i].section, kSubTables[i + 1].section});
      lastFile = st.file;
    }
    const std::string section = st.section;
    const auto& rows = sectionRows(list, section);
    // Tested before the first write: surplus rows would otherwise land in the slots of the next
    // sub-table.
    if (rows.size() > st.slots)
      throw CompileError(std::string(st.file) + " (" + st.section + ") has " + std::to_string(rows.size()) +
                         " rows; its CANopen table holds " + std::to_string(st.slots) + ".");
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const RowReader row(st.file, section, r, rows[r]);
      if (st.pdo) pdoEntry(s, st.firstSlot + r, st, row);
      else sdoEntry(s, st.firstSlot + r, st, row);
    }
    s.canopen.used += rows.size();
    // One 4-byte count per sub-table, from 172 for the first to 192 for the sixth, at the same
    // place in both records.
    const std::size_t countOffset = 172 + 4 * i;
    s.params.put(M, countOffset, 4, rows.size(), "number of entries of CANopen sub-table " + std::to_string(i + 1));
    s.params.put(K, countOffset, 4, rows.size(), "number of entries of CANopen sub-table " + std::to_string(i + 1));
  }
}

void readCanopenNodes(CompileState& s) {
  const std::string noSection;
  {
    const char* file = "NodeGuard.xml";
    const ListFile list = readCompilerList(s.folder, file, {});
    const auto& rows = sectionRows(list, noSection);
    TableImage& t = s.nodes;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RowReader row(file, noSection, i, rows[i]);
      // Called only for its exception when the list has more rows than slots; the offset itself is
      // not used.
      t.slotOffset(i, "CANopen node list");
      s.put(t, i, 0, 2, static_cast<std::uint64_t>(row.withDefault("GuardTime", 0)), row, "GuardTime");
      s.put(t, i, 2, 1, static_cast<std::uint64_t>(row.withDefault("NodeID", 0)), row, "NodeID");
      s.put(t, i, 3, 1, static_cast<std::uint64_t>(row.withDefault("LifeTimeFactor", 0)), row, "LifeTimeFactor");
      ++t.used;
    }
    // The count goes to a different offset in each record, as the restart mask below does.
    s.params.put(M, 556, 4, t.used, "number of guarded CANopen nodes");
    s.params.put(K, 1740, 4, t.used, "number of guarded CANopen nodes");
  }
  {
    // Row k (from 1) is node k: bit k mod 8 of byte k div 8.
    const char* file = "ReStart_CANopen.xml";
    const ListFile list = readCompilerList(s.folder, file, {});
    const auto& rows = sectionRows(list, noSection);
    std::uint8_t mask[16] = {};
    // Node 127 is the last that fits: byte 15, bit 7. Further rows are ignored without an error.
    for (std::size_t i = 0; i < rows.size() && i < 127; ++i) {
      const RowReader row(file, noSection, i, rows[i]);
      const std::size_t node = i + 1;
      // Row 9 is node 9 and sets bit 1 of byte 1. Bit 0 of byte 0 stays clear, as there is no row
      // for node 0.
      if (row.flag("Enable_ReStart")) mask[node / 8] |= static_cast<std::uint8_t>(1u << (node % 8));
    }
    s.params.putBytes(M, 540, mask, "ReStart_CANopen.xml Enable_ReStart (bit per node)", false);
    s.params.putBytes(K, 1724, mask, "ReStart_CANopen.xml Enable_ReStart (bit per node)", false);
  }
}

} // namespace tess
