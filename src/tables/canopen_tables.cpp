/*
 * Describes five CANopen tables as grids of columns and checks the cells entered in four of them.
 * The make functions fill a ListSchema with captions, columns and ranges, and the accessors keep
 * one copy of each for the whole run. The check functions fetch that same schema again, look their
 * columns up by name, and return the first message found or an empty string. In the two-page
 * checks, page 0 is tested first and setCheckSpotGrid(1) is called ahead of page 1. Address cells
 * are bounded by the array sizes in ParGenFile, so the same table can pass with one parameter file
 * and fail with another.
 */
#include "tables/canopen_tables.h"

#include <climits>
#include <map>
#include <utility>

#include "params/par_gen_sizes.h"
#include "tables/field_columns.h"
#include "tables/table_text.h"

namespace tess {

namespace {

using namespace columns;

// These lists are filled at run time during start-up and copied into the schemas on the first call
// of an accessor. Calling an accessor from the initialiser of a global in another source file
// could therefore copy lists that are not filled yet.
const std::vector<Variant> kCanopenVariants = {8, 24, 33};
const std::vector<Variant> kGuardVariants = {8, 33};
// Variant 24 writes the CANopen files with the version of variant 8.
const std::vector<VersionEntry> kCanopenVersions = {{8, "1.512"}, {24, "1.512"}, {33, "1.001"}};

bool inRange(long long v, long long lo, long long hi) { return v >= lo && v <= hi; }

// Zero and negative sizes pass through unchanged. With a size of 0, checkAddresses looks for an
// address in 0..-1, which no value meets, so a row that uses an address byte is refused.
int arraySize(const ParGenFile& parGen, const char* name) {
  const long long v = parGen.integer(name, sizes::kCanopen.bank);
  // The range test has to come before the cast, because narrowing a larger number would silently
  // change it: 3000000000 does not fit an int and gives the bank size instead.
  return v < INT_MIN || v > INT_MAX ? static_cast<int>(sizes::kCanopen.bank) : static_cast<int>(v);
}

// Makes columns Address_B1 to Address_B<count> with consecutive captions, so addressColumns(514,
// 4) uses entries 514 to 517. The count must not exceed the eight names below. The checks look up
// Address_B1 alone and reach the others by adding to its number, so these columns have to stay
// adjacent and in this order.
std::vector<ColumnDef> addressColumns(int firstCaption, int count, int width = 70) {
  static const char* const kNames[] = {"Address_B1", "Address_B2", "Address_B3", "Address_B4",
                                       "Address_B5", "Address_B6", "Address_B7", "Address_B8"};
  std::vector<ColumnDef> out;
  for (int k = 0; k < count; ++k)
    out.push_back(text(firstCaption + k, kNames[k], width));
  return out;
}

// Appends the vectors in argument order, since a fold over the comma operator runs from left to
// right. That order becomes the column order of the grid and so decides the column numbers
// columnOf finds.
template <class... Parts> std::vector<ColumnDef> join(Parts&&... parts) {
  std::vector<ColumnDef> out;
  (out.insert(out.end(), parts.begin(), parts.end()), ...);
  return out;
}

// Fills what the SDO server, SDO client and PDO tables have in common. The caller still has to add
// the grids and the check function.
ListSchema canopenBase(const char* dialog, ProjectFile file, const DialogTexts& texts, int width) {
  ListSchema s;
  s.dialogName = dialog;
  s.file = file;
  s.root = "EtherNetIP_to_SDO_CANopen";
  s.versions = kCanopenVersions;
  s.variants = kCanopenVariants;
  s.texts = texts;
  s.clientWidth = width;
  return s;
}

// The key is each page's first column (Index, Device_ID, COB-ID).
GridDef page(const char* objectName, const char* section, int pageCaption, int rows,
             int numberCaption, std::vector<ColumnDef> columns) {
  // The column list must not be empty, because its first element supplies the key.
  GridDef g;
  g.objectName = objectName;
  g.section = section;
  g.pageCaptionEntry = pageCaption;
  g.rows = rows;
  g.keyTrimmed = true;
  g.numberCaptionEntry = numberCaption;
  g.columns = std::move(columns);
  // Reads the name from g.columns and not from the parameter, which has just been moved from.
  setKey(g, g.columns.front().attribute);
  return g;
}

// Uses eight consecutive language entries. With first = 511 these are Index 511, SubIndex 512,
// NByte 513, the addresses 514 to 517 and Mnemonic 518; the write page starts at 520 and ends at
// 527.
std::vector<ColumnDef> serverColumns(int first) {
  return join(std::vector<ColumnDef>{text(first, "Index"), text(first + 1, "SubIndex"),
                                     text(first + 2, "NByte", 60)},
              addressColumns(first + 3, 4),
              std::vector<ColumnDef>{text(first + 7, "Mnemonic", 180)});
}

ListSchema makeServerSchema() {
  ListSchema s = canopenBase("TFSet_SDO_Server_Access", ProjectFile::SdoServer,
                             {.caption = 502,
                              .description = 503,
                              .ok = 504,
                              .cancel = 505,
                              .insertRow = 507,
                              .deleteRow = 506,
                              .deleteQuestion = 545},
                             860);
  // The order read, then write is relied on by number: checkSdoServer pairs grids[0] with data[0],
  // and kServerPageTags is indexed the same way.
  s.grids = {page("sga", "SDO_Read", 508, 500, 510, serverColumns(511)),
             page("sgb", "SDO_Write", 509, 500, 519, serverColumns(520))};
  for (int p = 0; p < 2; ++p) {
    // Has to be a reference, as ranges set on a copy of the grid would be lost.
    GridDef& g = s.grids[static_cast<std::size_t>(p)];
    g.rowPrefixEntry = 528;
    // The third value is the language entry of the range message. The numbers skipped here, 530 on
    // the read page and 538 on the write page, belong to the excluded indexes and are passed in by
    // checkSdoServer.
    setRange(g, "Index", {0x2000, 0x7FFF, p == 0 ? 529 : 537});
    setRange(g, "SubIndex", {0, 255, p == 0 ? 531 : 539});
  }
  s.check = checkSdoServer;
  return s;
}

ListSchema makeClientSchema() {
  ListSchema s = canopenBase("TFSet_SDO_Client_Access", ProjectFile::SdoClient,
                             {.caption = 451,
                              .description = 452,
                              .ok = 453,
                              .cancel = 454,
                              .insertRow = 456,
                              .deleteRow = 455,
                              .deleteQuestion = 501},
                             960);
  // The five leading columns are the same on both pages. Only the write page puts On_Change
  // between them and the addresses, which moves its later captions up by one: the addresses start
  // at 460 + 5 = 465 on the read page but at 471 + 6 = 477 on the write page.
  const auto head = [](int first) {
    return std::vector<ColumnDef>{text(first, "Device_ID", 70), text(first + 1, "Index"),
                                  text(first + 2, "SubIndex"), text(first + 3, "NByte", 60),
                                  text(first + 4, "Poll_Time")};
  };
  s.grids = {
      page("sga", "SDO_Read", 457, 256, 459,
           join(head(460), addressColumns(465, 4),
                std::vector<ColumnDef>{text(469, "Mnemonic", 180)})),
      page("sgb", "SDO_Write", 458, 256, 470,
           join(head(471), std::vector<ColumnDef>{check(476, "On_Change", false)},
                addressColumns(477, 4), std::vector<ColumnDef>{text(481, "Mnemonic", 180)}))};
  for (int p = 0; p < 2; ++p) {
    GridDef& g = s.grids[static_cast<std::size_t>(p)];
    const int first = p == 0 ? 483 : 492; // the read page's entries, then the write page's
    g.rowPrefixEntry = 482;
    setRange(g, "Device_ID", {1, 127, first});
    setRange(g, "Index", {0x1000, 0xFFFF, first + 1});
    setRange(g, "SubIndex", {0, 255, first + 2});
    // A write row may have a poll time of 0, while a read row needs at least 1. Entry first + 3 is
    // left out of this block because it is the NByte message, 486 or 495, which checkSdoClient
    // passes in itself.
    setRange(g, "Poll_Time", {p == 0 ? 1 : 0, 100000000, first + 4});
  }
  s.check = checkSdoClient;
  return s;
}

ListSchema makePdoSchema() {
  ListSchema s = canopenBase("TFSet_PDO_Access", ProjectFile::Pdo,
                             {.caption = 392,
                              .description = 393,
                              .ok = 394,
                              .cancel = 395,
                              .insertRow = 397,
                              .deleteRow = 396,
                              .deleteQuestion = 450},
                             1200);
  // Optional and without a range of its own: whether a number is needed depends on EnableSync in
  // the same row, which checkPdoPage decides.
  ColumnDef numSync = optionalText(2004, "NumSync", 70);
  s.grids = {
      page("sga", "Receive_PDO", 398, 30, 400,
           join(std::vector<ColumnDef>{text(401, "COB-ID"), check(1845, "ADD_ID", true),
                                       text(402, "Dimension", 70)},
                addressColumns(403, 8, 55),
                std::vector<ColumnDef>{text(411, "TimeOut"), text(412, "Mnemonic", 160)})),
      page("sgb", "Transmit_PDO", 399, 30, 413,
           join(std::vector<ColumnDef>{text(414, "COB-ID"), check(1846, "ADD_ID", true),
                                       text(415, "Dimension", 70)},
                addressColumns(416, 8, 55),
                std::vector<ColumnDef>{text(424, "Send_Time"), check(425, "On_Change", false),
                                       check(2003, "EnableSync", true, 50), numSync,
                                       text(426, "Mnemonic", 160)}))};
  for (int p = 0; p < 2; ++p) {
    GridDef& g = s.grids[static_cast<std::size_t>(p)];
    // Two entries for COB-ID and Dimension are followed by eight for the address bytes and one for
    // the time. On the receive page that is 428, 429, 430 to 437 and 438, on the transmit page
    // 439, 440, 441 to 448 and 449. A change here must be matched by the address entries in
    // checkPdo.
    const int first = p == 0 ? 428 : 439; // the receive page's entries, then the transmit page's
    g.rowPrefixEntry = 427;
    setRange(g, "COB-ID", {0, 0x7FF, first});
    setRange(g, "Dimension", {1, 8, first + 1});
    setRange(g, p == 0 ? "TimeOut" : "Send_Time", {0, 100000000, p == 0 ? 438 : 449});
  }
  s.check = checkPdo;
  return s;
}

// Does not start from canopenBase, because the root element and the variants differ. No check
// function is set.
ListSchema makeReStartSchema() {
  ListSchema s;
  s.dialogName = "TFReStart_Devices";
  s.file = ProjectFile::ReStart;
  s.root = "Enable_ReStart_CANopen";
  s.versions = kCanopenVersions;
  s.variants = kGuardVariants;
  s.texts = {.caption = 1600, .description = 1601, .ok = 1602, .cancel = 1603};
  // The 1 is the column the buttons fill, Enable_ReStart, and the last value is the text they put
  // there.
  s.fillButtons = {{"Btn_Select_All", 1604, 1, "Y"}, {"Btn_Clear_All", 1605, 1, "N"}};
  s.clientWidth = 520;
  GridDef g;
  g.objectName = "sga";
  g.rows = 127; // one row per node ID; the row number is the ID
  g.noKey = true;
  // An inserted or deleted row would move the rows below it to other node IDs, so the number of
  // rows is fixed.
  g.insertDelete = false;
  g.numberCaptionEntry = 1606;
  ColumnDef enable = check(1607, "Enable_ReStart", true, 110);
  enable.preset = "N";
  g.columns = {enable, optionalText(1608, "Mnemonic", 240)};
  s.grids = {g};
  return s;
}

// Unlike the restart list, this table has 32 rows for node IDs 1 to 127, so a row number says
// nothing about the node and the ID is a key column.
ListSchema makeNodeGuardSchema() {
  ListSchema s;
  s.dialogName = "TFNodeGuard";
  s.file = ProjectFile::NodeGuard;
  s.root = "Node_Guarding";
  s.versions = kCanopenVersions;
  s.variants = kGuardVariants;
  s.texts = {.caption = 1700,
             .description = 1701,
             .ok = 1702,
             .cancel = 1703,
             .insertRow = 1705,
             .deleteRow = 1704,
             .deleteQuestion = 1715};
  s.clientWidth = 560;
  GridDef g;
  g.objectName = "ASG";
  g.rows = 32;
  g.keyTrimmed = true;
  g.numberCaptionEntry = 1706;
  g.columns = {optionalText(1707, "NodeID"), optionalText(1708, "GuardTime"),
               optionalText(1709, "LifeTimeFactor", 100), optionalText(1710, "Mnemonic", 180)};
  // The columns must be in place before this call and the setRange calls, which refer to them by
  // name.
  setKey(g, "NodeID");
  g.rowPrefixEntry = 1711;
  setRange(g, "NodeID", {1, 127, 1712});
  setRange(g, "GuardTime", {1, 65535, 1713});
  setRange(g, "LifeTimeFactor", {1, 255, 1714});
  s.grids = {g};
  s.check = checkNodeGuard;
  return s;
}

// Address bytes 1..count of a row, from data column `first`, each in 0..bound-1. `entry` is the
// message of byte 1; bytes 2.. follow it in the language table.
std::string checkAddresses(const LanguageTable& lang, const std::string& prefix, int row,
                           const GridCells& d, int first, int count, int bound, int entry) {
  // The fallback -1 lies below the range, so a cell without a usable number fails just like one
  // that is too large. With bound 1440, 1439 passes and 1440 is refused with the text of that byte
  // followed by 1439. For the third byte k is 2, so entry 533 leads to message 535.
  for (int k = 0; k < count; ++k)
    if (!inRange(cellInt(d.cell(row, first + k), -1), 0, static_cast<long long>(bound) - 1))
      return rowMessage(prefix, row, lang[entry + k] + std::to_string(bound - 1), first + k);
  return {};
}

// N Byte 1, 2 or 4 uses that many address bytes; the check of N Byte comes first.
int addressCount(long long nByte) { return static_cast<int>(nByte); }

// Language entries that differ between the two pages, given in this order by checkSdoServer. The
// address entry is that of byte 1.
struct SdoTexts {
  int exclusion, nByte, address;
};

// Marks the page in messages worded in this program, since both pages share one row prefix in the
// language table. Indexed by page number.
constexpr const char* kServerPageTags[2] = {"!! [SDO in Read] ", "!! [SDO in Write] "};

// Tests one row at a time from left to right and stops at the first failure. Address cells beyond
// NByte are not looked at: with NByte 2 only Address_B1 and Address_B2 have to be valid, whatever
// the other two hold.
std::string checkServerPage(const LanguageTable& lang, const GridDef& grid, const GridCells& d,
                            int bound, const SdoTexts& t, int page) {
  const std::string& prefix = lang[grid.rowPrefixEntry];
  const int kIndex = columnOf(grid, "Index"), kSub = columnOf(grid, "SubIndex"),
            kNByte = columnOf(grid, "NByte"), kAddress = columnOf(grid, "Address_B1");
  // The end is one past the last row in use, and rows count from 1, so an empty table skips the
  // loop.
  const int end = tableEnd(grid, d);
  for (int r = 1; r < end; ++r) {
    if (std::string m = rangeFailure(lang, grid, kIndex, d, r); !m.empty()) return m;
    // The index is known to lie in 0x2000..0x7FFF by now, and the two blocks below are cut out of
    // that range. Each spans 0x1E = 30 indexes, as many as a PDO page has rows. 0x701D is refused,
    // for example, while 0x701E passes.
    const long long index = cellInt(d.cell(r, kIndex), -1);
    // The description file places the PDO data objects there.
    if (inRange(index, 0x7000, 0x701D) || inRange(index, 0x7050, 0x706D))
      return rowMessage(prefix, r, lang[t.exclusion], kIndex);
    if (std::string m = rangeFailure(lang, grid, kSub, d, r); !m.empty()) return m;
    const long long sub = cellInt(d.cell(r, kSub), -1);
    // The range set in makeServerSchema runs to 255, so this value gets past rangeFailure and
    // needs a test and text of its own.
    if (sub == kSdoStructureSubIndex)
      return rowMessage(prefix, r, std::string(kServerPageTags[page]) + sdoStructureSubIndexText(),
                        kSub);
    const long long nByte = cellInt(d.cell(r, kNByte), -1);
    // Also catches the fallback -1. Past this line the number can be used directly as a count of
    // address columns, of which there are four.
    if (nByte != 1 && nByte != 2 && nByte != 4) return rowMessage(prefix, r, lang[t.nByte], kNByte);
    const std::string m =
        checkAddresses(lang, prefix, r, d, kAddress, addressCount(nByte), bound, t.address);
    if (!m.empty()) return m;
  }
  return {};
}

// As SdoTexts, but without an exclusion entry, because a client row has no forbidden indexes
// inside its range.
struct ClientTexts {
  int nByte, address;
};

// Judges each row by itself; nothing here compares one row with another. NByte and Poll_Time are
// tested before the addresses, following the column order, so the user is sent to the leftmost
// failing cell among those tested.
std::string checkClientPage(const LanguageTable& lang, const GridDef& grid, const GridCells& d,
                            int bound, const ClientTexts& t) {
  const std::string& prefix = lang[grid.rowPrefixEntry];
  const int kDevice = columnOf(grid, "Device_ID"), kIndex = columnOf(grid, "Index"),
            kSub = columnOf(grid, "SubIndex"), kNByte = columnOf(grid, "NByte"),
            kPoll = columnOf(grid, "Poll_Time"), kAddress = columnOf(grid, "Address_B1");
  const int end = tableEnd(grid, d);
  for (int r = 1; r < end; ++r) {
    for (int column : {kDevice, kIndex, kSub})
      if (std::string m = rangeFailure(lang, grid, column, d, r); !m.empty()) return m;
    const long long nByte = cellInt(d.cell(r, kNByte), -1);
    if (nByte != 1 && nByte != 2 && nByte != 4) return rowMessage(prefix, r, lang[t.nByte], kNByte);
    if (std::string m = rangeFailure(lang, grid, kPoll, d, r); !m.empty()) return m;
    const std::string m =
        checkAddresses(lang, prefix, r, d, kAddress, addressCount(nByte), bound, t.address);
    if (!m.empty()) return m;
  }
  return {};
}

// The transmit flag selects column names as well as rules, so it must agree with the grid passed
// alongside: Send_Time exists only on the transmit page and TimeOut only on the receive page.
struct PdoTexts {
  int address;
  bool transmit;
};

std::string checkPdoPage(const LanguageTable& lang, const GridDef& grid, const GridCells& d,
                         int bound, const PdoTexts& t) {
  const std::string& prefix = lang[grid.rowPrefixEntry];
  const int kCobId = columnOf(grid, "COB-ID"), kDimension = columnOf(grid, "Dimension"),
            kAddress = columnOf(grid, "Address_B1"),
            kTime = columnOf(grid, t.transmit ? "Send_Time" : "TimeOut");
  // Only transmit PDOs have the synchronous columns.
  const int kSync = t.transmit ? columnOf(grid, "EnableSync") : 0,
            kNumSync = t.transmit ? columnOf(grid, "NumSync") : 0;
  const int end = tableEnd(grid, d);
  for (int r = 1; r < end; ++r) {
    // Dimension has to pass its range 1 to 8 before it is used as a count. A larger one would
    // carry checkAddresses past Address_B8 into the time column.
    for (int column : {kCobId, kDimension})
      if (std::string m = rangeFailure(lang, grid, column, d, r); !m.empty()) return m;
    const long long dimension = cellInt(d.cell(r, kDimension), -1);
    const std::string m =
        checkAddresses(lang, prefix, r, d, kAddress, static_cast<int>(dimension), bound, t.address);
    if (!m.empty()) return m;
    if (std::string m = rangeFailure(lang, grid, kTime, d, r); !m.empty()) return m;
    // NumSync matters only while EnableSync is ticked. An empty cell then reads as -1 and is
    // refused; without the tick its content is ignored. The transmit test stands first so that the
    // placeholder column 0 is never read on the receive page.
    if (t.transmit && ticked(d.cell(r, kSync)) &&
        !inRange(cellInt(d.cell(r, kNumSync), -1), 0, 127))
      return rowMessage(prefix, r, lang[2005], kNumSync);
  }
  return {};
}

// The rules the object dictionary sets across the rows of both pages, in the order of the rows:
// an index and sub-index read and written is one object with one size, and data at sub-index 0
// of an index with other sub-indexes must be the one-byte entry count.
std::string checkServerObjects(const LanguageTable& lang, const std::vector<GridDef>& grids,
                               const TableCells& data) {
  // The first row that named an object, kept so that a later message can point at it and quote its
  // size.
  struct Use {
    int page, row, bytes;
  };
  std::map<std::pair<int, int>, Use> objects;
  // Counts the different sub-indexes of an index. An object listed on both pages is counted once,
  // since the counter moves only when a new key was added.
  std::map<int, int> subCounts;
  int kNByte = 0; // the same column on both pages
  for (int page = 0; page < 2; ++page) {
    const GridDef& grid = grids[static_cast<size_t>(page)];
    const int end = tableEnd(grid, data[static_cast<size_t>(page)]);
    const GridCells& d = data[static_cast<size_t>(page)];
    const int kIndex = columnOf(grid, "Index"), kSub = columnOf(grid, "SubIndex");
    kNByte = columnOf(grid, "NByte");
    for (int r = 1; r < end; ++r) {
      // checkSdoServer calls this only after both pages have passed checkServerPage, so the values
      // are in range and the casts lose nothing.
      const int index = static_cast<int>(cellInt(d.cell(r, kIndex), -1));
      const int sub = static_cast<int>(cellInt(d.cell(r, kSub), -1));
      const int bytes = static_cast<int>(cellInt(d.cell(r, kNByte), -1));
      // try_emplace leaves an existing entry alone, so later rows are compared with the first one.
      // If 0x2000 sub-index 1 has 4 bytes on the read page and 2 on the write page, the write row
      // gets the message, with 4 as the first size.
      const auto [it, added] = objects.try_emplace({index, sub}, Use{page, r, bytes});
      if (added) {
        ++subCounts[index];
      } else if (it->second.bytes != bytes) {
        // By now checkSdoServer has selected grid 1, so a conflict between two rows of the read
        // page has to select grid 0 again. The prefix can come from grids[0] in either case, as
        // both pages use entry 528.
        setCheckSpotGrid(page);
        return rowMessage(lang[grids[0].rowPrefixEntry], r,
                          std::string(kServerPageTags[page]) +
                              sdoSizeConflictText(index, sub, it->second.bytes, bytes),
                          kNByte);
      }
    }
  }
  // Has to wait until both pages are read, because a later row may add a second sub-index. Index
  // 0x2000 with 4 bytes at sub-index 0 passes alone, but fails once sub-index 1 is listed too, and
  // the message goes to the row of sub-index 0. The map is sorted, so the lowest such index is
  // reported first.
  for (const auto& [key, use] : objects)
    if (key.second == 0 && use.bytes != 1 && subCounts[key.first] > 1) {
      setCheckSpotGrid(use.page);
      return rowMessage(lang[grids[0].rowPrefixEntry], use.row,
                        std::string(kServerPageTags[use.page]) + sdoSubZeroConflictText(key.first),
                        kNByte);
    }
  return {};
}

} // namespace

// Takes the four hex digits from the highest down, with shifts 12, 8, 4 and 0: 28701 gives 7, 0,
// 1, D and so "0x701D". Bits above the lowest sixteen are dropped.
std::string sdoIndexText(int index) {
  static const char* const digits = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 12; shift >= 0; shift -= 4)
    text += digits[(static_cast<unsigned>(index) >> shift) & 0xF];
  return text;
}

// Built on the first call and kept until the program ends, so callers may hold references into it.
// makeServerSchema stores only the address of checkSdoServer; calling this accessor while the
// schema is being built would re-enter the initialisation of its own static. The same holds for
// the accessors below.
const ListSchema& sdoServerSchema() {
  static const ListSchema schema = makeServerSchema();
  return schema;
}
const ListSchema& sdoClientSchema() {
  static const ListSchema schema = makeClientSchema();
  return schema;
}
const ListSchema& pdoSchema() {
  static const ListSchema schema = makePdoSchema();
  return schema;
}
const ListSchema& reStartSchema() {
  static const ListSchema schema = makeReStartSchema();
  return schema;
}
const ListSchema& nodeGuardSchema() {
  static const ListSchema schema = makeNodeGuardSchema();
  return schema;
}

int canopenArrayIn(const ParGenFile& parGen) { return arraySize(parGen, "PROFINET_NB_IN"); }
int canopenArrayOut(const ParGenFile& parGen) { return arraySize(parGen, "PROFINET_NB_OUT"); }

// Returns an empty string, meaning no objection, when fewer than two pages are given.
std::string checkSdoServer(const CheckContext& context, const TableCells& data) {
  if (data.size() < 2) return {};
  const auto& grids = sdoServerSchema().grids;
  const int in = canopenArrayIn(context.env.parGen);
  const int out = canopenArrayOut(context.env.parGen);
  // The entries are those for an excluded index, the byte count and the first address. They fill
  // the gaps around 529 and 531 in makeServerSchema, with the addresses taking 533 to 536.
  std::string m = checkServerPage(context.lang, grids[0], data[0], in, {530, 532, 533}, 0);
  setCheckSpotGrid(1);
  if (m.empty()) m = checkServerPage(context.lang, grids[1], data[1], out, {538, 540, 541}, 1);
  // The rules across rows come last, as they rely on numbers the page checks have accepted.
  if (m.empty()) m = checkServerObjects(context.lang, grids, data);
  return m;
}

// The first size is that of the row met earlier, and the index is shown in hex while the sub-index
// stays decimal.
std::string sdoSizeConflictText(int index, int sub, int firstBytes, int secondBytes) {
  return "index " + sdoIndexText(index) + " sub-index " + std::to_string(sub) + " is listed with " +
         std::to_string(firstBytes) + " and with " + std::to_string(secondBytes) +
         " bytes, but an object has one size";
}

std::string sdoSubZeroConflictText(int index) {
  return "index " + sdoIndexText(index) +
         " holds data at sub-index 0 beside other sub-indexes; sub-index 0 of such an object is "
         "its one-byte entry count, so give the data a sub-index above 0 or an index of its own";
}

std::string sdoStructureSubIndexText() {
  return "sub-index 255 is reserved for the object's structure";
}

// The arrays are paired the other way round from checkSdoServer: here the read page is bounded by
// the output array and the write page by the input array.
std::string checkSdoClient(const CheckContext& context, const TableCells& data) {
  if (data.size() < 2) return {};
  const auto& grids = sdoClientSchema().grids;
  const int in = canopenArrayIn(context.env.parGen);
  const int out = canopenArrayOut(context.env.parGen);
  std::string m = checkClientPage(context.lang, grids[0], data[0], out, {486, 488});
  setCheckSpotGrid(1);
  if (m.empty()) m = checkClientPage(context.lang, grids[1], data[1], in, {495, 497});
  return m;
}

// Receive PDOs are bounded by the output array and transmit PDOs by the input array.
std::string checkPdo(const CheckContext& context, const TableCells& data) {
  if (data.size() < 2) return {};
  const auto& grids = pdoSchema().grids;
  const int in = canopenArrayIn(context.env.parGen);
  const int out = canopenArrayOut(context.env.parGen);
  std::string m = checkPdoPage(context.lang, grids[0], data[0], out, {430, false});
  setCheckSpotGrid(1);
  if (m.empty()) m = checkPdoPage(context.lang, grids[1], data[1], in, {441, true});
  return m;
}

// Needs no array sizes, because this table has no address columns.
std::string checkNodeGuard(const CheckContext& context, const TableCells& data) {
  if (data.empty()) return {};
  const LanguageTable& lang = context.lang;
  const GridCells& d = data[0];
  // The static reference stays valid because the schema it points into is itself a static that is
  // never rebuilt. The column numbers are likewise looked up once.
  static const GridDef& grid = nodeGuardSchema().grids[0];
  static const int kNode = columnOf(grid, "NodeID"), kGuard = columnOf(grid, "GuardTime"),
                   kLife = columnOf(grid, "LifeTimeFactor");
  const int end = tableEnd(grid, d);
  for (int r = 1; r < end; ++r)
    for (int column : {kNode, kGuard, kLife})
      if (std::string m = rangeFailure(lang, grid, column, d, r); !m.empty()) return m;
  return {};
}

} // namespace tess
