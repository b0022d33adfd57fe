// Recovering a configuration from its banks: compiling what comes back gives the same bytes, on
// every variant, for seeded configurations; damaged or foreign bank folders are refused with
// nothing written.
#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <set>

#include "compiler/recover.h"
#include "compiler_test_util.h"
#include "filled_configuration.h"
#include "random_configuration.h"
#include "shell/configuration.h"
#include "shell/file_util.h"
#include "tables/can_frames.h"

namespace tess::test {
namespace {

// A list file with rows of any length up to the grid's capacity (now and then all of it).
std::string longList(std::mt19937& random, const ListSchema& schema, Variant variant) {
  TableEnv env;
  env.variant = variant;
  const bool full = std::uniform_int_distribution<int>(0, 9)(random) == 0;
  std::vector<ListSectionText> sections;
  for (const GridDef& grid : schema.grids) {
    ListSectionText section{grid.section, {}};
    const int capacity = std::max(0, grid.capacity(env));
    const int rows =
        full ? capacity : std::uniform_int_distribution<int>(0, std::min(capacity, 12))(random);
    for (int r = 0; r < rows; ++r) {
      Elements row;
      for (const ColumnDef& column : grid.columns)
        row.emplace_back(column.attribute, filledCell(random, column));
      section.rows.push_back(std::move(row));
    }
    sections.push_back(std::move(section));
  }
  return listXml(schema.root, sections, schema.rowElement);
}

// The M-Bus products' variations draw from a generator of their own, so that the other
// variants' configurations stay those the seed gives.
bool meterCoin(int oneIn) {
  static std::mt19937 random(31);
  return std::uniform_int_distribution<int>(1, oneIn)(random) == 1;
}

// Meters and values switched off and scale bytes dropped at random.
std::string variedMeters(std::string xml) {
  const std::pair<std::string, std::string> kSwitches[] = {
      {"Enable_Node=\"1\"", "Enable_Node=\"0\""},
      {"Variabile Enable=\"1\"", "Variabile Enable=\"0\""},
      {"Scale=\"1\"", "Scale=\"0\""}};
  for (const auto& [on, off] : kSwitches)
    for (std::size_t at = xml.find(on); at != std::string::npos; at = xml.find(on, at + 1))
      if (meterCoin(3)) xml.replace(at, on.size(), off);
  return xml;
}

std::map<ProjectFile, std::string> seededConfiguration(Variant variant, std::mt19937& random) {
  std::map<ProjectFile, std::string> files = filledConfiguration(variant, random);
  if (const auto meters = files.find(ProjectFile::MBus); meters != files.end())
    meters->second = variedMeters(meters->second);
  // The variable meter map, now and then without read traps (whose filled rows the checks
  // often refuse).
  if (variant == 21 && meterCoin(2)) {
    std::string& parGen = files[ProjectFile::ParGen];
    if (const std::size_t end = parGen.rfind("</Par_Gen>");
        end != std::string::npos && parGen.find("<SNMP_MAP>") == std::string::npos)
      parGen.insert(end, "<SNMP_MAP>VARIABLE</SNMP_MAP>");
    if (meterCoin(2)) files.erase(ProjectFile::SnmpTrap);
  }
  for (auto& [file, text] : files)
    if (const ListSchema* schema = findTableSchema(file);
        schema && std::uniform_int_distribution<int>(0, 1)(random) == 0)
      text = longList(random, *schema, variant);
  return files;
}

// Values across and beyond the rules' bounds, as the check agreement test makes them.
std::map<ProjectFile, std::string> randomConfiguration(Variant variant, std::mt19937& random) {
  std::map<ProjectFile, std::string> files;
  if (std::uniform_int_distribution<int>(0, 3)(random) != 0)
    files[ProjectFile::ParGen] = randomParGen(random, variant);
  for (ProjectFile file : projectFiles(variant))
    if (const ListSchema* schema = findTableSchema(file);
        schema && std::uniform_int_distribution<int>(0, 2)(random) != 0)
      files[file] = randomList(random, *schema);
  return files;
}

CompileResult compileFiles(Variant variant, std::map<ProjectFile, std::string> files) {
  return compileConfiguration(configurationFromFiles(variant, "c", std::move(files)));
}

bool sameBanks(const CompileOutput& a, const CompileOutput& b) {
  if (a.banks.size() != b.banks.size()) return false;
  for (std::size_t i = 0; i < a.banks.size(); ++i)
    if (a.banks[i].file != b.banks[i].file || a.banks[i].bytes != b.banks[i].bytes) return false;
  return true;
}

std::string canSendFrames(const Elements& row) {
  const ListSchema& schema = canSendFramesSchema();
  return listXml(schema.root, {{"Send_Frames", {row}}}, schema.rowElement);
}

// Configurations that once came back wrong, tried before the seeded ones.
struct Fixture {
  const char* name;
  Variant variant;
  std::map<ProjectFile, std::string> files;
};

std::vector<Fixture> fixtures() {
  return {
      // No ParGen.xml; a Type the checks take as 29-bit that is neither list item, with an
      // identifier above 0x7FF.
      {"send frame of another type, no ParGen.xml",
       15,
       {{ProjectFile::CanSendFrames, canSendFrames({{"Cob_Id", "4096"},
                                                    {"Type", "29"},
                                                    {"Dimension", "2"},
                                                    {"RTR", "N"},
                                                    {"Send_Type", "On Timer"},
                                                    {"Timer_Send", "100"},
                                                    {"Mnemonic", "m"}})}}},
  };
}

TEST(Recover, CompilingTheRecoveredFilesGivesTheSameBanksOnEveryVariant) {
  std::mt19937 random(20261215);
  // Half filled near the bounds, half across them; the checks refuse many, so a variant is tried
  // until it has enough that compile.
  constexpr int kWanted = 12, kAttempts = 160;
  std::cout << "variant: compiled, same bytes, differences named\n";
  int total = 0;
  // Whether compiling the recovered files gives the banks again; false when the original is
  // refused.
  const auto roundTrip = [](Variant v, const std::map<ProjectFile, std::string>& files,
                            const std::string& what, bool* same) {
    const CompileResult original = compileFiles(v, files);
    if (!original.ok()) return false;
    const RecoveredConfiguration r = recoverConfiguration(v, original.output.banks);
    EXPECT_TRUE(r.ok()) << "variant " << v << ": " << r.error;
    if (!r.ok()) return true;
    const CompileResult again = compileFiles(v, r.files);
    const bool equal = again.ok() && sameBanks(original.output, again.output);
    *same = equal;
    // Never silent: a difference is named by the recovery itself.
    if (!equal) {
      EXPECT_FALSE(r.notRecovered.empty()) << "variant " << v << " " << what;
    } else {
      EXPECT_TRUE(r.notRecovered.empty()) << "variant " << v << ": " << r.notRecovered[0];
    }
    EXPECT_TRUE(equal) << "variant " << v << " " << what << ": "
                       << (r.notRecovered.empty() ? again.error : r.notRecovered[0]);
    return true;
  };
  for (const Fixture& f : fixtures()) {
    bool same = false;
    EXPECT_TRUE(roundTrip(f.variant, f.files, f.name, &same)) << f.name << " does not compile";
  }
  for (const VariantInfo& info : allVariants()) {
    const Variant v = info.variant;
    int compiled = 0, same = 0, named = 0;
    // The new configuration first, then seeded ones; those the checks refuse are skipped.
    for (int n = 0; n <= kAttempts && compiled < kWanted; ++n) {
      std::map<ProjectFile, std::string> files;
      if (n > 0) files = n % 2 ? seededConfiguration(v, random) : randomConfiguration(v, random);
      bool equal = false;
      if (!roundTrip(v, files, "configuration " + std::to_string(n), &equal)) continue;
      ++compiled;
      same += equal ? 1 : 0;
      named += equal ? 0 : 1;
    }
    std::cout << v << ": " << compiled << ", " << same << ", " << named << "\n";
    total += compiled;
    EXPECT_GT(compiled, 0) << "variant " << v;
  }
  EXPECT_GT(total, 300); // a few hundred configurations, or the property says little
}

} // namespace
} // namespace tess::test

namespace tess::test {
namespace {

namespace fs = std::filesystem;

// A variant-4 configuration with parameters and Modbus rows compiled through the command line;
// its bank folder is copied to `banks`.
struct CliFixture {
  TempDir home;
  fs::path banks = home.path() / "banks";

  CliFixture() {
    const fs::path dir = home.path() / "PROJECTS" / "plant";
    fs::create_directories(dir);
    writeText(dir / "ParGen.xml", parGenXml({{"PROFINET_IP4", "77"},
                                             {"PROFINET_NAME_STA", "line-3"},
                                             {"MODBUS_MASTER_BAUDRATE", "4"},
                                             {"MODBUS_MASTER_TIMEOUT", "2500"}}));
    const Elements read = {{"Enable", "Y"},    {"Slave_ID", "9"},  {"Type", "Holding Register"},
                           {"Address", "400"}, {"NPoint", "3"},    {"PollTime", "250"},
                           {"MaxError", "5"},  {"Position", "16"}, {"Bit", "0"},
                           {"Swap", "Y"},      {"Swap_Word", "N"}, {"Mnemonic", "flow"}};
    writeText(dir / "ModbusM_SetAccess.xml",
              listXml("EtherNetIP_to_Modbus", {{"Modbus_Read", {read}}, {"Modbus_Write", {}}}));
    const CliRun compiled = cli({"compile", "plant"});
    EXPECT_EQ(compiled.exitCode, 0) << compiled.err;
    fs::copy(dir / "bin", banks);
  }
  CliRun cli(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--home", pathText(home.path()), "--variant", "4"});
    return runCli(args);
  }
};

TEST(RecoverCli, WritesAConfigurationThatCompilesToTheSameBanks) {
  CliFixture f;
  const CliRun r = f.cli({"recover", pathText(f.banks), "again"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("not in the banks: ModbusM_SetAccess.xml: Mnemonic"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("not recovered"), std::string::npos) << r.out;
  const fs::path again = f.home.path() / "PROJECTS" / "again";
  EXPECT_NE(readText(again / "ModbusM_SetAccess.xml").find("Address=\"400\""), std::string::npos);
  ASSERT_EQ(f.cli({"compile", "again"}).exitCode, 0);
  for (const char* bank : {"bank.bin", "bank1.bin", "bank2.bin"})
    EXPECT_EQ(readBytes(again / "bin" / bank), readBytes(f.banks / bank)) << bank;
}

TEST(RecoverCli, RefusesWithNothingWritten) {
  struct Case {
    const char* name;
    void (*damage)(const fs::path& banks);
    const char* target;
    std::vector<const char*> said; // parts of the message
  } cases[] = {
      {"missing file",
       [](const fs::path& b) { fs::remove(b / "bank1.bin"); },
       "new1",
       {"bank1.bin", "is missing"}},
      {"wrong size",
       [](const fs::path& b) { writeText(b / "bank1.bin", readText(b / "bank1.bin") + "xyz"); },
       "new2",
       {"bank1.bin", "holds 2051 bytes", "exactly 2048 bytes"}},
      {"checksum mismatch",
       [](const fs::path& b) {
         std::string bytes = readText(b / "bank1.bin");
         bytes[40] = static_cast<char>(bytes[40] ^ 0x01);
         writeText(b / "bank1.bin", bytes);
       },
       "new3",
       {"bank1.bin", "checksum of its K64 parameter block", "add up to"}},
      {"interrupted compile",
       [](const fs::path& b) { writeText(b / "bank-set.journal", "bank1.bin\n"); },
       "new4",
       {"bank-set.journal", "interrupted"}},
      {"name exists", [](const fs::path&) {}, "plant", {}},
  };
  for (const Case& c : cases) {
    CliFixture f;
    c.damage(f.banks);
    const fs::path target = f.home.path() / "PROJECTS" / c.target;
    const bool existed = fs::exists(target);
    const std::string before = existed ? readText(target / "ParGen.xml") : "";
    const CliRun r = f.cli({"recover", pathText(f.banks), c.target});
    EXPECT_EQ(r.exitCode, 1) << c.name;
    EXPECT_FALSE(r.err.empty()) << c.name;
    for (const char* part : c.said)
      EXPECT_NE(r.err.find(part), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(fs::exists(target), existed) << c.name;
    if (existed) {
      EXPECT_EQ(readText(target / "ParGen.xml"), before) << c.name;
    }
  }
}

TEST(RecoverCli, MissingArgumentsAreAUsageError) {
  CliFixture f;
  EXPECT_EQ(f.cli({"recover", pathText(f.banks)}).exitCode, 2);
}

} // namespace
} // namespace tess::test
