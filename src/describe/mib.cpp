#include "describe/mib.h"

#include <cctype>

#include "build_settings.h"
#include "shell/text_util.h"

namespace tess {
namespace {

bool hasWriteList(Variant v) { return v != 21; }

std::string syntax(const MibObject& o) { return o.isInteger ? "INTEGER" : "OCTET STRING"; }

void readSection(const ListFile& file, const char* name, std::vector<MibObject>& out) {
  const ListSection* s = file.section(name);
  if (!s) return;
  for (const ListRow& row : s->rows) {
    const std::string* enable = row.find("Enable");
    if (!enable || toUpper(*enable) != "Y") continue;
    out.push_back({row.value("Description"), toUpper(row.value("Type")) == "INT"});
  }
}

} // namespace

MibObjectsResult mibObjects(Variant variant, const ListReadResult& file) {
  MibObjectsResult result;
  if (!file.exists) return result;
  if (!file.ok()) {
    result.error = file.error;
    return result;
  }
  readSection(file.file, "SNMP_Trap_Read", result.objects.read);
  if (hasWriteList(variant)) readSection(file.file, "SNMP_Trap_Write", result.objects.write);
  return result;
}

MibObjectsResult readMibObjects(Variant variant, const std::filesystem::path& configFolder) {
  return mibObjects(variant, readListFile(configFolder / projectFileName(ProjectFile::SnmpTrap),
                                          {"SNMP_Trap_Read", "SNMP_Trap_Write"}));
}

MibIdentity mibIdentity() {
  MibIdentity id;
  id.enterpriseNumber = build::kMibEnterpriseNumber;
  id.webAddress = build::kWebAddress;
  id.contactLines.push_back(build::kVendorName);
  for (const std::string& part : split(build::kContactAddress, ','))
    if (!trim(part).empty()) id.contactLines.push_back(trimmed(part));
  id.contactLines.push_back(std::string("E-mail: ") + build::kContactEmail);
  for (char ch : std::string(build::kVendorWord))
    id.rootName += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return id;
}

DescribeResult mibFile(const MibObjects& objects, const MibIdentity& id) {
  // Every text that goes between double quotes must keep the quotes and the line intact.
  std::string problem = checkQuotedText(id.webAddress, "The vendor web address");
  for (size_t i = 0; problem.empty() && i < id.contactLines.size(); ++i)
    problem = checkQuotedText(id.contactLines[i], "The vendor contact text");
  const std::pair<const std::vector<MibObject>*, const char*> lists[] = {
      {&objects.read, "SNMP read"}, {&objects.write, "SNMP write"}};
  for (const auto& [list, label] : lists)
    for (size_t i = 0; problem.empty() && i < list->size(); ++i)
      problem = checkQuotedText((*list)[i].description, std::string("The description of ") + label +
                                                            " object " + std::to_string(i + 1));
  if (!problem.empty()) return DescribeResult::failure(problem + " The MIB file was not written.");

  const std::string& root = id.rootName;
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
                                "    ORGANIZATION \"" + id.webAddress + "\"",
                                "    CONTACT-INFO"};
  for (size_t i = 0; i < id.contactLines.size(); ++i)
    l.push_back("\t" + std::string(i == 0 ? "\"" : "") + id.contactLines[i] +
                (i + 1 == id.contactLines.size() ? "\"" : ""));
  if (id.contactLines.empty()) l.push_back("\t\"\"");
  const std::vector<std::string> rest = {"    DESCRIPTION",
                                         "\t\"MIB objects for agent module \"",
                                         "    REVISION     \"201701310000Z\"",
                                         "    DESCRIPTION",
                                         "\t\"Corrected notification \"",
                                         "    REVISION     \"200202060000Z\"",
                                         "    DESCRIPTION",
                                         "\t\"First draft\"",
                                         "    ::= { " + root + " 2 }"};
  l.insert(l.end(), rest.begin(), rest.end());

  std::string padded = root;
  padded.append(root.size() < 16 ? 16 - root.size() : 1, ' ');
  l.push_back(padded + "OBJECT IDENTIFIER ::= { enterprises " + id.enterpriseNumber + " }");
  l.push_back("gateway OBJECT IDENTIFIER::= { " + root + " 1 }");
  l.push_back("application OBJECT IDENTIFIER::= { gateway 1 }");
  l.push_back("data OBJECT IDENTIFIER::= { application 1 }");

  l.push_back("hellostring OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only  STATUS current  "
              "DESCRIPTION \"\" ::= { data 1}");
  l.push_back("countin  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-only  STATUS current  "
              "DESCRIPTION \"\" ::= { data 2}");
  l.push_back("countout  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-write STATUS current  "
              "DESCRIPTION \"\" ::= { data 3}");

  auto blocks = [&l](const std::string& base, int dataNumber, const char* access) {
    l.push_back(base + " OBJECT IDENTIFIER::= { data " + std::to_string(dataNumber) + " }");
    for (int n = 1; n <= 8; ++n) {
      const std::string k = std::to_string(n);
      l.push_back(base + "blk" + k + " OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS " + access +
                  " STATUS current DESCRIPTION \"data block n." + k + "\" ::= { " + base + " " + k +
                  " }");
    }
    l.push_back(" " + base + "val OBJECT IDENTIFIER::= { " + base + " 9 }");
  };
  auto values = [&l](const std::vector<MibObject>& list, const std::string& parent,
                     const char* access) {
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string k = std::to_string(i + 1);
      const MibObject& o = list[i];
      const std::string name = o.description.empty() ? parent + k : o.description;
      l.push_back(name + " OBJECT-TYPE SYNTAX " + syntax(o) + " MAX-ACCESS " + access +
                  " STATUS current DESCRIPTION \"" + o.description + "\" ::= { " + parent + " " +
                  k + " }");
    }
  };
  blocks("bufferin", 4, "read-only");
  values(objects.read, "bufferinval", "read-only");
  blocks("bufferout", 5, "read-write");
  values(objects.write, "bufferoutval", "read-write");

  l.push_back("traps OBJECT IDENTIFIER::= { application 2 }");
  l.push_back(" trapsval OBJECT IDENTIFIER::= { traps 1 }");
  for (size_t i = 0; i < objects.read.size(); ++i) {
    const std::string k = std::to_string(i + 1);
    const MibObject& o = objects.read[i];
    l.push_back("trapval" + k + " NOTIFICATION-TYPE SYNTAX " + syntax(o) +
                " MAX-ACCESS read-only STATUS current DESCRIPTION \"" + o.description +
                "\" ::= { trapsval " + k + " }");
  }
  l.push_back("END");
  return eightBitFile(l);
}

DescribeResult generateMib(Variant variant, const std::filesystem::path& configFolder) {
  const MibObjectsResult objects = readMibObjects(variant, configFolder);
  if (!objects.error.empty()) return DescribeResult::failure(objects.error);
  return mibFile(objects.objects, mibIdentity());
}

} // namespace tess
