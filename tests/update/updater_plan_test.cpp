// The device address check, the command lines of the TCP updaters, the map type, the files an
// update needs and how an updater's end is reported.

#include <gtest/gtest.h>

#include <algorithm>

#include "compiler/compiler.h"
#include "support/test_support.h"
#include "update/updater_plan.h"
#include "update_test_util.h"

namespace tess::test {
namespace {

namespace fs = std::filesystem;

TEST(DeviceAddress, AcceptsFourDecimalNumbersUpTo255AndNothingElse) {
  struct Case {
    const char* text;
    const char* canonical; // nullptr: refused
  };
  const Case cases[] = {
      {"192.168.2.205", "192.168.2.205"},
      {" 10 . 0 . 0 . 1 ", "10.0.0.1"},
      {"001.02.3.000", "1.2.3.0"},
      {"255.255.255.255", "255.255.255.255"},
      {"256.1.1.1", nullptr},
      {"1.2.3.1000", nullptr},
      {"1.2.3", nullptr},
      {"1.2.3.4.5", nullptr},
      {"1..3.4", nullptr},
      {"1.2.3.", nullptr},
      {"", nullptr},
      {"-1.2.3.4", nullptr},
      {"+1.2.3.4", nullptr},
      {"0x1.2.3.4", nullptr},
      {"$1.2.3.4", nullptr},
      {"1.2.3.4;rm", nullptr},
      {"a.b.c.d", nullptr},
  };
  for (const Case& c : cases) {
    const auto address = parseDeviceAddress(c.text);
    if (c.canonical) {
      ASSERT_TRUE(address) << c.text;
      EXPECT_EQ(address->text(), c.canonical);
    } else {
      EXPECT_FALSE(address) << c.text;
    }
  }
  EXPECT_EQ(parseDeviceAddress("192.168.2.205")->value(), 0xC0A802CDu);
  EXPECT_TRUE(parseDeviceAddress(std::array<std::string, 4>{"10", " 1", "2 ", "3"}));
  EXPECT_FALSE(parseDeviceAddress(std::array<std::string, 4>{"10", "1", "", "3"}));
  EXPECT_NE(deviceAddressError("300.1.1.1").find("\"300.1.1.1\" is not a device address"),
            std::string::npos);
}

TEST(UpdaterArguments, CommandLineProductsGetTheirFilesAndFlagsAsSeparateArguments) {
  struct Case {
    Variant variant;
    UpdateBoxes boxes;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {1,
       {true, true, true, true},
       {"192.168.0.5", "2007", "FW", "FR", "PW", "PR", "/M/simX01.sim", "/C/bin/bank.bin"}},
      {23,
       {true, false, true, false},
       {"192.168.0.5", "2007", "FW", "NO", "PW", "NO", "/M/simX23.sim", "/C/bin/bank.bin"}},
      // 7, 14 and 24 hand over the whole bin folder.
      {7,
       {false, false, false, false},
       {"192.168.0.5", "2007", "NO", "NO", "NO", "NO", "/M/simX07.sim", "/C/bin/"}},
      {24,
       {false, true, true, true},
       {"192.168.0.5", "2007", "NO", "FR", "PW", "PR", "/M/simX24.sim", "/C/bin/"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = updaterArguments(inputsFor(c.variant, c.boxes));
    std::transform(args.begin(), args.end(), args.begin(), slashed);
    EXPECT_EQ(args, c.args) << c.variant;
  }
  EXPECT_TRUE(updaterArguments(inputsFor(0)).empty());
}

TEST(UpdaterArguments, EachProductStartsItsOwnUpdater) {
  const std::string tcp = build::kUpdaterTcpPrefix;
  const std::string suffix = build::kUpdaterTcpSuffix;
  EXPECT_EQ(updaterProgramName(1), tcp + "X01" + suffix);
  EXPECT_EQ(updaterProgramName(24), tcp + "X24" + suffix);
  EXPECT_EQ(updaterProgramName(0), build::kUpdaterEthernet);
  EXPECT_EQ(updaterProgramName(36), build::kUpdaterEthernet);
  EXPECT_EQ(updaterProgramName(1018), build::kUpdaterOemA);
  EXPECT_EQ(updaterProgramName(2004), build::kUpdaterOemB);
  int commandLine = 0;
  for (const VariantInfo& info : allVariants())
    commandLine += isDescriptorStyle(info.variant) ? 0 : 1;
  EXPECT_EQ(commandLine, 9);
  EXPECT_EQ(allUpdaterProgramNames().size(), 12u);
}

TEST(UpdateMapType, ReadFromParGenOnlyWhereTheFirmwareDependsOnIt) {
  TempDir dir;
  EXPECT_EQ(updateMapType(18, dir.path()), 1); // no ParGen.xml
  EXPECT_EQ(updateMapType(0, dir.path()), 0);
  writeText(dir.path() / "ParGen.xml", "<Par_Gen><SNMP_MapType>0</SNMP_MapType></Par_Gen>");
  EXPECT_EQ(updateMapType(16, dir.path()), 0);
  EXPECT_EQ(updateMapType(30, dir.path()), 1);
  EXPECT_EQ(updateMapType(1018, dir.path()), 1);
  writeText(dir.path() / "ParGen.xml", "<Par_Gen><SNMP_MapType>1</SNMP_MapType></Par_Gen>");
  EXPECT_EQ(updateMapType(19, dir.path()), 1);
  writeText(dir.path() / "ParGen.xml", "<Par_Gen><Other>1</Other></Par_Gen>");
  EXPECT_EQ(updateMapType(17, dir.path()), 0);
  writeText(dir.path() / "ParGen.xml", "<Par_Gen><SNMP_MapType>x</SNMP_MapType></Par_Gen>");
  EXPECT_EQ(updateMapType(37, dir.path()), 0);
  writeText(dir.path() / "ParGen.xml", "<Par_Gen><SNMP_MapType>0</SNMP");
  EXPECT_EQ(updateMapType(18, dir.path()), 1); // unreadable, as the SNMP steps read it
}

struct PlanFixture : ::testing::Test {
  TempDir home;
  fs::path config = home.path() / "PROJECTS" / "P";
  fs::path updaters = home.path() / "updaters";

  void SetUp() override {
    fs::create_directories(config / "bin");
    fs::create_directories(home.path() / "MASTER");
    fs::create_directories(updaters);
  }
  UpdateInputs inputs(Variant v, UpdateBoxes boxes = {}) {
    UpdateInputs in = inputsFor(v, boxes);
    in.masterFolder = home.path() / "MASTER";
    in.configFolder = config;
    return in;
  }
  void compile(Variant v) {
    const CompileResult r = compileConfiguration(v, config);
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(writeBanks(r.output, config / "bin"), "");
  }
};

TEST_F(PlanFixture, MissingBanksStopTheUpdateAndNameEveryOne) {
  writeText(updaters / build::kUpdaterEthernet, "x");
  const UpdatePlan plan =
      planUpdate(inputs(0, {false, false, true, true}), home.path(), {updaters});
  EXPECT_NE(plan.refusal.find("These bank files are missing:"), std::string::npos) << plan.refusal;
  EXPECT_NE(plan.refusal.find((config / "bin" / "bank1.bin").string()), std::string::npos);
  EXPECT_NE(plan.refusal.find((config / "bin" / "bank3.bin").string()), std::string::npos);
  EXPECT_NE(plan.refusal.find((config / "bin" / "bank2.bin").string()), std::string::npos);
  EXPECT_TRUE(plan.program.empty());
}

TEST_F(PlanFixture, MissingFirmwareIsAQuestionAndMissingUpdaterARefusal) {
  compile(0);
  const UpdatePlan noUpdater = planUpdate(inputs(0), home.path(), {updaters});
  EXPECT_NE(noUpdater.refusal.find(std::string("The updater ") + build::kUpdaterEthernet +
                                   " is not installed"),
            std::string::npos)
      << noUpdater.refusal;
  EXPECT_NE(noUpdater.refusal.find(updaters.string()), std::string::npos);

  writeText(updaters / build::kUpdaterEthernet, "x");
  writeText(home.path() / "MASTER" / "SimX00.sim", "firmware");
  const UpdatePlan plan = planUpdate(inputs(0), home.path(), {home.path() / "none", updaters});
  EXPECT_EQ(plan.refusal, "");
  EXPECT_NE(plan.firmwareQuestion.find("This firmware file is not in the MASTER folder"),
            std::string::npos)
      << plan.firmwareQuestion;
  EXPECT_NE(plan.firmwareQuestion.find("SimX00_K64.sim"), std::string::npos);
  EXPECT_EQ(plan.firmwareQuestion.find("SimX00.sim\n"), std::string::npos);
  EXPECT_EQ(plan.program, updaters / build::kUpdaterEthernet);
  EXPECT_EQ(plan.workingDirectory, home.path());
  EXPECT_EQ(plan.descriptorPath, home.path() / "Ethernet_Update.xml");
  EXPECT_NE(plan.descriptorText.find("<IP_Address_Dev>192.168.0.5</IP_Address_Dev>"),
            std::string::npos);
  EXPECT_TRUE(plan.arguments.empty());

  // Without Firmware the missing file does not matter.
  EXPECT_EQ(
      planUpdate(inputs(0, {false, true, true, true}), home.path(), {updaters}).firmwareQuestion,
      "");
}

TEST_F(PlanFixture, CommandLineProductsCheckTheWholeBankFolder) {
  writeText(updaters / (std::string(build::kUpdaterTcpPrefix) + "X07" + build::kUpdaterTcpSuffix),
            "x");
  writeText(home.path() / "MASTER" / "simX07.sim", "firmware");
  writeText(config / "bin" / "bank1.bin", "");
  UpdatePlan plan = planUpdate(inputs(7), home.path(), {updaters});
  EXPECT_NE(plan.refusal.find("This bank file is missing:"), std::string::npos) << plan.refusal;
  EXPECT_NE(plan.refusal.find("bank2.bin"), std::string::npos);
  compile(7);
  plan = planUpdate(inputs(7), home.path(), {updaters});
  EXPECT_EQ(plan.refusal, "");
  EXPECT_EQ(plan.firmwareQuestion, "");
  EXPECT_TRUE(plan.descriptorPath.empty());
  ASSERT_EQ(plan.arguments.size(), 8u);
  EXPECT_EQ(plan.arguments[7], (config / "bin" / "").string());
}

TEST(UpdaterOutcomeMessages, EveryFailureIsReportedAndSuccessShowsWhatTheUpdaterSaid) {
  UpdaterOutcome notStarted;
  notStarted.startError = "No such file or directory";
  EXPECT_EQ(updaterFailure("U.exe", notStarted),
            "The updater U.exe could not be started: No such file or directory.\n"
            "The device was not updated.");

  UpdaterOutcome slow;
  slow.started = true;
  slow.waitedSeconds = 150;
  EXPECT_EQ(updaterFailure("U.exe", slow),
            "The updater U.exe is still running after 150 s. It goes on by itself; check its "
            "window before you use the device.");

  UpdaterOutcome failed;
  failed.started = failed.finished = true;
  failed.exitCode = 3;
  failed.output = "line 1\r\nno answer from 10.0.0.1\r\n\r\n";
  EXPECT_EQ(updaterFailure("U.exe", failed),
            "The updater U.exe ended with error code 3.\n\nline 1\nno answer from 10.0.0.1\n\n"
            "The device may not have been updated completely.");

  UpdaterOutcome crashed = failed;
  crashed.exitCode = -1;
  crashed.output.clear();
  EXPECT_EQ(updaterFailure("U.exe", crashed),
            "The updater U.exe stopped abnormally.\n\nThe device may not have been updated "
            "completely.");

  UpdaterOutcome done;
  done.started = done.finished = true;
  done.exitCode = 0;
  EXPECT_EQ(updaterFailure("U.exe", done), "");
  EXPECT_EQ(updaterSuccess("U.exe", done), "The updater U.exe finished.");
  done.output = "plan\n";
  EXPECT_EQ(updaterSuccess("U.exe", done), "The updater U.exe finished.\n\nplan");
}

TEST(UpdateDeviceName, HardwareCodeOrTheOemModel) {
  EXPECT_EQ(updateDeviceName(0), "HDX00");
  EXPECT_EQ(updateDeviceName(36), "HDX36");
  EXPECT_EQ(updateDeviceName(1018), build::kOemAModel);
  EXPECT_EQ(updateDeviceName(2004), build::kOemBModel);
}

} // namespace
} // namespace tess::test
