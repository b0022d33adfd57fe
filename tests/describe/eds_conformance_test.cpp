// EDS files read as a CANopen tool reads them: INI sections and keys, the object lists of
// CiA 306 and the object structure of CiA 301, for a table of table contents on each product.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "describe/eds.h"
#include "support/test_support.h"

namespace tess {
namespace {

// Checks generated EDS files against the structural rules of the object dictionary. parseIni turns
// the bytes into an Ini and notes faults of the syntax; conformanceProblems adds faults of the
// object lists, the object sections and the PDO counts to the same list, so an empty list means
// that no rule was broken. The generator tests write XML tables built by sdoRow and pdoRows to a
// temporary folder, run generateEds and expect that empty list or, for tables that must be
// refused, an exact error. The last test feeds hand-written faulty files to the rules themselves.
struct Ini {
  std::vector<std::string> order;                                 // section names as written
  std::map<std::string, std::map<std::string, std::string>> keys; // upper-cased section name
  std::vector<std::string> problems;
};

// Changes ASCII letters only, independent of the locale. Sections and keys are stored this way, so
// lookups have to use upper-case names.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Reads on after a fault and collects them all in problems, so one run shows everything that is
// wrong. Only CR LF ends a line; a lone line feed stays part of the line.
Ini parseIni(const std::string& bytes) {
  Ini ini;
  std::string current;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    // The last line may lack its line end. start then moves past the size and the loop stops.
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    start = end + 2;
    if (line.empty()) continue;
    if (line.front() == '[') {
      if (line.back() != ']') ini.problems.push_back("bad section line " + line);
      current = upper(line.substr(1, line.size() - 2));
      if (ini.keys.count(current)) ini.problems.push_back("duplicate section [" + current + "]");
      // Creates the entry even when no key follows, so that an empty section still counts as
      // present. A repeated section keeps its first keys, and its own keys are added to them.
      ini.keys[current];
      ini.order.push_back(current);
      continue;
    }
    const size_t eq = line.find('=');
    // Only the first '=' separates, so a value may contain others.
    if (current.empty() || eq == std::string::npos) {
      ini.problems.push_back("line outside a section or without '=': " + line);
      continue;
    }
    const std::string key = upper(line.substr(0, eq));
    // emplace does not replace, so the first value of a repeated key is the one the later rules
    // see.
    if (!ini.keys[current].emplace(key, line.substr(eq + 1)).second)
      ini.problems.push_back("duplicate key " + key + " in [" + current + "]");
  }
  return ini;
}

// Reads "0x1018" as 4120 and text without the prefix as decimal, even with leading zeros.
// std::stoll throws when no number can be read, which ends the calling test as failed.
long long number(const std::string& text) {
  const bool hex = text.size() > 2 && (text[1] == 'x' || text[1] == 'X');
  return std::stoll(hex ? text.substr(2) : text, nullptr, hex ? 16 : 10);
}

// Expects an upper-cased name. "2001" is an object, while "2001SUB0" is not because of its length.
bool isObjectSection(const std::string& name) {
  return name.size() == 4 && name.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// Every rule the checkers of the format apply that this generator can break.
std::vector<std::string> conformanceProblems(const std::string& bytes) {
  Ini ini = parseIni(bytes);
  std::vector<std::string>& p = ini.problems;
  // Returns null for a missing section or key, which lets a rule tell "absent" from "empty". The
  // pointer stays valid while entries are added, because a std::map does not move its elements.
  auto get = [&ini](const std::string& sec, const std::string& key) -> const std::string* {
    const auto s = ini.keys.find(sec);
    if (s == ini.keys.end()) return nullptr;
    const auto k = s->second.find(key);
    return k == s->second.end() ? nullptr : &k->second;
  };

  // Object lists: counts, numbering from 1, each index in the list its range belongs to.
  std::map<long long, std::string> listed;
  const struct {
    const char* name;
    bool (*fits)(long long);
  } lists[] = {
      {"MANDATORYOBJECTS", [](long long i) { return i == 0x1000 || i == 0x1001 || i == 0x1018; }},
      {"OPTIONALOBJECTS",
       [](long long i) {
         // Together the three conditions give every index from 0x1000 to 0xFFFF exactly one list:
         // three fixed ones are mandatory, 0x2000 to 0x5FFF belongs to the manufacturer and the
         // rest is optional.
         return (i >= 0x1000 && i < 0x2000 && i != 0x1000 && i != 0x1001 && i != 0x1018) ||
                (i >= 0x6000 && i <= 0xFFFF);
       }},
      {"MANUFACTUREROBJECTS", [](long long i) { return i >= 0x2000 && i < 0x6000; }}};
  for (const auto& list : lists) {
    const std::string* count = get(list.name, "SUPPORTEDOBJECTS");
    if (!count) {
      p.push_back(std::string("no SupportedObjects in [") + list.name + "]");
      continue;
    }
    const long long n = number(*count);
    // The section holds SupportedObjects itself besides its entries, so three objects make four
    // keys.
    if (static_cast<long long>(ini.keys[list.name].size()) != n + 1)
      p.push_back(std::string("[") + list.name + "] lists another number than SupportedObjects");
    for (long long k = 1; k <= n; ++k) {
      const std::string* v = get(list.name, std::to_string(k));
      if (!v) {
        p.push_back(std::string("[") + list.name + "] misses entry " + std::to_string(k));
        continue;
      }
      const long long index = number(*v);
      if (!list.fits(index)) p.push_back(*v + " does not belong in [" + list.name + "]");
      // One map serves the three lists, so an index that appears in two of them is caught as well
      // as one repeated in the same list.
      if (!listed.emplace(index, list.name).second) p.push_back(*v + " is listed twice");
    }
  }

  // Objects: listed exactly when present; variables without, records with their sub-indexes.
  std::map<std::string, std::set<long long>> subs;
  for (const std::string& sec : ini.order) {
    const size_t at = sec.find("SUB");
    // The sub-index after "SUB" is hexadecimal: 2001SUB1A adds 26 to the set of 2001. Sets are
    // ordered, which gives the highest sub-index directly further down.
    if (at == 4 && isObjectSection(sec.substr(0, 4)))
      subs[sec.substr(0, 4)].insert(std::stoll(sec.substr(7), nullptr, 16));
  }
  std::set<long long> objects;
  for (const std::string& sec : ini.order) {
    if (!isObjectSection(sec)) continue;
    const long long index = std::stoll(sec, nullptr, 16);
    objects.insert(index);
    // This catches a section that no list names; the loop after this one catches a listed index
    // without a section.
    if (!listed.count(index)) p.push_back("[" + sec + "] is in no object list");
    const std::string* type = get(sec, "OBJECTTYPE");
    // An object without ObjectType counts as a variable, type 7, the default of the format.
    const long long objectType = type ? number(*type) : 7;
    // Adds an empty set for an object without sub-indexes. That does no harm in the later check
    // for sub-indexes without an object, because this section exists.
    const auto& mySubs = subs[sec];
    if (objectType == 7) {
      if (get(sec, "SUBNUMBER")) p.push_back("variable [" + sec + "] has a SubNumber");
      if (!mySubs.empty()) p.push_back("variable [" + sec + "] has sub-index sections");
      if (!get(sec, "DATATYPE")) p.push_back("variable [" + sec + "] has no DataType");
      continue;
    }
    const std::string* subNumber = get(sec, "SUBNUMBER");
    // SubNumber counts the sections, sub-index 0 included, whereas the default value of sub-index
    // 0 is the highest sub-index. With 0, 1 and 26 present, SubNumber is 3 and the value 26.
    if (!subNumber || number(*subNumber) != static_cast<long long>(mySubs.size()))
      p.push_back("SubNumber of [" + sec + "] does not count its sub-indexes");
    if (!mySubs.count(0)) {
      p.push_back("[" + sec + "] has no sub-index 0");
      // The remaining rules read sub-index 0. Leaving here also guarantees that the set is not
      // empty when rbegin is used.
      continue;
    }
    const std::string sub0 = sec + "SUB0";
    const std::string* dataType = get(sub0, "DATATYPE");
    if (!dataType || number(*dataType) != 5)
      p.push_back("DataType should be UNSIGNED8 in [" + sub0 + "]");
    const std::string* value = get(sub0, "DEFAULTVALUE");
    // A missing DefaultValue is accepted; only a wrong one is reported.
    if (value && number(*value) != *mySubs.rbegin())
      p.push_back("[" + sub0 + "] does not hold the highest sub-index");
  }
  for (const auto& [sec, set] : subs)
    if (!ini.keys.count(sec)) p.push_back("sub-index sections without object [" + sec + "]");
  // The index is printed in decimal here, so 0x2001 appears as 8193.
  for (const auto& [index, list] : listed)
    if (!objects.count(index))
      p.push_back("listed object without section: " + std::to_string(index));

  // PDO counts match the communication objects.
  auto countIn = [&objects](long long from, long long to) {
    return static_cast<long long>(std::count_if(objects.begin(), objects.end(),
                                                [&](long long i) { return i >= from && i < to; }));
  };
  const std::string* rx = get("DEVICEINFO", "NROFRXPDO");
  const std::string* tx = get("DEVICEINFO", "NROFTXPDO");
  // The upper bounds are exclusive: receive PDOs are counted from 0x1400 to 0x15FF and transmit
  // PDOs from 0x1800 to 0x19FF. A missing key is a fault even when there are no PDOs.
  if (!rx || number(*rx) != countIn(0x1400, 0x1600)) p.push_back("NrOfRXPDO does not match");
  if (!tx || number(*tx) != countIn(0x1800, 0x1A00)) p.push_back("NrOfTXPDO does not match");
  return p;
}

// The values go into the XML as they are given. Four addresses are written whatever the byte
// count.
std::string sdoRow(const char* index, const char* sub, const char* bytes) {
  return std::string("<row Index=\"") + index + "\" SubIndex=\"" + sub + "\" NByte=\"" + bytes +
         "\" Address_B1=\"0\" Address_B2=\"1\" Address_B3=\"2\" Address_B4=\"3\" Mnemonic=\"\"/>";
}

// COB-IDs rise by one from 0x181, written in decimal: three rows get 385, 386 and 387. A count of
// 0 gives an empty string, which the test takes as no rows.
std::string pdoRows(int count, const char* dimension) {
  std::string rows;
  for (int i = 0; i < count; ++i)
    rows += "<row COB-ID=\"" + std::to_string(0x181 + i) + "\" ADD_ID=\"N\" Dimension=\"" +
            dimension +
            "\" TimeOut=\"100\" Send_Time=\"100\" On_Change=\"N\" EnableSync=\"N\" "
            "NumSync=\"0\" Address_B1=\"0\" Address_B2=\"1\" Address_B3=\"2\" Address_B4=\"3\" "
            "Address_B5=\"4\" Address_B6=\"5\" Address_B7=\"6\" Address_B8=\"7\" Mnemonic=\"\"/>";
  return rows;
}

struct ContentCase {
  const char* name;
  std::string receive, transmit; // PDO rows; both empty and no SDO rows: no files at all
  std::string read, write;       // SDO server rows
};

// The parameterised cases run as Contents/EdsConformance, so the plain tests below can use the
// same suite name without this fixture.
class EdsConformance : public ::testing::TestWithParam<std::tuple<Variant, ContentCase>> {};

TEST_P(EdsConformance, FileFollowsTheObjectDictionaryRules) {
  const auto& [variant, c] = GetParam();
  test::TempDir dir;
  if (!c.receive.empty() || !c.transmit.empty())
    test::writeText(dir.path() / "PDO_CANopen.xml",
                    "<EtherNetIP_to_SDO_CANopen><Receive_PDO>" + c.receive +
                        "</Receive_PDO><Transmit_PDO>" + c.transmit +
                        "</Transmit_PDO></EtherNetIP_to_SDO_CANopen>");
  // One table with rows is enough to write the file, and the other is then present but empty. With
  // both empty the file is left out, so the generator also meets a folder without it.
  if (!c.read.empty() || !c.write.empty())
    test::writeText(dir.path() / "SDO_Server_CANopen.xml",
                    "<EtherNetIP_to_SDO_CANopen><SDO_Read>" + c.read + "</SDO_Read><SDO_Write>" +
                        c.write + "</SDO_Write></EtherNetIP_to_SDO_CANopen>");
  const DescribeResult r = generateEds(variant, dir.path(), {2026, 12, 14, 9, 30});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(conformanceProblems(r.bytes), std::vector<std::string>{});
}

// The rows sit on the edges of what the table accepts: 0x5FFF is the last manufacturer index, 254
// the highest free sub-index, and 0x701E, 0x704F and 0x706E lie right beside the ranges that the
// random test leaves out. ReadAndWrittenEntry has the same entry in both tables, which must still
// give one section.
const ContentCase kContents[] = {
    {"NoTables", "", "", "", ""},
    {"PdosOnly", pdoRows(2, "8"), pdoRows(1, "1"), "", ""},
    {"ReadAndWrittenEntry", "", "", sdoRow("0x2000", "1", "2"), sdoRow("0x2000", "1", "2")},
    {"OnlySubIndexZero", "", "", sdoRow("0x2001", "0", "4"), sdoRow("0x2001", "0", "4")},
    {"ProfileIndexes", pdoRows(1, "2"), "", sdoRow("0x6000", "1", "1") + sdoRow("0x2000", "1", "1"),
     sdoRow("0x7FFF", "0", "2") + sdoRow("0x701E", "3", "4")},
    {"OneByteAtSubIndexZeroBesideOthers", "", "", sdoRow("0x2002", "1", "4"),
     sdoRow("0x2002", "0", "1")},
    {"UnsortedAndHighSubIndexes", "", "",
     sdoRow("0x2001", "26", "1") + sdoRow("0x2001", "2", "2") + sdoRow("0x2001", "26", "1"),
     sdoRow("0x5FFF", "254", "4")},
    {"FullPdoTables", pdoRows(30, "8"), pdoRows(30, "8"), sdoRow("0x706E", "1", "1"),
     sdoRow("0x704F", "0", "1")},
};

INSTANTIATE_TEST_SUITE_P(Contents, EdsConformance,
                         ::testing::Combine(::testing::Values(Variant{8}, Variant{24}, Variant{33}),
                                            ::testing::ValuesIn(kContents)),
                         [](const auto& info) {
                           // Gives names such as NoTables_8. They have to be unique and may hold
                           // only letters, digits and underscores. Three variants with eight
                           // contents make 24 tests.
                           return std::get<1>(info.param).name + std::string("_") +
                                  std::to_string(std::get<0>(info.param));
                         });

// Random SDO server tables that the table's check accepts give files that follow the rules: each
// object one size, sub-index 0 beside others only as the one-byte count, sub-indexes up to 254.
TEST(EdsConformance, RandomValidServerTablesGiveConformingFiles) {
  std::mt19937 random(301);
  // Both bounds are included. The seed is fixed, so a failing round comes back on the next run
  // with the same standard library.
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const int sizes[] = {1, 2, 4};
  for (int n = 0; n < 90; ++n) {
    std::string read, write;
    std::set<int> indexes;
    const int objects = uniform(1, 6);
    // The set drops repeated indexes, so the loop draws until enough different ones are found.
    while (static_cast<int>(indexes.size()) < objects) {
      const int index = uniform(0x2000, 0x7FFF);
      if ((index >= 0x7000 && index <= 0x701D) || (index >= 0x7050 && index <= 0x706D)) continue;
      indexes.insert(index);
    }
    for (int index : indexes) {
      std::set<int> subs;
      const int count = uniform(1, 5);
      // About a quarter of the draws come from 250 to 254, so that high sub-indexes turn up often
      // beside low ones and leave gaps between them.
      while (static_cast<int>(subs.size()) < count)
        subs.insert(uniform(0, 3) == 0 ? uniform(250, 254) : uniform(0, 30));
      for (int sub : subs) {
        // Sub-index 0 may have any size when it stands alone, but only one byte beside others. The
        // size is drawn once per sub-index, so a row that goes to both tables has the same size in
        // each.
        const int bytes = sub == 0 && subs.size() > 1 ? 1 : sizes[uniform(0, 2)];
        const std::string indexText = "0x" + hexUpper(static_cast<unsigned>(index), 4);
        const std::string row = sdoRow(indexText.c_str(), std::to_string(sub).c_str(),
                                       std::to_string(bytes).c_str());
        const int side = uniform(0, 2); // read, write or both
        // Side 0 goes to the read table only, 1 to the write table only and 2 to both.
        if (side != 1) read += row;
        if (side != 0) write += row;
      }
    }
    test::TempDir dir;
    test::writeText(dir.path() / "SDO_Server_CANopen.xml",
                    "<EtherNetIP_to_SDO_CANopen><SDO_Read>" + read + "</SDO_Read><SDO_Write>" +
                        write + "</SDO_Write></EtherNetIP_to_SDO_CANopen>");
    const DescribeResult r = generateEds(8, dir.path(), {2026, 12, 14, 9, 30});
    ASSERT_TRUE(r.ok()) << n << ": " << r.error;
    EXPECT_EQ(conformanceProblems(r.bytes), std::vector<std::string>{}) << n;
  }
}

// The table's check refuses what no conforming file can hold, in the EDS writer's words.
TEST(EdsConformance, ServerTableRefusesObjectsNoFileCanHold) {
  // In the first case each table is valid alone; the conflict shows only when they are compared,
  // and the message blames the row in Write. The second case fails on the two bytes at sub-index
  // 0, the third on sub-index 255.
  const struct {
    std::string read, write, message;
  } cases[] = {
      {sdoRow("0x2000", "1", "2"), sdoRow("0x2000", "1", "4"),
       "Error row 1!! [SDO in Write] index 0x2000 sub-index 1 is listed with 2 and with 4 bytes, "
       "but an object has one size"},
      {sdoRow("0x2000", "0", "2") + sdoRow("0x2000", "1", "1"), "",
       "Error row 1!! [SDO in Read] index 0x2000 holds data at sub-index 0 beside other "
       "sub-indexes; sub-index 0 of such an object is its one-byte entry count, so give the data a "
       "sub-index above 0 or an index of its own"},
      {"", sdoRow("0x2000", "255", "1"),
       "Error row 1!! [SDO in Write] sub-index 255 is reserved for the object's structure"},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    test::writeText(dir.path() / "SDO_Server_CANopen.xml",
                    "<EtherNetIP_to_SDO_CANopen><SDO_Read>" + c.read + "</SDO_Read><SDO_Write>" +
                        c.write + "</SDO_Write></EtherNetIP_to_SDO_CANopen>");
    const DescribeResult r = generateEds(8, dir.path(), {2026, 12, 14, 9, 30});
    // The full text is compared, so a change of wording in the table check has to be repeated
    // here.
    EXPECT_EQ(r.error, c.message);
  }
}

// The rules catch the faults they are there for.
TEST(EdsConformance, RulesRecogniseBrokenFiles) {
  // Shared start of both files, with no fault of its own: an empty mandatory list passes, because
  // the rules compare counts and ranges and do not ask for particular objects.
  const std::string lists = "[DeviceInfo]\r\nNrOfRXPDO=0\r\nNrOfTXPDO=0\r\n"
                            "[MandatoryObjects]\r\nSupportedObjects=0\r\n"
                            "[OptionalObjects]\r\nSupportedObjects=1\r\n1=0x6000\r\n";
  // Syntax faults come first, in reading order, then those of the object rules. The repeated
  // section merges with the first, so SubNumber=1 still fits, and the missing DefaultValue adds no
  // entry.
  EXPECT_EQ(conformanceProblems(
                lists + "[ManufacturerObjects]\r\nSupportedObjects=1\r\n1=0x2001\r\n"
                        "[6000]\r\nObjectType=0x7\r\nDataType=0x0005\r\n"
                        "[2001]\r\nSubNumber=1\r\nObjectType=0x9\r\n"
                        "[2001sub0]\r\nDataType=0x0007\r\n[2001sub0]\r\nDataType=0x0007\r\n"),
            (std::vector<std::string>{"duplicate section [2001SUB0]",
                                      "duplicate key DATATYPE in [2001SUB0]",
                                      "DataType should be UNSIGNED8 in [2001SUB0]"}));
  // 0x7000 has a complete section and is listed once, so the only fault is its list: from 0x6000
  // on an index belongs to the optional objects.
  EXPECT_EQ(conformanceProblems(lists +
                                "[ManufacturerObjects]\r\nSupportedObjects=1\r\n1=0x7000\r\n"
                                "[6000]\r\nObjectType=0x7\r\nDataType=0x0005\r\n"
                                "[7000]\r\nObjectType=0x7\r\nDataType=0x0005\r\n"),
            (std::vector<std::string>{"0x7000 does not belong in [MANUFACTUREROBJECTS]"}));
}

} // namespace
} // namespace tess
