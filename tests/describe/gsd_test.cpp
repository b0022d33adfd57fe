// GSD writer: the whole file for one product, the module split, the name rule and the refusals.

#include <gtest/gtest.h>

#include "describe/gsd.h"
#include "support/test_support.h"

namespace tess {
namespace {

const GsdIdentity kIdentity{"Acme", {"Street 1", "12345 Town"}, "+1", "+2", "a@b.c", "0x0ABC"};

// A header box line: ";* " + text, blanks, then "*" as the 85th character.
std::string box(const std::string& text) {
  std::string line = ";* " + text;
  return line + std::string(84 - line.size(), ' ') + "*";
}

std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines)
    out += l + "\r\n";
  return out;
}

std::vector<std::string> modulePart(const std::string& bytes) {
  const size_t begin = bytes.find(";==== Module-Definition-List");
  const size_t end = bytes.find("EndSlotDefinition");
  std::vector<std::string> out;
  std::string part = bytes.substr(begin, end - begin);
  size_t pos = part.find("\r\n", part.find("\r\n") + 2) + 4; // skip the title and separator lines
  pos = part.find("\r\n", pos - 2) + 2;                      // and the blank after them
  while (pos < part.size()) {
    const size_t e = part.find("\r\n", pos);
    out.push_back(part.substr(pos, e - pos));
    pos = e + 2;
  }
  return out;
}

TEST(Gsd, WritesTheWholeFileForTheSnmpAgentProduct) {
  // Product 23: PROFIBUS_SLAVE_NB_OUT 100 is the input, PROFIBUS_SLAVE_NB_IN 10 the output.
  const ParGenFile parGen =
      parseParGen("<Par_Gen><PROFIBUS_SLAVE_NB_IN>10</PROFIBUS_SLAVE_NB_IN>"
                  "<PROFIBUS_SLAVE_NB_OUT>100</PROFIBUS_SLAVE_NB_OUT></Par_Gen>");
  const DescribeResult r = gsdFile(23, gsdSizes(23, parGen), kIdentity);
  ASSERT_TRUE(r.ok()) << r.error;
  const std::string sep85 =
      ";====================================================================================";
  const std::string sep86 =
      ";=====================================================================================";
  const std::string sep79 =
      ";==============================================================================";
  const std::string expected = crlf({
      ";",
      ";******************** PROFIBUS Slave / SNMP Agent - Converter ***********************",
      ";* ================================================================================ *",
      ";*                                                                                  *",
      ";* Vendor:   Acme                                                                   *",
      ";*           Street 1                                                               *",
      ";*           12345 Town                                                             *",
      ";* Tel. : +1                                                                        *",
      ";* FAX. : +2                                                                        *",
      ";* eMail: a@b.c                                                                     *",
      ";*                                                                                  *",
      ";* ================================================================================ *",
      ";*                                                                                  *",
      ";* Function:       PROFIBUS Slave / SNMP Agent - Converter                          *",
      ";*                                                                                  *",
      ";*                                                                                  *",
      ";* Order Number : HDX23-A1                                                          *",
      ";*                                                                                  *",
      ";*                                                                                  *",
      ";************************************************************************************",
      "",
      "",
      "#Profibus_DP",
      "",
      "",
      sep85,
      ";==== Prm-Text-Def-List =============================================================",
      sep85,
      "",
      "PrmText=1",
      "Text(0)=\"disable\"",
      "Text(1)=\"enable\"",
      "EndPrmText",
      "",
      "PrmText  = 2",
      "Text(0)  = \"clock up\"",
      "Text(1)  = \"clock down\"",
      "EndPrmText",
      "",
      "PrmText  = 3",
      "Text(1)  = \"10\"",
      "Text(2)  = \"20\"",
      "Text(3)  = \"30\"",
      "Text(4)  = \"40\"",
      "Text(5)  = \"50\"",
      "EndPrmText",
      "",
      "",
      sep86,
      ";==== Ext-User-Prm-Data-Def-List =====================================================",
      sep86,
      "",
      "ExtUserPrmData=1 \"[SlotNumber]\"",
      "Unsigned8 0 0-32",
      "EndExtUserPrmData",
      "",
      "ExtUserPrmData=2 \"Diagnostic Alarm\"",
      "Bit(0) 0 0-1",
      "Prm_Text_Ref=1",
      "EndExtUserPrmData",
      "",
      "ExtUserPrmData=3 \"Process Alarm\"",
      "Bit(1) 0 0-1",
      "Prm_Text_Ref=1",
      "EndExtUserPrmData",
      "",
      "ExtUserPrmData=4 \"Counter mode\"",
      "Unsigned8 0 0-1",
      "Prm_Text_Ref=2",
      "EndExtUserPrmData",
      "",
      "ExtUserPrmData=5 \"Counter timebase (ms)\"",
      "Unsigned8 1 1-5",
      "Prm_Text_Ref=3",
      "EndExtUserPrmData",
      "",
      "ExtUserPrmData=6 \"Counter high-limit\"",
      "Unsigned16 65535 0-65535",
      "EndExtUserPrmData",
      "",
      "ExtUserPrmData=7 \"Counter low-limit\"",
      "Unsigned16 0 0-65535",
      "EndExtUserPrmData",
      "",
      "",
      sep86,
      ";==== General DP Keywords ============================================================",
      sep86,
      "",
      "GSD_Revision = 5",
      "Vendor_Name = \"Acme\"",
      "Model_Name = \"HDX23\"",
      "Revision = \"1.00\"",
      "Ident_Number = 0x0ABC",
      "Protocol_Ident = 0",
      "Station_Type = 0",
      "FMS_supp = 0",
      "Hardware_Release = \"V1.00\"",
      "Software_Release = \"V1.00\"",
      "Redundancy = 0",
      "Repeater_Ctrl_Sig = 2",
      "24V_Pins = 0",
      "",
      "",
      sep79,
      ";==== Supported baudrates =====================================================",
      sep79,
      "",
      "9.6_supp = 1",
      "19.2_supp = 1",
      "45.45_supp = 1",
      "93.75_supp = 1",
      "187.5_supp = 1",
      "500_supp = 1",
      "1.5M_supp = 1",
      "3M_supp = 1",
      "6M_supp = 1",
      "12M_supp = 1",
      "",
      "MaxTsdr_9.6=15",
      "MaxTsdr_19.2=15",
      "MaxTsdr_45.45=15",
      "MaxTsdr_93.75=15",
      "MaxTsdr_187.5=15",
      "MaxTsdr_500=15",
      "MaxTsdr_1.5M=20",
      "MaxTsdr_3M=35",
      "MaxTsdr_6M=50",
      "MaxTsdr_12M=95",
      "",
      "",
      sep79,
      ";==== Slave specific values ===================================================",
      sep79,
      "",
      "OrderNumber=\"HDX23\"",
      "Slave_Family = 9@Acme@HDX23",
      "Implementation_Type = \"VPC3+\"",
      "Info_Text=\"Acme: PROFIBUS Slave / SNMP Agent - Converter\"",
      "Bitmap_Device = \"DPV0_1N\"",
      "Bitmap_SF=\"DPV0_1S\"",
      "",
      "Freeze_Mode_supp=1",
      "Sync_Mode_supp=1",
      "Fail_Safe=1",
      "Auto_Baud_supp=1",
      "Set_Slave_Add_supp=0",
      "",
      "Min_Slave_Intervall=6",
      "",
      "Modular_Station=1",
      "Max_Module=3",
      "Modul_Offset=1",
      "Max_Input_Len=100",
      "Max_Output_Len=10",
      "Max_Data_Len=110",
      "Max_Diag_Data_Len=15",
      "",
      "WD_Base_1ms_supp = 1",
      "Publisher_supp = 1",
      "",
      sep79,
      ";==== User-Prm-Data ===========================================================",
      sep79,
      "",
      "Max_User_Prm_Data_Len = 12",
      "Ext_User_Prm_Data_Const(0)= 0x00,0x00,0x00",
      "",
      sep79,
      ";==== Modulstatus =============================================================",
      sep79,
      "",
      "Unit_Diag_Area = 24 - 25",
      "Value(1)= \"Slot 1: Module error\"",
      "Value(2)= \"Slot 1: Wrong module\"",
      "Value(3)= \"Slot 1: No module\"",
      "Unit_Diag_Area_End",
      "Unit_Diag_Area = 26 - 27",
      "Value(1)= \"Slot 2: Module error\"",
      "Value(2)= \"Slot 2: Wrong module\"",
      "Value(3)= \"Slot 2: No module\"",
      "Unit_Diag_Area_End",
      "",
      "",
      sep79,
      ";==== Module-Definition-List ==================================================",
      sep79,
      "",
      "Module= \"DI  (PORT1)    \" 0x42,0x3F,0x00,0x01",
      "1",
      "EndModule",
      "Module= \"DI  (PORT2)    \" 0x42,0x23,0x00,0x02",
      "2",
      "EndModule",
      "Module= \"DO  (PORT3)    \" 0x82,0x09,0x00,0x03",
      "3",
      "EndModule",
      "",
      "",
      "",
      "SlotDefinition",
      "Slot(1) = \"Slot 1\" 1 1",
      "Slot(2) = \"Slot 2\" 2 2",
      "Slot(3) = \"Slot 3\" 3 3",
      "EndSlotDefinition",
      "",
      "",
      "",
      "",
  });
  EXPECT_EQ(r.bytes, expected);
  // The box lines are 85 characters, the separators 85, 86 and 79.
  EXPECT_EQ(box("x").size(), 85u);
  EXPECT_EQ(sep85.size(), 85u);
  EXPECT_EQ(sep86.size(), 86u);
  EXPECT_EQ(sep79.size(), 79u);
}

TEST(Gsd, PlainProfinetProductUsesTheSizesTheOtherWay) {
  const ParGenFile parGen =
      parseParGen("<Par_Gen><PROFIBUS_SLAVE_NB_IN>10</PROFIBUS_SLAVE_NB_IN>"
                  "<PROFIBUS_SLAVE_NB_OUT>100</PROFIBUS_SLAVE_NB_OUT></Par_Gen>");
  const DescribeResult r = gsdFile(3, gsdSizes(3, parGen), kIdentity);
  ASSERT_TRUE(r.ok());
  EXPECT_NE(r.bytes.find("\r\nMax_Input_Len=10\r\nMax_Output_Len=100\r\n"), std::string::npos);
  EXPECT_EQ(r.bytes.find(";\r\n;********************* PROFINET / PROFIBUS Slave - Converter "
                         "************************\r\n"),
            0u);
  EXPECT_NE(r.bytes.find(box("Function:       PROFINET / PROFIBUS Slave - Converter")),
            std::string::npos);
  EXPECT_NE(r.bytes.find(box("Order Number : HDX03-A1")), std::string::npos);
  EXPECT_NE(r.bytes.find("Model_Name = \"HDX03\""), std::string::npos);
  EXPECT_NE(r.bytes.find("Info_Text=\"Acme: PROFINET / PROFIBUS Slave - Converter\""),
            std::string::npos);
}

struct SplitCase {
  long long input, output;
  std::vector<std::string> modules; // module lines, then slots
};

class GsdModules : public ::testing::TestWithParam<SplitCase> {};

TEST_P(GsdModules, SplitsIntoModulesOfAtMost64Bytes) {
  const SplitCase& c = GetParam();
  const DescribeResult r = gsdFile(23, {c.input, c.output}, kIdentity);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(modulePart(r.bytes), c.modules);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, GsdModules,
    ::testing::Values(
        SplitCase{64,
                  0,
                  {"Module= \"DI  (PORT1)    \" 0x42,0x3F,0x00,0x01", "1", "EndModule", "", "", "",
                   "SlotDefinition", "Slot(1) = \"Slot 1\" 1 1"}},
        SplitCase{0,
                  128,
                  {"Module= \"DO  (PORT1)    \" 0x82,0x3F,0x00,0x01", "1", "EndModule",
                   "Module= \"DO  (PORT2)    \" 0x82,0x3F,0x00,0x02", "2", "EndModule", "", "", "",
                   "SlotDefinition", "Slot(1) = \"Slot 1\" 1 1", "Slot(2) = \"Slot 2\" 2 2"}},
        SplitCase{65,
                  1,
                  {"Module= \"DI  (PORT1)    \" 0x42,0x3F,0x00,0x01", "1", "EndModule",
                   "Module= \"DI  (PORT2)    \" 0x42,0x00,0x00,0x02", "2", "EndModule",
                   "Module= \"DO  (PORT3)    \" 0x82,0x00,0x00,0x03", "3", "EndModule", "", "", "",
                   "SlotDefinition", "Slot(1) = \"Slot 1\" 1 1", "Slot(2) = \"Slot 2\" 2 2",
                   "Slot(3) = \"Slot 3\" 3 3"}},
        SplitCase{0, 0, {"", "", "", "SlotDefinition"}}));

TEST(Gsd, MissingSizeKeysGiveNoModules) {
  const DescribeResult r = gsdFile(3, gsdSizes(3, parseParGen("<Par_Gen/>")), kIdentity);
  ASSERT_TRUE(r.ok());
  EXPECT_NE(r.bytes.find("Max_Module=0\r\n"), std::string::npos);
  EXPECT_NE(r.bytes.find("Max_Data_Len=0\r\n"), std::string::npos);
  EXPECT_EQ(r.bytes.find("\r\nModule="), std::string::npos);
}

struct NameCase {
  const char* chosen;
  const char* expected;
};

class GsdName : public ::testing::TestWithParam<NameCase> {};

TEST_P(GsdName, AppendsTheExtensionUnlessPresent) {
  EXPECT_EQ(gsdFileName(GetParam().chosen), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rule, GsdName,
                         ::testing::Values(NameCase{"/x/slave", "/x/slave.gsd"},
                                           NameCase{"/x/slave.gsd", "/x/slave.gsd"},
                                           NameCase{"/x/SLAVE.GsD", "/x/SLAVE.GsD"},
                                           NameCase{"/x/slave.gsdx", "/x/slave.gsdx.gsd"},
                                           NameCase{"/x/slave.txt", "/x/slave.txt.gsd"},
                                           NameCase{"gsd", "gsd.gsd"}));

TEST(Gsd, RefusesWithoutParGen) {
  test::TempDir dir;
  const LanguageTable lang;
  EXPECT_EQ(gsdPrecondition(dir.path(), lang),
            "Error! Please set the Set Communication Parameter before to create the GSD file");
  EXPECT_EQ(generateGsd(23, dir.path(), lang).error, lang[336]);
  test::writeText(dir.path() / "ParGen.xml",
                  "<Par_Gen><PROFIBUS_SLAVE_NB_IN>5</PROFIBUS_SLAVE_NB_IN></Par_Gen>");
  EXPECT_EQ(gsdPrecondition(dir.path(), lang), "");
  const DescribeResult r = generateGsd(23, dir.path(), lang);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_NE(r.bytes.find("Max_Output_Len=5\r\n"), std::string::npos);
}

TEST(Gsd, VendorNameIsWrittenIn8BitOrRefused) {
  GsdIdentity id = kIdentity;
  id.vendorName = "Caf\xC3\xA9";
  DescribeResult r = gsdFile(3, {1, 1}, id);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_NE(r.bytes.find("Vendor_Name = \"Caf\xE9\"\r\n"), std::string::npos);
  EXPECT_NE(r.bytes.find(";* Vendor:   Caf\xE9" + std::string(67, ' ') + "*\r\n"),
            std::string::npos);

  id.vendorName = "A \"B\"";
  r = gsdFile(3, {1, 1}, id);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error.find("double quote"), std::string::npos);

  id.vendorName =
      "A\xE2\x82\xAC\xE4\xB8\x80"; // euro sign fits the code page, the CJK sign does not
  r = gsdFile(3, {1, 1}, id);
  EXPECT_FALSE(r.ok());
}

} // namespace
} // namespace tess

namespace tess {
namespace {

TEST(EightBitText, KeepsTheLineStructure) {
  DescribeResult r = eightBitFile({"a\tb", "\xC3\xA9\xE2\x82\xAC"});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.bytes, "a\tb\r\n\xE9\x80\r\n");
  r = eightBitFile({"ok", "two\rlines"});
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error.find("Line 2"), std::string::npos);
  EXPECT_FALSE(eightBitFile({"\xFF"}).ok()); // not UTF-8
}

} // namespace
} // namespace tess
