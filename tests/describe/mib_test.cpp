// MIB writer: the whole module for a small access table, product 21 without write objects, and the
// texts that cannot be written.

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

const std::string kReadRows = row("Y", "Int", "Temp") + row("Y", "String", "") +
                              row("N", "Int", "Off") + row("y", "INT", "Alarm");
const std::string kWriteRows = row("Y", "String", "Set") + row(nullptr, "Int", "X");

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
  const MibObjectsResult objects = mibObjects(15, trapFile(kReadRows, kWriteRows));
  ASSERT_EQ(objects.error, "");
  const DescribeResult r = mibFile(objects.objects, kIdentity);
  ASSERT_TRUE(r.ok()) << r.error;

  std::vector<std::string> l = {"GATEWAY DEFINITIONS ::= BEGIN",
                                "IMPORTS",
                                "       MODULE-IDENTITY,OBJECT-TYPE",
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
      "Temp OBJECT-TYPE SYNTAX INTEGER MAX-ACCESS read-only STATUS current DESCRIPTION \"Temp\" "
      "::= { bufferinval 1 }",
      "bufferinval2 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current "
      "DESCRIPTION \"\" ::= { bufferinval 2 }",
      "Alarm OBJECT-TYPE SYNTAX INTEGER MAX-ACCESS read-only STATUS current DESCRIPTION \"Alarm\" "
      "::= { bufferinval 3 }",
      "bufferout OBJECT IDENTIFIER::= { data 5 }"};
  l.insert(l.end(), middle.begin(), middle.end());
  for (const auto& b : blockLines("bufferout", "read-write"))
    l.push_back(b);
  const std::vector<std::string> tail = {
      " bufferoutval OBJECT IDENTIFIER::= { bufferout 9 }",
      "Set OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current DESCRIPTION "
      "\"Set\" ::= { bufferoutval 1 }",
      "traps OBJECT IDENTIFIER::= { application 2 }",
      " trapsval OBJECT IDENTIFIER::= { traps 1 }",
      "trapval1 NOTIFICATION-TYPE SYNTAX INTEGER MAX-ACCESS read-only STATUS current DESCRIPTION "
      "\"Temp\" ::= { trapsval 1 }",
      "trapval2 NOTIFICATION-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current "
      "DESCRIPTION \"\" ::= { trapsval 2 }",
      "trapval3 NOTIFICATION-TYPE SYNTAX INTEGER MAX-ACCESS read-only STATUS current DESCRIPTION "
      "\"Alarm\" ::= { trapsval 3 }",
      "END"};
  l.insert(l.end(), tail.begin(), tail.end());
  std::string expected;
  for (const auto& line : l)
    expected += line + "\r\n";
  EXPECT_EQ(r.bytes, expected);
}

TEST(Mib, MBusProductHasNoWriteObjects) {
  const MibObjectsResult objects = mibObjects(21, trapFile(kReadRows, kWriteRows));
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
  const DescribeResult r = generateMib(15, dir.path());
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_NE(r.bytes.find(" bufferinval OBJECT IDENTIFIER::= { bufferin 9 }\r\nbufferout OBJECT"),
            std::string::npos);
  const std::string end = " trapsval OBJECT IDENTIFIER::= { traps 1 }\r\nEND\r\n";
  EXPECT_EQ(r.bytes.substr(r.bytes.size() - end.size()), end);
}

struct BadCase {
  const char* description;
  bool ok;
  const char* bytes; // as written (8-bit) when ok
};

class MibTexts : public ::testing::TestWithParam<BadCase> {};

TEST_P(MibTexts, DescriptionsStayOnOneQuotedLine) {
  MibObjects objects;
  objects.read.push_back({GetParam().description, true});
  const DescribeResult r = mibFile(objects, kIdentity);
  EXPECT_EQ(r.ok(), GetParam().ok) << r.error;
  if (r.ok())
    EXPECT_NE(
        r.bytes.find(std::string("DESCRIPTION \"") + GetParam().bytes + "\" ::= { bufferinval 1 }"),
        std::string::npos);
  else
    EXPECT_NE(r.error.find("SNMP read object 1"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Texts, MibTexts,
                         ::testing::Values(BadCase{"Temp", true, "Temp"},
                                           BadCase{"Temp\xC3\xA9", true, "Temp\xE9"},
                                           BadCase{"Say \"hi\"", false, ""},
                                           BadCase{"two\nlines", false, ""},
                                           BadCase{"\xE4\xB8\x80", false, ""}));

} // namespace
} // namespace tess
