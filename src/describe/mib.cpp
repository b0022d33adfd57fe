/*
 * Turns the enabled rows of the SNMP access table into the text of an SMIv2 module. generateMib
 * has mibObjects select and check the rows, then hands them with the identity from the build
 * settings to mibFile, which checks names and quoted texts before it lays out the lines. Errors
 * travel as text: an empty string means success, and the first problem found ends the run. An
 * object's place in its list becomes its number in the module, so list order must be kept from
 * reading to writing.
 */
#include "describe/mib.h"

#include <cctype>
#include <set>
#include <tuple>

#include "build_settings.h"
#include "describe/messages.h"
#include "shell/text_util.h"
#include "tables/snmp_trap.h"
#include "tables/table_text.h"

namespace tess {
namespace {

bool hasWriteList(Variant v) { return v != 21; }

std::string syntax(const MibObject& o) { return o.isInteger ? "INTEGER" : "OCTET STRING"; }

// Keeps the table's row number beside the object because disabled rows are skipped: if rows 1 and
// 2 are disabled, the first kept object has index 0 but row 3, and a message must name row 3.
struct MibRow {
  MibObject object;
  int row = 0; // 1-based, as the access table numbers its rows
};

// Appends to out in file order. A missing section adds nothing and is no error, a row without
// Enable counts as disabled, and a Type other than INT, in upper or lower case, makes an octet
// string.
void readSection(const ListFile& file, const char* name, std::vector<MibRow>& out) {
  const ListSection* s = file.section(name);
  if (!s) return;
  for (size_t i = 0; i < s->rows.size(); ++i) {
    const ListRow& row = s->rows[i];
    const std::string* enable = row.find("Enable");
    if (!enable || toUpper(*enable) != "Y") continue;
    out.push_back(
        {{row.value("Description"), toUpper(row.value("Type")) == "INT"}, static_cast<int>(i) + 1});
  }
}

// The access table's own description check over the enabled rows, with its messages: the name
// rule per row, read page first, then that all descriptions differ. Variant 21 edits its list in
// the meter network's access dialog and has that dialog's messages.
std::string checkDescriptions(Variant variant, const std::vector<MibRow>& read,
                              const std::vector<MibRow>& write, const LanguageTable& lang) {
  const bool meterNetwork = variant == 21;
  const std::string& prefix = lang[meterNetwork ? 1933 : 1060];
  // The write page is empty for variant 21, since mibObjects does not read it there, so 1079 needs
  // no second number.
  const std::pair<const std::vector<MibRow>*, int> pages[] = {{&read, meterNetwork ? 1936 : 1077},
                                                              {&write, 1079}};
  for (const auto& [rows, message] : pages)
    for (const MibRow& r : *rows)
      if (!isAlnumName(r.object.description, true)) return rowMessage(prefix, r.row, lang[message]);
  // One set spans both pages, so a read description repeated on the write page is refused too. The
  // comparison is exact: "speedA" and "speeda" differ.
  std::set<std::string> seen;
  for (const auto& [rows, message] : pages)
    for (const MibRow& r : *rows)
      if (!seen.insert(r.object.description).second) return lang[meterNetwork ? 1938 : 1080];
  return {};
}

constexpr size_t kMaxNameLength = 64; // longest descriptor SMIv2 allows

bool isObjectName(const std::string& name) {
  return !name.empty() && name.size() <= kMaxNameLength && isAlnumName(name, true);
}

// An object without a description is named by its parent and 1-based place: the third such read
// object becomes bufferinval3. Reservation, definition and notification all call this, so the
// three agree on the name.
std::string objectName(const MibObject& o, const std::string& parent, size_t i) {
  return o.description.empty() ? parent + std::to_string(i + 1) : o.description;
}

// Descriptions become object names beside the module's own: each must be a descriptor and name
// nothing else the module defines or imports.
std::string checkObjectNames(const MibObjects& objects, const MibIdentity& id) {
  // These are names mibFile writes or imports by itself; a fixed object added there needs its name
  // here as well. Imported names that start with a capital are left out, as a description must
  // start in lower case.
  std::set<std::string> taken = {"identity", id.rootName,   "gateway",    "application",
                                 "data",     "hellostring", "countin",    "countout",
                                 "bufferin", "bufferinval", "bufferout",  "bufferoutval",
                                 "traps",    "trapsval",    "enterprises"};
  for (int n = 1; n <= 8; ++n) {
    taken.insert("bufferinblk" + std::to_string(n));
    taken.insert("bufferoutblk" + std::to_string(n));
  }
  // Just as many trapval names are reserved as there are notifications: with two read objects,
  // trapval3 stays free for a description.
  for (size_t i = 0; i < objects.read.size(); ++i)
    taken.insert("trapval" + std::to_string(i + 1));
  const std::tuple<const std::vector<MibObject>*, const char*, const char*> lists[] = {
      {&objects.read, "bufferinval", "SNMP read"}, {&objects.write, "bufferoutval", "SNMP write"}};
  // Generated names are reserved before any description is tested, so list order does not matter:
  // if read object 1 is described as "bufferinval2" and object 2 has no description, object 1 is
  // refused.
  for (const auto& [list, parent, label] : lists)
    for (size_t i = 0; i < list->size(); ++i)
      if ((*list)[i].description.empty()) taken.insert(objectName((*list)[i], parent, i));
  for (const auto& [list, parent, label] : lists)
    for (size_t i = 0; i < list->size(); ++i) {
      const std::string& name = (*list)[i].description;
      if (name.empty()) continue;
      // The number given is the place among the enabled objects, not the table row that
      // checkDescriptions reports.
      const std::string what = std::string("The description \"") + name + "\" of " + label +
                               " object " + std::to_string(i + 1);
      if (!isObjectName(name))
        return what + " is no MIB object name (a lower-case letter, then letters and digits, at "
                      "most 64 characters).";
      // The insert both tests and reserves, so a description used twice is caught here too, even
      // across the two lists.
      if (!taken.insert(name).second)
        return what + " names an object the MIB module already has; give it another description "
                      "in the SNMP access table.";
    }
  return {};
}

} // namespace

// A missing table gives empty lists without an error, and the module then has its fixed objects
// alone. The lists are filled after the last check, so a result with an error carries no objects.
MibObjectsResult mibObjects(Variant variant, const ListReadResult& file,
                            const LanguageTable& lang) {
  MibObjectsResult result;
  if (!file.exists) return result;
  if (!file.ok()) {
    result.error = file.error;
    return result;
  }
  // The limit counts disabled rows as well, and applies to both sections even for variant 21,
  // whose write section is not read afterwards.
  const std::size_t maxRows = static_cast<std::size_t>(snmpTrapSchema().grids[0].rows);
  for (const char* name : {"SNMP_Trap_Read", "SNMP_Trap_Write"})
    if (const ListSection* s = file.file.section(name); s && s->rows.size() > maxRows) {
      // The parentheses make the second operand a std::string; two character arrays cannot be
      // added.
      result.error = "SNMP_Trap.xml" + (msg::kHoldsMoreThan + std::to_string(maxRows)) +
                     " rows in " + name + msg::kMibNotWritten;
      return result;
    }
  std::vector<MibRow> read;
  std::vector<MibRow> write;
  readSection(file.file, "SNMP_Trap_Read", read);
  if (hasWriteList(variant)) readSection(file.file, "SNMP_Trap_Write", write);
  result.error = checkDescriptions(variant, read, write, lang);
  if (!result.error.empty()) return result;
  for (const MibRow& r : read)
    result.objects.read.push_back(r.object);
  for (const MibRow& r : write)
    result.objects.write.push_back(r.object);
  return result;
}

MibObjectsResult readMibObjects(Variant variant, const std::filesystem::path& configFolder,
                                const LanguageTable& lang) {
  // The row count passed is one above the limit mibObjects tests, leaving room for the row that
  // makes the table too long. generateMib passes the same count.
  return mibObjects(variant,
                    readListFile(configFolder / projectFileName(ProjectFile::SnmpTrap),
                                 {"SNMP_Trap_Read", "SNMP_Trap_Write"}, "row",
                                 static_cast<std::size_t>(snmpTrapSchema().grids[0].rows) + 1),
                    lang);
}

MibIdentity mibIdentity() {
  MibIdentity id;
  id.enterpriseNumber = build::kMibEnterpriseNumber;
  id.webAddress = build::kWebAddress;
  id.contactLines.push_back(build::kVendorName);
  // Blank pieces of the address are dropped: "Street 1, , City" gives two contact lines.
  for (const std::string& part : split(build::kContactAddress, ','))
    if (!trim(part).empty()) id.contactLines.push_back(trimmed(part));
  id.contactLines.push_back(std::string("E-mail: ") + build::kContactEmail);
  // The cast to unsigned char is needed because tolower is undefined for negative char values.
  for (char ch : std::string(build::kVendorWord))
    id.rootName += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return id;
}

DescribeResult mibFile(const MibObjects& objects, const MibIdentity& id) {
  // Every text that goes between double quotes must keep the quotes and the line intact.
  std::string problem = checkQuotedText(id.webAddress, "The vendor web address");
  // The loop stops at the first problem, so a later line that passes cannot overwrite the message.
  for (size_t i = 0; problem.empty() && i < id.contactLines.size(); ++i)
    problem = checkQuotedText(id.contactLines[i], "The vendor contact text");
  if (problem.empty()) problem = checkObjectNames(objects, id);
  if (!problem.empty()) return DescribeResult::failure(problem + " The MIB file was not written.");

  const std::string& root = id.rootName;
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
                                "    ORGANIZATION \"" + id.webAddress + "\"",
                                "    CONTACT-INFO"};
  // The contact lines form one quoted text: the first opens the quote and the last closes it, and
  // a single line does both.
  for (size_t i = 0; i < id.contactLines.size(); ++i)
    l.push_back("\t" + std::string(i == 0 ? "\"" : "") + id.contactLines[i] +
                (i + 1 == id.contactLines.size() ? "\"" : ""));
  // CONTACT-INFO needs a text even when there are no lines.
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
  // Pads the name to 16 columns: six letters get ten spaces. A name of 16 or more still gets one
  // space, which keeps it apart from the next word.
  padded.append(root.size() < 16 ? 16 - root.size() : 1, ' ');
  // The root comes after the identity entry below it because SMIv2 wants MODULE-IDENTITY right
  // after the imports; a name may be used before its definition.
  l.push_back(padded + "OBJECT IDENTIFIER ::= { enterprises " + id.enterpriseNumber + " }");
  l.push_back("gateway OBJECT IDENTIFIER::= { " + root + " 1 }");
  l.push_back("application OBJECT IDENTIFIER::= { gateway 1 }");
  l.push_back("data OBJECT IDENTIFIER::= { application 1 }");

  // Managers address objects by number, so these keep data 1 to 3, and the two buffers below take
  // 4 and 5.
  l.push_back("hellostring OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only  STATUS current  "
              "DESCRIPTION \"\" ::= { data 1}");
  l.push_back("countin  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-only  STATUS current  "
              "DESCRIPTION \"\" ::= { data 2}");
  l.push_back("countout  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-write STATUS current  "
              "DESCRIPTION \"\" ::= { data 3}");

  // Writes the buffer node, its blocks as 1 to 8 and the parent of the value objects as 9. Block 3
  // of bufferin is thus data 4.3, and the first read value is data 4.9.1. The names built here
  // must match those reserved in checkObjectNames.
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
  // Numbers follow the list, not the table: disabling row 2 of three enabled rows moves row 3 from
  // number 3 to 2. The parent must be the "val" node that blocks wrote for the same buffer.
  auto values = [&l](const std::vector<MibObject>& list, const std::string& parent,
                     const char* access) {
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string k = std::to_string(i + 1);
      const MibObject& o = list[i];
      // The description goes between quotes without checkQuotedText because checkObjectNames has
      // already limited it to a valid object name or nothing.
      l.push_back(objectName(o, parent, i) + " OBJECT-TYPE SYNTAX " + syntax(o) + " MAX-ACCESS " +
                  access + " STATUS current DESCRIPTION \"" + o.description + "\" ::= { " + parent +
                  " " + k + " }");
    }
  };
  blocks("bufferin", 4, "read-only");
  values(objects.read, "bufferinval", "read-only");
  blocks("bufferout", 5, "read-write");
  values(objects.write, "bufferoutval", "read-write");

  l.push_back("traps OBJECT IDENTIFIER::= { application 2 }");
  l.push_back(" trapsval OBJECT IDENTIFIER::= { traps 1 }");
  // Read object and notification share their number, so trapval2 carries read object 2. An unnamed
  // object is found by passing objectName the same parent as above.
  for (size_t i = 0; i < objects.read.size(); ++i) {
    const std::string k = std::to_string(i + 1);
    const MibObject& o = objects.read[i];
    // A notification carries its read object, so a manager shows the value with the trap.
    l.push_back("trapval" + k + " NOTIFICATION-TYPE OBJECTS { " + objectName(o, "bufferinval", i) +
                " } STATUS current DESCRIPTION \"" + o.description + "\" ::= { trapsval " + k +
                " }");
  }
  l.push_back("END");
  // The conversion can still fail on a character the code page lacks, and that result goes to the
  // caller unchanged.
  return eightBitFile(l);
}

DescribeResult generateMib(Variant variant, const std::filesystem::path& configFolder,
                           const LanguageTable& lang) {
  return generateMib(loadConfiguration(variant, configFolder), lang);
}

DescribeResult generateMib(const Configuration& config, const LanguageTable& lang) {
  // The configuration's own checks come first, so their message wins over one about the access
  // table.
  if (std::string e = describeRefusal(config, &lang); !e.empty())
    return DescribeResult::failure(e);
  const MibObjectsResult objects = mibObjects(
      config.variant,
      config.listFile(ProjectFile::SnmpTrap,
                      static_cast<std::size_t>(snmpTrapSchema().grids[0].rows) + 1),
      lang);
  if (!objects.error.empty()) return DescribeResult::failure(objects.error);
  return mibFile(objects.objects, mibIdentity());
}

} // namespace tess
