/*
 * Runs the command line's check on a project in a temporary home directory and compares its exit
 * code and error text. SetUp creates the project Plant, a test then writes the parameter file it
 * needs, and check() starts the program with a chosen variant. Exit code 0 stands for accepted, 1
 * for refused and 2 for a wrong call.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace tess {
namespace {

class CheckCommand : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(test::runCli({"--home", h, "--variant", "4", "new", "Plant"}).exitCode, 0);
  }
  test::CliRun check(const char* variant) {
    return test::runCli({"--home", h, "--variant", variant, "check", "Plant"});
  }
  std::filesystem::path parGen() const { return home.path() / "PROJECTS" / "Plant" / "ParGen.xml"; }

  test::TempDir home;
  // Built from home, so it must stay declared after it.
  std::string h = home.path().string();
};

TEST_F(CheckCommand, MissingParGenPassesWithTheDefaults) {
  const auto r = check("4");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

TEST_F(CheckCommand, PrintsTheFirstMessageAndRefuses) {
  // Both values are wrong, but the exact comparison allows only the message for the first.
  test::writeText(parGen(), "<Par_Gen><PROFINET_IP2>x</PROFINET_IP2>"
                            "<MODBUS_MASTER_TIMEOUT>-5</MODBUS_MASTER_TIMEOUT></Par_Gen>");
  const auto r = check("4");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Error PROFINET!! IP Address 2 must be between 0 and 255\n");
}

TEST_F(CheckCommand, CountsThePollsOfTheAccessTable) {
  std::string rows;
  // The nine rows take two of the ten input bytes, so 8 is the last address allowed and 9 is
  // refused.
  for (int i = 0; i < 9; ++i)
    rows += "<row Slave_ID=\"1\"/>";
  test::writeText(home.path() / "PROJECTS" / "Plant" / "ModbusM_SetAccess.xml",
                  "<EtherNetIP_to_Modbus><Modbus_Read>" + rows +
                      "</Modbus_Read></EtherNetIP_to_Modbus>");
  test::writeText(parGen(),
                  "<Par_Gen><MODBUS_MASTER_NB_IN>10</MODBUS_MASTER_NB_IN>"
                  "<PROFINET_ENABLE_MODBUS_POLLS>1</PROFINET_ENABLE_MODBUS_POLLS>"
                  "<PROFINET_MODBUS_POLLS_ADDRESS>9</PROFINET_MODBUS_POLLS_ADDRESS></Par_Gen>");
  const auto r = check("4");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Error PROFINET!! Modbus Polls Address must be between 0 and 8\n");
}

TEST_F(CheckCommand, NeverPrintsThePassPhrases) {
  // The privacy phrase has 23 characters, more than the 16 allowed. Both phrases contain "Secret",
  // so one search covers either of them in both outputs.
  test::writeText(parGen(),
                  "<Par_Gen><SNMP_VERSION3>1</SNMP_VERSION3>"
                  "<SNMP_VER3_SECURITY_LEVEL>Auth Priv</SNMP_VER3_SECURITY_LEVEL>"
                  "<SNMP_VER3_AUTHORITY>Secret-Auth-1</SNMP_VER3_AUTHORITY>"
                  "<SNMP_VER3_PRIVACY>Secret-Privacy-Phrase-2</SNMP_VER3_PRIVACY></Par_Gen>");
  const auto r = check("15");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Error SNMP!! Privacy Password must have at max 16 characters\n");
  EXPECT_EQ((r.out + r.err).find("Secret"), std::string::npos);
}

TEST_F(CheckCommand, BrokenParGenIsRefusedWithoutBeingChanged) {
  test::writeText(parGen(), "<Par_Gen><PROFINET_IP1>");
  const auto r = check("4");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("not well-formed"), std::string::npos);
  // The text must be the same as before: check reports the unclosed file and does not repair it.
  EXPECT_EQ(test::readText(parGen()), "<Par_Gen><PROFINET_IP1>");
}

TEST_F(CheckCommand, UnknownConfigurationAndUsage) {
  EXPECT_EQ(test::runCli({"--home", h, "check", "Other"}).exitCode, 1);
  // A missing project name is a usage error, unlike a name that is not found.
  EXPECT_EQ(test::runCli({"--home", h, "check"}).exitCode, 2);
}

} // namespace
} // namespace tess
