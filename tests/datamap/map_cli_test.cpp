// The map command: text and JSON for one CAN configuration with an overlap and a byte beyond
// the array; exit 0 with warnings, 1 for an unreadable file, 2 for bad usage.

#include <gtest/gtest.h>

#include "compiler/compiler_test_util.h"

namespace tess::test {
namespace {

namespace fs = std::filesystem;

// Runs the map command through runCli on a configuration laid out on disk and checks its exit
// code, text and JSON. SetUp creates the home folder and the configuration P, then writes the XML
// files that the command reads. The tests call run, which adds the home and the variant in front
// of the arguments, and compare the result with literal text. A test that needs another state
// overwrites one of those files first.
class MapCli : public ::testing::Test {
protected:
  void SetUp() override {
    home = m_home.path().string();
    ASSERT_EQ(runCli({"--home", home, "new", "P"}).exitCode, 0);
    project = m_home.path() / "PROJECTS" / "P";
    // The sizes cross over in the report: PROFINET_NB_OUT 8 becomes the 8-byte input array and
    // PROFINET_NB_IN 4 the 4-byte output array.
    writeText(project / "ParGen.xml",
              parGenXml({{"PROFINET_NB_IN", "4"}, {"PROFINET_NB_OUT", "8"}}));
    writeText(project / "CAN_Rec_Frames.xml",
              listXml("PROFINET_to_Receive_CAN", {{"Receive_Frames",
                                                   {{{"Cob_Id", "0x181"},
                                                     {"Type", "2.0A (11 bits)"},
                                                     {"Dimension", "2"},
                                                     {"TimeOut", "0"},
                                                     {"Mnemonic", "Motor"}},
                                                    {{"Cob_Id", "0x182"},
                                                     {"Type", "2.0A (11 bits)"},
                                                     {"Dimension", "2"},
                                                     {"TimeOut", "0"},
                                                     {"Mnemonic", "Pump"}}}}}));
    // Row 1 maps the Motor frame to bytes 0 and 1. Row 2 maps Pump to byte 1, which Motor already
    // holds, and to byte 8, one past the last index 7.
    writeText(project / "CAN_Rec_Info.xml",
              "<Receive_Frames_Info><row B1=\"0\" B2=\"1\"/><row B1=\"1\" B2=\"8\"/>"
              "</Receive_Frames_Info>");
  }
  CliRun run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", home, "--variant", "0"});
    return runCli(args);
  }

  TempDir m_home;
  std::string home;
  fs::path project;
};

TEST_F(MapCli, PrintsRangesWithOverlapsAndOutsideAsWarnings) {
  const CliRun r = run({"map", "P"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The whole text is compared, so line order and tabs count too. Bytes 0-1 and 1 are the two used
  // ranges, which leaves 2-7 unused.
  EXPECT_EQ(r.out, "input\t8 bytes\t2 ranges used, 1 overlaps, 1 outside\n"
                   "0-1\tinput\tCAN_Rec_Info.xml row 1 B1-B2 (Cob-ID 0x181, Motor)\n"
                   "1\tinput\tCAN_Rec_Info.xml row 2 B1 (Cob-ID 0x182, Pump)\n"
                   "2-7\tinput\tunused\n"
                   "1\tinput\tOVERLAP: CAN_Rec_Info.xml row 1 B1-B2 (Cob-ID 0x181, Motor) | "
                   "CAN_Rec_Info.xml row 2 B1 (Cob-ID 0x182, Pump)\n"
                   "8\tinput\tOUTSIDE the 8-byte array: CAN_Rec_Info.xml row 2 B2 (Cob-ID 0x182, "
                   "Pump)\n"
                   "output\t4 bytes\t0 ranges used, 0 overlaps, 0 outside\n"
                   "0-3\toutput\tunused\n");
}

TEST_F(MapCli, JsonHoldsTheContractKeys) {
  const CliRun r = run({"map", "P", "--json"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The searched text stops after the first used entry; the overlap and outside checks below
  // include the closing bracket, so those lists must hold exactly one entry.
  EXPECT_NE(r.out.find("\"input\": {\"size\": 8, \"used\": [{\"start\": 0, \"length\": 2, "
                       "\"source\": \"CAN_Rec_Info.xml row 1 B1-B2 (Cob-ID 0x181, Motor)\"}"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"overlaps\": [{\"start\": 1, \"length\": 1, \"sources\": "
                       "[\"CAN_Rec_Info.xml row 1 B1-B2 (Cob-ID 0x181, Motor)\", "
                       "\"CAN_Rec_Info.xml row 2 B1 (Cob-ID 0x182, Pump)\"]}]"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"outside\": [{\"start\": 8, \"length\": 1, \"source\": "
                       "\"CAN_Rec_Info.xml row 2 B2 (Cob-ID 0x182, Pump)\"}]"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"output\": {\"size\": 4, \"used\": [], \"overlaps\": [], "
                       "\"outside\": []"),
            std::string::npos)
      << r.out;
}

TEST_F(MapCli, AnUnreadableFileIsRefusedAndBadUsageIsAUsageError) {
  // The XML breaks off inside an attribute. The error has to name the file, and nothing may reach
  // standard output.
  writeText(project / "CAN_Rec_Info.xml", "<Receive_Frames_Info><row B1=");
  const CliRun r = run({"map", "P"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("CAN_Rec_Info.xml"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(run({"map"}).exitCode, 2);
  EXPECT_EQ(run({"map", "P", "--json", "--csv"}).exitCode, 2);
  // A well-formed call for an unknown configuration counts as a failure, 1, not as bad usage, 2.
  EXPECT_EQ(run({"map", "Missing"}).exitCode, 1);
}

} // namespace
} // namespace tess::test
