// The J1939, NMEA 2000, CANopen and DeviceNet tables: their OK checks, older and incomplete files,
// and the DeviceNet offsets over the network's slaves.

#include <gtest/gtest.h>

#include "shell/config_store.h"
#include "shell/ui/step_registry.h"
#include "support/test_support.h"
#include "tables/canopen_tables.h"
#include "tables/devicenet_tables.h"
#include "tables/j1939_tables.h"
#include "tables/nmea_tables.h"
#include "shell/configuration.h"
#include "tables/table_registry.h"

namespace tess {
namespace {

using Row = std::vector<std::string>;

// One row of a check test: the cells to place in one grid of a table and the exact message the
// schema's check must return, empty when the table is accepted. The last two members have
// defaults, so most cases leave them out and judge grid 0 without a ParGen.xml.
struct CheckCase {
  const char* what;
  std::vector<Row> rows; // rows 1.. of the grid
  std::string expected;
  // Index into the table's grids. For the CANopen schemas 0 is the read or receive page and 1 the
  // write or transmit page, and both the row layout and the limits can differ between the two.
  int grid = 0;
  const char* parGen = nullptr; // ParGen.xml text, none when null
};

// Runs the schema's check on a table holding `rows` (padded with empty cells); grids beyond the
// capacity are grown so byte totals past the dialog's row count can be checked too.
std::string runCheck(const ListSchema& s, const CheckCase& c) {
  // Starts from the schema's empty table, so grids the case does not name stay as emptyTable makes
  // them. The ParGen sizes must be in env before emptyTable and the check, since both receive it.
  const LanguageTable lang;
  TableEnv env;
  if (c.parGen) env.parGen = parseParGen(c.parGen);
  TableData data = emptyTable(s, env);
  GridData& g = data[static_cast<size_t>(c.grid)];
  const size_t columns = s.grids[static_cast<size_t>(c.grid)].columns.size();
  // The test is >= and the new size is one more than the case needs, so a case that fills or
  // exceeds the capacity still has a blank row after its last one. With 180 rows the grid gets at
  // least 181.
  if (c.rows.size() >= g.rows.size()) g.rows.resize(c.rows.size() + 1, Row(columns));
  for (size_t i = 0; i < c.rows.size(); ++i) {
    Row r = c.rows[i];
    // Cases may give only the leading cells. Resizing to the column count adds empty cells at the
    // end, so a check that reads a later column by index stays inside the row; a row that is too
    // long would be cut without notice.
    r.resize(columns);
    g.rows[i] = r;
  }
  return s.check(CheckContext{lang, env}, data);
}

// EXPECT rather than ASSERT lets the remaining cases run after a failure, and the dialog name with
// the case's label tells which one failed, as all cases share this one line.
void expectCases(const ListSchema& s, const std::vector<CheckCase>& cases) {
  for (const CheckCase& c : cases)
    EXPECT_EQ(runCheck(s, c), c.expected) << s.dialogName << ": " << c.what;
}

std::vector<Row> repeat(const Row& row, int n) {
  return std::vector<Row>(static_cast<size_t>(n), row);
}

// Builds a grid from separate Row arguments of different lengths. Passing whole Row objects avoids
// nested braces of string literals, where a pair such as {"a", "b"} can be taken for an iterator
// range of one string.
template <class... R> std::vector<Row> rows(R... r) { return {Row(r)...}; }

// Sum over all rows of one list, reported without a row number because no single row is at fault.
// The receive and transmit tests share it.
const std::string kJ1939Total = "Error!! Too many bytes of data, the max number is 1438";

TEST(J1939Tables, ReceiveCheckRulesInOrder) {
  const std::string e1 = "Error in row 1";
  // A valid row that every case below starts from. Its start and count cells are both empty, which
  // stands for a whole frame and counts 8 bytes toward the total.
  const Row whole = {"0", "0xFEF1", "0", "N", "", "", "N", "N", "1000", ""};
  // Copies the valid row and replaces the named cells, so a message can only come from those
  // cells. Columns are numbered from 1 here, hence the col - 1; a 0 would index before the row.
  auto with = [&](std::initializer_list<std::pair<int, const char*>> cells) {
    Row r = whole;
    for (const auto& [col, text] : cells)
      r[static_cast<size_t>(col - 1)] = text;
    return std::vector<Row>{r};
  };
  // These two sizes enclose the total limit: 179 whole frames give 179 * 8 = 1432 bytes, which
  // fits in 1438, and 180 give 1440, which does not.
  std::vector<Row> total180 = repeat(whole, 180);
  std::vector<Row> total179 = repeat(whole, 179);
  // Row rules come before the total. With TP, 0+1785 passes the row rule and fails only on the
  // 1438 total, while 1+1785 = 1786 already fails in the row. Without TP, start plus count must
  // stay below 9, so 3+5 passes and 3+6 does not. A cell holding just a space counts as empty, and
  // an empty PGN ends the table: the last case has Data Page 9 in row 3, which is not judged.
  expectCases(
      j1939ReceiveSchema(),
      {
          {"whole frame", with({}), ""},
          {"empty data page", with({{1, ""}}), e1 + "!! Data Page must be 0 or 1"},
          {"data page outside the list", with({{1, "5"}}), e1 + "!! Data Page must be 0 or 1"},
          {"PGN 0xFFFF", with({{2, "0xFFFF"}}), ""},
          {"PGN 0x10000", with({{2, "0x10000"}}), e1 + "!! PGN must be between 0x0000 and 0xFFFF"},
          {"source 256", with({{3, "256"}}), e1 + "!! Source Address must be between 0 and 255"},
          {"TP 0+1785", with({{4, "Y"}, {5, "0"}, {6, "1785"}}), kJ1939Total},
          {"TP 1+1785", with({{4, "Y"}, {5, "1"}, {6, "1785"}}),
           e1 + "!! Start Byte plus Number Bytes must be between 0 and 1785"},
          {"TP start 1786", with({{4, "Y"}, {5, "1786"}, {6, "0"}}),
           e1 + "!! Start Byte must be between 0 and 1785"},
          {"TP 0+1438", with({{4, "Y"}, {5, "0"}, {6, "1438"}}), ""},
          {"lower-case y is no TP", with({{4, "y"}, {5, "0"}, {6, "1438"}}),
           e1 + "!! The Start Byte must be between 1 and 8"},
          {"3+6", with({{5, "3"}, {6, "6"}}),
           e1 + "!! The Number Bytes plus Start Byte must be minor of 9"},
          {"3+5", with({{5, "3"}, {6, "5"}}), ""},
          {"only start", with({{5, "3"}, {6, " "}}),
           e1 + "!! Start Byte and Number Bytes must be both compiled"},
          {"start 0", with({{5, "0"}, {6, "1"}}), e1 + "!! The Start Byte must be between 1 and 8"},
          {"count 0", with({{5, "1"}, {6, "0"}}),
           e1 + "!! The Number Bytes must be between 1 and 8"},
          {"request every 1 ms", with({{8, "Y"}, {9, "1"}}),
           e1 + "!! Time(ms) must be between 2 and 10000000"},
          {"request every 2 ms", with({{8, "Y"}, {9, "2"}}), ""},
          {"request time not a number", with({{8, "Y"}, {9, "x"}}),
           e1 + "!! Time(ms) must be between 2 and 10000000"},
          {"no request, no time", with({{9, ""}}), ""},
          {"179 whole frames", total179, ""},
          {"180 whole frames", total180, kJ1939Total},
          {"rows after an empty PGN", rows(whole, Row{"", "", "x"}, Row{"9", "1", "1"}), ""},
      });
}

TEST(J1939Tables, TransmitCheckRulesInOrder) {
  const std::string e2 = "Error in row 2";
  const Row good = {"6", "1", "0x1FFFF", "255", "8", "N", "N", "Y", "65535", ""};
  // Puts the changed row after an unchanged valid one, so the expected messages name row 2. This
  // also shows that the check goes on past a good row and counts rows from 1.
  auto second = [&](std::initializer_list<std::pair<int, const char*>> cells) {
    Row r = good;
    for (const auto& [col, text] : cells)
      r[static_cast<size_t>(col - 1)] = text;
    return std::vector<Row>{good, r};
  };
  // The first row already holds 8 bytes, so the second may add 1430 to reach exactly 1438, while
  // 1431 gives 1439 and the total message although 1431 is valid for a row. Send Timer is judged
  // only with Y in column 8: the same 0 is refused with Y and accepted with N.
  expectCases(
      j1939TransmitSchema(),
      {
          {"good", second({}), ""},
          {"priority 8", second({{1, "8"}}), e2 + "!! Priority must be between 0 and 7"},
          {"no data page", second({{2, ""}}), e2 + "!! Data Page must be 0 or 1"},
          {"PGN 0x20000", second({{3, "0x20000"}}),
           e2 + "!! PGN must be between 0x00000 and 0x1FFFF"},
          {"source -1", second({{4, "-1"}}), e2 + "!! Source Address must be between 0 and 255"},
          {"0 bytes", second({{5, "0"}}), e2 + "!! Num Byte must be between 1 and1438"},
          {"1431 bytes", second({{5, "1430"}}), ""},
          {"1431 more bytes", second({{5, "1431"}}), kJ1939Total},
          {"timer 0", second({{9, "0"}}), e2 + "!! Send Timer must be between 1 and 65535 ms"},
          {"timer 0 without timer", second({{8, "N"}, {9, "0"}}), ""},
      });
}

TEST(NmeaTables, ReceiveAndTransmitChecks) {
  const std::string e1 = "Error in row 1";
  // Same idea as the J1939 rows, but PGN is the first column here and there is no data page, so
  // the column numbers of the two tests are not interchangeable.
  const Row whole = {"0x1F805", "3", "N", "N", "", "", "N", ""};
  auto rec = [&](std::initializer_list<std::pair<int, const char*>> cells) {
    Row r = whole;
    for (const auto& [col, text] : cells)
      r[static_cast<size_t>(col - 1)] = text;
    return std::vector<Row>{r};
  };
  // Column 3 selects the 1785 limit and column 4 the 223 limit; when both are Y the first wins, so
  // 0+300 passes. For the second, 200+23 = 223 passes and 200+24 does not, and a start of 224 is
  // reported before the sum is looked at. The total is 512 bytes: 64 whole frames fill it exactly
  // and 65 need 520, while a single 513-byte row meets its own limit and fails on the total.
  expectCases(
      nmeaReceiveSchema(),
      {
          {"whole frame", rec({}), ""},
          {"PGN 0x20000", rec({{1, "0x20000"}}), e1 + "!! PGN must be between 0x00000 and 0x1FFFF"},
          {"source 256", rec({{2, "256"}}), e1 + "!! Source Address must be between 0 and 255"},
          {"TP and FP use 1785", rec({{3, "Y"}, {4, "Y"}, {5, "0"}, {6, "300"}}), ""},
          {"TP beyond 1785", rec({{3, "Y"}, {5, "0"}, {6, "1786"}}),
           e1 + "!! Start Byte plus Number Bytes must be between 0 and 1785"},
          {"FP 200+23", rec({{4, "Y"}, {5, "200"}, {6, "23"}}), ""},
          {"FP 200+24", rec({{4, "Y"}, {5, "200"}, {6, "24"}}),
           e1 + "!! Start Byte plus Number Bytes must be between 0 and 223"},
          {"FP start 224", rec({{4, "Y"}, {5, "224"}, {6, "0"}}),
           e1 + "!! Start Byte must be between 0 and 223"},
          {"single 3+6", rec({{5, "3"}, {6, "6"}}),
           e1 + "!! The Number Bytes plus Start Byte must be minor of 9"},
          {"single only count", rec({{6, "2"}}),
           e1 + "!! Start Byte and Number Bytes must be both compiled"},
          {"TP 513 bytes", rec({{3, "Y"}, {5, "0"}, {6, "513"}}),
           "Error!! Too many bytes of data, the max number is 512"},
          {"64 whole frames", repeat(whole, 64), ""},
          {"65 whole frames", repeat(whole, 65),
           "Error!! Too many bytes of data, the max number is 512"},
      });
  const Row good = {"3", "0x1F805", "1", "Y", "0", "N", "N", "Y", "1", ""};
  auto tx = [&](std::initializer_list<std::pair<int, const char*>> cells) {
    Row r = good;
    for (const auto& [col, text] : cells)
      r[static_cast<size_t>(col - 1)] = text;
    return std::vector<Row>{r};
  };
  // A count of 0 is valid here, unlike in the J1939 transmit list. A row with 513 bytes fails its
  // own range, so the total message needs two rows: 512 then 1 makes 513. Those two rows stop at
  // column 5, and their padded, empty timer flag keeps the empty Send Timer from being judged.
  expectCases(
      nmeaTransmitSchema(),
      {
          {"0 bytes", tx({}), ""},
          {"priority 8", tx({{1, "8"}}), e1 + "!! Priority must be between 0 and 7"},
          {"PGN text", tx({{2, "pgn"}}), e1 + "!! PGN must be between 0x00000 and 0x1FFFF"},
          {"source 256", tx({{3, "256"}}), e1 + "!! Source Address must be between 0 and 255"},
          {"513 bytes", tx({{5, "513"}}), e1 + "!! Num Byte must be between 0 and 512"},
          {"512 then 1",
           {Row{"3", "1", "1", "N", "512"}, Row{"3", "2", "1", "N", "1"}},
           "Error!! Too many bytes of data, the max number is 512"},
          {"timer 65536", tx({{9, "65536"}}), e1 + "!! Send Timer must be between 1 and 65535 ms"},
      });
}

// The two sizes differ on purpose: byte 15 is outside an array of 10 and inside one of 20, so a
// check that uses the wrong size for a page gives the wrong verdict.
const char* kSizes = "<Par_Gen><PROFINET_NB_IN>10</PROFINET_NB_IN>"
                     "<PROFINET_NB_OUT>20</PROFINET_NB_OUT></Par_Gen>";

TEST(CanopenTables, SdoServerChecksPerPageWithTheArraySizes) {
  const std::string e1 = "Error row 1";
  // Index, subindex, N Byte and then up to four byte addresses. With N Byte 1 only the first
  // address is judged, so the empty cells after it are accepted.
  const Row entry = {"0x2000", "0", "1", "9", "", "", "", ""};
  auto at = [&](std::initializer_list<std::pair<int, const char*>> cells) {
    Row r = entry;
    for (const auto& [col, text] : cells)
      r[static_cast<size_t>(col - 1)] = text;
    return std::vector<Row>{r};
  };
  // The read page takes its limit from PROFINET_NB_IN (0 to 9) and the write page from
  // PROFINET_NB_OUT (0 to 19); without a ParGen.xml the last valid address is 1439. Index 0x701D
  // lies inside 0x2000 to 0x7FFF but in an excluded block, and 0x701E is the first value past it.
  // N Byte decides how many addresses are required: with 2 an empty second address is refused, and
  // with 4 the value 20 in the fourth fails against 19.
  expectCases(sdoServerSchema(),
              {
                  {"read byte 9", at({}), "", 0, kSizes},
                  {"read byte 15", at({{4, "15"}}),
                   e1 + "!! [SDO in Read] Address Byte1 must be between 0 and 9", 0, kSizes},
                  {"write byte 15", at({{4, "15"}}), "", 1, kSizes},
                  {"no ParGen 1439", at({{4, "1439"}}), ""},
                  {"no ParGen 1440", at({{4, "1440"}}),
                   e1 + "!! [SDO in Read] Address Byte1 must be between 0 and 1439"},
                  {"index 0x701E", at({{1, "0x701E"}}), ""},
                  {"index 0x701D", at({{1, "0x701D"}}),
                   e1 + "!! [SDO in Read] Index must be different from 0x7000 to 0x701D and from "
                        "0x7050 to 0x706D"},
                  {"index 0x7050 on the write page", at({{1, "0x7050"}}),
                   e1 + "!! [SDO in Read] Index must be different from 0x7000 to 0x701D and from "
                        "0x7050 to 0x706D",
                   1},
                  {"index 0x1018", at({{1, "0x1018"}}),
                   e1 + "!! [SDO in Read] Index must be between 0x2000 and 0x7FFF"},
                  {"write index 0x8000", at({{1, "0x8000"}}),
                   e1 + "!! [SDO in Write] Index must be between 0x2000 and 0x7FFF", 1},
                  {"subindex 256", at({{2, "256"}}),
                   e1 + "!! [SDO in Read] SubIndex must be between 0x00 and 0xFF"},
                  {"N Byte 3", at({{3, "3"}}), e1 + "!! [SDO in Read] N Byte must be 1 or 2 or 4"},
                  {"N Byte 2, empty byte 2", at({{3, "2"}}),
                   e1 + "!! [SDO in Read] Address Byte2 must be between 0 and 1439"},
                  {"N Byte 4", at({{3, "4"}, {5, "1"}, {6, "2"}, {7, "3"}}), ""},
                  {"N Byte 4 write, byte 4", at({{3, "4"}, {5, "1"}, {6, "2"}, {7, "20"}}),
                   e1 + "!! [SDO in Write] Address Byte4 must be between 0 and 19", 1, kSizes},
              });
}

TEST(CanopenTables, SdoClientAndPdoChecks) {
  const std::string e1 = "Error row 1";
  // The read row has six cells and the write row seven: a flag sits between poll time and the
  // first address on the write page. The address is therefore column 6 in one and column 7 in the
  // other.
  const Row read = {"5", "0x6000", "1", "1", "100", "15"};
  const Row write = {"5", "0x6000", "1", "1", "0", "Y", "15"};
  // The sizes are used the other way round from the SDO server: the client's read page is limited
  // by PROFINET_NB_OUT, so byte 15 passes against 20, and its write page by PROFINET_NB_IN, so the
  // same byte fails against 10. A poll time of 0 is refused on the read page and accepted on the
  // write page.
  expectCases(sdoClientSchema(),
              {
                  {"read byte 15 of 20", {read}, "", 0, kSizes},
                  {"write byte 15 of 10",
                   {write},
                   e1 + "!! [SDO Write] Address Byte1 must be between 0 and 9",
                   1,
                   kSizes},
                  {"device 0", rows(Row{"0", "0x6000", "1", "1", "100", "1"}),
                   e1 + "!! [SDO Read] Device ID must be between 1 and 127"},
                  {"device 128", rows(Row{"128", "0x6000", "1", "1", "0", "N", "1"}),
                   e1 + "!! [SDO Write] Device ID must be between 1 and 127", 1},
                  {"index 0xFFF", rows(Row{"1", "0xFFF", "1", "1", "100", "1"}),
                   e1 + "!! [SDO Read] Index must be between 0x1000 and 0xFFFF"},
                  {"read poll 0", rows(Row{"1", "0x1000", "1", "1", "0", "1"}),
                   e1 + "!! [SDO Read] Poll Time must be between 1 and 100000000"},
                  {"write poll 0", rows(Row{"1", "0x1000", "1", "1", "0", "N", "1"}), "", 1},
                  {"write N Byte 8", rows(Row{"1", "0x1000", "1", "8", "0", "N", "1"}),
                   e1 + "!! [SDO Write] N Byte must be 1 or 2 or 4", 1},
              });
  // Dimension 3 asks for three addresses, and the five address cells after them may stay empty.
  // Both pages have the addresses in columns 4 to 11 and a time in column 12.
  const Row pdo = {"0x181", "N", "3", "15", "16", "17", "", "", "", "", "", "0", ""};
  // The transmit page goes on after column 12 with two flags and Num Sync. Column 14 is the flag
  // that makes Num Sync count.
  const Row tpdo = {"0x201", "N", "1", "15", "", "", "", "", "", "", "", "0", "N", "N", "500", ""};
  // The receive page is limited by PROFINET_NB_OUT and the transmit page by PROFINET_NB_IN, as for
  // the SDO client. Num Sync 500 is accepted while the sync flag is N and refused against 0 to 127
  // once it is Y. Dimension 3 with two addresses fails on the third, so an empty cell within the
  // dimension is not read as 0. Column 12 is named TimeOut on one page and Send Time on the other,
  // both up to 100000000.
  expectCases(
      pdoSchema(),
      {
          {"receive byte 15 of 20, dimension 3", {pdo}, "", 0, kSizes},
          {"transmit byte 15 of 10",
           {tpdo},
           e1 + "!! [Transmit PDO] Address Byte1 must be between 0 and 9",
           1,
           kSizes},
          {"sync off, NumSync 500", {tpdo}, "", 1},
          {"sync on, NumSync 500",
           rows(Row{"0x201", "N", "1", "1", "", "", "", "", "", "", "", "0", "N", "Y", "500"}),
           e1 + "!! [Transmit PDO] Num Sync must be between 0 and 127", 1},
          {"COB-ID 0x800", rows(Row{"0x800", "N", "1", "1", "", "", "", "", "", "", "", "0"}),
           e1 + "!! [Receive PDO] COB-ID must be between 0x000 and 0x7FF"},
          {"dimension 9", rows(Row{"1", "N", "9"}),
           e1 + "!! [Receive PDO] Dimension must be between 1 and 8"},
          {"dimension 3 without byte 3", rows(Row{"1", "N", "3", "1", "2"}),
           e1 + "!! [Receive PDO] Address Byte3 must be between 0 and 1439"},
          {"time-out -1", rows(Row{"1", "N", "1", "1", "", "", "", "", "", "", "", "-1"}),
           e1 + "!! [Receive PDO] TimeOut must be between 0 and 100000000"},
          {"send time 100000001",
           rows(Row{"1", "N", "1", "1", "", "", "", "", "", "", "", "100000001"}),
           e1 + "!! [Transmit PDO] Send Time must be between 0 and 100000000", 1},
      });
}

TEST(CanopenTables, NodeGuardingAndDeviceNetNetworkChecks) {
  const std::string e1 = "Error row 1";
  // An ID cell that holds only a space ends the table, so the zeros next to it, which would each
  // be refused in a used row, raise no message.
  expectCases(nodeGuardSchema(), {
                                     {"life time 255", rows(Row{"127", "65535", "255"}), ""},
                                     {"life time 0", rows(Row{"1", "100", "0"}),
                                      e1 + "!! Life Time Factor must be between 1 and 255 ms"},
                                     {"device 0", rows(Row{"0", "100", "1"}),
                                      e1 + "!! Device ID must be between 1 and 127"},
                                     {"guard 65536", rows(Row{"1", "65536", "1"}),
                                      e1 + "!! Guard Time must be between 1 and 65535 ms"},
                                     {"blank ID ends the table", rows(Row{" ", "0", "0"}), ""},
                                 });
  const std::string n1 = "Error in row 1";
  // The limits are ranges, although the messages name just their two ends: ID 1 passes, since the
  // NB_IN and NB_OUT cases get beyond it to their own messages. A byte count of 0 is valid, an
  // empty one is not.
  expectCases(
      dnetNetSchema(),
      {
          {"ID 63", rows(Row{"63", "0", "65535"}), ""},
          {"ID 64", rows(Row{"64", "1", "1"}), n1 + "!! ID must be 0 or 63"},
          {"NB_IN 65536", rows(Row{"1", "65536", "1"}),
           n1 + "!! Number Byte IN must be 0 or 65535"},
          {"NB_OUT empty", rows(Row{"1", "1", ""}), n1 + "!! Number Byte OUT must be 0 or 65535"},
      });
}

// Loads over an empty table made for the first variant of the schema, which must therefore list at
// least one. The data is returned even when loading fails, so a test can look at the rows read
// before the error; the outcome reaches the caller only through result.
TableData load(const ListSchema& s, const std::filesystem::path& path,
               LoadResult* result = nullptr) {
  TableEnv env;
  env.variant = s.variants.front();
  TableData data = emptyTable(s, env);
  const LoadResult r = loadTable(s, env, path, data);
  if (result) *result = r;
  return data;
}

TEST(FieldTablesFiles, OlderAndIncompleteRowsLoadWithTheirDefaults) {
  test::TempDir dir;
  const auto f = dir.path() / "t.xml";
  // Three rows in the older layout, where one T_Type attribute names the way of sending in place
  // of separate flags. The transmit list has the same root element as the receive list, so the
  // root does not tell the two files apart.
  test::writeText(f, "<Receive_J1939><row PGN=\"1\" T_Type=\"On Timer\" On_Request=\"Y\" "
                     "SendTimer=\"50\"/><row PGN=\"2\" TP_NByte=\"\" On_Data_Change=\"Y\"/>"
                     "<row PGN=\"3\" T_Type=\"on data change\"/></Receive_J1939>");
  TableData tx = load(j1939TransmitSchema(), f);
  // T_Type decides the flags when it is present: "On Timer" sets the timer flag and turns off
  // On_Request even though the row says Y. The byte count becomes 8 both when TP_NByte is missing,
  // as here, and when it is empty, as in the second row.
  EXPECT_EQ(tx[0].rows[0], (Row{"", "", "1", "", "8", "N", "N", "Y", "50", ""}));
  // Without T_Type the row's own flags are kept, and a missing On_Timer becomes N.
  EXPECT_EQ(tx[0].rows[1], (Row{"", "", "2", "", "8", "N", "Y", "N", "", ""}));
  // T_Type in small letters is still recognized.
  EXPECT_EQ(tx[0].rows[2], (Row{"", "", "3", "", "8", "N", "Y", "N", "", ""}));
  // The next save writes the current layout.
  TableEnv env{6, {}};
  // ASSERT, because the two checks after it read the file back and would otherwise judge the old
  // text.
  ASSERT_TRUE(saveTable(j1939TransmitSchema(), env, f, tx));
  EXPECT_EQ(test::readText(f).find("T_Type"), std::string::npos);
  EXPECT_NE(test::readText(f).find("<row Priority=\"\" DP=\"\" PGN=\"1\" SA=\"\" TP_NByte=\"8\" "
                                   "On_Request=\"N\" On_Data_Change=\"N\" On_Timer=\"Y\" "
                                   "SendTimer=\"50\" Mnemonic=\"\" />"),
            std::string::npos);

  test::writeText(f, "<Receive_J1939><row PGN=\"7\"/></Receive_J1939>");
  // The time cell gets 1000 even though the request flag defaults to N, while missing page,
  // source, start and count stay empty.
  EXPECT_EQ(load(j1939ReceiveSchema(), f)[0].rows[0],
            (Row{"", "7", "", "N", "", "", "N", "N", "1000", ""}));
  // The same text is loaded through both NMEA schemas, as they share the root element. The
  // transmit list leaves a missing byte count empty, where the J1939 one fills in 8.
  test::writeText(f, "<Receive_NMEA_2000><row PGN=\"7\"/></Receive_NMEA_2000>");
  EXPECT_EQ(load(nmeaReceiveSchema(), f)[0].rows[0], (Row{"7", "", "N", "N", "", "", "N", ""}));
  EXPECT_EQ(load(nmeaTransmitSchema(), f)[0].rows[0],
            (Row{"", "7", "", "N", "", "N", "N", "N", "", ""}));

  // The address attributes are written out for both PDO rows, so that what is left out is just the
  // attributes whose defaults are being tested.
  const std::string b = " Address_B1=\"1\" Address_B2=\"\" Address_B3=\"\" Address_B4=\"\" "
                        "Address_B5=\"\" Address_B6=\"\" Address_B7=\"\" Address_B8=\"\"";
  test::writeText(f, "<EtherNetIP_to_SDO_CANopen><Receive_PDO><row COB-ID=\"1\" Dimension=\"1\"" +
                         b +
                         " TimeOut=\"0\" Mnemonic=\"\"/></Receive_PDO><Transmit_PDO>"
                         "<row COB-ID=\"2\" Dimension=\"1\"" +
                         b +
                         " Send_Time=\"0\" On_Change=\"Y\" Mnemonic=\"m\"/></Transmit_PDO>"
                         "</EtherNetIP_to_SDO_CANopen>");
  LoadResult result;
  TableData pdo = load(pdoSchema(), f, &result);
  // A missing attribute that has a default is not an error, so the load must succeed. On the
  // transmit page On_Change is present and kept as Y, the two cells after it get N and an empty
  // text, and the mnemonic still lands in column 16 instead of moving up.
  EXPECT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(pdo[0].cell(1, 2), "N");
  EXPECT_EQ(pdo[1].cell(1, 2), "N");
  EXPECT_EQ(pdo[1].cell(1, 13), "Y");
  EXPECT_EQ(pdo[1].cell(1, 14), "N");
  EXPECT_EQ(pdo[1].cell(1, 15), "");
  EXPECT_EQ(pdo[1].cell(1, 16), "m");

  // A required attribute missing stops the loading there; the rows before it stay.
  test::writeText(f, "<EtherNetIP_to_SDO_CANopen><SDO_Read><row Index=\"1\" SubIndex=\"0\" "
                     "NByte=\"1\" Address_B1=\"1\" Address_B2=\"\" Address_B3=\"\" Address_B4=\"\" "
                     "Mnemonic=\"\"/><row Index=\"2\"/>"
                     "</SDO_Read></EtherNetIP_to_SDO_CANopen>");
  TableData server = load(sdoServerSchema(), f, &result);
  // The message counts rows from 1 and names the first missing attribute. Row 2 does have an
  // Index, yet its cell stays empty below: a row that fails is not stored in part.
  EXPECT_NE(result.error.find("row 2 of <SDO_Read> has no attribute \"SubIndex\""),
            std::string::npos)
      << result.error;
  EXPECT_EQ(server[0].cell(1, 1), "1");
  EXPECT_EQ(server[0].cell(2, 1), "");

  test::writeText(f, "<DNET_Net><row ID=\"3\" NB_IN=\"1\" NB_OUT=\"2\" Mnemonic=\"\"/></DNET_Net>");
  // The two reset flags may be missing and become N, whereas the byte counts are required, as the
  // next file without NB_IN shows.
  EXPECT_EQ(load(dnetNetSchema(), f)[0].rows[0], (Row{"3", "1", "2", "N", "N", ""}));
  test::writeText(f, "<DNET_Net><row ID=\"3\" NB_OUT=\"2\" Mnemonic=\"\"/></DNET_Net>");
  load(dnetNetSchema(), f, &result);
  EXPECT_NE(result.error.find("no attribute \"NB_IN\""), std::string::npos);
}

TEST(FieldTablesFiles, RestartListAlwaysHoldsEveryNodeInIdOrder) {
  test::TempDir dir;
  const auto f = dir.path() / "ReStart_CANopen.xml";
  // These rows carry no node ID: the position is the ID, so row 1 is node 1 and index 126 is node
  // 127. Leaving out or reordering a row would move the settings of the nodes after it.
  test::writeText(f, "<Enable_ReStart_CANopen><row Enable_ReStart=\"Y\" Mnemonic=\"a\"/>"
                     "<row Mnemonic=\"b\"/></Enable_ReStart_CANopen>");
  TableData data = load(reStartSchema(), f);
  EXPECT_EQ(data[0].rowCount(), 127);
  EXPECT_EQ(data[0].rows[0], (Row{"Y", "a"}));
  EXPECT_EQ(data[0].rows[1], (Row{"N", "b"}));
  EXPECT_EQ(data[0].rows[126], (Row{"N", ""}));
  TableEnv env{33, {}};
  // Saving writes all 127 rows, including those the file never had; a shorter list would still
  // load, but the positions are what identify the nodes.
  ASSERT_TRUE(saveTable(reStartSchema(), env, f, data));
  const ListReadResult read = readListFile(f, {});
  // ASSERT guards the index used next. Node 2 had no Enable_ReStart when loaded, and its default N
  // is now written out.
  ASSERT_EQ(read.file.sections[0].rows.size(), 127u);
  EXPECT_EQ(read.file.sections[0].rows[1].value("Enable_ReStart"), "N");
  EXPECT_NE(test::readText(f).find("<!--SW_VERSION = 1.001-->"), std::string::npos);
  // Variant 24 writes its CANopen files with the version of variant 8.
  EXPECT_EQ(pdoSchema().version(24), "1.512");
  EXPECT_EQ(j1939ReceiveSchema().version(14), "1.100");
  EXPECT_EQ(nmeaTransmitSchema().version(28), "1.002");
}

// Builds a network file from (ID, NB_IN, NB_OUT) in the order given, without sorting. The mnemonic
// is made from the ID, for example s4, so a test can see which network row a slave came from.
std::string netXml(std::vector<std::tuple<int, int, int>> slaves) {
  std::string x = "<DNET_Net>";
  for (auto [id, in, out] : slaves)
    x += "<row ID=\"" + std::to_string(id) + "\" NB_IN=\"" + std::to_string(in) + "\" NB_OUT=\"" +
         std::to_string(out) + "\" Reset_DeviceNet=\"N\" Reset_PROFINET=\"N\" Mnemonic=\"s" +
         std::to_string(id) + "\"/>";
  return x + "</DNET_Net>";
}

TEST(DeviceNetOffsets, SlavesComeFromTheNetworkAndOffsetsFollowRowOrder) {
  test::TempDir dir;
  const auto net = dir.path() / "DNETM_Net.xml";
  const auto off = dir.path() / "DNETM_DefOff.xml";
  // No network file: nothing to show, and OK writes only the root and the comment.
  DnetOffsetLoad none = loadDnetOffsets(net, off);
  EXPECT_TRUE(none.slaves.empty());
  EXPECT_EQ(dnetOffsetsXml(none.slaves, dnetVersion(1)),
            "<Define_Offset />\n<!--SW_VERSION = 1.102-->\n");

  // ID 9 stands before ID 4, so pairing by row order and pairing by sorted ID give different
  // results. Slave 9 has 3 input bytes and 1 output byte, slave 4 has 2 of each.
  test::writeText(net, netXml({{9, 3, 1}, {4, 2, 2}}));
  // The offsets disagree with the network on purpose: the first node has two input rows for 3
  // bytes and two output rows for 1, the second has one input row and no ByteOUT, and a third node
  // has no slave at all.
  test::writeText(off, "<Define_Offset><Nodo_DNET><ByteIN><row Offset=\"7\" Mnemonic=\"a\"/>"
                       "<row Offset=\"None\" Mnemonic=\"\"/></ByteIN><ByteOUT>"
                       "<row Offset=\"0\" Mnemonic=\"o\"/><row Offset=\"1\" Mnemonic=\"x\"/>"
                       "</ByteOUT></Nodo_DNET><Nodo_DNET><ByteIN><row Offset=\"2\" Mnemonic=\"\"/>"
                       "</ByteIN></Nodo_DNET><Nodo_DNET/></Define_Offset>");
  DnetOffsetLoad l = loadDnetOffsets(net, off);
  ASSERT_TRUE(l.error.empty()) << l.error;
  ASSERT_EQ(l.slaves.size(), 2u);
  // The file has three nodes but the network two slaves, so the third is neither read nor counted.
  EXPECT_EQ(l.nodesRead, 2);
  // The first Nodo_DNET belongs to the first network row whatever its ID; the lowered output
  // count of that slave keeps only its first offset.
  EXPECT_EQ(l.slaves[0].id, 9);
  // "None" is held as -1, and so is a byte that has no row in the file, here the third.
  EXPECT_EQ(l.slaves[0].offsetIn, (std::vector<int>{7, -1, -1}));
  EXPECT_EQ(l.slaves[0].offsetOut, (std::vector<int>{0}));
  EXPECT_EQ(l.slaves[0].byteMnemonic(true, 0), "a");
  // Output byte 1 no longer exists for this slave, so its mnemonic "x" is gone as well and asking
  // for it gives an empty text.
  EXPECT_EQ(l.slaves[0].byteMnemonic(false, 1), "");
  EXPECT_EQ(l.slaves[1].offsetIn, (std::vector<int>{2, -1}));
  EXPECT_EQ(l.slaves[1].mnemonic, "s4");
  // The network's byte counts decide how many rows are written, so the output differs from the
  // file that was read: slave 9 gains a third input row and loses an output row, slave 4 gets a
  // full ByteOUT block, and the spare third node disappears. Each -1 goes back to "None".
  EXPECT_EQ(dnetOffsetsXml(l.slaves, "1.102"), "<Define_Offset>\n"
                                               "  <Nodo_DNET>\n"
                                               "    <ByteIN>\n"
                                               "      <row Offset=\"7\" Mnemonic=\"a\" />\n"
                                               "      <row Offset=\"None\" Mnemonic=\"\" />\n"
                                               "      <row Offset=\"None\" Mnemonic=\"\" />\n"
                                               "    </ByteIN>\n"
                                               "    <ByteOUT>\n"
                                               "      <row Offset=\"0\" Mnemonic=\"o\" />\n"
                                               "    </ByteOUT>\n"
                                               "  </Nodo_DNET>\n"
                                               "  <Nodo_DNET>\n"
                                               "    <ByteIN>\n"
                                               "      <row Offset=\"2\" Mnemonic=\"\" />\n"
                                               "      <row Offset=\"None\" Mnemonic=\"\" />\n"
                                               "    </ByteIN>\n"
                                               "    <ByteOUT>\n"
                                               "      <row Offset=\"None\" Mnemonic=\"\" />\n"
                                               "      <row Offset=\"None\" Mnemonic=\"\" />\n"
                                               "    </ByteOUT>\n"
                                               "  </Nodo_DNET>\n"
                                               "</Define_Offset>\n"
                                               "<!--SW_VERSION = 1.102-->\n");

  // A count that is not a number is reported as an error of the network file; the offsets cannot
  // be laid out without it.
  test::writeText(net, "<DNET_Net><row ID=\"1\" NB_IN=\"x\" NB_OUT=\"0\"/></DNET_Net>");
  EXPECT_NE(loadDnetOffsets(net, off).error.find("\"NB_IN\", not a number"), std::string::npos);
}

TEST(DeviceNetOffsets, ChecksWhatTheDeviceTablesCanHold) {
  const LanguageTable lang;
  // Takes the byte counts from the lengths of the lists, so counts and offsets agree. The sizes
  // must be read before the moves, since a moved-from vector no longer has a dependable length.
  auto slave = [](int id, std::vector<int> in, std::vector<int> out) {
    DnetSlave s;
    s.id = id;
    s.byteIn = static_cast<int>(in.size());
    s.byteOut = static_cast<int>(out.size());
    s.offsetIn = std::move(in);
    s.offsetOut = std::move(out);
    return s;
  };
  // Both slaves use input offset 5 and this is accepted: sharing an offset is refused for outputs
  // only. Output 5 next to input 5 is no clash either, as the two directions are judged apart.
  EXPECT_EQ(checkDnetOffsets(lang, {slave(3, {5}, {5}), slave(7, {5}, {6})}, 1438, 1438), "");
  // The -1 entries are unused bytes and may repeat. The clash is offset 5, used by byte 0 of ID 3
  // and byte 2 of ID 7; bytes are counted from 0 and both places are named.
  EXPECT_EQ(checkDnetOffsets(lang, {slave(3, {}, {5, -1}), slave(7, {}, {-1, 4, 5})}, 1438, 1438),
            "Error in ByteOUT! The same byte of EtherNet/IP is used in two bytes DeviceNet\n\r"
            "(First ID = 3 Byte = 0, Second ID = 7 Byte = 2)");
  // The two numbers are the array sizes for inputs and outputs, in that order. With 10 input bytes
  // the last offset is 9, so 10 is the first one outside.
  EXPECT_EQ(checkDnetOffsets(lang, {slave(3, {10}, {})}, 10, 1438),
            "Error in ByteIN! The offset 10 is outside the PROFINET array, the last byte is 9 "
            "(ID = 3 Byte = 0)");
  // 1025 bytes with an offset on the last one only. Index 1024 is the first byte past the 1024
  // that can be passed, and it is refused because it has an offset, not because the slave is that
  // long.
  std::vector<int> wide(1025, -1);
  wide[1024] = 0;
  EXPECT_EQ(checkDnetOffsets(lang, {slave(2, {}, wide)}, 1438, 1438),
            "Error in ByteOUT! Only the first 1024 bytes of a slave can be passed, use None for "
            "the others (ID = 2 Byte = 1024)");
  // Each slave stays below 1024 bytes, so only the sum over both can fail: 1000 from the first
  // plus 536 from the second make 1536, and byte 536 of ID 2, counted from 0, is number 1537. The
  // repeated offset 0 is allowed for inputs.
  std::vector<int> many(1000, 0);
  EXPECT_EQ(
      checkDnetOffsets(lang, {slave(1, many, {}), slave(2, many, {})}, 1438, 1438),
      "Error in ByteIN! Too many bytes are passed, the max number is 1536 (ID = 2 Byte = 536)");
}

TEST(FieldTablesRegistry, ConfigurationCheckCoversEveryFileOfTheVariants) {
  test::TempDir dir;
  ActiveConfiguration active{"c", dir.path()};
  const LanguageTable lang;
  // Missing files pass.
  for (Variant v : {1, 6, 7, 8, 14, 24, 28, 32, 33})
    for (const TableFileCheck& r : checkTableFiles(loadConfiguration(v, dir.path()), lang))
      EXPECT_TRUE(r.message.empty()) << v << ": " << r.message;
  auto paths = projectFilePaths(8, active);
  // A life time factor of 0 is the one bad value in the folder, so any message must come from this
  // file.
  test::writeText(paths.at(ProjectFile::NodeGuard),
                  "<Node_Guarding><row NodeID=\"1\" GuardTime=\"10\" LifeTimeFactor=\"0\" "
                  "Mnemonic=\"\"/></Node_Guarding>");
  auto results = checkTableFiles(loadConfiguration(8, dir.path()), lang);
  // ASSERT, since the fixed positions below would otherwise read past the end. The results follow
  // the variant's own table order, with the node guarding table last here.
  ASSERT_EQ(results.size(), 5u);
  EXPECT_EQ(results[3].file, ProjectFile::ReStart);
  // No restart file was written, yet the list still counts 127 rows, because it holds every node
  // whether or not a file exists.
  EXPECT_EQ(results[3].rows, 127);
  EXPECT_EQ(results[4].message, "Error row 1!! Life Time Factor must be between 1 and 255 ms");
  // The summary call must give the first non-empty message, so it also fails if one of the four
  // tables before this one reports something.
  EXPECT_EQ(firstTableFailure(loadConfiguration(8, dir.path()), lang), results[4].message);

  // The folder is used again under another variant. The bad node guarding file is still there but
  // no longer counts: this variant has just the two DeviceNet tables checked below.
  paths = projectFilePaths(1, active);
  test::writeText(paths.at(ProjectFile::DnetNet), netXml({{1, 0, 1}, {2, 0, 1}}));
  // Both slaves have one output byte and put it at offset 4. The second node has no ByteIN
  // element, which fits its input count of 0. The clash can only be found by reading the network
  // file too, as the IDs in the message come from there.
  test::writeText(paths.at(ProjectFile::DnetDefOff),
                  "<Define_Offset><Nodo_DNET><ByteIN/><ByteOUT><row Offset=\"4\" Mnemonic=\"\"/>"
                  "</ByteOUT></Nodo_DNET><Nodo_DNET><ByteOUT><row Offset=\"4\" Mnemonic=\"\"/>"
                  "</ByteOUT></Nodo_DNET></Define_Offset>");
  results = checkTableFiles(loadConfiguration(1, dir.path()), lang);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].rows, 2);
  EXPECT_EQ(results[1].file, ProjectFile::DnetDefOff);
  // For the offsets table the row count is the number of slaves, not the number of offsets.
  EXPECT_EQ(results[1].rows, 2);
  EXPECT_EQ(results[1].message,
            "Error in ByteOUT! The same byte of EtherNet/IP is used in two bytes DeviceNet\n\r"
            "(First ID = 1 Byte = 0, Second ID = 2 Byte = 0)");
}

TEST(FieldTablesCli, TablesAndCheckCommandsListAndRefuseTheseFiles) {
  test::TempDir home;
  const std::string h = home.path().string();
  const auto folder = home.path() / "PROJECTS" / "Line";
  std::filesystem::create_directories(folder);
  // The row is valid except for TP_NByte 0, which is below the minimum of 1.
  test::writeText(folder / "J1939_Send_Frames.xml",
                  "<Receive_J1939><row Priority=\"6\" DP=\"0\" PGN=\"0xFEF1\" SA=\"1\" "
                  "TP_NByte=\"0\" On_Request=\"N\" On_Data_Change=\"Y\" On_Timer=\"N\" "
                  "SendTimer=\"\" Mnemonic=\"\"/></Receive_J1939>");
  // A table without a file is still listed, with exists false, no rows and an empty message, and
  // is not a failure; the exit code 1 comes from the send table alone.
  const auto r = test::runCli({"--home", h, "--variant", "6", "tables", "Line", "--json"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "[{\"file\": \"J1939_Rec_Frames.xml\", \"exists\": false, \"rows\": 0, "
                   "\"message\": \"\"}, {\"file\": \"J1939_Send_Frames.xml\", \"exists\": true, "
                   "\"rows\": 1, \"message\": \"Error in row 1!! Num Byte must be between 1 "
                   "and1438\"}]\n");
  // The check command prints just the message, on the error stream and without the file name that
  // the table list gives.
  const auto c = test::runCli({"--home", h, "--variant", "14", "check", "Line"});
  EXPECT_EQ(c.exitCode, 1);
  EXPECT_EQ(c.err, "Error in row 1!! Num Byte must be between 1 and1438\n");
  // The same folder passes under a variant that does not judge the J1939 send file, so the verdict
  // depends on the variant and not only on what the folder holds.
  EXPECT_EQ(test::runCli({"--home", h, "--variant", "7", "check", "Line"}).exitCode, 0);
}

// A table judged with the sizes of a refused ParGen.xml: the file that holds the bad value is
// named first.
TEST(FieldTablesCli, TablesNamesParGenWhenItsSizesAreRefused) {
  test::TempDir home;
  const std::string h = home.path().string();
  const auto folder = home.path() / "PROJECTS" / "Line";
  std::filesystem::create_directories(folder);
  // A size of 0 is refused for ParGen.xml itself, yet the tables command still uses it to judge
  // the other tables.
  test::writeText(folder / "ParGen.xml", "<Par_Gen><PROFINET_NB_IN>0</PROFINET_NB_IN></Par_Gen>");
  // Addresses 0 and 1 with N Byte 2 would pass the default range of 0 to 1439, so the row's error
  // comes from the refused size and not from the row.
  test::writeText(folder / "SDO_Server_CANopen.xml",
                  "<EtherNetIP_to_SDO_CANopen><SDO_Read><row Device_ID=\"1\" Index=\"0x2000\" "
                  "SubIndex=\"0\" NByte=\"2\" Poll_Time=\"100\" Address_B1=\"0\" "
                  "Address_B2=\"1\" Address_B3=\"\" Address_B4=\"\" Mnemonic=\"\"/></SDO_Read>"
                  "<SDO_Write/></EtherNetIP_to_SDO_CANopen>");
  const LanguageTable lang;
  const auto r = test::runCli({"--home", h, "--variant", "8", "tables", "Line"});
  EXPECT_EQ(r.exitCode, 1);
  // The reason is taken from the language table, so the test follows its wording. Comparing just
  // the start of the output proves that ParGen.xml is named before any table.
  const std::string first = "ParGen.xml: " + lang[166] + "\n";
  EXPECT_EQ(r.err.substr(0, first.size()), first) << r.err;
  // The leading line break requires the table's message to start a line of its own after the
  // ParGen.xml one.
  EXPECT_NE(r.err.find("\nSDO_Server_CANopen.xml: Error row 1"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(judged with the sizes of ParGen.xml, which is refused)\n"),
            std::string::npos)
      << r.err;
}

TEST(FieldTablesSteps, EveryStepOfTheFieldBusVariantsHasAHandler) {
  StepRegistry registry;
  registerAllSteps(registry);
  for (Variant v : {1, 6, 7, 8, 14, 24, 28, 32, 33}) {
    const VariantInfo* info = findVariant(v);
    // ASSERT, as the loop below dereferences the pointer and an unknown variant would give null.
    ASSERT_NE(info, nullptr);
    // The left side holds a step in every row, while the right side is optional. Wrapping the left
    // one in an optional lets a single loop body handle both, and an empty right side is skipped.
    for (const StepRow& row : info->rows)
      for (const std::optional<Step>& step : {std::optional<Step>(row.left), row.right}) {
        // New and Open are the main window's own; the SNMP trap table of variants 32 and 33
        // is not one of these tables.
        if (!step || *step == Step::New || *step == Step::Open || *step == Step::SnmpTrap) continue;
        EXPECT_NE(registry.find(*step), nullptr) << v << ": " << stepInfo(*step).objectName;
      }
  }
}

} // namespace
} // namespace tess
