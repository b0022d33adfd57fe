// Compile families: the files of every variant, checksums, repeatability and the failure paths.

#include <gtest/gtest.h>

#include <map>

#include "compiler_test_util.h"

namespace tess::test {
namespace {

using Files = std::map<std::string, std::size_t>;

// The files and lengths of every variant for a configuration without table rows.
const std::map<Variant, Files>& emptyConfigurationFiles() {
  static const std::map<Variant, Files> f = {
      {0, {{"bank1.bin", 2048}, {"bank2.bin", 0}, {"bank3.bin", 2048}}},
      {1, {{"bank.bin", 16384}}},
      {2, {{"bank.bin", 2048}}},
      {3, {{"bank.bin", 2048}}},
      {4, {{"bank.bin", 2048}, {"bank1.bin", 2048}, {"bank2.bin", 0}}},
      {5, {{"bank.bin", 2048}}},
      {6, {{"bank1.bin", 2048}, {"bank2.bin", 32768}, {"bank3.bin", 2048}}},
      {7, {{"bank1.bin", 2048}, {"bank2.bin", 32768}}},
      {8, {{"bank1.bin", 2560}, {"bank2.bin", 57344}, {"bank3.bin", 2048}, {"bank4.bin", 57856}}},
      {9, {{"bank.bin", 2048}, {"bank_K64.bin", 2048}}},
      {10, {{"bank.bin", 2083}, {"bank1.bin", 2048}, {"bank2.bin", 35}, {"bank3.bin", 0}}},
      {11, {{"bank1.bin", 2048}, {"bank2.bin", 30720}, {"bank3.bin", 2048}}},
      {12, {{"bank.bin", 2048}, {"bank1.bin", 2048}}},
      {13, {{"bank.bin", 2048}, {"bank1.bin", 2048}}},
      {14, {{"bank1.bin", 2048}, {"bank2.bin", 32768}}},
      {15, {{"bank1.bin", 26624}, {"bank2.bin", 0}}},
      {16, {{"bank.bin", 26624}}},
      {17,
       {{"bank.bin", 26624},
        {"bank1.bin", 2048},
        {"bank1_K64.bin", 2048},
        {"bank2_K64.bin", 24576}}},
      {18, {{"bank.bin", 26624}, {"bank1.bin", 2048}, {"bank2.bin", 24576}}},
      {19, {{"bank.bin", 57344}}},
      {20, {{"bank.bin", 26624}}},
      {21, {{"bank.bin", 2083}, {"bank1.bin", 2048}, {"bank2.bin", 35}, {"bank3.bin", 0}}},
      {22, {{"bank.bin", 2560}}},
      {23, {{"bank.bin", 2048}}},
      {24, {{"bank1.bin", 2048}, {"bank2.bin", 57344}}},
      {25, {{"bank.bin", 2048}}},
      {26, {{"bank.bin", 2048}}},
      {27, {{"bank1.bin", 2048}, {"bank2.bin", 0}}},
      {28, {{"bank1.bin", 2048}, {"bank2.bin", 32768}}},
      {29, {{"bank1.bin", 2048}, {"bank2.bin", 512}}},
      {30, {{"bank.bin", 26624}}},
      {31, {{"bank.bin", 2048}}},
      {32, {{"bank1.bin", 26624}, {"bank2.bin", 32768}}},
      {33, {{"bank1.bin", 27136}, {"bank2.bin", 57344}}},
      {34, {{"bank1.bin", 26624}, {"bank2.bin", 0}}},
      {35, {{"bank.bin", 2048}, {"bank1.bin", 2048}, {"bank2.bin", 24576}}},
      {36, {{"bank.bin", 2048}, {"bank_K64.bin", 2048}}},
      {37, {{"bank.bin", 26624}}},
      {1018, {{"bank.bin", 26624}, {"bank1.bin", 2048}, {"bank2.bin", 24576}}},
      {2004, {{"bank.bin", 2048}, {"bank1.bin", 2048}, {"bank2.bin", 0}}},
  };
  return f;
}

Files filesIn(const std::filesystem::path& bin) {
  Files out;
  for (const auto& entry : std::filesystem::directory_iterator(bin))
    out[entry.path().filename().string()] = static_cast<std::size_t>(entry.file_size());
  return out;
}

TEST(CompileFamilies, EveryVariantWritesItsFilesWithTheirLengths) {
  for (const VariantInfo& v : allVariants()) {
    SCOPED_TRACE("variant " + std::to_string(v.variant));
    ASSERT_TRUE(emptyConfigurationFiles().count(v.variant));
    TempDir dir;
    compileAndWrite(v.variant, dir.path());
    EXPECT_EQ(filesIn(dir.path() / "bin"), emptyConfigurationFiles().at(v.variant));
  }
}

TEST(CompileFamilies, EveryParameterBlockCarriesItsByteSum) {
  for (const VariantInfo& v : allVariants()) {
    SCOPED_TRACE("variant " + std::to_string(v.variant));
    TempDir dir;
    writeText(dir.path() / "ParGen.xml", parGenXml({{"PROFINET_NAME_STA", "station-ü"},
                                                    {"SNMP_VERSION3", "1"},
                                                    {"SNMP_VER3_USER", "operator"},
                                                    {"PROFINET_IP4", "77"}}));
    const CompileResult r = compileConfiguration(v.variant, dir.path());
    ASSERT_TRUE(r.ok()) << r.error;
    int blocks = 0;
    for (const BankImage& bank : r.output.banks)
      for (const BlockInfo& b : bank.blocks) {
        if (!isParameterBlock(b.kind)) continue;
        ++blocks;
        ASSERT_EQ(b.length, 2048u);
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < 2044; ++i)
          sum += bank.bytes[b.offset + i];
        EXPECT_EQ(le(bank.bytes, b.offset + 2044, 4), sum) << bank.file;
        if (b.kind == BlockKind::Main) {
          for (std::size_t i = 712; i < 1912; ++i)
            ASSERT_EQ(bank.bytes[b.offset + i], 0) << i;
        }
      }
    EXPECT_GT(blocks, 0);
  }
}

TEST(CompileFamilies, StationNameKeepsTheLowByteOfEachCharacter) {
  TempDir dir;
  writeText(dir.path() / "ParGen.xml", parGenXml({{"PROFINET_NAME_STA", "\xC3\xBC-x"}})); // "ü-x"
  compileAndWrite(2, dir.path());
  const auto b = readBytes(dir.path() / "bin" / "bank.bin");
  EXPECT_EQ(le(b, 680, 4), 0x00782DFCu);
}

TEST(CompileFamilies, TwoCompilesGiveIdenticalBytes) {
  TempDir dir;
  writeText(dir.path() / "ParGen.xml", parGenXml({{"CAN_BAUDRATE", "4"}}));
  writeText(dir.path() / "CAN_Rec_Frames.xml",
            listXml("PROFINET_to_Receive_CAN", {{"Receive_Frames",
                                                 {{{"Cob_Id", "1"},
                                                   {"Type", "2.0A (11 bits)"},
                                                   {"Dimension", "1"},
                                                   {"TimeOut", "0"},
                                                   {"Mnemonic", ""}}}}}));
  const CompileResult a = compileConfiguration(0, dir.path());
  const CompileResult b = compileConfiguration(0, dir.path());
  ASSERT_TRUE(a.ok() && b.ok());
  ASSERT_EQ(a.output.banks.size(), b.output.banks.size());
  for (std::size_t i = 0; i < a.output.banks.size(); ++i)
    EXPECT_EQ(a.output.banks[i].bytes, b.output.banks[i].bytes);
}

TEST(CompileFamilies, Variant36SharesVariant9AndSaysSo) {
  TempDir dir;
  const CompileResult r = compileConfiguration(36, dir.path());
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.output.remarks.size(), 1u);
  EXPECT_NE(r.output.remarks[0].find("variant 9"), std::string::npos);
  const CompileResult nine = compileConfiguration(9, dir.path());
  ASSERT_EQ(r.output.banks.size(), nine.output.banks.size());
  for (std::size_t i = 0; i < r.output.banks.size(); ++i)
    EXPECT_EQ(r.output.banks[i].bytes, nine.output.banks[i].bytes);
}

struct FailureCase {
  const char* name;
  Variant variant;
  const char* file;
  std::string content;
  std::vector<const char*> mentions; // what the message names (a check: row and field)
};

class CompileFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CompileFailure, StopsWithAClearMessageAndWritesNothing) {
  const FailureCase& c = GetParam();
  TempDir dir;
  writeText(dir.path() / c.file, c.content);
  writeText(dir.path() / "bin" / "bank1.bin", "old");
  const CompileResult r = compileConfiguration(c.variant, dir.path());
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.output.banks.empty());
  for (const char* m : c.mentions)
    EXPECT_NE(r.error.find(m), std::string::npos) << r.error << " lacks " << m;
  EXPECT_EQ(readText(dir.path() / "bin" / "bank1.bin"), "old");
  EXPECT_EQ(filesIn(dir.path() / "bin").size(), 1u);
}

const std::vector<FailureCase>& failureCases() {
  static const std::vector<FailureCase> c = {
      {"CobIdNotANumber",
       0,
       "CAN_Rec_Frames.xml",
       listXml("PROFINET_to_Receive_CAN", {{"Receive_Frames",
                                            {{{"Cob_Id", "1"},
                                              {"Type", "2.0A (11 bits)"},
                                              {"Dimension", "1"},
                                              {"TimeOut", "0"},
                                              {"Mnemonic", ""}},
                                             {{"Cob_Id", "0xZZ"},
                                              {"Type", "2.0A (11 bits)"},
                                              {"Dimension", "1"},
                                              {"TimeOut", "0"},
                                              {"Mnemonic", ""}}}}}),
       {"Error row 2!! "}},
      {"TimerSendMissing",
       15,
       "CAN_Send_Frames.xml",
       listXml(
           "PROFINET_to_Send_CAN",
           {{"Send_Frames", {{{"Cob_Id", "1"}, {"Type", "2.0A (11 bits)"}, {"Dimension", "1"}}}}}),
       {"CAN_Send_Frames.xml", "row 1", "has no attribute \"Send_Type\""}},
      {"MalformedListFile",
       27,
       "CAN_Rec_Frames.xml",
       "<PROFINET_to_Receive_CAN><Receive_Frames>",
       {"CAN_Rec_Frames.xml"}},
      {"MalformedParGen", 5, "ParGen.xml", "<Par_Gen><CAN_BAUDRATE>3</Par_Gen>", {"ParGen.xml"}},
      {"ModbusNPointNotANumber",
       4,
       "ModbusM_SetAccess.xml",
       listXml("EtherNetIP_to_Modbus", {{"Modbus_Read", {}},
                                        {"Modbus_Write",
                                         {{{"Slave_ID", "1"},
                                           {"Type", "Coil Status"},
                                           {"Address", "0"},
                                           {"NPoint", "1"},
                                           {"PollTime", "0"},
                                           {"OnChange", "N"},
                                           {"MaxError", "0"},
                                           {"Position", "0"},
                                           {"Bit", "0"},
                                           {"Mnemonic", ""}},
                                          {{"Slave_ID", "1"},
                                           {"Type", "Coil Status"},
                                           {"Address", "0"},
                                           {"NPoint", "ten"},
                                           {"PollTime", "0"},
                                           {"OnChange", "N"},
                                           {"MaxError", "0"},
                                           {"Position", "0"},
                                           {"Bit", "0"},
                                           {"Mnemonic", ""}}}}}),
       {"Error row 2!! ", "[Modbus Write]", "NPoint"}},
      {"TcpAddressWithThreeParts",
       19,
       "ModbusTCPM_SetAccess.xml",
       listXml("PROFINET_Master_to_Modbus_TCP_Master", {{"Modbus_Read",
                                                         {{{"IP_Address", "192.168.1"},
                                                           {"Port", "502"},
                                                           {"Slave_ID", "1"},
                                                           {"Type", "Coil Status"},
                                                           {"Address", "0"},
                                                           {"NPoint", "1"},
                                                           {"PollTime", "0"},
                                                           {"MaxError", "0"},
                                                           {"Position", "0"},
                                                           {"Bit", "0"},
                                                           {"Mnemonic", ""}}}}}),
       {"Error row 1!! ", "[Modbus Read]", "IP Address"}},
      {"TrapOnTimerWithoutTime",
       20,
       "SNMP_Trap.xml",
       listXml("SNMP_Trap", {{"SNMP_Trap_Read",
                              {{{"Enable", "Y"},
                                {"Type", "Int"},
                                {"On_Timer", "Y"},
                                {"Time", ""},
                                {"Position", "0"},
                                {"Bit", "0"},
                                {"NumBits", "1"},
                                {"IP_Address", "1.2.3.4"}}}}}),
       {"SNMP_Trap.xml", "row 1", "Time"}},
      {"PdoCobIdMissing",
       24,
       "PDO_CANopen.xml",
       listXml("EtherNetIP_to_SDO_CANopen",
               {{"Receive_PDO", {{{"Dimension", "1"}, {"Address_B1", "0"}, {"TimeOut", "0"}}}}}),
       {"PDO_CANopen.xml", "row 1", "Receive_PDO", "has no attribute \"COB-ID\""}},
      {"J1939TransmitPgnNotANumber",
       6,
       "J1939_Send_Frames.xml",
       listXml("Receive_J1939",
               {{"", {{{"Priority", "6"}, {"DP", "0"}, {"PGN", "abc"}, {"SA", "0"}}}}}),
       {"row 1!! ", "PGN"}},
      {"DeviceNetInputBytesNotANumber",
       1,
       "DNETM_Net.xml",
       listXml("DNET_Net",
               {{"", {{{"ID", "1"}, {"NB_IN", "x"}, {"NB_OUT", "1"}, {"Mnemonic", ""}}}}}),
       {"row 1!! ", "Number Byte IN"}},
  };
  return c;
}

INSTANTIATE_TEST_SUITE_P(Failures, CompileFailure, ::testing::ValuesIn(failureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompileFamilies, InfoPositionIsReadOnlyUpToTheFrameLength) {
  TempDir dir;
  writeText(dir.path() / "CAN_Rec_Frames.xml",
            listXml("PROFINET_to_Receive_CAN", {{"Receive_Frames",
                                                 {{{"Cob_Id", "1"},
                                                   {"Type", "2.0A (11 bits)"},
                                                   {"Dimension", "2"},
                                                   {"TimeOut", "0"},
                                                   {"Mnemonic", ""}}}}}));
  writeText(dir.path() / "CAN_Rec_Info.xml",
            listXml("Receive_Frames_Info", {{"", {{{"B1", "3"}, {"B2", "bad"}, {"B3", "bad"}}}}}));
  const CompileResult r = compileConfiguration(0, dir.path());
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error.find("CAN_Rec_Info.xml, row 1, attribute B2: 'bad'"), std::string::npos)
      << r.error;
}

TEST(CompileFamilies, ABankThatCannotBeWrittenIsReported) {
  TempDir dir;
  writeText(dir.path() / "bin", "a file where the folder should be");
  const CompileResult r = compileConfiguration(2, dir.path());
  ASSERT_TRUE(r.ok());
  EXPECT_NE(writeBanks(r.output, dir.path() / "bin"), "");
}

TEST(CompileFamilies, AnImageStopsAtItsBufferCapacity) {
  ImageBuffer buffer("bank.bin", 4);
  const std::uint8_t bytes[5] = {};
  buffer.append(std::span<const std::uint8_t>(bytes, 4));
  try {
    buffer.append(std::span<const std::uint8_t>(bytes, 1));
    FAIL() << "no error";
  } catch (const CompileError& e) {
    EXPECT_NE(std::string(e.what()).find("bank.bin"), std::string::npos);
  }
  EXPECT_EQ(buffer.size(), 4u);
}

TEST(CompileFamilies, FullModbusTablesFitTheirBanks) {
  // Variant 4: main block and 1024 entries fill buffer A exactly; variant 18 puts the traps first.
  // Rows as the dialog writes them: the dialog's checks run before the compile.
  std::vector<Elements> rows(512, {{"Slave_ID", "1"},
                                   {"Type", "Holding Register"},
                                   {"Address", "0"},
                                   {"NPoint", "1"},
                                   {"PollTime", "100"},
                                   {"MaxError", "0"},
                                   {"Position", "0"},
                                   {"Bit", "0"},
                                   {"Mnemonic", ""}});
  std::vector<Elements> writes = rows;
  for (Elements& row : writes)
    row.push_back({"OnChange", "N"});
  for (const auto& [variant, length] : {std::pair<Variant, std::size_t>{4, 34816}, {18, 59392}}) {
    TempDir dir;
    writeText(dir.path() / "ModbusM_SetAccess.xml",
              listXml("EtherNetIP_to_Modbus", {{"Modbus_Read", rows}, {"Modbus_Write", writes}}));
    compileAndWrite(variant, dir.path());
    EXPECT_EQ(readBytes(dir.path() / "bin" / "bank.bin").size(), length) << variant;
  }
}

TEST(CompileFamilies, AMissingBinFolderIsCreated) {
  TempDir dir;
  const CompileResult r = compileConfiguration(2, dir.path());
  ASSERT_TRUE(r.ok());
  std::vector<std::filesystem::path> written;
  EXPECT_EQ(writeBanks(r.output, dir.path() / "bin", &written), "");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "bin" / "bank.bin"), 2048u);
}

} // namespace
} // namespace tess::test
