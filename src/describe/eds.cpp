/*
 * Builds the text of a CANopen electronic data sheet from the PDO and SDO server tables of a
 * configuration. edsInput turns the two tables into an EdsInput, grouping SDO rows by index,
 * sorting and merging their sub-indexes, and refusing what the sheet cannot express. edsFile then
 * relies on that order and those limits while it collects lines in an EdsLines, and eightBitFile
 * makes the bytes. The object lists near the top of the sheet and the sections further down are
 * produced separately from the same input, so a change to one needs the matching change to the
 * other. Errors travel as text in the result, and a failed step returns no usable content.
 */
#include "describe/eds.h"

#include <algorithm>
#include <cstdio>

#include "build_settings.h"
#include "describe/messages.h"
#include "shell/text_util.h"
#include "tables/canopen_tables.h"

namespace tess {

namespace {

// Rows per page of the SDO server access table.
std::size_t maxSdoRows() { return static_cast<std::size_t>(sdoServerSchema().grids[0].rows); }

struct EdsVariantText {
  const char* fileName;
  const char* description;
  const char* orderCode;
};

// Every variant other than 33 and 24 takes the last entry, which differs from that of 24 only in
// the order code. The file name is text for the FileName line; nothing is opened under it here.
EdsVariantText variantText(Variant v) {
  if (v == 33) return {"CANopen_SNMP_Agent.eds", "Converter CANopen / SNMP Agent", "HDX33"};
  if (v == 24) return {"PROFINET_CANopen.eds", "Converter PROFINET / CANopen", "HDX24"};
  return {"PROFINET_CANopen.eds", "Converter PROFINET / CANopen", "HDX08"};
}

// Names of the data bytes of receive PDO n and transmit PDO n (1-based).
constexpr const char* kReceivePrefixes[kEdsMaxPdos] = {
    "b",  "c",  "d",  "e",  "f",  "g",  "h",  "j",  "k",  "i",  "aa", "ab", "ac", "ad", "ae",
    "af", "ag", "ah", "ai", "al", "am", "an", "ao", "ap", "aq", "ar", "as", "at", "au", "av"};
constexpr const char* kTransmitPrefixes[kEdsMaxPdos] = {
    "l",  "m",  "n",  "o",  "p",  "q",  "r",  "s",  "t",  "u",  "ca", "cb", "cc", "cd", "ce",
    "cf", "cg", "ch", "ci", "cl", "cm", "cn", "co", "cp", "cq", "cr", "cs", "ct", "cu", "cv"};

// Builds one of three messages: a null value means the attribute is missing, otherwise the text is
// quoted as out of range or as not a number. The row is passed counting from 0 and shown counting
// from 1.
std::string rowAttributeError(const char* file, const std::string& section, size_t row,
                              const char* attribute, const std::string* value) {
  return std::string(file) + ", " + section + " row " + std::to_string(row + 1) + ": " + attribute +
         (value ? (isOutOfRangeInteger(*value) ? " is out of range (\"" : " is not a number (\"") +
                      *value + "\")"
                : " is missing") +
         "; the EDS file was not written.";
}

std::string section(int index) {
  return "[" + hexUpper(static_cast<unsigned>(index) & 0xFFFF, 4) + "]";
}
std::string section(int index, int sub) {
  // The sub-index is written without padding, unlike the four-digit index: index 0x1018 with
  // sub-index 4 gives [1018sub4], and sub-index 10 gives subA.
  return "[" + hexUpper(static_cast<unsigned>(index) & 0xFFFF, 4) + "sub" +
         hexUpper(static_cast<unsigned>(sub) & 0xFF, 0) + "]";
}
std::string hex2(long long value) {
  return hexUpper(static_cast<unsigned long long>(value) & 0xFF, 2);
}

std::string indexText(int index) { return "0x" + hexUpper(static_cast<unsigned>(index), 4); }

// One dictionary entry per index and sub-index: an entry listed for reading and for writing is
// one read-write entry. Its size must agree, and data at sub-index 0 beside other sub-indexes
// must be the one byte that CANopen keeps there for the entry count.
std::string mergeSubEntries(EdsSdoIndex& x) {
  std::vector<EdsSubEntry> merged;
  for (const EdsSubEntry& s : x.subs) {
    // Comparing with the last merged entry alone is enough because edsInput has sorted the entries
    // by sub-index. Unsorted input would leave duplicates behind.
    if (!merged.empty() && merged.back().sub == s.sub) {
      EdsSubEntry& m = merged.back();
      if (m.quantity != s.quantity)
        return msg::kSdoServerFile + sdoSizeConflictText(x.index, s.sub, m.quantity, s.quantity) +
               msg::kEdsNotWritten;
      // One writable row is enough to make the entry read-write: true from SDO_Read and false from
      // SDO_Write give false. Two rows from SDO_Read stay read-only.
      m.readOnly = m.readOnly && s.readOnly;
      continue;
    }
    merged.push_back(s);
  }
  x.subs = std::move(merged);
  // Checked on the merged list, so a four-byte sub-index 0 listed once for reading and once for
  // writing counts as one entry and passes as a plain variable.
  if (x.subs.size() > 1 && x.subs.front().sub == 0 && x.subs.front().quantity != 1)
    return msg::kSdoServerFile + sdoSubZeroConflictText(x.index) + msg::kEdsNotWritten;
  return {};
}

// Server indexes share the file with the communication objects and the PDO data objects.
std::string checkSdoIndexes(const EdsInput& in) {
  // Only the data indexes in use are reserved. With two receive PDOs, 0x7000 and 0x7001 are taken
  // while 0x7002 stays free for the server table. At 30 PDOs the receive range ends at 0x701D,
  // below the transmit range at 0x7050.
  const auto inPdoData = [&in](int index) {
    return (index >= 0x7000 && index < 0x7000 + static_cast<int>(in.receive.size())) ||
           (index >= 0x7050 && index < 0x7050 + static_cast<int>(in.transmit.size()));
  };
  // Everything below 0x2000 is refused, whether or not the sheet has an object there, since the
  // sheet's communication objects lie in that range.
  for (const EdsSdoIndex& x : in.sdo)
    if (x.index < 0x2000 || inPdoData(x.index))
      return msg::kSdoServerFile + ("index " + indexText(x.index)) + msg::kIndexOfDataSheet +
             msg::kEdsNotWritten;
  return {};
}

// Objects from 0x6000 on belong to the standardised profile areas, listed as optional objects.
bool isManufacturerIndex(int index) { return index >= 0x2000 && index < 0x6000; }

// Collects the sheet line by line in file order. The section helpers end with an empty line, which
// separates one section from the next, so callers add none of their own.
class EdsLines {
public:
  void add(std::initializer_list<std::string> lines) { m_lines.insert(m_lines.end(), lines); }
  void add(const std::string& line) { m_lines.push_back(line); }
  // A variable (object type 7) with the usual five or six lines.
  void variable(const std::string& sec, const std::string& name, const char* dataType,
                const char* access, const std::string& defaultValue = {}) {
    add({sec, "ParameterName=" + name, "ObjectType=0x07", std::string("DataType=") + dataType,
         std::string("AccessType=") + access});
    // An empty default leaves the line out altogether, as for the vendor id in [1018sub1], whose
    // value the sheet does not state.
    if (!defaultValue.empty()) add("DefaultValue=" + defaultValue);
    add({"PDOMapping=0", ""});
  }
  // A record (0x08) or array (0x09) header.
  void header(const std::string& sec, long long subNumber, const std::string& name,
              const char* type) {
    // SubNumber is written as given, so the caller must count sub-index 0 as well.
    add({sec, "SubNumber=" + std::to_string(subNumber), "ParameterName=" + name,
         std::string("ObjectType=") + type, ""});
  }
  void dropLastEmptyLine() {
    if (!m_lines.empty() && m_lines.back().empty()) m_lines.pop_back();
  }
  const std::vector<std::string>& lines() const { return m_lines; }

private:
  std::vector<std::string> m_lines;
};

} // namespace

// A table file that does not exist is no error: its lists stay empty and the sheet simply has no
// such objects. A file that exists but could not be read stops the work with its own message.
EdsInputResult edsInput(const ListReadResult& pdoFile, const ListReadResult& sdoServerFile) {
  EdsInputResult result;
  EdsInput& in = result.input;
  if (pdoFile.exists) {
    if (!pdoFile.ok()) return {{}, pdoFile.error};
    for (const auto& [name, list] :
         {std::pair{"Receive_PDO", &in.receive}, std::pair{"Transmit_PDO", &in.transmit}}) {
      const ListSection* s = pdoFile.file.section(name);
      if (!s) continue;
      // This limit also protects edsFile, which picks a name prefix by PDO position from arrays of
      // exactly kEdsMaxPdos entries without checking again.
      if (s->rows.size() > static_cast<size_t>(kEdsMaxPdos))
        return {{},
                std::string("PDO_CANopen.xml holds more than ") + std::to_string(kEdsMaxPdos) +
                    " rows in " + name + "; the EDS file was not written."};
      for (const ListRow& row : s->rows)
        list->push_back({toIntDef(row.value("COB-ID"), 0), toIntDef(row.value("Dimension"), 8)});
    }
  }
  if (sdoServerFile.exists) {
    if (!sdoServerFile.ok()) return {{}, sdoServerFile.error};
    // SDO_Read is handled first, so its indexes come first in the sheet and indexes found only in
    // SDO_Write follow.
    for (const char* name : {"SDO_Read", "SDO_Write"}) {
      const ListSection* s = sdoServerFile.file.section(name);
      if (!s) continue;
      if (s->rows.size() > maxSdoRows())
        return {{},
                std::string("SDO_Server_CANopen.xml holds more than ") +
                    std::to_string(maxSdoRows()) + " rows in " + name +
                    "; the EDS file was not written."};
      for (size_t r = 0; r < s->rows.size(); ++r) {
        long long values[3] = {};
        const char* attributes[3] = {"Index", "SubIndex", "NByte"};
        for (int a = 0; a < 3; ++a) {
          // The pointer stays null for an absent attribute and is passed on to the message, which
          // can then tell a missing value from an unreadable one.
          const std::string* text = s->rows[r].find(attributes[a]);
          const auto number = text ? parseInteger(*text) : std::nullopt;
          if (!number)
            return {{}, rowAttributeError("SDO_Server_CANopen.xml", name, r, attributes[a], text)};
          values[a] = *number;
        }
        // Compared with the number as read, before it is cut down to 8 bits below.
        if (values[1] == kSdoStructureSubIndex)
          return {{},
                  "SDO_Server_CANopen.xml, " + std::string(name) + " row " +
                      std::to_string(r + 1) + ": " + sdoStructureSubIndexText() +
                      "; the EDS file was not written."};
        const EdsSubEntry entry{static_cast<int>(values[1] & 0xFF), static_cast<int>(values[2]),
                                std::string(name) == "SDO_Read"};
        const int index = static_cast<int>(values[0] & 0xFFFF);
        // A search through the list, rather than a sorted map, keeps the indexes in order of first
        // appearance. Reading rows 0x2001 and 0x2000 plus a writing row 0x2001 give two indexes,
        // 0x2001 first with two sub-entries.
        auto it = std::find_if(in.sdo.begin(), in.sdo.end(),
                               [index](const EdsSdoIndex& x) { return x.index == index; });
        if (it == in.sdo.end())
          in.sdo.push_back({index, {entry}});
        else
          it->subs.push_back(entry);
      }
    }
    // Runs once both sections are in, because a sub-index may occur in each of them. The sort has
    // to come before the merge, which only looks at neighbours.
    for (EdsSdoIndex& x : in.sdo) {
      std::stable_sort(x.subs.begin(), x.subs.end(),
                       [](const EdsSubEntry& a, const EdsSubEntry& b) { return a.sub < b.sub; });
      if (std::string error = mergeSubEntries(x); !error.empty()) return {{}, error};
    }
  }
  // Has to wait until both tables are read: the number of PDOs decides which indexes are already
  // taken.
  if (std::string error = checkSdoIndexes(in); !error.empty()) return {{}, error};
  return result;
}

EdsInputResult readEdsInput(const std::filesystem::path& configFolder) {
  // One row past each table is enough to refuse a longer file.
  return edsInput(readListFile(configFolder / projectFileName(ProjectFile::Pdo),
                               {"Receive_PDO", "Transmit_PDO"}, "row",
                               static_cast<std::size_t>(kEdsMaxPdos) + 1),
                  readListFile(configFolder / projectFileName(ProjectFile::SdoServer),
                               {"SDO_Read", "SDO_Write"}, "row", maxSdoRows() + 1));
}

// Month comes first: 7 March 2024 gives "03-07-2024".
std::string edsDate(const EdsTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month, t.day, t.year);
  return buf;
}

std::string edsTimeOfDay(const EdsTime& t) {
  // Hours after 12 are reduced by 12, while the suffix depends on the original hour: 15:07 gives
  // "03:07PM", and 12:30 stays "12:30PM".
  const int hour = t.hour > 12 ? t.hour - 12 : t.hour;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d%s", hour, t.minute, t.hour >= 12 ? "PM" : "AM");
  return buf;
}

EdsIdentity edsIdentity(Variant variant) {
  const char* number = variant == 24   ? build::kEdsProductNumber24
                       : variant == 33 ? build::kEdsProductNumber33
                                       : build::kEdsProductNumber8;
  return {build::kVendorName, number};
}

// Expects input in the shape edsInput leaves it: at most kEdsMaxPdos entries per direction, and
// sub-entries sorted with no duplicates. Neither is checked again here.
DescribeResult edsFile(Variant variant, const EdsInput& in, const EdsTime& time,
                       const EdsIdentity& id) {
  // The name goes into three lines of the sheet. Testing it first gives a message that names the
  // vendor name, where eightBitFile could only name a line number.
  for (char ch : id.vendorName)
    if (static_cast<unsigned char>(ch) < 0x20)
      return DescribeResult::failure("The vendor name must not contain a line break.");
  const EdsVariantText v = variantText(variant);
  const std::string date = edsDate(time);
  const std::string clock = edsTimeOfDay(time);
  const auto r = static_cast<long long>(in.receive.size());
  const auto t = static_cast<long long>(in.transmit.size());

  EdsLines e;
  e.add({"[FileInfo]", std::string("FileName=") + v.fileName, "FileVersion=1", "FileRevision=0",
         "EDSVersion=4.0", std::string("Description=") + v.description, "CreationTime=" + clock,
         "CreationDate=" + date, "CreatedBy=" + id.vendorName, "ModificationTime=" + clock,
         "ModificationDate=" + date, "ModifiedBy=" + id.vendorName, ""});
  e.add({"[DeviceInfo]",
         "VendorName=" + id.vendorName,
         "VendorNumber=0x00",
         std::string("ProductName=") + v.description,
         "ProductNumber=" + id.productNumber,
         "RevisionNumber=0x0",
         std::string("OrderCode=") + v.orderCode,
         "BaudRate_10=1",
         "BaudRate_20=1",
         "BaudRate_50=1",
         "BaudRate_125=1",
         "BaudRate_250=1",
         "BaudRate_500=1",
         "BaudRate_800=0",
         "BaudRate_1000=1",
         "DynamicChannelsSupported=0",
         "GroupMessaging=0",
         "LSS_Supported=0",
         "Granularity=0",
         "SimpleBootUpSlave=1",
         "SimpleBootUpMaster=0",
         "NrOfRXPDO=" + std::to_string(r),
         "NrOfTXPDO=" + std::to_string(t),
         ""});
  e.add({"[Comments]", "Lines=0", ""});
  e.add("[DummyUsage]");
  for (int k = 1; k <= 7; ++k)
    e.add("Dummy000" + std::to_string(k) + "=0");
  e.add("");
  e.add({"[MandatoryObjects]", "SupportedObjects=3", "1=0x1000", "2=0x1001", "3=0x1018", ""});

  // Each SDO index belongs to exactly one of the two object lists. The split is counted up front
  // because SupportedObjects is written before the entries it counts.
  const auto manufacturer = std::count_if(in.sdo.begin(), in.sdo.end(), [](const EdsSdoIndex& x) {
    return isManufacturerIndex(x.index);
  });
  const auto optional = static_cast<long long>(in.sdo.size()) - manufacturer;
  // Eight fixed objects, three per PDO (communication, mapping and data) and the SDO indexes
  // outside the manufacturer range. Two receive PDOs, one transmit PDO and one such index give 6 +
  // 3 + 8 + 1 = 18. A new fixed object needs a new entry here, a higher constant and a later start
  // for k.
  e.add({"[OptionalObjects]", "SupportedObjects=" + std::to_string(3 * r + 3 * t + 8 + optional),
         "1=0x1005", "2=0x1006", "3=0x1008", "4=0x1014", "5=0x1016", "6=0x1017", "7=0x1029",
         "8=0x1280"});
  // Continues after the eight fixed entries. The lambda captures k by reference, so the numbering
  // runs on without a gap through all six calls and the SDO indexes after them; the last number
  // then equals SupportedObjects.
  int k = 9;
  auto listIndexes = [&](int base, long long count) {
    for (long long i = 0; i < count; ++i, ++k)
      e.add(std::to_string(k) + "=0x" + hexUpper(static_cast<unsigned>(base + i), 4));
  };
  listIndexes(0x1400, r);
  listIndexes(0x1600, r);
  listIndexes(0x1800, t);
  listIndexes(0x1A00, t);
  listIndexes(0x7000, r);
  listIndexes(0x7050, t);
  for (const EdsSdoIndex& x : in.sdo)
    if (!isManufacturerIndex(x.index)) e.add(std::to_string(k++) + "=" + indexText(x.index));
  e.add("");

  e.add({"[ManufacturerObjects]", "SupportedObjects=" + std::to_string(manufacturer)});
  // Each object list is numbered from 1 on its own.
  k = 1;
  for (const EdsSdoIndex& x : in.sdo)
    if (isManufacturerIndex(x.index)) e.add(std::to_string(k++) + "=" + indexText(x.index));
  e.add("");

  // Fixed objects.
  e.variable("[1000]", "Device Type", "0x0007", "const", "0x000101A4");
  e.variable("[1001]", "Error Register", "0x0005", "ro", "0x00");
  e.variable("[1005]", "COB-ID SYNC", "0x0007", "rw", "0x80000080");
  e.variable("[1006]", "Communication Cycle Period", "0x0007", "rw", "0x00000000");
  e.variable("[1008]", "Manufacturer Device Name", "0x0009", "const", "s1");
  e.variable("[1014]", "COB-ID EMCY", "0x0007", "ro", "$NODEID+0x80");
  // The header's 3 counts sub-indexes 0 to 2, whereas the default of sub-index 0 is 2 because that
  // entry does not count itself. The other fixed records follow the same pattern.
  e.header("[1016]", 3, "Heartbeat Consumer Entries", "0x08");
  e.variable("[1016sub0]", "Number of Entries", "0x0005", "ro", "0x02");
  e.variable("[1016sub1]", "Consumer Heartbeat Time 1", "0x0007", "rw", "0x00000000");
  e.variable("[1016sub2]", "Consumer Heartbeat Time 2", "0x0007", "rw", "0x00000000");
  e.variable("[1017]", "Producer Heartbeat Time", "0x0006", "rw", "0x000003E8");
  e.header("[1018]", 5, "Identity Object", "0x09");
  e.variable("[1018sub0]", "number of entries", "0x0005", "ro", "0x4");
  e.variable("[1018sub1]", "Vendor Id", "0x0007", "ro");
  e.variable("[1018sub2]", "Product Code", "0x0007", "ro");
  e.variable("[1018sub3]", "Revision number", "0x0007", "ro");
  e.variable("[1018sub4]", "Serial number", "0x0007", "ro");
  e.header("[1029]", 2, "Error Behaviour", "0x08");
  e.variable("[1029sub0]", "Number of Entries", "0x0005", "ro", "1");
  e.variable("[1029sub1]", "Communication Error", "0x0005", "rw", "0x0");
  e.header("[1280]", 4, "Client SDO Parameter 1", "0x09");
  e.variable("[1280sub0]", "Number of Entries", "0x0005", "ro", "0x03");
  e.variable("[1280sub1]", "COB-ID Client -> Server", "0x0007", "rw");
  e.variable("[1280sub2]", "COB-ID Server -> Client", "0x0007", "rw");
  e.variable("[1280sub3]", "Node ID of the SDO Server", "0x0005", "rw");
  e.dropLastEmptyLine(); // the next section follows [1280sub3] directly

  // Writes sub-indexes 0 to 3 for each PDO, one index per PDO from the base: the third receive PDO
  // becomes [1402]. The COB-ID is cut to 32 bits and padded, so 513 is written as 0x00000201.
  auto communication = [&](const std::vector<EdsPdo>& pdos, int base, const std::string& name) {
    for (size_t n = 0; n < pdos.size(); ++n) {
      const int x = base + static_cast<int>(n);
      e.header(section(x), 4, name + std::to_string(n + 1), "0x09");
      e.variable(section(x, 0), "Number of Entries", "0x0005", "ro", "0x03");
      e.variable(section(x, 1), "COB-ID", "0x0007", "rw",
                 "0x" + hexUpper(static_cast<unsigned long long>(pdos[n].cobId) & 0xFFFFFFFFu, 8));
      e.variable(section(x, 2), "Transmission Type", "0x0005", "rw", "0xFE");
      e.variable(section(x, 3), "Inhibit Time", "0x0006", "rw", "0x0");
    }
  };
  // dataBase must be the base that data() gets for the same direction, or the mapping entries
  // would point at objects the sheet does not define. The flag decides whether the PDO number is
  // appended to the title; it is off for receive PDOs.
  auto mapping = [&](const std::vector<EdsPdo>& pdos, int base, int dataBase,
                     const std::string& name, bool numbered) {
    for (size_t n = 0; n < pdos.size(); ++n) {
      const int m = base + static_cast<int>(n);
      const long long length = pdos[n].length;
      e.header(section(m), length + 1, numbered ? name + std::to_string(n + 1) : name, "0x09");
      e.variable(section(m, 0), "Number of Entries", "0x0005", "ro", "0x" + hex2(length));
      // A mapping entry joins the object's index, the sub-index and the size in bits. Byte 3 of
      // the first receive PDO is 0x7000, 03 and 08, written as 0x70000308.
      const std::string object = hexUpper(static_cast<unsigned>(dataBase) + n, 4);
      for (long long j = 1; j <= length; ++j)
        e.variable(section(m, static_cast<int>(j)), "Mapping Entry " + std::to_string(j), "0x0007",
                   "ro", "0x" + object + hex2(j) + "08");
    }
  };
  // Writes one object per PDO with one sub-index per data byte, named by prefix and position: byte
  // 4 of the second receive PDO is "c4". The lines are spelled out because variable() writes
  // PDOMapping=0, while these bytes are what the mapping entries refer to and need 1.
  auto data = [&](const std::vector<EdsPdo>& pdos, int base, const char* name,
                  const char* const* prefixes, const char* subAccess, const char* zeroAccess) {
    for (size_t n = 0; n < pdos.size(); ++n) {
      const int a = base + static_cast<int>(n);
      const long long length = pdos[n].length;
      e.header(section(a), length + 1, name + std::to_string(n + 1), "0x08");
      e.variable(section(a, 0), "Number of Entries", "0x0005", zeroAccess, "0x" + hex2(length));
      for (long long j = 1; j <= length; ++j)
        e.add({section(a, static_cast<int>(j)),
               "ParameterName=" + std::string(prefixes[n]) + std::to_string(j), "ObjectType=0x07",
               "DataType=0x0005", std::string("AccessType=") + subAccess, "DefaultValue=0x00",
               "PDOMapping=1", ""});
    }
  };
  // The bases and the order match the listIndexes calls above, so every PDO object listed there
  // gets its section here.
  communication(in.receive, 0x1400, "Receive PDO Communication Parameter ");
  mapping(in.receive, 0x1600, 0x7000, "Receive PDO Mapping Parameter", false);
  communication(in.transmit, 0x1800, "Transmit PDO Communication Parameter ");
  mapping(in.transmit, 0x1A00, 0x7050, "Transmit PDO Mapping Parameter ", true);
  data(in.receive, 0x7000, "RPDO", kReceivePrefixes, "rww", "ro");
  data(in.transmit, 0x7050, "TPDO", kTransmitPrefixes, "rwr", "rw");

  for (const EdsSdoIndex& x : in.sdo) {
    // The calls to front() and back() below need at least one entry.
    if (x.subs.empty()) continue;
    // The entries are sorted, so the last one has the highest sub-index. This is a sub-index and
    // not a count: 1, 2 and 5 give 0x05.
    const std::string largest = "0x" + hex2(x.subs.back().sub);
    // The size picks the data type and its limits: one byte, two bytes, and 32 bits for any other
    // quantity.
    auto applicationVariable = [&](const std::string& sec, const EdsSubEntry& s) {
      e.add({sec, "ParameterName=Application Variable", "ObjectType=0x7"});
      if (s.quantity == 1)
        // Sub-index 0 of a record holds its entry count.
        e.add({"DataType=0x0005", "LowLimit=0x00", "HighLimit=0xFF",
               "DefaultValue=" + (s.sub == 0 && x.subs.size() > 1 ? largest : "0x00")});
      else if (s.quantity == 2)
        e.add({"DataType=0x0006", "LowLimit=0x0000", "HighLimit=0xFFFF", "DefaultValue=0x0000"});
      else
        e.add({"DataType=0x0007", "LowLimit=0x00000000", "HighLimit=0xFFFFFFFF",
               "DefaultValue=0x00000000"});
      e.add({s.readOnly ? "AccessType=ro" : "AccessType=rw", "PDOMapping=0", ""});
    };
    // Data at sub-index 0 alone is a plain variable.
    if (x.subs.size() == 1 && x.subs.front().sub == 0) {
      applicationVariable(section(x.index), x.subs.front());
      continue;
    }
    // Without data at sub-index 0 the sheet adds that entry itself and counts it: sub-indexes 1, 2
    // and 5 give SubNumber=4 and a default of 0x05. With 0 and 1 listed, SubNumber is 2 and the
    // listed entry 0 carries the default 0x01.
    const bool noSubZero = x.subs.front().sub != 0;
    const auto count = static_cast<long long>(x.subs.size());
    e.header(section(x.index), noSubZero ? count + 1 : count, "App Vars", "0x9");
    if (noSubZero)
      e.add({section(x.index, 0), "ParameterName=Largest Sub-Index supported", "ObjectType=0x7",
             "DataType=0x0005", "AccessType=ro", "DefaultValue=" + largest, "PDOMapping=0", ""});
    for (const EdsSubEntry& s : x.subs)
      applicationVariable(section(x.index, s.sub), s);
  }
  e.add("");
  // The last check on the text: a character the code page cannot write, in the vendor name for
  // instance, turns the whole result into a failure.
  return eightBitFile(e.lines());
}

DescribeResult generateEds(Variant variant, const std::filesystem::path& configFolder,
                           const EdsTime& time) {
  // Only loads the configuration; the checks and the generation are those of the overload below.
  return generateEds(loadConfiguration(variant, configFolder), time);
}

DescribeResult generateEds(const Configuration& config, const EdsTime& time,
                           const LanguageTable* lang) {
  // Comes before the tables are read, so a configuration that fails its checks is reported with
  // their message and not with one about the data sheet.
  if (std::string e = describeRefusal(config, lang); !e.empty())
    return DescribeResult::failure(e);
  // Each table is asked for with one row more than allowed. With the exact limit, a longer table
  // could be cut to a permitted length and slip past the row checks in edsInput.
  const EdsInputResult input =
      edsInput(config.listFile(ProjectFile::Pdo, static_cast<std::size_t>(kEdsMaxPdos) + 1),
               config.listFile(ProjectFile::SdoServer, maxSdoRows() + 1));
  if (!input.error.empty()) return DescribeResult::failure(input.error);
  return edsFile(config.variant, input.input, time, edsIdentity(config.variant));
}

} // namespace tess
