// CAN frame table: receive frames then send frames, byte positions by info row, the count.

#include <gtest/gtest.h>

#include "compiler_test_util.h"

namespace tess::test {
namespace {

Elements recFrame(const char* cob, const char* type, const char* dim, const char* timeout) {
  return {
      {"Cob_Id", cob}, {"Type", type}, {"Dimension", dim}, {"TimeOut", timeout}, {"Mnemonic", ""}};
}
Elements sendFrame(const char* cob, const char* type, const char* dim, const char* rtr,
                   const char* sendType, const char* timer) {
  return {{"Cob_Id", cob},         {"Type", type},        {"Dimension", dim}, {"RTR", rtr},
          {"Send_Type", sendType}, {"Timer_Send", timer}, {"Mnemonic", ""}};
}
Elements info(std::vector<const char*> b) {
  Elements e;
  for (std::size_t i = 0; i < b.size(); ++i)
    e.emplace_back("B" + std::to_string(i + 1), b[i]);
  return e;
}

void writeFrames(const std::filesystem::path& dir) {
  writeText(dir / "CAN_Rec_Frames.xml",
            listXml("PROFINET_to_Receive_CAN", {{"Receive_Frames",
                                                 {recFrame("0x7FF", "2.0A (11 bits)", "2", "50"),
                                                  recFrame("$1234", "2.0B (29 bits)", "8", "0"),
                                                  recFrame("5", "2.0A (11 bits)", "1", "7")}}}));
  writeText(dir / "CAN_Send_Frames.xml",
            listXml("PROFINET_to_Send_CAN",
                    {{"Send_Frames",
                      {sendFrame("0x1FFFFFFF", "2.0B (29 bits)", "3", "Y", "On Data Change", "500"),
                       sendFrame("0x10", "2.0A (11 bits)", "0", "N", "On Timer", "250")}}}));
  // Two info rows for three receive frames: the third keeps 0xFFFF everywhere.
  writeText(dir / "CAN_Rec_Info.xml",
            listXml("Receive_Frames_Info", {{"",
                                             {info({"8", "-1", "9", "9", "9", "9", "9", "9"}),
                                              info({"0", "1", "2", "3", "4", "5", "6", "7"})}}}));
  writeText(
      dir / "CAN_Send_Info.xml",
      listXml("Send_Frames_Info", {{"", {info({"10", "11", "12", "x", "x", "x", "x", "x"})}}}));
}

TEST(CanFrameTable, ReceiveThenSendWithPositionsAndCount) {
  TempDir dir;
  writeFrames(dir.path());
  compileAndWrite(0, dir.path());
  const auto t = readBytes(dir.path() / "bin" / "bank2.bin");
  ASSERT_EQ(t.size(), 160u);
  struct Field {
    std::size_t offset;
    int width;
    std::uint64_t value;
  } fields[] = {
      // slot 0: 11-bit receive frame, length 2
      {0, 4, 0x7FF},
      {4, 4, 0},
      {8, 4, 50},
      {12, 1, 0},
      {13, 1, 0},
      {14, 1, 2},
      {16, 2, 8},
      {18, 2, 0xFFFF},
      {20, 2, 0xFFFF},
      {30, 2, 0xFFFF},
      // slot 1: 29-bit receive frame, length 8
      {32, 4, 0x80001234},
      {40, 4, 0},
      {46, 1, 8},
      {48, 2, 0},
      {50, 2, 1},
      {62, 2, 7},
      // slot 2: no info row
      {64, 4, 5},
      {72, 4, 7},
      {78, 1, 1},
      {80, 2, 0xFFFF},
      {94, 2, 0xFFFF},
      // slot 3: send, on data change, RTR
      {96, 4, 0x9FFFFFFF},
      {100, 4, 0},
      {104, 4, 0},
      {109, 1, 0x11},
      {110, 1, 3},
      {112, 2, 10},
      {114, 2, 11},
      {116, 2, 12},
      {118, 2, 0xFFFF},
      // slot 4: send on timer, length 0
      {128, 4, 0x10},
      {132, 4, 250},
      {141, 1, 0x01},
      {142, 1, 0},
      {144, 2, 0xFFFF},
      {158, 2, 0xFFFF},
  };
  for (const Field& f : fields)
    EXPECT_EQ(le(t, f.offset, f.width), f.value) << "offset " << f.offset;
  EXPECT_EQ(le(readBytes(dir.path() / "bin" / "bank1.bin"), 112, 4), 5u);
  EXPECT_EQ(le(readBytes(dir.path() / "bin" / "bank3.bin"), 112, 4), 5u);
}

TEST(CanFrameTable, MissingFilesGiveAnEmptyTable) {
  TempDir dir;
  compileAndWrite(34, dir.path());
  EXPECT_EQ(readBytes(dir.path() / "bin" / "bank2.bin").size(), 0u);
  EXPECT_EQ(le(readBytes(dir.path() / "bin" / "bank1.bin"), 112, 4), 0u);
}

TEST(CanFrameTable, TooManyFramesStopTheCompile) {
  TempDir dir;
  std::vector<Elements> rows(1025, recFrame("1", "2.0A (11 bits)", "1", "0"));
  writeText(dir.path() / "CAN_Rec_Frames.xml",
            listXml("PROFINET_to_Receive_CAN", {{"Receive_Frames", rows}}));
  const CompileResult r = compileConfiguration(0, dir.path());
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error.find("holds 1025 rows in <Receive_Frames>; the table holds 500"),
            std::string::npos)
      << r.error;
}

} // namespace
} // namespace tess::test
