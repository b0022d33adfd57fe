// explain: every block with its checksum, every field with its place, value and source; pass
// phrases hidden.

#include <gtest/gtest.h>

#include "compiler/explain.h"
#include "compiler_test_util.h"

namespace tess::test {
namespace {

TEST(Explain, NamesBlocksFieldsAndSourcesAndHidesPassPhrases) {
  TempDir dir;
  writeText(dir.path() / "ParGen.xml", parGenXml({{"SNMP_MapType", "0"},
                                                  {"SNMP_VERSION3", "1"},
                                                  {"SNMP_VER3_USER", "ops"},
                                                  {"SNMP_VER3_SECURITY_LEVEL", "Auth Priv"},
                                                  {"SNMP_VER3_AUTHORITY", "topsecret1"},
                                                  {"SNMP_VER3_PRIVACY", "topsecret2"},
                                                  {"MODBUS_MASTER_TIMEOUT", "321"},
                                                  {"PROFINET_IP1", "10"}}));
  writeText(dir.path() / "ModbusM_SetAccess.xml",
            listXml("EtherNetIP_to_Modbus", {{"Modbus_Read",
                                              {{{"Slave_ID", "7"},
                                                {"Type", "Holding Register"},
                                                {"Address", "0"},
                                                {"NPoint", "4"},
                                                {"PollTime", "100"},
                                                {"MaxError", "0"},
                                                {"Position", "0"},
                                                {"Bit", "0"},
                                                {"Mnemonic", ""}}}}}));
  CompileOptions options;
  options.trace = true;
  const CompileResult r = compileConfiguration(18, dir.path(), options);
  ASSERT_TRUE(r.ok()) << r.error;
  const std::string text = explainText(r.output);
  EXPECT_EQ(text.find("topsecret"), std::string::npos);
  EXPECT_NE(text.find("(hidden)"), std::string::npos);
  EXPECT_NE(text.find("bank.bin: 26656 bytes"), std::string::npos) << text.substr(0, 400);
  EXPECT_NE(text.find("block main parameter block: offset 24576, length 2048, checksum 0x"),
            std::string::npos);
  EXPECT_NE(text.find("(matches)"), std::string::npos);
  EXPECT_EQ(text.find("DOES NOT MATCH"), std::string::npos);
  // The main block's time-out field: offset in the file, width, value, key.
  EXPECT_NE(text.find("24608   4     321 (0x00000141)  <- ParGen.xml MODBUS_MASTER_TIMEOUT"),
            std::string::npos);
  EXPECT_NE(text.find("10.168.0.5  <- ParGen.xml PROFINET_IP1-4"), std::string::npos);
  // The table, slot by slot, with the source row and attribute.
  EXPECT_NE(text.find("slot 0 at offset 26624"), std::string::npos);
  EXPECT_NE(
      text.find("26632   1     7 (0x07)  <- ModbusM_SetAccess.xml row 1 (Modbus_Read) Slave_ID"),
      std::string::npos);
}

} // namespace
} // namespace tess::test
