// MIB writer: the whole module for a small access table, product 21 without write objects, and the
// descriptions that cannot name objects.

#include <gtest/gtest.h>

#include "describe/mib.h"
#include "support/test_support.h"

namespace tess {
namespace {

const MibIdentity kIdentity{"4242", "www.acme.example", {"Acme", "Street 1", "a@b.c"}, "acme"};

ListReadResult trapFile(const std::string& readRows, const std::string& writeRows) {
  test::TempDir dir;
  test::writeText(dir.path() / "SNMP_Trap.xml", "<SNMP_Trap><SNMP_Trap_Read>" + readRows +
                                                    "</SNMP_Trap_Read><SNMP_Trap_Write>" +
                                                    writeRows + "</SNMP_Trap_Write></SNMP_Trap>");
  return readListFile(dir.path() / "SNMP_Trap.xml", {"SNMP_Trap_Read", "SNMP_Trap_Write"});
}

std::string row(const char* enable, const char* type, const char* description) {
  std::string r = "<row";
  if (enable) r += std::string(" Enable=\"") + enable + "\"";
  r += std::string(" Community_Name=\"public\" Type=\"") + type +
       "\" Position=\"0\" Description=\"" + description + "\"/>";
  return r;
}

const LanguageTable kLang;

const std::string kReadRows = row("Y", "Int", "temp") + row("Y", "String", "") +
                              row("N", "Int", "Off") + row("y", "INT", "alarm");
const std::string kWriteRows = row("Y", "String", "set") + row(nullptr, "Int", "X");

std::vector<std::string> blockLines(const std::string& base, const std::string& access) {
  std::vector<std::string> l;
  for (int n = 1; n <= 8; ++n) {
    const std::string k = std::to_string(n);
    l.push_back(base + "blk" + k + " OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS " + access +
                " STATUS current DESCRIPTION \"data block n." + k + "\" ::= { " + base + " " + k +
                " }");
  }
  return l;
}

TEST(Mib, WritesTheWholeModule) {
  const MibObjectsResult objects = mibObjects(15, trapFile(kReadRows, kWriteRows), kLang);
  ASSERT_EQ(objects.error, "");
  const DescribeResult r = mibFile(objects.objects, kIdentity);
  ASSERT_TRUE(r.ok()) << r.error;

  std::vector<std::string> l = {"GATEWAY DEFINITIONS ::= BEGIN",
                                "IMPORTS",
                                "       MODULE-IDENTITY,OBJECT-TYPE,NOTIFICATION-TYPE",
                                "         FROM SNMPv2-SMI",
                                "         DisplayString, TimeStamp",
                                "         FROM SNMPv2-TC",
                                "         enterprises",
                                "         FROM RFC1155-SMI;",
                                "",
                                "identity MODULE-IDENTITY",
                                "    LAST-UPDATED \"201701310000Z\"",
                                "    ORGANIZATION \"www.acme.example\"",
                                "    CONTACT-INFO",
                                "\t\"Acme",
                                "\tStreet 1",
                                "\ta@b.c\"",
                                "    DESCRIPTION",
                                "\t\"MIB objects for agent module \"",
                                "    REVISION     \"201701310000Z\"",
                                "    DESCRIPTION",
                                "\t\"Corrected notification \"",
                                "    REVISION     \"200202060000Z\"",
                                "    DESCRIPTION",
                                "\t\"First draft\"",
                                "    ::= { acme 2 }",
                                "acme            OBJECT IDENTIFIER ::= { enterprises 4242 }",
                                "gateway OBJECT IDENTIFIER::= { acme 1 }",
                                "application OBJECT IDENTIFIER::= { gateway 1 }",
                                "data OBJECT IDENTIFIER::= { application 1 }",
                                "hellostring OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only  "
                                "STATUS current  DESCRIPTION \"\" ::= { data 1}",
                                "countin  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-only  "
                                "STATUS current  DESCRIPTION \"\" ::= { data 2}",
                                "countout  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-write "
                                "STATUS current  DESCRIPTION \"\" ::= { data 3}",
                                "bufferin OBJECT IDENTIFIER::= { data 4 }"};
  for (const auto& b : blockLines("bufferin", "read-only"))
    l.push_back(b);
  const std::vector<std::string> middle = {
      " bufferinval OBJECT IDENTIFIER::= { bufferin 9 }",
      "temp OBJECT-TYPE SYNTAX INTEGER MAX-ACCESS read-only STATUS current DESCRIPTION \"temp\" "
      "::= { bufferinval 1 }",
      "bufferinval2 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current "
      "DESCRIPTION \"\" ::= { bufferinval 2 }",
      "alarm OBJECT-TYPE SYNTAX INTEGER MAX-ACCESS read-only STATUS current DESCRIPTION \"alarm\" "
      "::= { bufferinval 3 }",
      "bufferout OBJECT IDENTIFIER::= { data 5 }"};
  l.insert(l.end(), middle.begin(), middle.end());
  for (const auto& b : blockLines("bufferout", "read-write"))
    l.push_back(b);
  const std::vector<std::string> tail = {
      " bufferoutval OBJECT IDENTIFIER::= { bufferout 9 }",
      "set OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current DESCRIPTION "
      "\"set\" ::= { bufferoutval 1 }",
      "traps OBJECT IDENTIFIER::= { application 2 }",
      " trapsval OBJECT IDENTIFIER::= { traps 1 }",
      "trapval1 NOTIFICATION-TYPE OBJECTS { temp } STATUS current DESCRIPTION \"temp\" ::= { "
      "trapsval 1 }",
      "trapval2 NOTIFICATION-TYPE OBJECTS { bufferinval2 } STATUS current DESCRIPTION \"\" ::= { "
      "trapsval 2 }",
      "trapval3 NOTIFICATION-TYPE OBJECTS { alarm } STATUS current DESCRIPTION \"alarm\" ::= { "
      "trapsval 3 }",
      "END"};
  l.insert(l.end(), tail.begin(), tail.end());
  std::string expected;
  for (const auto& line : l)
    expected += line + "\r\n";
  EXPECT_EQ(r.bytes, expected);
}

TEST(Mib, MBusProductHasNoWriteObjects) {
  const MibObjectsResult objects = mibObjects(21, trapFile(kReadRows, kWriteRows), kLang);
  ASSERT_EQ(objects.error, "");
  EXPECT_EQ(objects.objects.read.size(), 3u);
  EXPECT_TRUE(objects.objects.write.empty());
  const DescribeResult r = mibFile(objects.objects, kIdentity);
  ASSERT_TRUE(r.ok());
  EXPECT_NE(r.bytes.find("bufferoutblk8 OBJECT-TYPE"), std::string::npos);
  EXPECT_NE(r.bytes.find(" bufferoutval OBJECT IDENTIFIER::= { bufferout 9 }\r\ntraps OBJECT"),
            std::string::npos);
}

TEST(Mib, WithoutTheTableOnlyTheFixedPartsAreWritten) {
  test::TempDir dir;
  const DescribeResult r = generateMib(15, dir.path(), kLang);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_NE(r.bytes.find(" bufferinval OBJECT IDENTIFIER::= { bufferin 9 }\r\nbufferout OBJECT"),
            std::string::npos);
  const std::string end = " trapsval OBJECT IDENTIFIER::= { traps 1 }\r\nEND\r\n";
  EXPECT_EQ(r.bytes.substr(r.bytes.size() - end.size()), end);
}

// The access table's check, as the dialog words it, refuses a hand-edited table whose
// descriptions cannot name objects.
struct TableCase {
  const char* name;
  Variant variant;
  std::string readRows, writeRows;
  std::string error; // "" = accepted
};

const char* const kReadRule =
    "!! [SNMP Read] Description is not correct (allowed characters are \"a\"..\"z\", \"A\"..\"Z\" "
    "and \"0\"..\"9\"). First character must be a letter and must be lowercase";
const char* const kWriteRule =
    "!! [SNMP Write] Descrtiption is not correct (allowed characters are \"a\"..\"z\", "
    "\"A\"..\"Z\" "
    "and \"0\"..\"9\"). First character must be a letter and must be lowercase";

class MibTables : public ::testing::TestWithParam<TableCase> {};

TEST_P(MibTables, RefuseDescriptionsTheAccessTableRefuses) {
  const TableCase& c = GetParam();
  const MibObjectsResult objects = mibObjects(c.variant, trapFile(c.readRows, c.writeRows), kLang);
  EXPECT_EQ(objects.error, c.error);
  if (objects.error.empty()) {
    EXPECT_TRUE(mibFile(objects.objects, kIdentity).ok());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, MibTables,
    ::testing::Values(
        TableCase{"Blank", 15, row("N", "Int", "off") + row("Y", "Int", "Boiler Temp 1"), "",
                  std::string("Error row 2") + kReadRule},
        TableCase{"UpperCaseFirst", 30, "", row("Y", "Int", "Level"),
                  std::string("Error row 1") + kWriteRule},
        TableCase{"SameInReadAndWrite", 33, row("Y", "Int", "level"), row("Y", "Int", "level"),
                  "Error!! The Descriptions must be all differents"},
        TableCase{"TwoEmpty", 15, row("Y", "Int", "") + row("Y", "String", ""), "",
                  "Error!! The Descriptions must be all differents"},
        TableCase{"DisabledRowsAreNotChecked", 15, row("N", "Int", "Boiler Temp 1"),
                  row("N", "Int", "boiler"), ""},
        TableCase{"MeterNetworkWording", 21, row("Y", "String", "Level"), "",
                  "Error row 1!! Description is not correct (allowed characters are \"a\"..\"z\", "
                  "\"A\"..\"Z\" and \"0\"..\"9\")"},
        TableCase{"MeterNetworkIgnoresWriteRows", 21, row("Y", "String", "level"),
                  row("Y", "String", "level"), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Names the table's check lets through but the module itself defines, and texts no descriptor can
// be, are refused by the writer.
struct NameCase {
  std::vector<std::string> read;
  std::vector<std::string> write;
  std::string error; // "" = written
};

class MibNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(MibNames, AreUniqueDescriptors) {
  MibObjects objects;
  for (const auto& d : GetParam().read)
    objects.read.push_back({d, true});
  for (const auto& d : GetParam().write)
    objects.write.push_back({d, false});
  const DescribeResult r = mibFile(objects, kIdentity);
  EXPECT_EQ(r.error, GetParam().error);
}

const std::string k64(64, 'a');

INSTANTIATE_TEST_SUITE_P(
    Names, MibNames,
    ::testing::Values(
        NameCase{{"temp9", k64}, {"x1"}, ""},
        NameCase{{"countin"},
                 {},
                 "The description \"countin\" of SNMP read object 1 names an object the MIB module "
                 "already has; give it another description in the SNMP access table. The MIB file "
                 "was not written."},
        NameCase{{"bufferinval2", ""},
                 {},
                 "The description \"bufferinval2\" of SNMP read object 1 names an object the MIB "
                 "module already has; give it another description in the SNMP access table. The "
                 "MIB file was not written."},
        NameCase{{"a"},
                 {"trapval1"},
                 "The description \"trapval1\" of SNMP write object 1 names an object the MIB "
                 "module already has; give it another description in the SNMP access table. The "
                 "MIB file was not written."},
        NameCase{{},
                 {"enterprises"},
                 "The description \"enterprises\" of SNMP write object 1 names an object the MIB "
                 "module already has; give it another description in the SNMP access table. The "
                 "MIB file was not written."},
        NameCase{{"acme"},
                 {},
                 "The description \"acme\" of SNMP read object 1 names an object the MIB module "
                 "already has; give it another description in the SNMP access table. The MIB file "
                 "was not written."},
        NameCase{{"ok", k64 + "a"},
                 {},
                 "The description \"" + k64 +
                     "a\" of SNMP read object 2 is no MIB object name (a lower-case letter, then "
                     "letters and digits, at most 64 characters). The MIB file was not written."},
        NameCase{
            {"Temp"},
            {},
            "The description \"Temp\" of SNMP read object 1 is no MIB object name (a lower-case "
            "letter, then letters and digits, at most 64 characters). The MIB file was not "
            "written."},
        NameCase{{},
                 {"say\"hi"},
                 "The description \"say\"hi\" of SNMP write object 1 is no MIB object name (a "
                 "lower-case letter, then letters and digits, at most 64 characters). The MIB file "
                 "was not written."}));

} // namespace
} // namespace tess
