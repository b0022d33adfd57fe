// EDS writer: the whole file for a small configuration, reading and sorting the SDO entries, time
// stamps, per-product names and the refusals.

#include <gtest/gtest.h>

#include "describe/eds.h"
#include "support/test_support.h"

namespace tess {
namespace {

using Lines = std::vector<std::string>;

// A variable section as the file lays it out (type 7).
Lines var(const std::string& sec, const std::string& name, const std::string& type,
          const std::string& access, const std::string& def = "") {
  Lines l = {sec, "ParameterName=" + name, "ObjectType=0x07", "DataType=" + type,
             "AccessType=" + access};
  if (!def.empty()) l.push_back("DefaultValue=" + def);
  l.push_back("PDOMapping=0");
  l.push_back("");
  return l;
}

std::string crlf(const std::vector<Lines>& blocks) {
  std::string out;
  for (const Lines& b : blocks)
    for (const std::string& line : b)
      out += line + "\r\n";
  return out;
}

ListReadResult listFrom(const std::string& xml, const std::vector<std::string>& sections) {
  test::TempDir dir;
  test::writeText(dir.path() / "t.xml", xml);
  return readListFile(dir.path() / "t.xml", sections);
}

ListReadResult pdoFile(const std::string& receiveRows, const std::string& transmitRows) {
  return listFrom("<EtherNetIP_to_SDO_CANopen><Receive_PDO>" + receiveRows +
                      "</Receive_PDO><Transmit_PDO>" + transmitRows +
                      "</Transmit_PDO></EtherNetIP_to_SDO_CANopen>",
                  {"Receive_PDO", "Transmit_PDO"});
}

ListReadResult sdoFile(const std::string& readRows, const std::string& writeRows) {
  return listFrom("<EtherNetIP_to_SDO_CANopen><SDO_Read>" + readRows + "</SDO_Read><SDO_Write>" +
                      writeRows + "</SDO_Write></EtherNetIP_to_SDO_CANopen>",
                  {"SDO_Read", "SDO_Write"});
}

std::string sdoRow(const char* index, const char* sub, const char* bytes) {
  return std::string("<row Index=\"") + index + "\" SubIndex=\"" + sub + "\" NByte=\"" + bytes +
         "\" Address_B1=\"0\" Mnemonic=\"\"/>";
}

const EdsIdentity kIdentity{"Acme", "P24"};
const EdsTime kNoon{2026, 3, 9, 12, 5};

TEST(Eds, WritesTheWholeFileForASmallConfiguration) {
  const EdsInputResult in = edsInput(
      pdoFile("<row COB-ID=\"0x181\" ADD_ID=\"N\" Dimension=\"2\"/>",
              "<row COB-ID=\"$201\" Dimension=\"1\"/>"),
      sdoFile(sdoRow("0x2001", "2", "1"), sdoRow("0x2001", "1", "2") + sdoRow("8192", "0", "4")));
  ASSERT_EQ(in.error, "");
  const DescribeResult r = edsFile(24, in.input, kNoon, kIdentity);
  ASSERT_TRUE(r.ok()) << r.error;

  Lines sub3 = var("[1280sub3]", "Node ID of the SDO Server", "0x0005", "rw");
  sub3.pop_back(); // the one section not followed by an empty line
  const std::string expected = crlf({
      {"[FileInfo]", "FileName=PROFINET_CANopen.eds", "FileVersion=1", "FileRevision=0",
       "EDSVersion=4.0", "Description=Converter PROFINET / CANopen", "CreationTime=12:05PM",
       "CreationDate=03-09-2026", "CreatedBy=Acme", "ModificationTime=12:05PM",
       "ModificationDate=03-09-2026", "ModifiedBy=Acme", ""},
      {"[DeviceInfo]",         "VendorName=Acme",
       "VendorNumber=0x00",    "ProductName=Converter PROFINET / CANopen",
       "ProductNumber=P24",    "RevisionNumber=0x0",
       "OrderCode=HDX24",      "BaudRate_10=1",
       "BaudRate_20=1",        "BaudRate_50=1",
       "BaudRate_125=1",       "BaudRate_250=1",
       "BaudRate_500=1",       "BaudRate_800=0",
       "BaudRate_1000=1",      "DynamicChannelsSupported=0",
       "GroupMessaging=0",     "LSS_Supported=0",
       "Granularity=0",        "SimpleBootUpSlave=1",
       "SimpleBootUpMaster=0", "NrOfRXPDO=1",
       "NrOfTXPDO=1",          ""},
      {"[Comments]", "Lines=0", ""},
      {"[DummyUsage]", "Dummy0001=0", "Dummy0002=0", "Dummy0003=0", "Dummy0004=0", "Dummy0005=0",
       "Dummy0006=0", "Dummy0007=0", ""},
      {"[MandatoryObjects]", "SupportedObjects=3", "1=0x1000", "2=0x1001", "3=0x1018", ""},
      {"[OptionalObjects]", "SupportedObjects=14", "1=0x1005", "2=0x1006", "3=0x1008", "4=0x1014",
       "5=0x1016", "6=0x1017", "7=0x1029", "8=0x1280", "9=0x1400", "10=0x1600", "11=0x1800",
       "12=0x1A00", "13=0x7000", "14=0x7050", ""},
      {"[ManufacturerObjects]", "SupportedObjects=2", "1=0x2001", "2=0x2000", ""},
      var("[1000]", "Device Type", "0x0007", "const", "0x000101A4"),
      var("[1001]", "Error Register", "0x0005", "ro", "0x00"),
      var("[1005]", "COB-ID SYNC", "0x0007", "rw", "0x80000080"),
      var("[1006]", "Communication Cycle Period", "0x0007", "rw", "0x00000000"),
      var("[1008]", "Manufacturer Device Name", "0x0009", "const", "s1"),
      var("[1014]", "COB-ID EMCY", "0x0007", "ro", "$NODEID+0x80"),
      {"[1016]", "SubNumber=3", "ParameterName=Heartbeat Consumer Entries", "ObjectType=0x08", ""},
      var("[1016sub0]", "Number of Entries", "0x0005", "ro", "0x02"),
      var("[1016sub1]", "Consumer Heartbeat Time 1", "0x0007", "rw", "0x00000000"),
      var("[1016sub2]", "Consumer Heartbeat Time 2", "0x0007", "rw", "0x00000000"),
      var("[1017]", "Producer Heartbeat Time", "0x0006", "rw", "0x000003E8"),
      {"[1018]", "SubNumber=5", "ParameterName=Identity Object", "ObjectType=0x09", ""},
      var("[1018sub0]", "number of entries", "0x0005", "ro", "0x4"),
      var("[1018sub1]", "Vendor Id", "0x0007", "ro"),
      var("[1018sub2]", "Product Code", "0x0007", "ro"),
      var("[1018sub3]", "Revision number", "0x0007", "ro"),
      var("[1018sub4]", "Serial number", "0x0007", "ro"),
      {"[1029]", "SubNumber=2", "ParameterName=Error Behaviour", "ObjectType=0x08", ""},
      var("[1029sub0]", "Number of Entries", "0x0005", "ro", "1"),
      var("[1029sub1]", "Communication Error", "0x0005", "rw", "0x0"),
      {"[1280]", "SubNumber=4", "ParameterName=Client SDO Parameter 1", "ObjectType=0x09", ""},
      var("[1280sub0]", "Number of Entries", "0x0005", "ro", "0x03"),
      var("[1280sub1]", "COB-ID Client -> Server", "0x0007", "rw"),
      var("[1280sub2]", "COB-ID Server -> Client", "0x0007", "rw"),
      sub3,
      {"[1400]", "SubNumber=4", "ParameterName=Receive PDO Communication Parameter 1",
       "ObjectType=0x09", ""},
      var("[1400sub0]", "Number of Entries", "0x0005", "ro", "0x03"),
      var("[1400sub1]", "COB-ID", "0x0007", "rw", "0x00000181"),
      var("[1400sub2]", "Transmission Type", "0x0005", "rw", "0xFE"),
      var("[1400sub3]", "Inhibit Time", "0x0006", "rw", "0x0"),
      {"[1600]", "SubNumber=3", "ParameterName=Receive PDO Mapping Parameter", "ObjectType=0x09",
       ""},
      var("[1600sub0]", "Number of Entries", "0x0005", "ro", "0x02"),
      var("[1600sub1]", "Mapping Entry 1", "0x0007", "ro", "0x70000108"),
      var("[1600sub2]", "Mapping Entry 2", "0x0007", "ro", "0x70000208"),
      {"[1800]", "SubNumber=4", "ParameterName=Transmit PDO Communication Parameter 1",
       "ObjectType=0x09", ""},
      var("[1800sub0]", "Number of Entries", "0x0005", "ro", "0x03"),
      var("[1800sub1]", "COB-ID", "0x0007", "rw", "0x00000201"),
      var("[1800sub2]", "Transmission Type", "0x0005", "rw", "0xFE"),
      var("[1800sub3]", "Inhibit Time", "0x0006", "rw", "0x0"),
      {"[1A00]", "SubNumber=2", "ParameterName=Transmit PDO Mapping Parameter 1", "ObjectType=0x09",
       ""},
      var("[1A00sub0]", "Number of Entries", "0x0005", "ro", "0x01"),
      var("[1A00sub1]", "Mapping Entry 1", "0x0007", "ro", "0x70500108"),
      {"[7000]", "SubNumber=3", "ParameterName=RPDO1", "ObjectType=0x08", ""},
      var("[7000sub0]", "Number of Entries", "0x0005", "ro", "0x02"),
      {"[7000sub1]", "ParameterName=b1", "ObjectType=0x07", "DataType=0x0005", "AccessType=rww",
       "DefaultValue=0x00", "PDOMapping=1", ""},
      {"[7000sub2]", "ParameterName=b2", "ObjectType=0x07", "DataType=0x0005", "AccessType=rww",
       "DefaultValue=0x00", "PDOMapping=1", ""},
      {"[7050]", "SubNumber=2", "ParameterName=TPDO1", "ObjectType=0x08", ""},
      var("[7050sub0]", "Number of Entries", "0x0005", "rw", "0x01"),
      {"[7050sub1]", "ParameterName=l1", "ObjectType=0x07", "DataType=0x0005", "AccessType=rwr",
       "DefaultValue=0x00", "PDOMapping=1", ""},
      {"[2001]", "SubNumber=3", "ParameterName=App Vars", "ObjectType=0x9", ""},
      {"[2001sub0]", "ParameterName=Largest Sub-Index supported", "ObjectType=0x7",
       "DataType=0x0005", "AccessType=ro", "DefaultValue=0x02", "PDOMapping=0", ""},
      {"[2001sub1]", "ParameterName=Application Variable", "ObjectType=0x7", "DataType=0x0006",
       "LowLimit=0x0000", "HighLimit=0xFFFF", "DefaultValue=0x0000", "AccessType=rw",
       "PDOMapping=0", ""},
      {"[2001sub2]", "ParameterName=Application Variable", "ObjectType=0x7", "DataType=0x0005",
       "LowLimit=0x00", "HighLimit=0xFF", "DefaultValue=0x00", "AccessType=ro", "PDOMapping=0", ""},
      // Data at sub-index 0 alone is a plain variable.
      {"[2000]", "ParameterName=Application Variable", "ObjectType=0x7", "DataType=0x0007",
       "LowLimit=0x00000000", "HighLimit=0xFFFFFFFF", "DefaultValue=0x00000000", "AccessType=rw",
       "PDOMapping=0", ""},
      {""},
  });
  EXPECT_EQ(r.bytes, expected);
}

TEST(Eds, WithoutTablesTheFixedObjectsEndTheFile) {
  test::TempDir dir;
  const DescribeResult r = generateEds(8, dir.path(), kNoon);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_NE(r.bytes.find("NrOfRXPDO=0\r\nNrOfTXPDO=0\r\n"), std::string::npos);
  EXPECT_NE(r.bytes.find("[OptionalObjects]\r\nSupportedObjects=8\r\n"), std::string::npos);
  EXPECT_NE(r.bytes.find("[ManufacturerObjects]\r\nSupportedObjects=0\r\n\r\n[1000]"),
            std::string::npos);
  const std::string tail =
      "[1280sub3]\r\nParameterName=Node ID of the SDO Server\r\nObjectType=0x07\r\n"
      "DataType=0x0005\r\nAccessType=rw\r\nPDOMapping=0\r\n\r\n";
  EXPECT_EQ(r.bytes.substr(r.bytes.size() - tail.size()), tail);
}

TEST(Eds, SortsSubEntriesAndMergesTheOnesListedTwice) {
  const EdsInputResult in =
      edsInput({}, sdoFile(sdoRow("0x2001", "2", "4") + sdoRow("0x2001", "26", "1") +
                               sdoRow("0x2000", "1", "1") + sdoRow("0x2001", "26", "1"),
                           sdoRow("0x2001", "2", "4") + sdoRow("0x2001", "1", "1") +
                               sdoRow("0x2000", "0", "1")));
  ASSERT_EQ(in.error, "");
  ASSERT_EQ(in.input.sdo.size(), 2u);
  EXPECT_EQ(in.input.sdo[0].index, 0x2001);
  EXPECT_EQ(in.input.sdo[1].index, 0x2000);
  std::vector<std::tuple<int, int, bool>> subs;
  for (const EdsSubEntry& s : in.input.sdo[0].subs)
    subs.emplace_back(s.sub, s.quantity, s.readOnly);
  // Read and written: read-write; read twice: still read-only.
  EXPECT_EQ(subs,
            (std::vector<std::tuple<int, int, bool>>{{1, 1, false}, {2, 4, false}, {26, 1, true}}));

  const DescribeResult r = edsFile(8, in.input, kNoon, kIdentity);
  ASSERT_TRUE(r.ok());
  // Sub-index 26 is "1A" in a section name; the largest one is the sub0 default.
  EXPECT_NE(r.bytes.find("[2001]\r\nSubNumber=4\r\n"), std::string::npos);
  EXPECT_NE(
      r.bytes.find("[2001sub0]\r\nParameterName=Largest Sub-Index supported\r\nObjectType=0x7\r\n"
                   "DataType=0x0005\r\nAccessType=ro\r\nDefaultValue=0x1A\r\n"),
      std::string::npos);
  EXPECT_NE(r.bytes.find("[2001sub1A]\r\n"), std::string::npos);
  // Index 0x2000 has one byte at sub 0 among its entries: that byte is the entry count, so its
  // default is the largest sub-index; no "Largest" entry beside it; sub 0 written, sub 1 read.
  EXPECT_NE(
      r.bytes.find("[2000]\r\nSubNumber=2\r\nParameterName=App Vars\r\nObjectType=0x9\r\n\r\n"
                   "[2000sub0]\r\nParameterName=Application Variable\r\nObjectType=0x7\r\n"
                   "DataType=0x0005\r\nLowLimit=0x00\r\nHighLimit=0xFF\r\nDefaultValue=0x01\r\n"
                   "AccessType=rw\r\n"),
      std::string::npos);
  EXPECT_NE(
      r.bytes.find("[2000sub1]\r\nParameterName=Application Variable\r\nObjectType=0x7\r\n"
                   "DataType=0x0005\r\nLowLimit=0x00\r\nHighLimit=0xFF\r\nDefaultValue=0x00\r\n"
                   "AccessType=ro\r\n"),
      std::string::npos);
}

TEST(Eds, RefusesWhatNoObjectDictionaryCanHold) {
  const struct {
    std::string read, write, pdoRows, error;
  } cases[] = {
      {sdoRow("0x2001", "2", "4"), sdoRow("0x2001", "2", "2"), "",
       "SDO_Server_CANopen.xml: index 0x2001 sub-index 2 is listed with 4 and with 2 bytes, but an "
       "object has one size; the EDS file was not written."},
      {sdoRow("0x2000", "0", "2") + sdoRow("0x2000", "1", "1"), "", "",
       "SDO_Server_CANopen.xml: index 0x2000 holds data at sub-index 0 beside other sub-indexes; "
       "sub-index 0 of such an object is its one-byte entry count, so give the data a sub-index "
       "above 0 or an index of its own; the EDS file was not written."},
      {"", sdoRow("0x1018", "1", "4"), "",
       "SDO_Server_CANopen.xml: index 0x1018 is already an object of the data sheet (a "
       "communication or PDO data object); the EDS file was not written."},
      {sdoRow("0x7001", "1", "1"), "", "<row COB-ID=\"1\"/><row COB-ID=\"2\"/>",
       "SDO_Server_CANopen.xml: index 0x7001 is already an object of the data sheet (a "
       "communication or PDO data object); the EDS file was not written."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(edsInput(pdoFile(c.pdoRows, ""), sdoFile(c.read, c.write)).error, c.error);
  // 0x7002 is free with two receive PDOs, and four bytes alone at sub-index 0 are a variable.
  EXPECT_EQ(edsInput(pdoFile("<row COB-ID=\"1\"/><row COB-ID=\"2\"/>", ""),
                     sdoFile(sdoRow("0x7002", "0", "4"), ""))
                .error,
            "");
}

TEST(Eds, RefusesRowsThatAreNotNumbers) {
  EdsInputResult in = edsInput({}, sdoFile(sdoRow("0x2001", "x", "4"), ""));
  EXPECT_NE(in.error.find("SubIndex"), std::string::npos);
  EXPECT_NE(in.error.find("row 1"), std::string::npos);
  in = edsInput({}, sdoFile("", "<row Index=\"0x2000\" SubIndex=\"1\"/>"));
  EXPECT_NE(in.error.find("NByte is missing"), std::string::npos);
  // PDO rows are lenient: no number gives COB-ID 0 and length 8.
  in = edsInput(pdoFile("<row COB-ID=\"?\" Dimension=\"?\"/>", ""), {});
  ASSERT_EQ(in.error, "");
  EXPECT_EQ(in.input.receive[0].cobId, 0);
  EXPECT_EQ(in.input.receive[0].length, 8);
  // More PDOs than the data sheet can name.
  std::string rows;
  for (int i = 0; i < 31; ++i)
    rows += "<row COB-ID=\"1\" Dimension=\"1\"/>";
  in = edsInput(pdoFile("", rows), {});
  EXPECT_NE(in.error.find("Transmit_PDO"), std::string::npos);
}

TEST(Eds, NamesTheDataBytesOfTheThirtiethPdo) {
  EdsInput in;
  in.receive.assign(30, EdsPdo{0x200, 1});
  in.transmit.assign(11, EdsPdo{0x300, 8});
  const DescribeResult r = edsFile(8, in, kNoon, kIdentity);
  ASSERT_TRUE(r.ok());
  EXPECT_NE(r.bytes.find("[701Dsub1]\r\nParameterName=av1\r\n"), std::string::npos);
  EXPECT_NE(r.bytes.find("[705Asub8]\r\nParameterName=ca8\r\n"), std::string::npos);
  EXPECT_NE(
      r.bytes.find("[1A0A]\r\nSubNumber=9\r\nParameterName=Transmit PDO Mapping Parameter 11\r\n"),
      std::string::npos);
  EXPECT_NE(r.bytes.find("SupportedObjects=131\r\n"), std::string::npos);
}

struct TimeCase {
  int hour, minute;
  const char* expected;
};

class EdsClock : public ::testing::TestWithParam<TimeCase> {};

TEST_P(EdsClock, WritesTwelveHourTime) {
  EXPECT_EQ(edsTimeOfDay({2026, 1, 1, GetParam().hour, GetParam().minute}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Times, EdsClock,
                         ::testing::Values(TimeCase{0, 7, "00:07AM"}, TimeCase{9, 5, "09:05AM"},
                                           TimeCase{11, 59, "11:59AM"}, TimeCase{12, 5, "12:05PM"},
                                           TimeCase{12, 30, "12:30PM"}, TimeCase{13, 0, "01:00PM"},
                                           TimeCase{17, 45, "05:45PM"},
                                           TimeCase{23, 59, "11:59PM"}));

TEST(Eds, DateIsMonthDayYear) {
  EXPECT_EQ(edsDate({2026, 3, 9, 0, 0}), "03-09-2026");
  EXPECT_EQ(edsDate({2031, 12, 25, 0, 0}), "12-25-2031");
}

struct ProductCase {
  Variant variant;
  const char* fileName;
  const char* description;
  const char* orderCode;
};

class EdsProducts : public ::testing::TestWithParam<ProductCase> {};

TEST_P(EdsProducts, CarryTheirNamesAndOrderCodes) {
  const ProductCase& c = GetParam();
  const DescribeResult r = edsFile(c.variant, {}, kNoon, edsIdentity(c.variant));
  ASSERT_TRUE(r.ok());
  EXPECT_NE(r.bytes.find(std::string("FileName=") + c.fileName + "\r\n"), std::string::npos);
  EXPECT_NE(r.bytes.find(std::string("Description=") + c.description + "\r\n"), std::string::npos);
  EXPECT_NE(r.bytes.find(std::string("ProductName=") + c.description + "\r\n"), std::string::npos);
  EXPECT_NE(r.bytes.find(std::string("OrderCode=") + c.orderCode + "\r\n"), std::string::npos);
  EXPECT_EQ(edsIdentity(c.variant).productNumber.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, EdsProducts,
    ::testing::Values(
        ProductCase{8, "PROFINET_CANopen.eds", "Converter PROFINET / CANopen", "HDX08"},
        ProductCase{24, "PROFINET_CANopen.eds", "Converter PROFINET / CANopen", "HDX24"},
        ProductCase{33, "CANopen_SNMP_Agent.eds", "Converter CANopen / SNMP Agent", "HDX33"},
        ProductCase{0, "PROFINET_CANopen.eds", "Converter PROFINET / CANopen", "HDX08"}));

TEST(Eds, ProductNumbersDifferPerProduct) {
  EXPECT_NE(edsIdentity(8).productNumber, edsIdentity(24).productNumber);
  EXPECT_NE(edsIdentity(24).productNumber, edsIdentity(33).productNumber);
}

} // namespace
} // namespace tess
