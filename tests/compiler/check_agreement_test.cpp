// `check` passes exactly when `compile` writes the banks, and refuses with the same message: both
// commands run on a table of hand-broken configurations (one fault each) and on configurations
// from a seeded generator that fills ParGen.xml and the list files near and beyond their bounds.
#include <gtest/gtest.h>

#include <random>

#include "compiler_test_util.h"
#include "params/par_gen_descriptors.h"
#include "random_configuration.h"
#include "shell/configuration.h"
#include "shell/file_util.h"
#include "tables/table_registry.h"

namespace tess::test {
namespace {

struct Outcome {
  bool passed = false;
  std::string message; // the refusal, without the commands' own framing
};

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Both commands on PROJECTS/NAME of the home folder.
std::pair<Outcome, Outcome> checkAndCompile(const std::filesystem::path& home, Variant variant,
                                            const std::string& name) {
  const std::vector<std::string> common = {"--home", pathText(home), "--variant",
                                           std::to_string(variant)};
  auto run = [&](const std::string& command) {
    std::vector<std::string> args = common;
    args.push_back(command);
    args.push_back(name);
    return runCli(args);
  };
  const CliRun check = run("check");
  const CliRun compile = run("compile");
  Outcome c{check.exitCode == 0, firstLine(check.err)};
  Outcome k{compile.exitCode == 0, firstLine(compile.err)};
  const std::string prefix = "error: ";
  if (k.message.rfind(prefix, 0) == 0) k.message.erase(0, prefix.size());
  return {c, k};
}

std::filesystem::path newConfiguration(const std::filesystem::path& home, const std::string& name,
                                       const std::map<ProjectFile, std::string>& files) {
  const std::filesystem::path dir = home / "PROJECTS" / name;
  std::filesystem::create_directories(dir);
  for (const auto& [file, text] : files)
    writeText(dir / projectFileName(file), text);
  return dir;
}

TEST(CheckAgreement, HandBrokenConfigurationsAreRefusedByBothWithOneMessage) {
  struct Case {
    const char* name;
    Variant variant;
    std::map<ProjectFile, std::string> files;
    const char* refusal; // part of the message; empty: both pass
  } cases[] = {
      {"PortBelowItsField", 11,
       {{ProjectFile::ParGen,
         parGenXml({{"PROFINET_PORT", "-2"}, {"PROFINET_DIAGNOSTIC_ADDRESS", "70000"}})}},
       "PROFINET_PORT"},
      {"IpPartAboveAByte", 0, {{ProjectFile::ParGen, parGenXml({{"PROFINET_IP1", "256"}})}}, ""},
      {"CanDimensionAboveEight", 0,
       {{ProjectFile::CanRecFrames,
         listXml("PROFINET_to_Receive_CAN", {{"Receive_Frames",
                                              {{{"Cob_Id", "1"},
                                                {"Type", "2.0A (11 bits)"},
                                                {"Dimension", "9"},
                                                {"TimeOut", "0"},
                                                {"Mnemonic", ""}}}}})}},
       "Error row 1"},
      {"MalformedListFile", 4, {{ProjectFile::ModbusSetAccess, "<EtherNetIP_to_Modbus><Modbus_"}},
       "not well-formed"},
      {"MalformedParGen", 8, {{ProjectFile::ParGen, "<Par_Gen><PROFINET_IP1>"}}, "well-formed"},
      {"SdoSubIndex255", 8,
       {{ProjectFile::SdoServer,
         listXml("PROFINET_to_CANopen_SDO_Server",
                 {{"SDO_Read",
                   {{{"Index", "0x2000"},
                     {"SubIndex", "255"},
                     {"NByte", "1"},
                     {"Address_B1", "0"},
                     {"Address_B2", "1"},
                     {"Address_B3", "2"},
                     {"Address_B4", "3"},
                     {"Mnemonic", ""}}}},
                  {"SDO_Write", {}}})}},
       "sub-index 255 is reserved"},
      {"TooManyMBusMeters", 10, {{ProjectFile::MBus, ""}}, "255"},
      {"NothingWrong", 6, {}, ""},
  };
  // 256 polled meters: more than the network image holds.
  std::string meters = "<M_Bus>";
  for (int i = 0; i < 256; ++i)
    meters += "<Nodo Enable_Node=\"1\" ID_Primary=\"" + std::to_string(i % 250) +
              "\" ID_Secondary=\"" + std::to_string(10000000 + i) +
              "\" Descrizione=\"m\" Send_SND_NKE=\"0\"><Variabile Enable=\"1\" Desc=\"v\" "
              "Type=\"0\" Fun_Field=\"0\" Dim=\"1\"/></Nodo>";
  meters += "</M_Bus>";
  for (Case& c : cases)
    if (c.files.count(ProjectFile::MBus)) c.files[ProjectFile::MBus] = meters;

  TempDir home;
  for (const Case& c : cases) {
    newConfiguration(home.path(), c.name, c.files);
    const auto [check, compile] = checkAndCompile(home.path(), c.variant, c.name);
    EXPECT_EQ(check.passed, compile.passed) << c.name << "\ncheck: " << check.message
                                            << "\ncompile: " << compile.message;
    EXPECT_EQ(check.message, compile.message) << c.name;
    if (*c.refusal) {
      EXPECT_FALSE(check.passed) << c.name;
      EXPECT_NE(check.message.find(c.refusal), std::string::npos) << c.name << ": "
                                                                  << check.message;
    }
  }
}

TEST(CheckAgreement, RandomConfigurationsOfEveryVariantAgree) {
  std::mt19937 random(20261215);
  TempDir home;
  const auto variants = allVariants();
  int passed = 0;
  constexpr int kConfigurations = 240;
  for (int n = 0; n < kConfigurations; ++n) {
    const Variant variant = variants[static_cast<size_t>(n) % variants.size()].variant;
    std::map<ProjectFile, std::string> files;
    if (std::uniform_int_distribution<int>(0, 3)(random) != 0)
      files[ProjectFile::ParGen] = randomParGen(random, variant);
    for (ProjectFile file : projectFiles(variant))
      if (const ListSchema* schema = findTableSchema(file);
          schema && std::uniform_int_distribution<int>(0, 2)(random) != 0)
        files[file] = randomList(random, *schema);
    const std::string name = "r" + std::to_string(n);
    newConfiguration(home.path(), name, files);
    const auto [check, compile] = checkAndCompile(home.path(), variant, name);
    EXPECT_EQ(check.passed, compile.passed)
        << name << " (variant " << variant << ")\ncheck: " << check.message
        << "\ncompile: " << compile.message;
    EXPECT_EQ(check.message, compile.message) << name << " (variant " << variant << ")";
    passed += check.passed ? 1 : 0;
  }
  // Both outcomes must be well represented, or the property says little.
  EXPECT_GT(passed, kConfigurations / 10);
  EXPECT_LT(passed, kConfigurations * 9 / 10);
}

} // namespace
} // namespace tess::test
