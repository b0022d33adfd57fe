// GSDML writer: the whole file for one product, sizes and station names per product, the frame
// table sums, the second Modbus TCP module, the template marks and the file-name rules.

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "describe/gsdml.h"
#include "support/test_support.h"

namespace tess {
namespace {

// The expected strings below repeat these values, so changing one here means editing them too. The
// ampersand in the vendor name makes the escaping visible: it has to come out as "Vendor &amp;
// Co". The last value supplies the first word of the text "Acme Gateways".
const GsdmlIdentity kIdentity{"0x1234", "0x0042", "Vendor & Co", "Acme"};

// readListFile takes a path, so the XML goes through a real file. The result is returned by value,
// and the directory object lives until the return value has been built.
ListReadResult listFrom(const std::string& xml) {
  test::TempDir dir;
  test::writeText(dir.path() / "t.xml", xml);
  return readListFile(dir.path() / "t.xml", {});
}

// Splits at CRLF only, so a bare LF stays inside its line and shows up in the comparison. A final
// CRLF adds no empty entry, because pos then equals the size and the loop ends; text after the
// last CRLF is kept as a line of its own.
std::vector<std::string> linesOf(const std::string& bytes, bool stripIndent) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < bytes.size()) {
    const size_t end = bytes.find("\r\n", pos);
    std::string line = bytes.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    // For an empty or tabs-only line find_first_not_of returns npos, and erase(0, npos) then
    // clears the whole line.
    if (stripIndent) line.erase(0, line.find_first_not_of('\t'));
    // A line made of nothing but tabs is stored as empty even when stripIndent is false, so blank
    // lines compare equal whatever their indentation.
    out.push_back(line == std::string(line.size(), '\t') ? std::string() : line);
    if (end == std::string::npos) break;
    pos = end + 2;
  }
  return out;
}

// The returned node is a handle into doc, so the caller has to keep doc alive while it uses the
// node or anything reached from it. Loading again into the same doc discards the earlier tree. The
// check is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value.
pugi::xml_node root(pugi::xml_document& doc, const std::string& bytes) {
  const auto parsed = doc.load_buffer(bytes.data(), bytes.size());
  EXPECT_TRUE(parsed) << parsed.description();
  return doc.document_element();
}

// pugixml lets child() be called on a null node and returns another null node. A missing level or
// an unknown ID therefore ends as a null result, which the tests use to prove that a module is
// absent.
pugi::xml_node module(pugi::xml_node root, const char* id) {
  return root.child("ProfileBody")
      .child("ApplicationProcess")
      .child("ModuleList")
      .find_child_by_attribute("ModuleItem", "ID", id);
}

// Product 5 carries both marks (M and S); its sizes come from the Modbus slave keys.
TEST(Gsdml, WritesTheWholeTemplateForModbusSlave) {
  // The station name decodes to gw<1>. It must reappear escaped in ImplementationType and as gw-1
  // in DNS_CompatibleName. The sizes cross over: NB_OUT 100 becomes the Input length and NB_IN 20
  // the Output length.
  const ParGenFile parGen = parseParGen(
      "<Par_Gen><PROFINET_NAME_STA>gw&lt;1&gt;</PROFINET_NAME_STA>"
      "<MODBUS_SLAVE_NB_OUT>100</MODBUS_SLAVE_NB_OUT><MODBUS_SLAVE_NB_IN>20</MODBUS_SLAVE_NB_IN>"
      "</Par_Gen>");
  // The two empty arguments take the place of the receive and send frame tables, which this
  // product does not need for its sizes.
  const GsdmlValuesResult values = gsdmlValues(5, parGen, {}, {});
  ASSERT_EQ(values.error, "");
  const std::string bytes = gsdmlFile(5, values.values, kIdentity);

  // The UTF-8 byte order mark must be the first three bytes. This also guarantees that no LF sits
  // at index 0, so bytes[i - 1] in the loop below stays in range.
  ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  // The first LF must belong to a CRLF pair. Output without any line break fails here as well,
  // since npos does not equal npos + 1.
  EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1);
  // The increment steps past the LF just found; without it the search would return the same
  // position for ever.
  for (size_t i = 0; (i = bytes.find('\n', i)) != std::string::npos; ++i)
    ASSERT_EQ(bytes[i - 1], '\r') << "bare LF at " << i;

  // One entry per output line, without its leading tabs. Adjacent literals with no comma between
  // them join into one entry, which is how the long lines are wrapped here; a forgotten comma
  // would silently merge two lines. The byte order mark is part of the first entry, and the empty
  // entry before MenuList stands for a blank line in the output.
  const std::vector<std::string> expected = {
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
      "<!-- A fieldbus integration example. -->",
      "<ISO15745Profile xmlns=\"http://www.profibus.com/GSDML/2003/11/DeviceProfile\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:schemaLocation=\"http://www.profibus.com/GSDML/2003/11/DeviceProfile "
      "..\\xsd\\GSDML-DeviceProfile-v2.31.xsd\">",
      "<ProfileHeader>",
      "<ProfileIdentification>PROFINET Device Profile</ProfileIdentification>",
      "<ProfileRevision>1.00</ProfileRevision>",
      "<ProfileName>Device Profile for PROFINET Devices</ProfileName>",
      "<ProfileSource>PROFIBUS Nutzerorganisation e. V. (PNO)</ProfileSource>",
      "<ProfileClassID>Device</ProfileClassID>",
      "<ISO15745Reference>",
      "<ISO15745Part>4</ISO15745Part>",
      "<ISO15745Edition>1</ISO15745Edition>",
      "<ProfileTechnology>GSDML</ProfileTechnology>",
      "</ISO15745Reference>",
      "</ProfileHeader>",
      "<ProfileBody>",
      "<DeviceIdentity VendorID=\"0x1234\" DeviceID=\"0x0042\">",
      "<InfoText TextId=\"IDT_INFO_Device\"/>",
      "<VendorName Value=\"Vendor &amp; Co\"/>",
      "</DeviceIdentity>",
      "<DeviceFunction>",
      "<Family MainFamily=\"Gateway\" ProductFamily=\"HDX05\"/>",
      "</DeviceFunction>",
      "<ApplicationProcess>",
      "<DeviceAccessPointList>",
      "<DeviceAccessPointItem PNIO_Version=\"V2.3\" RequiredSchemaVersion=\"V2.25\" ID=\"IDD_1\" "
      "PhysicalSlots=\"0..4\" ModuleIdentNumber=\"0x00000001\" MinDeviceInterval=\"64\" "
      "ImplementationType=\"gw&lt;1&gt;\" DNS_CompatibleName=\"gw-1\" FixedInSlots=\"0\" "
      "ObjectUUID_LocalIndex=\"1\" MultipleWriteSupported=\"true\" MaxSupportedRecordSize=\"8192\" "
      "ParameterizationSpeedupSupported=\"true\" PowerOnToCommReady=\"350\" "
      "DeviceAccessSupported=\"true\" SharedDeviceSupported=\"true\" "
      "CheckDeviceID_Allowed=\"false\" NameOfStationNotTransferable=\"true\">",
      "<ModuleInfo>",
      "<Name TextId=\"IDT_NAME_DAP1\"/>",
      "<InfoText TextId=\"IDT_INFO_DAP1\"/>",
      "<VendorName Value=\"Vendor &amp; Co\"/>",
      "<OrderNumber Value=\"HDX05-A1\"/>",
      "</ModuleInfo>",
      "<SubslotList>",
      "<SubslotItem SubslotNumber=\"0\" TextId=\"IDT_SUBSLOT_1\"/>",
      "<SubslotItem SubslotNumber=\"32768\" TextId=\"IDT_SUBSLOT_Interface\"/>",
      "<SubslotItem SubslotNumber=\"32769\" TextId=\"IDT_SUBSLOT_Port1\"/>",
      "<SubslotItem SubslotNumber=\"32770\" TextId=\"IDT_SUBSLOT_Port2\"/>",
      "</SubslotList>",
      "<IOConfigData MaxInputLength=\"1440\" MaxOutputLength=\"1440\" MaxDataLength=\"2880\"/>",
      "<UseableModules>",
      "<ModuleItemRef ModuleItemTarget=\"IDM_1\" AllowedInSlots=\"1\"/>",
      "</UseableModules>",
      "<VirtualSubmoduleList>",
      "<VirtualSubmoduleItem ID=\"IDS_V1\" SubmoduleIdentNumber=\"0x00000000\">",
      "<IOData IOPS_Length=\"1\" IOCS_Length=\"1\"/>",
      "<ModuleInfo>",
      "<Name TextId=\"IDT_NAME_VS1\"/>",
      "<InfoText TextId=\"IDT_INFO_VS1\"/>",
      "</ModuleInfo>",
      "</VirtualSubmoduleItem>",
      "</VirtualSubmoduleList>",
      "<SystemDefinedSubmoduleList>",
      "<InterfaceSubmoduleItem ID=\"IDS_I\" SubmoduleIdentNumber=\"0x00000001\" "
      "SubslotNumber=\"32768\" TextId=\"IDT_NAME_IS\" SupportedRT_Classes=\"RT_CLASS_1\" "
      "SupportedProtocols=\"SNMP;LLDP\" SupportedMibs=\"MIB2\">",
      "<ApplicationRelations>",
      "<TimingProperties SendClock=\"32\" ReductionRatio=\"1 2 4 8 16 32\"/>",
      "</ApplicationRelations>",
      "</InterfaceSubmoduleItem>",
      "<PortSubmoduleItem ID=\"IDS_P1\" SubmoduleIdentNumber=\"0x00000002\" "
      "SubslotNumber=\"32769\" "
      "TextId=\"IDT_NAME_PS1\" MaxPortRxDelay=\"350\" MaxPortTxDelay=\"160\"/>",
      "<PortSubmoduleItem ID=\"IDS_P2\" SubmoduleIdentNumber=\"0x00000002\" "
      "SubslotNumber=\"32770\" "
      "TextId=\"IDT_NAME_PS2\" MaxPortRxDelay=\"350\" MaxPortTxDelay=\"160\"/>",
      "</SystemDefinedSubmoduleList>",
      "<!-- This element tells the engineering tool that the DAP supports fieldbus integration "
      "(slot clusters). -->",
      "<!--<FieldbusIntegrationSlots MaxSupported=\"127\" Range=\"100..9999\"/>-->",
      "</DeviceAccessPointItem>",
      "</DeviceAccessPointList>",
      "<ModuleList>",
      "<!-- The \"normal\" module carrying the FAP. -->",
      "<ModuleItem ID=\"IDM_1\" ModuleIdentNumber=\"0x00000001\">",
      "<ModuleInfo>",
      "<Name TextId=\"IDT_NAME_M1\"/>",
      "<InfoText TextId=\"IDT_INFO_M1\"/>",
      "<OrderNumber Value=\"12345-0040-M\"/>",
      "</ModuleInfo>",
      "<VirtualSubmoduleList>",
      "<VirtualSubmoduleItem ID=\"IDM_1\" SubmoduleIdentNumber=\"0x00000001\">",
      "<IOData IOPS_Length=\"1\" IOCS_Length=\"1\">",
      "<Input>",
      "<DataItem DataType=\"OctetString\" Length=\"100\" TextId=\"IDT_Input\"/>",
      "</Input>",
      "<Output>",
      "<DataItem DataType=\"OctetString\" Length=\"20\" TextId=\"IDT_Output\"/>",
      "</Output>",
      "</IOData>",
      "<RecordDataList>",
      "<ParameterRecordDataItem Index=\"128\" Length=\"2\">",
      "<Name TextId=\"IDT_NAME_M1_IDT_REF_channel\"/>",
      "<Const ByteOffset=\"0\" Data=\"0x00,0x00\"/>",
      "<Ref TextId=\"IDT_REF_reaction_to_cpu_stop\" Visible=\"true\" DataType=\"BitArea\" "
      "ByteOffset=\"0\" BitOffset=\"0\" BitLength=\"2\" DefaultValue=\"2\" AllowedValues=\"0..2\" "
      "ValueItemTarget=\"IDV_reaction_to_cpu_stop\" ID=\"IDT_REF_reaction_to_cpu_stop\"/>",
      "",
      "<MenuList>",
      "<MenuItem ID=\"IDT_NAME_M1_IDT_REF_channel\">",
      "<Name TextId=\"IDT_NAME_M1_IDT_REF_channel\"/>",
      "<MenuRef MenuTarget=\"IDT_NAME_M1_Base_Parameters\"/>",
      "</MenuItem>",
      "<MenuItem ID=\"IDT_NAME_M1_Base_Parameters\">",
      "<Name TextId=\"IDT_NAME_M1_Base_Parameters\"/>",
      "<ParameterRef ParameterTarget=\"IDT_REF_reaction_to_cpu_stop\"/>",
      "</MenuItem>",
      "</MenuList>",
      "</ParameterRecordDataItem>",
      "</RecordDataList>",
      "<ModuleInfo>",
      "<Name TextId=\"IDT_NAME_M1\"/>",
      "<InfoText TextId=\"IDT_INFO_M1\"/>",
      "</ModuleInfo>",
      "</VirtualSubmoduleItem>",
      "</VirtualSubmoduleList>",
      "</ModuleItem>",
      "</ModuleList>",
      "<ValueList>",
      "<ValueItem ID=\"IDV_reaction_to_cpu_stop\">",
      "<Assignments>",
      "<Assign TextId=\"IDT_ASSIGN_do_set_substitude_values\" Content=\"0\"/>",
      "<Assign TextId=\"IDT_ASSIGN_do_values_will_hold\" Content=\"1\"/>",
      "<Assign TextId=\"IDT_ASSIGN_do_continue_counting\" Content=\"2\"/>",
      "</Assignments>",
      "</ValueItem>",
      "</ValueList>",
      "<CategoryList>",
      "<CategoryItem ID=\"IDC_DI\" TextId=\"IDT_CATEGORY_DI\">",
      "<InfoText TextId=\"IDT_INFO_DI\"/>",
      "</CategoryItem>",
      "<CategoryItem ID=\"IDC_DO\" TextId=\"IDT_CATEGORY_DO\">",
      "<InfoText TextId=\"IDT_INFO_DO\"/>",
      "</CategoryItem>",
      "</CategoryList>",
      "<ExternalTextList>",
      "<PrimaryLanguage>",
      "<Text TextId=\"IDT_INFO_Device\" Value=\"Acme Gateways\"/>",
      "<Text TextId=\"IDT_NAME_DAP1\" Value=\"Serial\"/>",
      "<Text TextId=\"IDT_INFO_DAP1\" Value=\"Profinet MODBUS Slave Adapter\"/>",
      "<Text TextId=\"IDT_SUBSLOT_1\" Value=\"Subslot 1\"/>",
      "<Text TextId=\"IDT_SUBSLOT_Interface\" Value=\"Interface\"/>",
      "<Text TextId=\"IDT_SUBSLOT_Port1\" Value=\"Port 1\"/>",
      "<Text TextId=\"IDT_SUBSLOT_Port2\" Value=\"Port 2\"/>",
      "<Text TextId=\"IDT_RECORD_NAME_Head\" Value=\"Parameters of head module\"/>",
      "<Text TextId=\"IDT_REF_Power\" Value=\"Percent power\"/>",
      "<Text TextId=\"IDT_NAME_VS1\" Value=\"Submodule V1\"/>",
      "<Text TextId=\"IDT_INFO_VS1\" Value=\"Description of submodule V1\"/>",
      "<Text TextId=\"IDT_NAME_IS\" Value=\"I\"/>",
      "<Text TextId=\"IDT_NAME_PS1\" Value=\"P1\"/>",
      "<Text TextId=\"IDT_NAME_PS2\" Value=\"P2\"/>",
      "<Text TextId=\"IDT_NAME_M1\" Value=\"Module\"/>",
      "<Text TextId=\"IDT_INFO_M1\" Value=\"dispositivo MODBUS\"/>",
      "<Text TextId=\"IDT_NAME_FAP\" Value=\"FAP for MODBUS\"/>",
      "<Text TextId=\"IDT_INFO_FAP\" Value=\"Description of FAP for MODBUS\"/>",
      "<Text TextId=\"IDT_RECORD_NAME_SlotCluster\" Value=\"Parameters of the FAP\"/>",
      "<Text TextId=\"IDT_REF_SlotClusterBegin\" Value=\"Beginning of slot cluster\"/>",
      "<Text TextId=\"IDT_NAME_M_PB1\" Value=\"PROFIBUS slave\"/>",
      "<Text TextId=\"IDT_INFO_M_PB1\" Value=\"Description of MODBUS Slave\"/>",
      "<Text TextId=\"IDT_NAME_S_PB1\" Value=\"Module of a MODBUS Slave\"/>",
      "<Text TextId=\"IDT_INFO_S_PB1\" Value=\"Description of module of a MODBUS Slave\"/>",
      "<Text TextId=\"IDT_PB_Input\" Value=\"Digital input MODBUS Slave\"/>",
      "<Text TextId=\"IDT_PB_InputBit0\" Value=\"Digital input bit MODBUS Slave\"/>",
      "<Text TextId=\"IDT_NAME_S1\" Value=\"Submodule 1\"/>",
      "<Text TextId=\"IDT_INFO_S1\" Value=\"Description of submodule 1\"/>",
      "<Text TextId=\"IDT_Input\" Value=\"Input byte\"/>",
      "<Text TextId=\"IDT_NAME_S2\" Value=\"Submodule 2\"/>",
      "<Text TextId=\"IDT_INFO_S2\" Value=\"Description of submodule 2\"/>",
      "<Text TextId=\"IDT_Output\" Value=\"Output byte\"/>",
      "<Text TextId=\"IDT_CATEGORY_DI\" Value=\"Digital Input\"/>",
      "<Text TextId=\"IDT_INFO_DI\" Value=\"Description of digital input\"/>",
      "<Text TextId=\"IDT_CATEGORY_DO\" Value=\"Digital output\"/>",
      "<Text TextId=\"IDT_INFO_DO\" Value=\"Description of digital output\"/>",
      "<Text TextId=\"IDT_NAME_M1_IDT_REF_channel\" Value=\"Canale x\"/>",
      "<Text TextId=\"IDT_REF_reaction_to_cpu_stop\" Value=\"Reaction to CPU STOP\"/>",
      "<Text TextId=\"IDT_NAME_M1_Base_Parameters\" Value=\"Base Parameters\"/>",
      "<Text Value=\"Output substitute value\" TextId=\"IDT_ASSIGN_do_set_substitude_values\"/>",
      "<Text Value=\"Keep last value\" TextId=\"IDT_ASSIGN_do_values_will_hold\"/>",
      "<Text Value=\"Continue operation\" TextId=\"IDT_ASSIGN_do_continue_counting\"/>",
      "</PrimaryLanguage>",
      "</ExternalTextList>",
      "</ApplicationProcess>",
      "</ProfileBody>",
      "</ISO15745Profile>"};
  // Indentation is stripped before comparing, so this test does not notice a wrong number of tabs.
  const std::vector<std::string> actual = linesOf(bytes, true);
  for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i)
    ASSERT_EQ(i < actual.size() ? actual[i] : "<none>",
              i < expected.size() ? expected[i] : "<none>")
        << "line " << i + 1;

  // Equal text does not show that the template itself is well-formed XML, so the bytes are parsed
  // as well.
  pugi::xml_document doc;
  EXPECT_STREQ(root(doc, bytes).name(), "ISO15745Profile");
}

// One row per product and ParGen content, with the values gsdmlValues must return for it.
struct SizeCase {
  Variant variant;
  const char* parGen; // nullptr: no ParGen.xml
  // Expected Input length. Which key feeds it depends on the product: 27 takes PROFINET_NB_OUT,
  // while 1 takes PROFINET_NB_IN.
  long long input;
  long long output;
  // Expected station name before any DNS clean-up, so case and surrounding blanks count.
  const char* station;
};

// Adds nothing to the gtest base; it exists to bind the parameter type to the suite name.
class GsdmlSizes : public ::testing::TestWithParam<SizeCase> {};

// Covers the step before the file is written: key lookup, number parsing and defaults. The frame
// tables are passed empty, so products that sum them are tested in GsdmlSums instead.
TEST_P(GsdmlSizes, ReadsTheProductsKeysAndDefaults) {
  const SizeCase& c = GetParam();
  // A default ParGenFile means no file, which is not the same as a file without keys. Product 10
  // shows it: no file gives an input of 1, an empty Par_Gen gives 1439.
  const ParGenFile parGen = c.parGen ? parseParGen(c.parGen) : ParGenFile{};
  const GsdmlValuesResult r = gsdmlValues(c.variant, parGen, {}, {});
  // ASSERT rather than EXPECT, since the values are not worth comparing once an error is set.
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.values.input, c.input);
  EXPECT_EQ(r.values.output, c.output);
  EXPECT_EQ(r.values.station, c.station);
}

// The rows pin these rules. Text that is no number falls back to the default (abc gives 1438), and
// $10 is read as hexadecimal, giving 16. A blank station name falls back too, but " gw " keeps its
// blanks. Products 1 and 8 ignore the station key, while 24 uses it. Product 10 keeps output 4
// even with NB_IN 99 and raises input 0 to 1. With DMX_TYPE 0 product 22 takes both sizes; with
// type 1, or no type, product 29 has input 1 and takes NB_IN as output.
INSTANTIATE_TEST_SUITE_P(
    Products, GsdmlSizes,
    ::testing::Values(
        SizeCase{0, nullptr, 1438, 1438, "SERIAL"},
        SizeCase{27,
                 "<Par_Gen><PROFINET_NB_OUT>10</PROFINET_NB_OUT><PROFINET_NB_IN>20</PROFINET_NB_IN>"
                 "<PROFINET_NAME_STA>  </PROFINET_NAME_STA></Par_Gen>",
                 10, 20, "SERIAL"},
        SizeCase{0,
                 "<Par_Gen><PROFINET_NB_OUT>abc</PROFINET_NB_OUT><PROFINET_NAME_STA> gw "
                 "</PROFINET_NAME_STA></Par_Gen>",
                 1438, 1438, " gw "},
        SizeCase{1,
                 "<Par_Gen><PROFINET_NB_IN>7</PROFINET_NB_IN><PROFINET_NB_OUT>9</PROFINET_NB_OUT>"
                 "<PROFINET_NAME_STA>abc</PROFINET_NAME_STA></Par_Gen>",
                 7, 9, "SERIAL"},
        SizeCase{2, nullptr, 455, 455, "SERIAL"},
        SizeCase{2, "<Par_Gen><DNETS_NB_OUT>3</DNETS_NB_OUT><DNETS_NB_IN>4</DNETS_NB_IN></Par_Gen>",
                 3, 4, "SERIAL"},
        SizeCase{3, "<Par_Gen/>", 0, 0, "SERIAL"},
        SizeCase{3,
                 "<Par_Gen><PROFIBUS_SLAVE_NB_OUT>30</"
                 "PROFIBUS_SLAVE_NB_OUT><PROFIBUS_SLAVE_NB_IN>40</PROFIBUS_SLAVE_NB_IN></Par_Gen>",
                 30, 40, "SERIAL"},
        SizeCase{4, "<Par_Gen><MODBUS_MASTER_NB_OUT>$10</MODBUS_MASTER_NB_OUT></Par_Gen>", 16, 512,
                 "SERIAL"},
        SizeCase{5, nullptr, 512, 512, "hdx05"},
        SizeCase{26, "<Par_Gen><PROFINET_NAME_STA></PROFINET_NAME_STA></Par_Gen>", 512, 512,
                 "hdx05"},
        SizeCase{8, "<Par_Gen><PROFINET_NAME_STA>abc</PROFINET_NAME_STA></Par_Gen>", 1440, 1440,
                 "SERIAL"},
        SizeCase{24, "<Par_Gen><PROFINET_NAME_STA>abc</PROFINET_NAME_STA></Par_Gen>", 1440, 1440,
                 "abc"},
        SizeCase{9, nullptr, 500, 500, "SERIAL"},
        SizeCase{9,
                 "<Par_Gen><PROFINET_NB_IN>11</PROFINET_NB_IN><PROFINET_NB_OUT>12</"
                 "PROFINET_NB_OUT></Par_Gen>",
                 11, 12, "SERIAL"},
        SizeCase{10, nullptr, 1, 4, "devicefl"}, SizeCase{10, "<Par_Gen/>", 1439, 4, "devicefl"},
        SizeCase{10,
                 "<Par_Gen><PROFINET_NB_OUT>0</PROFINET_NB_OUT><PROFINET_NB_IN>99</"
                 "PROFINET_NB_IN></Par_Gen>",
                 1, 4, "devicefl"},
        SizeCase{10, "<Par_Gen><PROFINET_NB_OUT>77</PROFINET_NB_OUT></Par_Gen>", 77, 4, "devicefl"},
        SizeCase{11, nullptr, 512, 512, "SERIAL"},
        SizeCase{
            12,
            "<Par_Gen><MODBUS_TCP_Slave_NB_OUT>5</"
            "MODBUS_TCP_Slave_NB_OUT><MODBUS_TCP_Slave_NB_IN>6</MODBUS_TCP_Slave_NB_IN></Par_Gen>",
            5, 6, "SERIAL"},
        SizeCase{13, nullptr, 496, 496, "SERIAL"},
        SizeCase{20,
                 "<Par_Gen><PROFINET_NB_IN>5</PROFINET_NB_IN><PROFINET_NB_OUT>6</PROFINET_NB_OUT></"
                 "Par_Gen>",
                 5, 6, "SERIAL"},
        SizeCase{22, nullptr, 1, 512, "SERIAL"},
        SizeCase{22,
                 "<Par_Gen><DMX_TYPE>0</DMX_TYPE><PROFINET_NB_OUT>300</"
                 "PROFINET_NB_OUT><PROFINET_NB_IN>1</PROFINET_NB_IN></Par_Gen>",
                 300, 1, "SERIAL"},
        SizeCase{29,
                 "<Par_Gen><DMX_TYPE>1</DMX_TYPE><PROFINET_NB_IN>200</PROFINET_NB_IN></Par_Gen>", 1,
                 200, "SERIAL"},
        SizeCase{29, "<Par_Gen><PROFINET_NB_IN>100</PROFINET_NB_IN></Par_Gen>", 1, 100, "SERIAL"},
        SizeCase{31, nullptr, 512, 512, "SERIAL"}));

// The unclosed oops element makes the XML malformed. parseParGen still returns an object, and the
// problem surfaces as the error of gsdmlValues. Only the file name is looked for, so the rest of
// the wording may change.
TEST(Gsdml, MalformedParGenStopsWithAMessage) {
  const GsdmlValuesResult r = gsdmlValues(0, parseParGen("<Par_Gen><oops></Par_Gen>"), {}, {});
  EXPECT_NE(r.error.find("ParGen.xml"), std::string::npos);
}

// One pair of frame tables and the byte sums expected from it.
struct SumCase {
  // Used as the test name suffix, so it must be unique in the suite and hold only letters, digits
  // or underscores.
  const char* name;
  Variant variant;
  const char* receive; // nullptr: no file
  // Same convention as receive. The send tables in these rows use the Receive_ root element too.
  const char* send;
  long long input;
  long long output;
  // When true, an error that mentions TP_NByte is expected and input and output are not compared.
  bool fails;
};

class GsdmlSums : public ::testing::TestWithParam<SumCase> {};

// Receive rows add up to the input and send rows to the output. ParGen is left empty, so the sizes
// come from the tables alone.
TEST_P(GsdmlSums, AddsTheByteCountsOfTheFrameTables) {
  const SumCase& c = GetParam();
  // A null pointer becomes a default ListReadResult, the same as a table file that is not there;
  // that side then yields 1, not 0.
  const ListReadResult rec = c.receive ? listFrom(c.receive) : ListReadResult{};
  const ListReadResult snd = c.send ? listFrom(c.send) : ListReadResult{};
  const GsdmlValuesResult r = gsdmlValues(c.variant, {}, rec, snd);
  // Returns before the value checks, because a failed call has no sums to compare.
  if (c.fails) {
    EXPECT_NE(r.error.find("TP_NByte"), std::string::npos) << r.error;
    return;
  }
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.values.input, c.input);
  EXPECT_EQ(r.values.output, c.output);
}

// In the first row a plain frame counts 8 and the transport row its 20, together 28; " y " shows
// that blanks and case in TP do not matter. A J1939 send row without a count adds 8, so 8 + 3
// gives 11, whereas an NMEA send row without a count is an error. NMEA receive adds 10 for the FP
// row and 8 for the plain one, giving 18. A transport row whose count is missing or not a number
// stops with an error, since no default length is assumed for it.
INSTANTIATE_TEST_SUITE_P(
    Tables, GsdmlSums,
    ::testing::Values(
        SumCase{"J1939SingleFrameCountsEight", 6,
                "<Receive_J1939><row PGN=\"1\" TP=\"N\"/><row PGN=\"2\" TP=\" y \" "
                "TP_NByte=\"20\"/></Receive_J1939>",
                nullptr, 28, 1, false},
        SumCase{"J1939SendMissingCountsEight", 14, nullptr,
                "<Receive_J1939><row PGN=\"1\"/><row PGN=\"2\" TP_NByte=\"3\"/></Receive_J1939>", 1,
                11, false},
        SumCase{"J1939TransportRowNeedsCount", 6,
                "<Receive_J1939><row PGN=\"2\" TP=\"Y\" TP_NByte=\"x\"/></Receive_J1939>", nullptr,
                0, 0, true},
        SumCase{"NmeaFastPacketAndPlainRows", 7,
                "<Receive_NMEA_2000><row FP=\"Y\" TP_NByte=\"10\"/><row TP=\"N\" "
                "FP=\"N\"/></Receive_NMEA_2000>",
                "<Receive_NMEA_2000><row TP_NByte=\"5\"/><row TP_NByte=\"3\"/></Receive_NMEA_2000>",
                18, 8, false},
        SumCase{"NmeaTransportRowNeedsCount", 28,
                "<Receive_NMEA_2000><row TP=\"Y\"/></Receive_NMEA_2000>", nullptr, 0, 0, true},
        SumCase{"NmeaSendRowNeedsCount", 28, nullptr,
                "<Receive_NMEA_2000><row PGN=\"1\"/></Receive_NMEA_2000>", 0, 0, true},
        // A single frame counts TP_NByte only with a TP_Start, as the device's tables do.
        SumCase{"SingleFrameCountWithoutStartIsTheWholeFrame", 6,
                "<Receive_J1939><row PGN=\"1\" TP_NByte=\"20\"/></Receive_J1939>", nullptr, 8, 1,
                false},
        SumCase{"SingleFramePartCountsItsBytes", 6,
                "<Receive_J1939><row PGN=\"1\" TP_Start=\"2\" TP_NByte=\"4\"/></Receive_J1939>",
                nullptr, 4, 1, false},
        SumCase{"NoTablesGiveOne", 7, nullptr, nullptr, 1, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Sizes given to the writer and the lengths expected in modules 1 and 2.
struct SplitCase {
  long long input;
  long long output;
  long long m1In, m1Out, m2In, m2Out; // -1: no such element
  // Whether IDM_2 must exist. When false, m2In and m2Out are never read.
  bool second;
};

class GsdmlSplit : public ::testing::TestWithParam<SplitCase> {};

// Returns -1 when any element on the path is missing, including when moduleItem itself is null.
// That keeps "no DataItem" apart from a DataItem with length 0.
long long lengthOf(pugi::xml_node moduleItem, const char* side) {
  const pugi::xml_node item = moduleItem.child("VirtualSubmoduleList")
                                  .child("VirtualSubmoduleItem")
                                  .child("IOData")
                                  .child(side)
                                  .child("DataItem");
  return item ? item.attribute("Length").as_llong() : -1;
}

// The second module shows in three places that have to agree: the ModuleItem, its reference in
// UseableModules and its texts. All three are checked for presence or absence before any detail of
// the module is read.
TEST_P(GsdmlSplit, ModbusTcpMasterCarriesDataAbove1024InASecondModule) {
  const SplitCase& c = GetParam();
  // The values are built by hand in the order input, output, station, bypassing gsdmlValues, so
  // sizes can be set on either side of the limit.
  const std::string bytes = gsdmlFile(11, {c.input, c.output, "SERIAL"}, kIdentity);
  pugi::xml_document doc;
  const pugi::xml_node r = root(doc, bytes);
  const pugi::xml_node m1 = module(r, "IDM_1");
  const pugi::xml_node m2 = module(r, "IDM_2");
  EXPECT_EQ(lengthOf(m1, "Input"), c.m1In);
  EXPECT_EQ(lengthOf(m1, "Output"), c.m1Out);
  // ASSERT, because the later checks read m2. The cast is needed since a pugixml node is a handle,
  // not a bool.
  ASSERT_EQ(static_cast<bool>(m2), c.second);
  const pugi::xml_node useable = r.child("ProfileBody")
                                     .child("ApplicationProcess")
                                     .child("DeviceAccessPointList")
                                     .child("DeviceAccessPointItem")
                                     .child("UseableModules");
  const pugi::xml_node ref2 =
      useable.find_child_by_attribute("ModuleItemRef", "ModuleItemTarget", "IDM_2");
  EXPECT_EQ(static_cast<bool>(ref2), c.second);
  // Searches the raw bytes rather than the tree, so the phrase must be absent from the whole file
  // when there is one module.
  const bool hasModule2Text = bytes.find("Modbus TCP Device 2") != std::string::npos;
  EXPECT_EQ(hasModule2Text, c.second);
  // Cases with a single module are finished here; everything below needs m2.
  if (!c.second) return;
  EXPECT_STREQ(ref2.attribute("FixedInSlots").value(), "2");
  EXPECT_EQ(lengthOf(m2, "Input"), c.m2In);
  EXPECT_EQ(lengthOf(m2, "Output"), c.m2Out);
  EXPECT_STREQ(m2.attribute("ModuleIdentNumber").value(), "0x00000002");
  EXPECT_STREQ(m2.child("ModuleInfo").child("Name").attribute("TextId").value(), "IDT_NAME_M2");
  // The submodule repeats the ID and the ident number of its module, as module 1 does in the full
  // template above.
  const pugi::xml_node sub = m2.child("VirtualSubmoduleList").child("VirtualSubmoduleItem");
  EXPECT_STREQ(sub.attribute("ID").value(), "IDM_2");
  EXPECT_STREQ(sub.attribute("SubmoduleIdentNumber").value(), "0x00000002");
  // The record name and the menus get their own M2 identifiers, but the Ref keeps the ID it has in
  // module 1, so its text is needed just once.
  const pugi::xml_node record = sub.child("RecordDataList").child("ParameterRecordDataItem");
  EXPECT_STREQ(record.child("Name").attribute("TextId").value(), "IDT_NAME_M2_IDT_REF_channel");
  EXPECT_STREQ(record.child("Ref").attribute("ID").value(), "IDT_REF_reaction_to_cpu_stop");
  // Relies on the menu order: the channel item comes first and the base parameters item last.
  EXPECT_STREQ(record.child("MenuList").last_child().attribute("ID").value(),
               "IDT_NAME_M2_Base_Parameters");
  // The extra texts follow their module-1 counterparts.
  const std::string order[] = {"IDT_INFO_M1",
                               "IDT_NAME_M2",
                               "IDT_INFO_M2",
                               "IDT_NAME_FAP",
                               "IDT_NAME_M1_IDT_REF_channel",
                               "IDT_NAME_M2_IDT_REF_channel",
                               "IDT_REF_reaction_to_cpu_stop",
                               "IDT_NAME_M1_Base_Parameters",
                               "IDT_NAME_M2_Base_Parameters",
                               "IDT_ASSIGN_do_set_substitude_values"};
  // Zero works as the start value because the file begins with the byte order mark, so no match
  // can lie at offset 0.
  size_t previous = 0;
  // Each text must start further on than the one before it, which fixes the order of the list
  // without comparing its full content.
  for (const std::string& id : order) {
    // Matches the usual form, where TextId is the first attribute of a Text element.
    const size_t at = bytes.find("<Text TextId=\"" + id + "\"");
    // The ASSIGN texts put Value first and end with TextId. This shorter pattern would also hit an
    // earlier Name element such as <Name TextId="IDT_NAME_M2"/>, so it is used only when the first
    // pattern finds nothing.
    const size_t atValueFirst = bytes.find("TextId=\"" + id + "\"/>");
    const size_t pos = at != std::string::npos ? at : atValueFirst;
    ASSERT_NE(pos, std::string::npos) << id;
    EXPECT_GT(pos, previous) << id;
    previous = pos;
  }
  // The module name takes its 2 without a blank ("Module2"), unlike the channel and base parameter
  // texts, which have one before it.
  EXPECT_NE(bytes.find("TextId=\"IDT_NAME_M2\" Value=\"Module2\""), std::string::npos);
  EXPECT_NE(bytes.find("TextId=\"IDT_NAME_M2_IDT_REF_channel\" Value=\"Canale x 2\""),
            std::string::npos);
  EXPECT_NE(bytes.find("TextId=\"IDT_NAME_M2_Base_Parameters\" Value=\"Base Parameters 2\""),
            std::string::npos);
}

// Module 1 holds up to 1024 bytes per direction and module 2 the rest: 1500 splits into 1024 and
// 476, 2000 into 1024 and 976. The direction that fits stays whole in module 1 and leaves no
// element in module 2. Exactly 1024 both ways still needs one module, and a size of 0 writes no
// element at all, hence -1.
INSTANTIATE_TEST_SUITE_P(Sizes, GsdmlSplit,
                         ::testing::Values(SplitCase{1500, 100, 1024, 100, 476, -1, true},
                                           SplitCase{100, 2000, 100, 1024, -1, 976, true},
                                           SplitCase{1024, 1024, 1024, 1024, -1, -1, false},
                                           SplitCase{0, 5, -1, 5, -1, -1, false}));

// The details of the template that differ from product to product.
struct MarkCase {
  Variant variant;
  const char* firstSubslot;
  // Whether ApplicationRelations has a NumberOfAR attribute; its value is not compared.
  bool numberOfAr;
  const char* moduleIdent;
  // Name of the attribute that must exist on the first ModuleItemRef, FixedInSlots or
  // AllowedInSlots. What it contains is not checked.
  const char* slotAttribute;
  const char* ioConfig; // MaxInputLength/MaxOutputLength/MaxDataLength ("" = absent)
  const char* order;
  const char* inputTextId;
};

class GsdmlMarks : public ::testing::TestWithParam<MarkCase> {};

// Both lengths are above zero so that the Input element is written and its TextId can be read.
TEST_P(GsdmlMarks, FollowTheProductsTemplateMarks) {
  const MarkCase& c = GetParam();
  const std::string bytes = gsdmlFile(c.variant, {3, 4, "st"}, kIdentity);
  // Skips the three bytes of the byte order mark and stops before the first CRLF, leaving just the
  // XML declaration.
  EXPECT_EQ(bytes.substr(3, bytes.find("\r\n") - 3), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  pugi::xml_document doc;
  const pugi::xml_node dap = root(doc, bytes)
                                 .child("ProfileBody")
                                 .child("ApplicationProcess")
                                 .child("DeviceAccessPointList")
                                 .child("DeviceAccessPointItem");
  // A missing node or attribute gives an empty string in pugixml, so a wrong path fails the
  // comparison instead of crashing.
  EXPECT_STREQ(dap.child("SubslotList").first_child().attribute("SubslotNumber").value(),
               c.firstSubslot);
  const pugi::xml_node ar = dap.child("SystemDefinedSubmoduleList")
                                .child("InterfaceSubmoduleItem")
                                .child("ApplicationRelations");
  EXPECT_EQ(static_cast<bool>(ar.attribute("NumberOfAR")), c.numberOfAr);
  const pugi::xml_node io = dap.child("IOConfigData");
  // An absent attribute contributes an empty string. Product 3 has no MaxDataLength, so its text
  // ends in a slash: "250/250/".
  const std::string ioText = std::string(io.attribute("MaxInputLength").value()) + "/" +
                             io.attribute("MaxOutputLength").value() + "/" +
                             io.attribute("MaxDataLength").value();
  EXPECT_EQ(ioText, c.ioConfig);
  EXPECT_TRUE(dap.child("UseableModules").child("ModuleItemRef").attribute(c.slotAttribute));
  EXPECT_STREQ(dap.child("ModuleInfo").child("OrderNumber").attribute("Value").value(), c.order);
  // Takes the element from the document already loaded. Calling root() again would reload doc and
  // invalidate dap.
  const pugi::xml_node m1 = module(doc.document_element(), "IDM_1");
  EXPECT_STREQ(m1.attribute("ModuleIdentNumber").value(), c.moduleIdent);
  EXPECT_STREQ(m1.child("VirtualSubmoduleList")
                   .child("VirtualSubmoduleItem")
                   .child("IOData")
                   .child("Input")
                   .child("DataItem")
                   .attribute("TextId")
                   .value(),
               c.inputTextId);
}

// Subslot number, NumberOfAR and module ident change together: products 0, 3, 4, 10 and 14 have
// "1", the attribute and 0x00000002, the others "0", no attribute and 0x00000001. Slot attribute
// and input text form a second, independent group, where 4 and 26 use AllowedInSlots with
// IDT_Input. The order number follows neither: 14 has no suffix although it belongs to the first
// group.
INSTANTIATE_TEST_SUITE_P(Products, GsdmlMarks,
                         ::testing::Values(MarkCase{0, "1", true, "0x00000002", "FixedInSlots",
                                                    "1440/1440/2880", "HDX00-A1", "IDT_Input_1"},
                                           MarkCase{3, "1", true, "0x00000002", "FixedInSlots",
                                                    "250/250/", "HDX03-A1", "IDT_Input_1"},
                                           MarkCase{4, "1", true, "0x00000002", "AllowedInSlots",
                                                    "1440/1440/2880", "HDX04-A1", "IDT_Input"},
                                           MarkCase{6, "0", false, "0x00000001", "FixedInSlots",
                                                    "1440/1440/2880", "HDX06", "IDT_Input_1"},
                                           MarkCase{9, "0", false, "0x00000001", "FixedInSlots",
                                                    "1440/1440/2880", "HDX09", "IDT_Input_1"},
                                           MarkCase{10, "1", true, "0x00000002", "FixedInSlots",
                                                    "1440/1440/2880", "HDX10-B2", "IDT_Input_1"},
                                           MarkCase{14, "1", true, "0x00000002", "FixedInSlots",
                                                    "1440/1440/2880", "HDX14", "IDT_Input_1"},
                                           MarkCase{26, "0", false, "0x00000001", "AllowedInSlots",
                                                    "1440/1440/2880", "HDX26", "IDT_Input"},
                                           MarkCase{31, "0", false, "0x00000001", "FixedInSlots",
                                                    "1440/1440/2880", "HDX31", "IDT_Input_1"}));

// The double blank inside and the blank at the end belong to the expected texts. Trimming or
// collapsing whitespace in the writer would break this test.
TEST(Gsdml, TextsKeepTheirTrailingBlanks) {
  const std::string bytes = gsdmlFile(9, {1, 1, "s"}, kIdentity);
  EXPECT_NE(bytes.find("TextId=\"IDT_INFO_DAP1\" Value=\"Profinet SerialPort  Adapter\""),
            std::string::npos);
  EXPECT_NE(bytes.find("TextId=\"IDT_NAME_M_PB1\" Value=\"SerialPort  Slave \""),
            std::string::npos);
  EXPECT_NE(bytes.find("TextId=\"IDT_PB_Input\" Value=\"Digital input SerialPort \""),
            std::string::npos);
}

// The name passes through twice: as written, to pin the exact escapes, and after parsing, to show
// that a reader gets the same bytes back.
TEST(Gsdml, NonAsciiStationNameIsACharacterReference) {
  // C3 BC is the UTF-8 form of U+00FC, decimal 252, hence &#252; in the file. The escaped quote
  // right after \xBC also ends the hex escape, which would otherwise swallow a following hex
  // digit.
  const std::string bytes = gsdmlFile(0, {1, 1, "gw\xC3\xBC\"'"}, kIdentity);
  EXPECT_NE(bytes.find("ImplementationType=\"gw&#252;&quot;&apos;\""), std::string::npos);
  pugi::xml_document doc;
  const pugi::xml_node dap = root(doc, bytes)
                                 .child("ProfileBody")
                                 .child("ApplicationProcess")
                                 .child("DeviceAccessPointList")
                                 .child("DeviceAccessPointItem");
  EXPECT_STREQ(dap.attribute("ImplementationType").value(), "gw\xC3\xBC\"'");
  // The umlaut and the quotes cannot appear in a DNS name, and no hyphen is left behind at the
  // end.
  EXPECT_STREQ(dap.attribute("DNS_CompatibleName").value(), "gw");
}

// A raw station name, the name to use when nothing valid can be made of it, and the result.
struct DnsCase {
  const char* station;
  // Goes through the lower-casing as well: SERIAL comes back as serial.
  const char* fallback;
  const char* expected;
};

class GsdmlStationNames : public ::testing::TestWithParam<DnsCase> {};

TEST_P(GsdmlStationNames, AreValidProfinetNamesOfStation) {
  EXPECT_EQ(gsdmlDnsName(GetParam().station, GetParam().fallback), GetParam().expected);
}

// Longer than the 63 characters DNS allows in one label, so the result has to be cut. It sits at
// namespace scope because the test case below keeps a pointer from c_str(), which must stay valid
// while the tests run.
const std::string kLongLabel(70, 'k');

// Upper case becomes lower case, an underscore becomes a hyphen, and empty labels and hyphens at
// the edge of a label vanish, so "Line.A..B-" gives "line.a.b". The fallback is taken when nothing
// remains ("___"), when the first label has the form port-001 or port-001-00002, and when the name
// looks like an IPv4 address. Close relatives stay valid: port-01 has two digits, not three, and
// 1.2.3 has three parts, not four.
INSTANTIATE_TEST_SUITE_P(
    Names, GsdmlStationNames,
    ::testing::Values(
        DnsCase{"SERIAL", "SERIAL", "serial"}, DnsCase{"Boiler_1", "SERIAL", "boiler-1"},
        DnsCase{" gw ", "SERIAL", "gw"}, DnsCase{"Line.A..B-", "SERIAL", "line.a.b"},
        DnsCase{"-x-", "SERIAL", "x"}, DnsCase{"port-01", "SERIAL", "port-01"},
        DnsCase{"port-001", "SERIAL", "serial"}, DnsCase{"port-001-00002", "hdx05", "hdx05"},
        DnsCase{"Port-001.plant", "devicefl", "devicefl"},
        DnsCase{"192.168.1.10", "SERIAL", "serial"}, DnsCase{"1.2.3", "SERIAL", "1.2.3"},
        DnsCase{"___", "hdx05", "hdx05"}, DnsCase{"", "SERIAL", "serial"},
        DnsCase{kLongLabel.c_str(), "SERIAL",
                "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"}));

// Both attributes come from the same station value, but ImplementationType must keep the case it
// was given.
TEST(Gsdml, FixedStationNameIsLowerCaseOnlyWhereDnsNeedsIt) {
  const std::string bytes = gsdmlFile(8, {20, 30, "SERIAL"}, kIdentity);
  EXPECT_NE(bytes.find("ImplementationType=\"SERIAL\" DNS_CompatibleName=\"serial\""),
            std::string::npos);
}

// A length of 0 means the whole Input or Output element is left out, not written with Length="0".
TEST(Gsdml, ZeroLengthsWriteNoDataItem) {
  // PROFIBUS slave without sizes: an empty IOData; one side empty: only the other side.
  const struct {
    Variant variant;
    long long input, output;
    // Whether the Input and Output elements must be present for the row.
    bool hasInput, hasOutput;
  } cases[] = {{3, 0, 0, false, false}, {3, 0, 12, false, true}, {0, 5, 0, true, false}};
  for (const auto& c : cases) {
    const std::string bytes = gsdmlFile(c.variant, {c.input, c.output, "gw"}, kIdentity);
    pugi::xml_document doc;
    const pugi::xml_node m1 = module(root(doc, bytes), "IDM_1");
    const pugi::xml_node io =
        m1.child("VirtualSubmoduleList").child("VirtualSubmoduleItem").child("IOData");
    // IOData has to exist even when both sides are empty, and it keeps its IOPS_Length attribute.
    ASSERT_TRUE(io) << c.variant;
    EXPECT_STREQ(io.attribute("IOPS_Length").value(), "1");
    EXPECT_EQ(static_cast<bool>(io.child("Input")), c.hasInput) << c.variant << " " << c.input;
    EXPECT_EQ(static_cast<bool>(io.child("Output")), c.hasOutput) << c.variant << " " << c.output;
    // Searches the whole file, so it would also catch an attribute that merely ends in Length,
    // such as MaxInputLength="0".
    EXPECT_EQ(bytes.find("Length=\"0\""), std::string::npos);
  }
}

// The vectors are compared element by element, so the order of allVariants() matters too. A
// product that gains or loses the generator must be changed here.
TEST(Gsdml, ProductsWithTheGenerator) {
  std::vector<Variant> with;
  for (const VariantInfo& v : allVariants())
    if (hasGsdmlGenerator(v.variant)) with.push_back(v.variant);
  EXPECT_EQ(with, (std::vector<Variant>{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                        12, 13, 14, 20, 22, 24, 25, 26, 27, 28, 29, 31}));
  // Product 36 has the ProfinetXml step but is not in the list above. Having the step is therefore
  // not enough, and generateGsdml must report a failure for it.
  EXPECT_TRUE(hasStep(36, Step::ProfinetXml));
  EXPECT_FALSE(generateGsdml(36, "/nonexistent").ok());
}

// The part of the file name typed by the user and the full name expected from it.
struct NameCase {
  const char* user;
  const char* expected;
};

class GsdmlFileName : public ::testing::TestWithParam<NameCase> {};

// The fixed parts are literals here, so the joining rule is tested without the date or the real
// vendor word.
TEST_P(GsdmlFileName, JoinsFixedAndUserParts) {
  EXPECT_EQ(gsdmlFileName("GSDML-V2.31-Acme-HDX24", GetParam().user, "-20260102.xml"),
            GetParam().expected);
}

// A user part that is empty or all blanks is dropped together with its separator. Otherwise an
// underscore is put in front unless the part already starts with one, so "abc" and "_abc" give the
// same name. Blanks around other text are kept, so " abc" becomes "_ abc".
INSTANTIATE_TEST_SUITE_P(
    Rules, GsdmlFileName,
    ::testing::Values(NameCase{"", "GSDML-V2.31-Acme-HDX24-20260102.xml"},
                      NameCase{"   ", "GSDML-V2.31-Acme-HDX24-20260102.xml"},
                      NameCase{"abc", "GSDML-V2.31-Acme-HDX24_abc-20260102.xml"},
                      NameCase{"_abc", "GSDML-V2.31-Acme-HDX24_abc-20260102.xml"},
                      NameCase{" abc", "GSDML-V2.31-Acme-HDX24_ abc-20260102.xml"},
                      NameCase{"abc ", "GSDML-V2.31-Acme-HDX24_abc -20260102.xml"}));

// Month and day are padded to two digits, so January 2 gives 0102. Without the padding, different
// dates could produce the same digits.
TEST(Gsdml, FixedPartsCarryVendorWordHardwareCodeAndDate) {
  EXPECT_EQ(gsdmlFixedPart2(2026, 1, 2), "-20260102.xml");
  EXPECT_EQ(gsdmlFixedPart2(2026, 12, 14), "-20261214.xml");
  const std::string fix1 = gsdmlFixedPart1(24);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(fix1.rfind("GSDML-V2.31-", 0), 0u);
  // Six is the length of "-HDX24"; a longer code would need a different count.
  EXPECT_EQ(fix1.substr(fix1.size() - 6), "-HDX24");
  // Takes the vendor word from gsdmlIdentity, so the test holds whatever that word is.
  EXPECT_EQ(fix1, "GSDML-V2.31-" + gsdmlIdentity(24).vendorWord + "-HDX24");
}

// The two products of a pair must not share a device ID, although their other data may be alike.
TEST(Gsdml, IdentityDiffersWithinProductPairs) {
  for (const auto& [a, b] :
       {std::pair{4, 25}, std::pair{5, 26}, std::pair{0, 27}, std::pair{22, 29}})
    EXPECT_NE(gsdmlIdentity(a).deviceId, gsdmlIdentity(b).deviceId);
  // Six characters are "0x" plus four digits, the form of 0x1234 used at the top.
  EXPECT_EQ(gsdmlIdentity(0).vendorId.size(), 6u);
  EXPECT_EQ(gsdmlIdentity(0).vendorId.substr(0, 2), "0x");
}

// Runs the whole path from folder to bytes. The folder holds just the receive table, so this also
// proves that a missing ParGen.xml and a missing send table are no error.
TEST(Gsdml, ReadsTheConfigurationFolder) {
  test::TempDir dir;
  // The version comment after the root element is there on purpose: the reader has to accept
  // content behind the table.
  test::writeText(
      dir.path() / "J1939_Rec_Frames.xml",
      "<Receive_J1939><row TP=\"Y\" TP_NByte=\"12\"/></Receive_J1939><!--SW_VERSION = 1.209-->");
  const DescribeResult r = generateGsdml(6, dir.path());
  ASSERT_TRUE(r.ok()) << r.error;
  // The 12 comes from the transport row, and the output falls back to 1 because there is no send
  // table.
  EXPECT_NE(r.bytes.find("Length=\"12\" TextId=\"IDT_Input_1\""), std::string::npos);
  EXPECT_NE(r.bytes.find("Length=\"1\" TextId=\"IDT_Output_1\""), std::string::npos);
}

} // namespace
} // namespace tess

namespace tess {
namespace {

// Writes a file for each listed product and checks order number, family and well-formedness.
TEST(Gsdml, OrderNumbersAndFamiliesOfEveryProduct) {
  // Lists the same products as ProductsWithTheGenerator, but nothing ties the two lists together,
  // so a new product must be added to both by hand.
  const std::pair<Variant, const char*> orders[] = {
      {0, "HDX00-A1"},  {1, "HDX01-A1"},  {2, "HDX02-A1"},  {3, "HDX03-A1"},  {4, "HDX04-A1"},
      {5, "HDX05-A1"},  {6, "HDX06"},     {7, "HDX07"},     {8, "HDX08"},     {9, "HDX09"},
      {10, "HDX10-B2"}, {11, "HDX11"},    {12, "HDX12-A1"}, {13, "HDX13-A1"}, {14, "HDX14"},
      {20, "HDX20-A1"}, {22, "HDX22-A1"}, {24, "HDX24"},    {25, "HDX25"},    {26, "HDX26"},
      {27, "HDX27"},    {28, "HDX28"},    {29, "HDX29"},    {31, "HDX31"}};
  for (const auto& [variant, order] : orders) {
    const std::string bytes = gsdmlFile(variant, {1, 1, "s"}, kIdentity);
    EXPECT_NE(bytes.find(std::string("<OrderNumber Value=\"") + order + "\"/>"), std::string::npos)
        << variant;
    // The family is the first five characters of the order number: HDX10-B2 gives HDX10.
    EXPECT_NE(bytes.find("ProductFamily=\"" + std::string(order).substr(0, 5) + "\""),
              std::string::npos)
        << variant;
    pugi::xml_document doc;
    // Checked for each product, since the template differs between them and a mistake in one
    // variant would not show in the others.
    EXPECT_TRUE(doc.load_buffer(bytes.data(), bytes.size())) << variant;
  }
}

} // namespace
} // namespace tess
