// Reading and writing list files through the schemas; the end-of-table rule; cell numbers.

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/test_support.h"
#include "tables/can_frames.h"
#include "tables/j1939_tables.h"
#include "tables/list_schema.h"
#include "tables/nmea_tables.h"
#include "tables/table_text.h"

namespace tess {
namespace {

// Variant 0 is the product most tests here use; files saved for it carry SW_VERSION 1.115.
TableEnv env0() {
  TableEnv e;
  e.variant = 0;
  return e;
}

// The text below is laid out exactly as saveTable writes it, down to indentation and the closing
// comment, so the last line can compare the whole file. Cells are kept as text: 0x10 must come
// back as 0x10 and not as 16, and empty attributes must not be dropped.
TEST(ListSchema, RoundTripKeepsEveryAttributeEmptyOnesAndRowOrder) {
  test::TempDir dir;
  const auto path = dir.path() / "CAN_Send_Frames.xml";
  const std::string original =
      "<PROFINET_to_Send_CAN>\n"
      "  <Send_Frames>\n"
      "    <row Cob_Id=\"0x10\" Type=\"2.0A (11 bits)\" Dimension=\"8\" RTR=\"Y\" "
      "Send_Type=\"On Timer\" Timer_Send=\"100\" Mnemonic=\"\" />\n"
      "    <row Cob_Id=\"5\" Type=\"\" Dimension=\"\" RTR=\"N\" Send_Type=\"\" Timer_Send=\"\" "
      "Mnemonic=\"a;b &quot;c&quot;\" />\n"
      "  </Send_Frames>\n"
      "</PROFINET_to_Send_CAN>\n"
      "<!--SW_VERSION = 1.115-->\n";
  test::writeText(path, original);
  const ListSchema& s = canSendFramesSchema();
  // loadTable fills rows that already exist, so the table has to be sized by emptyTable first.
  TableData data = emptyTable(s, env0());
  const LoadResult load = loadTable(s, env0(), path, data);
  ASSERT_TRUE(load.exists);
  ASSERT_TRUE(load.ok()) << load.error;
  // Column 7 is Mnemonic. The quote references are decoded in the cell and have to be written as
  // references again on saving.
  EXPECT_EQ(data[0].cell(2, 7), "a;b \"c\"");
  EXPECT_EQ(data[0].cell(1, 4), "Y");
  ASSERT_TRUE(saveTable(s, env0(), path, data));
  EXPECT_EQ(test::readText(path), original);
}

TEST(ListSchema, WritesRootCommentAndSectionInThatShape) {
  test::TempDir dir;
  const auto path = dir.path() / "CAN_Rec_Frames.xml";
  const ListSchema& s = canRecFramesSchema();
  TableEnv e;
  // The version comment depends on the product: variant 15 writes 1.202 where variant 0 writes
  // 1.115.
  e.variant = 15;
  TableData data = emptyTable(s, e);
  // rows counts from 0, so this is table row 1, with its cells in column order: Cob_Id, Type,
  // Dimension, TimeOut, Mnemonic. Row 2 keeps its empty key, so a single row is written.
  data[0].rows[0] = {"1", "2.0B (29 bits)", "4", "0", "x"};
  ASSERT_TRUE(saveTable(s, e, path, data));
  EXPECT_EQ(test::readText(path),
            "<PROFINET_to_Receive_CAN>\n"
            "  <Receive_Frames>\n"
            "    <row Cob_Id=\"1\" Type=\"2.0B (29 bits)\" Dimension=\"4\" TimeOut=\"0\" "
            "Mnemonic=\"x\" />\n"
            "  </Receive_Frames>\n"
            "</PROFINET_to_Receive_CAN>\n"
            "<!--SW_VERSION = 1.202-->\n");
}

TEST(ListSchema, EmptyKeyInRowOneSavesEmptySectionsWhateverFollows) {
  const ListSchema& s = canRecFramesSchema();
  TableData data = emptyTable(s, env0());
  // Fills table row 2 and leaves row 1 empty. The table ends at the first empty key, so this row
  // must not reach the file.
  data[0].rows[1] = {"2", "2.0A (11 bits)", "1", "1", ""};
  // tableEnd returns the number, counted from 1, of the row that ends the table; 1 therefore means
  // that no row is saved.
  EXPECT_EQ(tableEnd(s.grids[0], data[0]), 1);
  const ListFile f = tableListFile(s, env0(), data);
  // The section itself must stay although it has no rows; it is written as a self-closing element.
  ASSERT_EQ(f.sections.size(), 1u);
  EXPECT_EQ(f.sections[0].name, "Receive_Frames");
  EXPECT_TRUE(f.sections[0].rows.empty());
  EXPECT_EQ(listFileXml(f, "1.115"),
            "<PROFINET_to_Receive_CAN>\n  <Receive_Frames />\n</PROFINET_to_Receive_CAN>\n"
            "<!--SW_VERSION = 1.115-->\n");
}

TEST(ListSchema, SendFileWithoutRtrOpensUntickedAndSavesN) {
  test::TempDir dir;
  const auto path = dir.path() / "s.xml";
  test::writeText(path, "<PROFINET_to_Send_CAN><Send_Frames>"
                        "<row Cob_Id=\"1\" Type=\"2.0A (11 bits)\" Dimension=\"2\" "
                        "Send_Type=\"On Timer\" Timer_Send=\"10\" Mnemonic=\"m\"/>"
                        "</Send_Frames></PROFINET_to_Send_CAN>");
  const ListSchema& s = canSendFramesSchema();
  TableData data = emptyTable(s, env0());
  ASSERT_TRUE(loadTable(s, env0(), path, data).ok());
  // RTR, column 4, is absent from the file. Loading supplies N instead of stopping, unlike for
  // Dimension in the receive table, tested below.
  EXPECT_EQ(data[0].cell(1, 4), "N");
  const ListFile f = tableListFile(s, env0(), data);
  // The fallback ? would show if the attribute were not written, so this proves that N is really
  // saved.
  EXPECT_EQ(f.sections[0].rows[0].value("RTR", "?"), "N");
}

// Only row 2 lacks Dimension. Row 1 stays loaded, while row 2 is not taken over even in part and
// the good row 3 is never reached.
TEST(ListSchema, MissingRequiredAttributeStopsNamingFileRowAndAttribute) {
  test::TempDir dir;
  const auto path = dir.path() / "CAN_Rec_Frames.xml";
  test::writeText(path, "<PROFINET_to_Receive_CAN><Receive_Frames>"
                        "<row Cob_Id=\"1\" Type=\"t\" Dimension=\"1\" TimeOut=\"0\" Mnemonic=\"\"/>"
                        "<row Cob_Id=\"2\" Type=\"t\" TimeOut=\"0\" Mnemonic=\"\"/>"
                        "<row Cob_Id=\"3\" Type=\"t\" Dimension=\"1\" TimeOut=\"0\" Mnemonic=\"\"/>"
                        "</Receive_Frames></PROFINET_to_Receive_CAN>");
  const ListSchema& s = canRecFramesSchema();
  TableData data = emptyTable(s, env0());
  const LoadResult load = loadTable(s, env0(), path, data);
  EXPECT_EQ(load.error, "The file " + path.string() +
                            " cannot be loaded: row 2 of <Receive_Frames> has no attribute "
                            "\"Dimension\". The loading stopped there.");
  EXPECT_EQ(data[0].cell(1, 1), "1");
  // Row 2 does have a Cob_Id in the file, so an empty cell here shows that a row is taken whole or
  // not at all.
  EXPECT_EQ(data[0].cell(2, 1), "");
  EXPECT_EQ(data[0].cell(3, 1), "");
}

TEST(ListSchema, MalformedFileKeepsTheCompleteRowsAndNamesTheLine) {
  test::TempDir dir;
  const auto path = dir.path() / "CAN_Rec_Frames.xml";
  test::writeText(path,
                  "<PROFINET_to_Receive_CAN>\n<Receive_Frames>\n"
                  "<row Cob_Id=\"1\" Type=\"t\" Dimension=\"1\" TimeOut=\"0\" Mnemonic=\"\"/>\n"
                  "<row Cob_Id=\"2\" Type=\"t\" Dimension=\"1\" TimeOut=\"0\" Mnemonic=\"");
  const ListSchema& s = canRecFramesSchema();
  TableData data = emptyTable(s, env0());
  const LoadResult load = loadTable(s, env0(), path, data);
  ASSERT_FALSE(load.ok());
  // The message is checked in pieces, path, line and count of complete rows, so the wording
  // between them is left open.
  EXPECT_NE(load.error.find(path.string()), std::string::npos);
  EXPECT_NE(load.error.find("line 4"), std::string::npos) << load.error;
  EXPECT_NE(load.error.find("after 1 complete row."), std::string::npos) << load.error;
  EXPECT_EQ(data[0].cell(1, 1), "1");
  EXPECT_EQ(data[0].cell(2, 1), "");
}

TEST(ListSchema, MissingFileLeavesTheTableEmpty) {
  test::TempDir dir;
  const ListSchema& s = canRecFramesSchema();
  TableData data = emptyTable(s, env0());
  const LoadResult load = loadTable(s, env0(), dir.path() / "none.xml", data);
  // A missing file is not an error: exists is false while ok() is true, so callers must look at
  // both to tell it from a loaded file.
  EXPECT_FALSE(load.exists);
  EXPECT_TRUE(load.ok());
  EXPECT_EQ(data[0].rowCount(), 500);
}

// Text that is no whole number gives the caller's fallback, here -1. Both $ and 0x introduce hex:
// $1F is 1 * 16 + 15 = 31. Hex may fill all 32 bits, so 0x80000000 comes back as INT32_MIN, while
// decimal 2147483648, one above the largest value, gives the fallback. 0xFFFFFFFF is -1 by either
// reading.
TEST(CellText, ReadsNumbersAsTheGridsHoldThem) {
  const struct {
    const char* text;
    std::int32_t expected;
  } cases[] = {{"12", 12},
               {"$1F", 31},
               {"0x7FF", 0x7FF},
               {"0X10", 16},
               {"abc", -1},
               {"", -1},
               {"1.5", -1},
               {"-4", -4},
               {"0xFFFFFFFF", -1},
               {"2147483648", -1},
               {"0x80000000", INT32_MIN}};
  for (const auto& c : cases)
    EXPECT_EQ(cellInt(c.text, -1), c.expected) << c.text;
  EXPECT_EQ(cellInt("x", INT32_MIN), INT32_MIN);
}

// The bytes are filled in even when the address is invalid, with 0 for a part that is missing or
// unusable: 10.x.2.3 keeps 10, 2 and 3. With five parts the fourth byte is 0, not 4. Callers must
// test valid before relying on the bytes.
TEST(CellText, SplitIpAddress) {
  const struct {
    const char* text;
    bool valid;
    std::array<std::uint8_t, 4> bytes;
  } cases[] = {
      {"192.168.1.125", true, {192, 168, 1, 125}}, {"", false, {0, 0, 0, 0}},
      {"192.168.1", false, {192, 168, 1, 0}},      {"192.168.1.256", false, {192, 168, 1, 0}},
      {"10.x.2.3", false, {10, 0, 2, 3}},          {"1.2.3.4.5", false, {1, 2, 3, 0}}};
  for (const auto& c : cases) {
    const IpSplit r = splitIpAddress(c.text);
    EXPECT_EQ(r.valid, c.valid) << c.text;
    EXPECT_EQ(r.bytes, c.bytes) << c.text;
  }
}

// The second argument selects the narrower rule for descriptions: Public1 and 1abc pass without it
// and fail with it, while temp1 passes both. Empty text passes both, so a caller that needs a name
// has to test for that itself.
TEST(CellText, IsAlnumName) {
  const struct {
    const char* text;
    bool community;
    bool description;
  } cases[] = {{"", true, true},         {"Public1", true, false}, {"temp1", true, true},
               {"temp_1", false, false}, {"1abc", true, false},    {"ab c", false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(isAlnumName(c.text, false), c.community) << c.text;
    EXPECT_EQ(isAlnumName(c.text, true), c.description) << c.text;
  }
}

} // namespace
} // namespace tess

namespace tess {
namespace {

// Key columns are named in the schemas; the names resolve to the columns the tables end on.
TEST(ListSchema, KeyColumnsAreNamedAndColumnsResolveByAttribute) {
  struct Case {
    const GridDef& grid;
    const char* key;
  } cases[] = {{j1939ReceiveSchema().grids[0], "PGN"},
               {j1939TransmitSchema().grids[0], "PGN"},
               {nmeaReceiveSchema().grids[0], "PGN"},
               {nmeaTransmitSchema().grids[0], "PGN"}};
  for (const Case& c : cases) {
    // Checked both ways, from name to number and from number to name. keyColumn counts from 1, so
    // the vector index is one less.
    EXPECT_EQ(c.grid.keyColumn, columnOf(c.grid, c.key)) << c.key;
    EXPECT_EQ(c.grid.columns[static_cast<std::size_t>(c.grid.keyColumn - 1)].attribute, c.key);
  }
  EXPECT_EQ(columnOf(j1939ReceiveSchema().grids[0], "TP_NByte"), 6);
  // An unknown name throws rather than returning a number that could be taken for a column.
  EXPECT_THROW(columnOf(j1939ReceiveSchema().grids[0], "NoSuchColumn"), std::logic_error);
}

} // namespace
} // namespace tess
