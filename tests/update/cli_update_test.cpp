// tesselator-cli descriptor and update.

#include <gtest/gtest.h>

#include "build_settings.h"
#include "support/test_support.h"

namespace tess::test {
namespace {

namespace fs = std::filesystem;

// Runs tesselator-cli's descriptor and update commands on a fresh project P in a temporary home,
// and checks exit codes, printed text and the files left behind. The descriptor tests only print
// what an updater would be given, while update compiles the banks, writes the descriptor, starts
// the updater and keeps a copy of what was sent. A failed SetUp stops the test, since the commands
// need the project to exist.
struct CliUpdate : ::testing::Test {
  TempDir home;
  // Initialised from home, so it must stay declared after it.
  std::string h = home.path().string();
  void SetUp() override { ASSERT_EQ(runCli({"--home", h, "new", "P"}).exitCode, 0); }
};

TEST_F(CliUpdate, DescriptorPrintsTheDocumentWithTheBoxesApplied) {
  const CliRun run = runCli({"--home", h, "--variant", "15", "descriptor", "P", "--ip", "10.0.0.9",
                             "--no-firmware", "--no-read-configuration"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("<Ethernet_Update>"), std::string::npos);
  EXPECT_NE(run.out.find("<IP_Address_Dev>10.0.0.9</IP_Address_Dev>"), std::string::npos);
  EXPECT_EQ(run.out.find(".sim</Ope_FileName>"), std::string::npos);
  EXPECT_NE(run.out.find("bank1.bin</Ope_FileName>"), std::string::npos);
  // With the firmware entry gone and configuration reading off, no remaining operation may ask for
  // a read back.
  EXPECT_EQ(run.out.find("<Ope_Read_Back>1</Ope_Read_Back>"), std::string::npos);
  // Nothing was compiled or written: the banks are reported missing.
  EXPECT_NE(run.err.find("warning: bank file missing"), std::string::npos);
  EXPECT_FALSE(fs::exists(home.path() / "Ethernet_Update.xml"));
}

TEST_F(CliUpdate, DescriptorOfACommandLineProductPrintsProgramAndArguments) {
  const CliRun run = runCli(
      {"--home", h, "--variant", "7", "descriptor", "P", "--ip", "10.0.0.9", "--no-read-firmware"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string p = (home.path() / "PROJECTS" / "P").string();
  // The whole output is compared, so argument order, line breaks and the trailing slash of the bin
  // folder all count. The program name is built from the build settings and follows them when they
  // change.
  EXPECT_EQ(run.out, std::string(build::kUpdaterTcpPrefix) + "X07" + build::kUpdaterTcpSuffix +
                         "\n10.0.0.9\n2007\nFW\nNO\nPW\nPR\n" + h + "/MASTER/simX07.sim\n" + p +
                         "/bin/\n");
}

TEST_F(CliUpdate, BadCallsAreRefused) {
  // A missing --ip or a missing value for it is a usage error, code 2. An octet of 256 or the
  // unknown project Q parses correctly and fails later with code 1.
  EXPECT_EQ(runCli({"--home", h, "descriptor", "P"}).exitCode, 2);
  EXPECT_EQ(runCli({"--home", h, "descriptor", "P", "--ip"}).exitCode, 2);
  const CliRun bad = runCli({"--home", h, "update", "P", "--ip", "10.0.0.256"});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("\"10.0.0.256\" is not a device address"), std::string::npos) << bad.err;
  // The address is checked before compiling, so a refused call leaves no bank file.
  EXPECT_FALSE(fs::exists(home.path() / "PROJECTS" / "P" / "bin" / "bank1.bin"));
  EXPECT_EQ(runCli({"--home", h, "descriptor", "Q", "--ip", "10.0.0.1"}).exitCode, 1);
}

TEST_F(CliUpdate, UpdateCompilesWritesTheDescriptorAndRunsTheStandIn) {
  // These two characters are the "(2 bytes)" in the plan below.
  writeText(home.path() / "MASTER" / "SimX15.sim", "FW");
  const CliRun run = runCli({"--home", h, "--variant", "15", "update", "P", "--ip", "127.0.0.1"});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
  const std::string bin = (home.path() / "PROJECTS" / "P" / "bin").string();
  // The plan fixes the order: firmware, bank 1, bank 2. Bank 2 is listed even at 0 bytes, because
  // the last step also carries the application start.
  EXPECT_NE(run.out.find("1. firmware " + h +
                         "/MASTER/SimX15.sim (2 bytes) at 0x8000 on "
                         "processor (unprotected), read back\n"
                         "2. bank " +
                         bin +
                         "/bank1.bin (26624 bytes) at 0x68000 on processor "
                         "(unprotected), read back\n"
                         "3. bank " +
                         bin +
                         "/bank2.bin (0 bytes) at 0x50000 on processor "
                         "(unprotected), read back, then start the application\n"),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(fs::exists(home.path() / "Ethernet_Update.xml"));
  // The banks sent are kept: the next diff against them finds nothing new.
  EXPECT_TRUE(fs::exists(home.path() / "PROJECTS" / "P" / "bin" / "sent" / "sent.xml"));
  // Exit code 0 means no difference, so the kept copy must match the project that update has just
  // compiled.
  const CliRun same = runCli({"--home", h, "--variant", "15", "diff", "P", "--sent"});
  EXPECT_EQ(same.exitCode, 0) << same.err << same.out;
}

TEST_F(CliUpdate, AFailingUpdaterIsAFailure) {
  // The firmware is left to the updater, and the stand-in does not find it either.
  const CliRun run = runCli({"--home", h, "--variant", "15", "update", "P", "--ip", "127.0.0.1"});
  EXPECT_EQ(run.exitCode, 1);
  // Missing firmware only warns, so the updater still runs and its own error code decides the
  // result.
  EXPECT_NE(run.err.find("warning: firmware file missing, left to the updater"), std::string::npos);
  EXPECT_NE(run.err.find("ended with error code 1"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("file not found"), std::string::npos) << run.err;
  // Keeping the banks after a failure would make a later diff --sent compare against something the
  // device never received.
  EXPECT_FALSE(fs::exists(home.path() / "PROJECTS" / "P" / "bin" / "sent")); // nothing kept
}

} // namespace
} // namespace tess::test
