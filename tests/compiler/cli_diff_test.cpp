// The diff command: configurations and bank folders in any mix, exit codes like diff(1), the
// JSON contract, and the banks of the last update.

#include <gtest/gtest.h>

#include "compiler_test_util.h"
#include "update/sent_banks.h"

namespace tess::test {
namespace {

namespace fs = std::filesystem;

std::string frames(const char* second) {
  std::vector<Elements> rows;
  for (const char* id : {"0x100", second})
    rows.push_back({{"Cob_Id", id},
                    {"Type", "2.0A (11 bits)"},
                    {"Dimension", "8"},
                    {"TimeOut", "1000"},
                    {"Mnemonic", "m"}});
  return listXml("PROFINET_to_Receive_CAN", {{"Receive_Frames", rows}});
}

class DiffCli : public ::testing::Test {
protected:
  void SetUp() override {
    home = m_home.path().string();
    for (const char* name : {"P", "Q"}) {
      ASSERT_EQ(runCli({"--home", home, "new", name}).exitCode, 0);
      writeText(folder(name) / "CAN_Rec_Frames.xml",
                frames(name == std::string("P") ? "0x101" : "0x102"));
    }
  }
  fs::path folder(const std::string& name) { return m_home.path() / "PROJECTS" / name; }
  CliRun diff(std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", home, "--variant", "0", "diff"});
    return runCli(args);
  }

  TempDir m_home;
  std::string home;
};

// Row 2's identifier 0x101 becomes 0x102: the four little-endian bytes at 32, slot 1's start.
const char* const kLine = "  bank2.bin, CAN frame table, offset 32, 4 bytes: 257 (0x00000101) -> "
                          "258 (0x00000102)  <- CAN_Rec_Frames.xml row 2 (Receive_Frames) "
                          "Cob_Id, Type\n";

TEST_F(DiffCli, ConfigurationsAndFoldersInAnyMix) {
  CliRun r = diff({"P", "Q"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.out, std::string("CAN_Rec_Frames.xml:\n") + kLine);

  r = diff({"P", "Q", "--json"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "{\"changes\": [\n  {\"bank\": \"bank2.bin\", \"offset\": 32, \"width\": 4, "
                   "\"old\": \"01010000\", \"new\": \"02010000\", \"source\": "
                   "\"CAN_Rec_Frames.xml row 2 (Receive_Frames) Cob_Id, Type\", \"kind\": "
                   "\"field\"}\n]}\n");

  r = diff({"P", "P"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(diff({"P", "P", "--json"}).out, "{\"changes\": []}\n");

  ASSERT_EQ(runCli({"--home", home, "compile", "P"}).exitCode, 0);
  const std::string bin = (folder("P") / "bin").string();
  r = diff({"--banks", bin, "Q"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.out, std::string("CAN_Rec_Frames.xml:\n") + kLine);
  EXPECT_EQ(diff({"P", "--banks", bin}).exitCode, 0);
  EXPECT_EQ(diff({"--banks", bin, "--banks", bin}).exitCode, 0);
}

TEST_F(DiffCli, TroubleIsExitTwoWithAClearMessage) {
  ASSERT_EQ(runCli({"--home", home, "compile", "P"}).exitCode, 0);
  TempDir copy;
  for (const char* bank : {"bank1.bin", "bank2.bin", "bank3.bin"})
    fs::copy_file(folder("P") / "bin" / bank, copy.path() / bank);
  fs::resize_file(copy.path() / "bank1.bin", 100);
  CliRun r = diff({"--banks", copy.path().string(), "P"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "error: The bank file " + (copy.path() / "bank1.bin").string() +
                       " holds 100 bytes; this product writes exactly 2048 bytes there.\n");
  fs::remove(copy.path() / "bank1.bin");
  r = diff({"P", "--banks", copy.path().string()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("bank1.bin is missing"), std::string::npos) << r.err;

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"P"}, {"P", "Q", "P"}, {"P", "--banks"}, {"P", "--x"}})
    EXPECT_EQ(diff(args).exitCode, 2);
  r = diff({"P", "NOPE"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("no configuration named 'NOPE'"), std::string::npos) << r.err;
}

TEST_F(DiffCli, TheLastBanksSentAreComparedWithTheConfiguration) {
  CliRun r = diff({"P", "--sent"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "No earlier update of this configuration is known\n");

  ASSERT_EQ(runCli({"--home", home, "compile", "P"}).exitCode, 0);
  const fs::path bin = folder("P") / "bin";
  ASSERT_EQ(keepSentBanks(folder("P"), {bin / "bank1.bin", bin / "bank3.bin", bin / "bank2.bin"},
                          {"2026-01-02T03:04:05Z", "10.0.0.9", "updater", {}}),
            "");
  r = diff({"P", "--sent"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");

  writeText(folder("P") / "CAN_Rec_Frames.xml", frames("0x102"));
  r = diff({"P", "--sent", "--json"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.out.find("\"old\": \"01010000\", \"new\": \"02010000\""), std::string::npos) << r.out;
}

} // namespace
} // namespace tess::test
