// What compile refuses: everything the checks refuse, with their message, and every value that
// would not fit its field; and the banks replaced as one set.
#include <gtest/gtest.h>

#include "compiler/configuration_check.h"
#include "compiler_test_util.h"
#include "params/par_gen_descriptors.h"
#include "params/par_gen_model.h"
#include "shell/file_util.h"

namespace tess::test {
namespace {

// Rows count from 1, and so does badRow, which gives that row a Dimension of 300 instead of 8.
// With badRow 0 no row matches and all of them keep 8. Cob_Id is the row number, so no two rows
// share one.
std::string canFrameRows(int count, int badRow) {
  std::vector<Elements> rows;
  for (int r = 1; r <= count; ++r)
    rows.push_back({{"Cob_Id", std::to_string(r)},
                    {"Type", "2.0A (11 bits)"},
                    {"Dimension", r == badRow ? "300" : "8"},
                    {"TimeOut", "0"},
                    {"Mnemonic", ""}});
  return listXml("PROFINET_to_Receive_CAN", {{"Receive_Frames", rows}});
}

// The first pass runs in an empty folder, so check and compile must both accept a configuration of
// which no file exists yet.
TEST(CompileHardening, ANewConfigurationOfEveryVariantPassesItsChecksAndCompiles) {
  const LanguageTable lang;
  for (const VariantInfo& info : allVariants()) {
    TempDir dir;
    EXPECT_EQ(firstConfigurationFailure(info.variant, lang, dir.path()), "") << info.variant;
    EXPECT_TRUE(compileConfiguration(info.variant, dir.path()).ok()) << info.variant;
    // The same after Set Communication saved its defaults, with the one value it asks for: the
    // user of the SNMP version 3 agent, which has no default.
    ParGenValues values = newConfigurationValues(info.variant);
    // The value is set just for variants that know the parameter; for the others the defaults are
    // written unchanged.
    if (findDescriptor(info.variant, "SNMP_VER3_USER")) values.set("SNMP_VER3_USER", "ops");
    // A failed write ends the test here. The folder would otherwise still be empty, and the second
    // pass would merely repeat the first.
    ASSERT_TRUE(writeParGen(dir.path() / "ParGen.xml", info.variant, values));
    EXPECT_EQ(firstConfigurationFailure(info.variant, lang, dir.path()), "") << info.variant;
    const CompileResult r = compileConfiguration(info.variant, dir.path());
    EXPECT_TRUE(r.ok()) << info.variant << ": " << r.error;
  }
}

// Compile refuses with the check's own message whatever the check refuses.
TEST(CompileHardening, CompileRefusesWhatTheChecksRefuseWithTheirMessage) {
  // The large numbers sit one past a type's limit: 4294967296 is 2^32, and 9223372036854775808 is
  // 2^63, one more than a signed 64-bit integer holds. The last case puts its bad frame at row
  // 550, behind the 500 rows the table holds.
  struct Case {
    const char* name;
    Variant variant;
    std::string parGen; // empty: no ParGen.xml
    std::string canRows;
  } cases[] = {
      {"IpPartMinusOne", 0, parGenXml({{"PROFINET_IP1", "-1"}}), ""},
      {"IpPartBeyond32Bits", 0, parGenXml({{"PROFINET_IP4", "4294967296"}}), ""},
      {"NbInMinusOne", 0, parGenXml({{"PROFINET_NB_IN", "-1"}}), ""},
      {"PortMinusOne", 0, parGenXml({{"PROFINET_PORT", "-1"}}), ""},
      {"HugeDiagnosticAddress", 0,
       parGenXml({{"PROFINET_ENABLE_DIAGNOSTIC", "1"},
                  {"PROFINET_DIAGNOSTIC_ADDRESS", "9223372036854775808"}}),
       ""},
      {"CanDimension300", 0, "", canFrameRows(3, 2)},
      {"CanRowBeyondTheTable", 0, "", canFrameRows(550, 550)},
  };
  const LanguageTable lang;
  for (const Case& c : cases) {
    TempDir dir;
    // An empty text means the file is not written at all, which is different from writing an empty
    // file. Each case has its own folder, so nothing is left over from the one before.
    if (!c.parGen.empty()) writeText(dir.path() / "ParGen.xml", c.parGen);
    if (!c.canRows.empty()) writeText(dir.path() / "CAN_Rec_Frames.xml", c.canRows);
    const std::string check = firstConfigurationFailure(c.variant, lang, dir.path());
    // Must hold for the comparison below to mean anything: if neither the check nor the compile
    // objected, two empty messages would be equal.
    EXPECT_NE(check, "") << c.name;
    const CompileResult r = compileConfiguration(c.variant, dir.path());
    EXPECT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error, check) << c.name;
  }
}

TEST(CompileHardening, ARowBeyondTheTableIsReportedNotCut) {
  TempDir dir;
  // One row over the limit of 500, with badRow 0 so that each row is good by itself and the row
  // count is the only thing left to refuse.
  writeText(dir.path() / "CAN_Rec_Frames.xml", canFrameRows(501, 0));
  const CompileResult r = compileConfiguration(0, dir.path());
  EXPECT_NE(r.error.find("holds 501 rows"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("the table holds 500"), std::string::npos) << r.error;
}

// Where no check covers a value, the compile names file, row and attribute instead of wrapping.
TEST(CompileHardening, AValueThatDoesNotFitItsFieldIsRefusedNamingItsPlace) {
  // 70000 and 99999 are above 65535, the largest 16-bit value, -1 is below any unsigned range, and
  // 4294967296 is 2^32, one more than 32 bits hold.
  struct Case {
    const char* attribute;
    const char* value;
  } cases[] = {
      {"Address", "70000"}, {"NPoint", "99999"}, {"Slave_ID", "-1"}, {"PollTime", "4294967296"}};
  for (const Case& c : cases) {
    // A complete row of small values. The loop below replaces the one attribute under test, so a
    // refusal can come from that value alone.
    Elements row = {{"Slave_ID", "1"}, {"Type", "Holding Register"},
                    {"Address", "0"},  {"NPoint", "1"},
                    {"PollTime", "0"}, {"MaxError", "0"},
                    {"Position", "0"}, {"Bit", "0"}};
    for (auto& [key, value] : row)
      if (key == c.attribute) value = c.value;
    TempDir dir;
    writeText(dir.path() / "ModbusM_SetAccess.xml",
              listXml("EtherNetIP_to_Modbus", {{"Modbus_Read", {row}}, {"Modbus_Write", {}}}));
    const CompileResult r = compileConfiguration(4, dir.path());
    ASSERT_FALSE(r.ok()) << c.attribute;
    // Either outcome is accepted, depending on whether a check covers the attribute. If the check
    // passes, the compile's own message must name the place; if it refuses, the compile must
    // repeat its text, so a check added later does not break this test.
    const std::string check = firstConfigurationFailure(4, LanguageTable(), dir.path());
    if (check.empty())
      EXPECT_NE(r.error.find(std::string("ModbusM_SetAccess.xml, section Modbus_Read, row 1, "
                                         "attribute ") +
                             c.attribute + ": " + c.value + " does not fit its field"),
                std::string::npos)
          << r.error;
    else
      EXPECT_EQ(r.error, check);
  }
}

// A bank that cannot be replaced leaves every old bank as it was, and no temporary behind.
TEST(CompileHardening, BanksAreReplacedAsOneSet) {
  // The folder named bank2.bin cannot be replaced by a file, which makes the write fail in the
  // middle of the set. The old banks lie on both sides of it, so a bank replaced before the
  // failure would show up as changed text in bank1.bin or bank3.bin.
  TempDir dir;
  const auto bin = dir.path() / "bin";
  std::filesystem::create_directories(bin / "bank2.bin"); // a folder where bank2.bin goes
  writeText(bin / "bank1.bin", "old bank 1");
  writeText(bin / "bank3.bin", "old bank 3");
  const CompileResult r = compileConfiguration(0, dir.path());
  ASSERT_TRUE(r.ok()) << r.error;
  std::vector<std::filesystem::path> written;
  const std::string error = writeBanks(r.output, bin, &written);
  EXPECT_NE(error.find("bank2.bin"), std::string::npos) << error;
  // The list must stay empty on failure, so a caller never takes part of the set as written.
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(readText(bin / "bank1.bin"), "old bank 1");
  EXPECT_EQ(readText(bin / "bank3.bin"), "old bank 3");
  // The three entries are bank1.bin, bank3.bin and the bank2.bin folder. A temporary left behind,
  // or a newly written bank.bin, would raise the count.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(bin))
    ++entries;
  EXPECT_EQ(entries, 3);
}

TEST(CompileHardening, AWriteErrorKeepsTheSystemsReason) {
  std::string error;
  // The parent folder does not exist, so the failure comes from the system and its own text has to
  // reach the caller through error.
  EXPECT_FALSE(writeFileAtomic("/nonexistent-folder/bank1.bin", "x", &error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

} // namespace
} // namespace tess::test
