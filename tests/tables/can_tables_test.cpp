// The CAN frame checks and the frame byte mapping.

#include <gtest/gtest.h>

#include "shell/config_store.h"
#include "support/test_support.h"
#include "tables/can_frames.h"
#include "tables/can_info.h"
#include "tables/row_tools.h"
#include "shell/configuration.h"
#include "tables/table_registry.h"

namespace tess {
namespace {

struct FrameCase {
  bool send;
  std::vector<std::string> row; // receive: Cob, Type, Dim, TimeOut; send: Cob, Type, Dim, Timer
  std::string expected;
};

std::string runCheck(const FrameCase& c, int atRow) {
  const LanguageTable lang;
  TableEnv env;
  const ListSchema& s = c.send ? canSendFramesSchema() : canRecFramesSchema();
  TableData data = emptyTable(s, env);
  for (int r = 1; r < atRow; ++r)
    data[0].rows[static_cast<size_t>(r - 1)] =
        c.send ? std::vector<std::string>{"1", kCanType11, "1", "N", "On Timer", "10", ""}
               : std::vector<std::string>{"1", kCanType11, "1", "10", ""};
  auto& row = data[0].rows[static_cast<size_t>(atRow - 1)];
  if (c.send)
    row = {c.row[0], c.row[1], c.row[2], "N", "On Timer", c.row[3], "m"};
  else
    row = {c.row[0], c.row[1], c.row[2], c.row[3], "m"};
  return (c.send ? checkCanSendFrames : checkCanRecFrames)(CheckContext{lang, env}, data);
}

TEST(CanFrames, ChecksAndTheirExactMessages) {
  const std::string err3 = "Error row 3";
  const FrameCase cases[] = {
      {false, {"0x7FF", "2.0A (11 bits)", "8", "0"}, ""},
      {false,
       {"0x800", "2.0A (11 bits)", "8", "0"},
       err3 + "!! CAN Cob-Id must be between 0x000 and 0x7FF"},
      {false, {"0x800", "2.0B (29 bits)", "8", "0"}, ""},
      {false, {"0x1FFFFFFF", "2.0B (29 bits)", "1", "0"}, ""},
      {false, {"$1FFFFFFF", "2.0B (29 bits)", "1", "0"}, ""},
      {false,
       {"0x20000000", "2.0B (29 bits)", "1", "0"},
       err3 + "!! CAN Cob-Id must be between 0x000 and 0x1FFFFFFF"},
      {false,
       {"abc", "2.0A (11 bits)", "1", "0"},
       err3 + "!! CAN Cob-Id must be between 0x000 and 0x7FF"},
      {false,
       {"abc", "2.0B (29 bits)", "1", "0"},
       err3 + "!! CAN Cob-Id must be between 0x000 and 0x1FFFFFFF"},
      {false,
       {"-1", "2.0B (29 bits)", "1", "0"},
       err3 + "!! CAN Cob-Id must be between 0x000 and 0x1FFFFFFF"},
      {false, {"0x7FF", "  2.0a (11 BITS) ", "1", "0"}, ""},
      {false,
       {"0x800", " 2.0a (11 bits)", "1", "0"},
       err3 + "!! CAN Cob-Id must be between 0x000 and 0x7FF"},
      {false,
       {"1", "  ", "1", "0"},
       err3 + "!! Cob-Id Type must be 2.0A (11 bits) or 2.0B (29 bits)"},
      {false, {"1", "2.0A (11 bits)", "0", "0"}, err3 + "!! CAN Dimension must be between 1 and 8"},
      {false, {"1", "2.0A (11 bits)", "9", "0"}, err3 + "!! CAN Dimension must be between 1 and 8"},
      {false, {"1", "2.0A (11 bits)", "8", "10000000"}, ""},
      {false,
       {"1", "2.0A (11 bits)", "8", "10000001"},
       err3 + "!! TimeOut must be between 0 and 10000000 ms"},
      {false,
       {"1", "2.0A (11 bits)", "8", ""},
       err3 + "!! TimeOut must be between 0 and 10000000 ms"},
      {true, {"1", "2.0A (11 bits)", "0", "0"}, ""},
      {true, {"1", "2.0A (11 bits)", "9", "0"}, err3 + "!! CAN Dimension must be between 0 and 8"},
      {true,
       {"0x800", "2.0A (11 bits)", "1", "0"},
       err3 + "!! CAN Cob-Id must be between 0x000 and 0x7FF"},
      {true, {"1", "", "1", "0"}, err3 + "!! Cob-Id Type must be 2.0A (11 bits) or 2.0B (29 bits)"},
      {true,
       {"1", "2.0B (29 bits)", "1", "x"},
       err3 + "!! TimeOut must be between 0 and 10000000 ms"},
  };
  for (const FrameCase& c : cases)
    EXPECT_EQ(runCheck(c, 3), c.expected) << (c.send ? "send " : "rec ") << c.row[0] << " / "
                                          << c.row[1] << " / " << c.row[2] << " / " << c.row[3];
}

TEST(CanFrames, CheckStopsAtTheFirstEmptyCobId) {
  const LanguageTable lang;
  TableEnv env;
  TableData data = emptyTable(canRecFramesSchema(), env);
  data[0].rows[1] = {"0x900", kCanType11, "0", "-5", ""}; // after the end: not checked
  EXPECT_EQ(checkCanRecFrames(CheckContext{lang, env}, data), "");
  data[0].rows[0] = {"0x10", kCanType11, "1", "0", ""};
  EXPECT_EQ(checkCanRecFrames(CheckContext{lang, env}, data),
            "Error row 2!! CAN Cob-Id must be between 0x000 and 0x7FF");
}

TEST(CanInfo, NumByteMaxFollowsVariantAndGeneralParameters) {
  ParGenFile none;
  const ParGenFile pg = parseParGen("<Par_Gen><PROFINET_NB_IN>100</PROFINET_NB_IN>"
                                    "<PROFINET_NB_OUT>x</PROFINET_NB_OUT></Par_Gen>");
  EXPECT_EQ(numByteMax(0, none, CanDirection::Receive), 1439);
  EXPECT_EQ(numByteMax(0, pg, CanDirection::Send), 100);
  EXPECT_EQ(numByteMax(27, pg, CanDirection::Receive), 1439); // not a number
  EXPECT_EQ(numByteMax(15, pg, CanDirection::Send), 1024);
  EXPECT_EQ(numByteMax(34, none, CanDirection::Receive), 1024);
}

TEST(CanInfo, BytePositionsAndTheLeavingFieldMessage) {
  EXPECT_EQ(parseBytePosition("", 1024), -1);
  EXPECT_EQ(parseBytePosition("NoNe", 1024), -1);
  EXPECT_EQ(parseBytePosition("1023", 1024), 1023);
  EXPECT_EQ(parseBytePosition("1024", 1024), std::nullopt);
  EXPECT_EQ(parseBytePosition("-1", 1024), std::nullopt);
  EXPECT_EQ(parseBytePosition("ten", 1024), std::nullopt);
  const LanguageTable lang;
  EXPECT_EQ(bytePositionMessage(lang, CanDirection::Receive, 3, 1024),
            "Error Byte 3!! Value have to be between 0 to 1023 or none");
  EXPECT_EQ(bytePositionMessage(lang, CanDirection::Send, 8, 1439),
            "Error Byte 8!! Value have to be between 0 to 1438 or none");
}

TEST(CanInfo, ShortFrameMapsOnlyItsBytesAndSavesTheRestAsNone) {
  test::TempDir dir;
  const auto frames = dir.path() / "CAN_Rec_Frames.xml";
  const auto info = dir.path() / "CAN_Rec_Info.xml";
  test::writeText(frames,
                  "<PROFINET_to_Receive_CAN><Receive_Frames>"
                  "<row Cob_Id=\"0x100\" Type=\"t\" Dimension=\"3\" TimeOut=\"0\" Mnemonic=\"\"/>"
                  "<row Cob_Id=\"0x200\" Type=\"t\" Dimension=\"8\" TimeOut=\"0\" Mnemonic=\"\"/>"
                  "</Receive_Frames></PROFINET_to_Receive_CAN>");
  test::writeText(info,
                  "<Receive_Frames_Info>"
                  "<row B1=\"0\" B2=\"1\" B3=\"2\" B4=\"3\" B5=\"4\" B6=\"5\" B7=\"6\" B8=\"7\"/>"
                  "</Receive_Frames_Info>");
  const CanInfoLoad load = loadCanInfo(frames, info, CanDirection::Receive);
  ASSERT_EQ(load.error, "");
  ASSERT_EQ(load.frames.size(), 2u);
  EXPECT_EQ(load.frames[0].cobId, "0x100");
  EXPECT_EQ(load.frames[0].pos, (std::array<int, 8>{0, 1, 2, -1, -1, -1, -1, -1}));
  EXPECT_EQ(load.frames[1].pos, (std::array<int, 8>{-1, -1, -1, -1, -1, -1, -1, -1}));
  ASSERT_TRUE(saveCanInfo(info, CanDirection::Receive, 27, load.frames));
  EXPECT_EQ(
      test::readText(info),
      "<Receive_Frames_Info>\n"
      "  <row B1=\"0\" B2=\"1\" B3=\"2\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\" />\n"
      "  <row B1=\"-1\" B2=\"-1\" B3=\"-1\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\" />\n"
      "</Receive_Frames_Info>\n"
      "<!--SW_VERSION = 1.000-->\n");
}

TEST(CanInfo, ReceivePositionUsedTwiceNamesBothFrames) {
  const LanguageTable lang;
  std::vector<CanFrameMap> frames(2);
  frames[0] = {"0x10", 4, {1, 10, -1, -1, -1, -1, -1, -1}};
  frames[1] = {"0x20", 8, {2, 3, 4, 10, -1, -1, -1, -1}};
  EXPECT_EQ(checkCanInfoDuplicates(lang, frames),
            "Error!! The Byte 10 is used in COB ID 0x20 in Byte 4 and in COB ID 0x10 in Byte 2");
  frames[1].pos[3] = 11;
  EXPECT_EQ(checkCanInfoDuplicates(lang, frames), "");
}

TEST(CanInfo, MappingRowsFollowInsertedAndDeletedFrames) {
  test::TempDir dir;
  const auto info = dir.path() / "CAN_Send_Info.xml";
  auto row = [](int b1) {
    return "<row B1=\"" + std::to_string(b1) +
           "\" B2=\"-1\" B3=\"-1\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\"/>";
  };
  test::writeText(info, "<Send_Frames_Info>" + row(10) + row(20) + row(30) + "</Send_Frames_Info>");
  // Insert before the second frame, then delete the (now) fourth: 10, none, 20 remain.
  const std::vector<RowOp> ops = {{RowOp::Insert, 2}, {RowOp::Delete, 4}};
  ASSERT_EQ(followRowOps(canInfoSchema(CanDirection::Send), 0, info, ops, 500), "");
  const ListReadResult read = readListFile(info, {});
  ASSERT_TRUE(read.ok());
  const auto& rows = read.file.sections[0].rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].value("B1"), "10");
  EXPECT_EQ(rows[1].value("B1"), "-1");
  EXPECT_EQ(rows[1].value("B8"), "-1");
  EXPECT_EQ(rows[2].value("B1"), "20");
  EXPECT_EQ(read.file.root, "Send_Frames_Info");
  // The capacity bounds the file as it bounds the grid; a missing file stays missing.
  ASSERT_EQ(followRowOps(canInfoSchema(CanDirection::Send), 0, info, {{RowOp::Insert, 1}}, 3), "");
  EXPECT_EQ(readListFile(info, {}).file.sections[0].rows.size(), 3u);
  EXPECT_EQ(followRowOps(canInfoSchema(CanDirection::Send), 0, dir.path() / "none.xml", ops, 500),
            "");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.xml"));
}

TEST(CanTables, ConfigurationCheckRunsTheDialogChecksOnEveryCanFile) {
  test::TempDir dir;
  ActiveConfiguration active{"c", dir.path()};
  const auto paths = projectFilePaths(0, active);
  test::writeText(
      paths.at(ProjectFile::CanRecFrames),
      "<PROFINET_to_Receive_CAN><Receive_Frames>"
      "<row Cob_Id=\"1\" Type=\"2.0A (11 bits)\" Dimension=\"2\" TimeOut=\"0\" Mnemonic=\"\"/>"
      "<row Cob_Id=\"2\" Type=\"2.0A (11 bits)\" Dimension=\"2\" TimeOut=\"0\" Mnemonic=\"\"/>"
      "</Receive_Frames></PROFINET_to_Receive_CAN>");
  test::writeText(
      paths.at(ProjectFile::CanRecInfo),
      "<Receive_Frames_Info>"
      "<row B1=\"5\" B2=\"6\" B3=\"-1\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\"/>"
      "<row B1=\"7\" B2=\"5\" B3=\"-1\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\"/>"
      "</Receive_Frames_Info>");
  test::writeText(paths.at(ProjectFile::CanSendFrames),
                  "<PROFINET_to_Send_CAN><Send_Frames>"
                  "<row Cob_Id=\"1\" Type=\"2.0A (11 bits)\" Dimension=\"9\" RTR=\"N\" "
                  "Send_Type=\"On Timer\" Timer_Send=\"1\" Mnemonic=\"\"/>"
                  "</Send_Frames></PROFINET_to_Send_CAN>");
  const LanguageTable lang;
  const auto results = checkTableFiles(loadConfiguration(0, dir.path()), lang);
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[0].file, ProjectFile::CanRecFrames);
  EXPECT_EQ(results[0].rows, 2);
  EXPECT_EQ(results[0].message, "");
  EXPECT_EQ(results[1].message, "Error row 1!! CAN Dimension must be between 0 and 8");
  EXPECT_EQ(results[2].message,
            "Error!! The Byte 5 is used in COB ID 2 in Byte 2 and in COB ID 1 in Byte 1");
  EXPECT_FALSE(results[3].exists);
  EXPECT_EQ(results[3].message, "");
}

} // namespace
} // namespace tess

namespace tess {
namespace {

TEST(CanTablesCli, TablesCommandListsTheFilesAndRefusesTheFirstFailure) {
  test::TempDir home;
  const std::string h = home.path().string();
  const auto folder = home.path() / "PROJECTS" / "Line";
  std::filesystem::create_directories(folder);
  test::writeText(
      folder / "CAN_Rec_Frames.xml",
      "<PROFINET_to_Receive_CAN><Receive_Frames>"
      "<row Cob_Id=\"0x800\" Type=\"2.0A (11 bits)\" Dimension=\"1\" TimeOut=\"0\" Mnemonic=\"\"/>"
      "</Receive_Frames></PROFINET_to_Receive_CAN>");
  const auto bad = test::runCli({"--home", h, "--variant", "0", "tables", "Line"});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.err,
            "CAN_Rec_Frames.xml: Error row 1!! CAN Cob-Id must be between 0x000 and 0x7FF\n");
  EXPECT_EQ(bad.out, "CAN_Rec_Frames.xml\tpresent\t1 rows\tError row 1!! CAN Cob-Id must be "
                     "between 0x000 and 0x7FF\n"
                     "CAN_Send_Frames.xml\tmissing\t0 rows\tOK\n"
                     "CAN_Rec_Info.xml\tmissing\t0 rows\tOK\n"
                     "CAN_Send_Info.xml\tmissing\t0 rows\tOK\n");
  test::writeText(
      folder / "CAN_Rec_Frames.xml",
      "<PROFINET_to_Receive_CAN><Receive_Frames>"
      "<row Cob_Id=\"0x7FF\" Type=\"2.0A (11 bits)\" Dimension=\"1\" TimeOut=\"0\" Mnemonic=\"\"/>"
      "</Receive_Frames></PROFINET_to_Receive_CAN>");
  EXPECT_EQ(test::runCli({"--home", h, "--variant", "0", "tables", "Line"}).exitCode, 0);
  EXPECT_EQ(test::runCli({"--home", h, "--variant", "0", "tables", "Nope"}).exitCode, 1);
  EXPECT_EQ(test::runCli({"--home", h, "--variant", "0", "tables"}).exitCode, 2);
}

} // namespace
} // namespace tess

namespace tess {
namespace {

TEST(CanTablesCli, CheckCommandShowsTheFirstListFileMessageAsTheDialogDoes) {
  test::TempDir home;
  const auto folder = home.path() / "PROJECTS" / "Line";
  std::filesystem::create_directories(folder);
  test::writeText(folder / "CAN_Send_Frames.xml",
                  "<PROFINET_to_Send_CAN><Send_Frames>"
                  "<row Cob_Id=\"1\" Type=\"2.0A (11 bits)\" Dimension=\"1\" RTR=\"N\" "
                  "Send_Type=\"On Timer\" Timer_Send=\"10000001\" Mnemonic=\"\"/>"
                  "</Send_Frames></PROFINET_to_Send_CAN>");
  const auto r = test::runCli({"--home", home.path().string(), "--variant", "0", "check", "Line"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Error row 1!! TimeOut must be between 0 and 10000000 ms\n");
}

} // namespace
} // namespace tess
