// The data-array map: each family's rows placed by its own rule, with one overlap, one source
// beyond the array and the gaps between, worked out by hand from the tables' layouts.

#include <gtest/gtest.h>

#include <array>
#include <map>

#include "compiler/compiler_test_util.h"
#include "datamap/data_map.h"
#include "mbus/mbus_network.h"

namespace tess::test {
namespace {

using Ranges = std::vector<std::array<long long, 2>>;   // start, length
using Overlaps = std::vector<std::array<long long, 3>>; // start, length, sources

struct AreaExpect {
  long long size;
  Ranges used, outside, gaps;
  Overlaps overlaps;
};

struct MapCase {
  const char* name;
  Variant variant;
  std::map<ProjectFile, std::string> files;
  AreaExpect input, output;
};

Ranges ranges(const std::vector<MapRange>& list) {
  Ranges r;
  for (const MapRange& m : list)
    r.push_back({m.start, m.length});
  return r;
}

Overlaps overlaps(const std::vector<MapOverlap>& list) {
  Overlaps r;
  for (const MapOverlap& o : list)
    r.push_back({o.start, o.length, static_cast<long long>(o.sources.size())});
  return r;
}

void expectArea(const MapArea& a, const AreaExpect& e, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(a.size, e.size);
  EXPECT_EQ(ranges(a.used), e.used);
  EXPECT_EQ(overlaps(a.overlaps), e.overlaps);
  EXPECT_EQ(ranges(a.outside), e.outside);
  EXPECT_EQ(ranges(a.gaps), e.gaps);
}

std::string infoRow(const char* b1, const char* b2, const char* b3) {
  return std::string("<row B1=\"") + b1 + "\" B2=\"" + b2 + "\" B3=\"" + b3 +
         "\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\"/>";
}

std::string meterNetwork() {
  mbus::MBusNetwork net;
  mbus::TNodo meter;
  meter.Description = "Heat";
  meter.Node_State = true; // 1 byte
  mbus::TVariabile energy;
  energy.Description = "Energy";
  energy.Dimension = mbus::kDim32; // 4 bytes
  mbus::TVariabile flow;
  flow.Description = "Flow";
  flow.Dimension = mbus::kDim16; // 2 bytes and a scale byte
  flow.Scale = true;
  meter.Var_List = {energy, flow};
  mbus::TNodo off = meter;
  off.Enable = false; // takes no bytes
  net.nodes = {meter, off};
  return mbus::networkXml(net, 10);
}

const MapCase kCases[] = {
    // Receive frames fill the input array; send frames only read the output array, so two of
    // them on one byte are no overlap.
    {"Can",
     0,
     {{ProjectFile::ParGen, parGenXml({{"PROFINET_NB_IN", "16"}, {"PROFINET_NB_OUT", "12"}})},
      {ProjectFile::CanRecFrames, listXml("PROFINET_to_Receive_CAN", {{"Receive_Frames",
                                                                       {{{"Cob_Id", "0x181"},
                                                                         {"Type", "2.0A (11 bits)"},
                                                                         {"Dimension", "3"},
                                                                         {"TimeOut", "0"},
                                                                         {"Mnemonic", "Motor"}},
                                                                        {{"Cob_Id", "0x182"},
                                                                         {"Type", "2.0A (11 bits)"},
                                                                         {"Dimension", "2"},
                                                                         {"TimeOut", "0"},
                                                                         {"Mnemonic", "Pump"}}}}})},
      {ProjectFile::CanRecInfo, "<Receive_Frames_Info>" + infoRow("0", "1", "5") +
                                    infoRow("5", "12", "7") + "</Receive_Frames_Info>"},
      {ProjectFile::CanSendFrames, listXml("PROFINET_to_Send_CAN", {{"Send_Frames",
                                                                     {{{"Cob_Id", "0x201"},
                                                                       {"Type", "2.0A (11 bits)"},
                                                                       {"Dimension", "2"},
                                                                       {"RTR", "N"},
                                                                       {"Send_Type", "On Timer"},
                                                                       {"Timer_Send", "10"}}}}})},
      {ProjectFile::CanSendInfo,
       "<Send_Frames_Info>" + infoRow("3", "3", "9") + "</Send_Frames_Info>"}},
     // Frame 2's third byte is beyond its length of 2 and is not mapped.
     {12, {{0, 2}, {5, 1}, {5, 1}}, {{12, 1}}, {{2, 3}, {6, 6}}, {{5, 1, 2}}},
     {16, {{3, 1}, {3, 1}}, {}, {{0, 3}, {4, 12}}, {}}},
    // Groups lie one after the other from 0: a whole frame takes 8 bytes.
    {"J1939",
     6,
     {{ProjectFile::J1939RecFrames,
       listXml("Receive_J1939", {{"",
                                  {{{"DP", "0"}, {"PGN", "0xFEF1"}, {"SA", "0"}, {"TP", "N"}},
                                   {{"DP", "0"},
                                    {"PGN", "0xFECA"},
                                    {"SA", "0"},
                                    {"TP", "Y"},
                                    {"TP_Start", "0"},
                                    {"TP_NByte", "1431"}}}}})},
      {ProjectFile::J1939SendFrames,
       listXml("Receive_J1939",
               {{"", {{{"Priority", "6"}, {"PGN", "0xFF00"}, {"SA", "1"}, {"TP_NByte", "4"}}}}})}},
     {1438, {{0, 8}, {8, 1430}}, {{1438, 1}}, {}, {}},
     {1438, {{0, 4}}, {}, {{4, 1434}}, {}}},
    // SDO server writes and receive PDOs fill the input array (PROFINET_NB_OUT); server reads
    // come from the output array (PROFINET_NB_IN).
    {"Canopen",
     8,
     {{ProjectFile::ParGen, parGenXml({{"PROFINET_NB_IN", "10"}, {"PROFINET_NB_OUT", "20"}})},
      {ProjectFile::SdoServer, listXml("EtherNetIP_to_SDO_CANopen", {{"SDO_Read",
                                                                      {{{"Index", "0x2001"},
                                                                        {"SubIndex", "0"},
                                                                        {"NByte", "1"},
                                                                        {"Address_B1", "9"},
                                                                        {"Address_B2", "0"},
                                                                        {"Address_B3", "0"},
                                                                        {"Address_B4", "0"}}}},
                                                                     {"SDO_Write",
                                                                      {{{"Index", "0x2000"},
                                                                        {"SubIndex", "1"},
                                                                        {"NByte", "2"},
                                                                        {"Address_B1", "4"},
                                                                        {"Address_B2", "5"},
                                                                        {"Address_B3", "0"},
                                                                        {"Address_B4", "0"}}}}})},
      {ProjectFile::Pdo, listXml("EtherNetIP_to_SDO_CANopen", {{"Receive_PDO",
                                                                {{{"COB-ID", "0x201"},
                                                                  {"Dimension", "2"},
                                                                  {"Address_B1", "5"},
                                                                  {"Address_B2", "20"}}}}})}},
     {20, {{4, 2}, {5, 1}}, {{20, 1}}, {{0, 4}, {6, 14}}, {{5, 1, 2}}},
     {10, {{9, 1}}, {}, {{0, 9}}, {}}},
    // Offsets follow the network rows by position; ByteOUT fills the input array.
    {"DeviceNet",
     1,
     {{ProjectFile::ParGen, parGenXml({{"PROFINET_NB_IN", "8"}, {"PROFINET_NB_OUT", "6"}})},
      {ProjectFile::DnetNet,
       listXml("DNET_Net", {{"",
                             {{{"ID", "5"}, {"NB_IN", "1"}, {"NB_OUT", "2"}},
                              {{"ID", "6"}, {"NB_IN", "0"}, {"NB_OUT", "2"}}}}})},
      {ProjectFile::DnetDefOff,
       "<Define_Offset><Nodo_DNET><ByteIN><row Offset=\"None\"/></ByteIN><ByteOUT>"
       "<row Offset=\"3\"/><row Offset=\"4\"/></ByteOUT></Nodo_DNET><Nodo_DNET><ByteIN/>"
       "<ByteOUT><row Offset=\"4\"/><row Offset=\"9\"/></ByteOUT></Nodo_DNET></Define_Offset>"}},
     {6, {{3, 2}, {4, 1}}, {{9, 1}}, {{0, 3}, {5, 1}}, {{4, 1, 2}}},
     {8, {}, {}, {{0, 8}}, {}}},
    // Registers take two bytes a point, coils one bit: two coil reads sharing byte 6 on
    // different bits do not overlap; a disabled row takes nothing.
    {"Modbus",
     4,
     {{ProjectFile::ParGen,
       parGenXml({{"MODBUS_MASTER_NB_IN", "8"}, {"MODBUS_MASTER_NB_OUT", "20"}})},
      {ProjectFile::ModbusSetAccess,
       listXml("EtherNetIP_to_Modbus", {{"Modbus_Read",
                                         {{{"Enable", "Y"},
                                           {"Slave_ID", "1"},
                                           {"Type", "Holding Register"},
                                           {"Address", "0"},
                                           {"NPoint", "3"},
                                           {"Position", "0"},
                                           {"Bit", "0"}},
                                          {{"Enable", "Y"},
                                           {"Slave_ID", "1"},
                                           {"Type", "Coil Status"},
                                           {"Address", "0"},
                                           {"NPoint", "4"},
                                           {"Position", "5"},
                                           {"Bit", "4"}},
                                          {{"Enable", "Y"},
                                           {"Slave_ID", "2"},
                                           {"Type", "Coil Status"},
                                           {"Address", "0"},
                                           {"NPoint", "4"},
                                           {"Position", "6"},
                                           {"Bit", "0"}},
                                          {{"Enable", "Y"},
                                           {"Slave_ID", "2"},
                                           {"Type", "Input Status"},
                                           {"Address", "8"},
                                           {"NPoint", "4"},
                                           {"Position", "6"},
                                           {"Bit", "4"}},
                                          {{"Enable", "N"},
                                           {"Slave_ID", "3"},
                                           {"Type", "Holding Register"},
                                           {"Address", "0"},
                                           {"NPoint", "1"},
                                           {"Position", "10"},
                                           {"Bit", "0"}},
                                          {{"Enable", "Y"},
                                           {"Slave_ID", "4"},
                                           {"Type", "Input Register"},
                                           {"Address", "0"},
                                           {"NPoint", "2"},
                                           {"Position", "18"},
                                           {"Bit", "0"}}}},
                                        {"Modbus_Write",
                                         {{{"Enable", "Y"},
                                           {"Slave_ID", "1"},
                                           {"Type", "Holding Register"},
                                           {"Address", "0"},
                                           {"NPoint", "1"},
                                           {"Position", "0"},
                                           {"Bit", "0"}}}}})}},
     {20, {{0, 6}, {5, 1}, {6, 1}, {6, 1}, {18, 2}}, {{20, 2}}, {{7, 11}}, {{5, 1, 2}}},
     {8, {{0, 2}}, {}, {{2, 6}}, {}}},
    // Trap reads only read the input array; SNMP sets fill the output array (1024 bytes).
    {"Traps",
     20,
     {{ProjectFile::SnmpTrap, listXml("SNMP_Trap", {{"SNMP_Trap_Read",
                                                     {{{"Enable", "Y"},
                                                       {"Type", "Int"},
                                                       {"Position", "0"},
                                                       {"Bit", "0"},
                                                       {"NumBits", "16"}},
                                                      {{"Enable", "Y"},
                                                       {"Type", "Int"},
                                                       {"Position", "1"},
                                                       {"Bit", "0"},
                                                       {"NumBits", "8"}}}},
                                                    {"SNMP_Trap_Write",
                                                     {{{"Enable", "Y"},
                                                       {"Type", "String"},
                                                       {"Position", "10"},
                                                       {"Bit", "0"},
                                                       {"NumBits", "4"}},
                                                      {{"Enable", "Y"},
                                                       {"Type", "Int"},
                                                       {"Position", "13"},
                                                       {"Bit", "0"},
                                                       {"NumBits", "8"}},
                                                      {{"Enable", "N"},
                                                       {"Type", "Int"},
                                                       {"Position", "100"},
                                                       {"Bit", "0"},
                                                       {"NumBits", "8"}},
                                                      {{"Enable", "Y"},
                                                       {"Type", "Int"},
                                                       {"Position", "1023"},
                                                       {"Bit", "4"},
                                                       {"NumBits", "8"}}}}})}},
     {1024, {{0, 2}, {1, 1}}, {}, {{2, 1022}}, {}},
     {1024, {{10, 4}, {13, 1}, {1023, 1}}, {{1024, 1}}, {{0, 10}, {14, 1009}}, {{13, 1, 2}}}},
    // Meter values where the network layout puts them: node state, 4-byte value, 2-byte value
    // and its scale byte.
    {"MBus",
     10,
     {{ProjectFile::ParGen, parGenXml({{"PROFINET_NB_OUT", "7"}})},
      {ProjectFile::MBus, meterNetwork()}},
     {7, {{0, 1}, {1, 4}, {5, 2}}, {{7, 1}}, {}, {}},
     {4, {}, {}, {{0, 4}}, {}}},
};

class MapFamilies : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapFamilies, PlacesEveryRowByItsFamilysRule) {
  const MapCase& c = GetParam();
  const DataMap map = buildDataMap(configurationFromFiles(c.variant, "P", c.files));
  ASSERT_EQ(map.error, "");
  ASSERT_TRUE(map.mapped);
  expectArea(map.input, c.input, "input");
  expectArea(map.output, c.output, "output");
}

INSTANTIATE_TEST_SUITE_P(All, MapFamilies, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DataMap, SourcesNameFileRowColumnAndMnemonic) {
  const DataMap map = buildDataMap(configurationFromFiles(0, "P", kCases[0].files));
  ASSERT_EQ(map.input.overlaps.size(), 1u);
  EXPECT_EQ(map.input.overlaps[0].sources,
            (std::vector<std::string>{"CAN_Rec_Info.xml row 1 B3 (Cob-ID 0x181, Motor)",
                                      "CAN_Rec_Info.xml row 2 B1 (Cob-ID 0x182, Pump)"}));
  EXPECT_EQ(map.input.used[0].source, "CAN_Rec_Info.xml row 1 B1-B2 (Cob-ID 0x181, Motor)");
  // The cells of the drawing: colour of the first source, red where two fill one byte.
  const std::vector<MapCell> cells = mapCells(map.input);
  ASSERT_EQ(cells.size(), 12u);
  EXPECT_EQ(cells[0].table, map.input.sources[0].table);
  EXPECT_EQ(cells[2].table, -1);
  EXPECT_TRUE(cells[5].overlap);
  EXPECT_EQ(cells[5].sources, 2);
  EXPECT_FALSE(cells[4].overlap);
}

TEST(DataMap, AValueTheDeviceCannotTakeRefusesTheMap) {
  const DataMap map = buildDataMap(configurationFromFiles(
      0, "P",
      {{ProjectFile::CanRecFrames,
        listXml("PROFINET_to_Receive_CAN",
                {{"Receive_Frames", {{{"Cob_Id", "1"}, {"Type", "x"}, {"Dimension", "2"}}}}})},
       {ProjectFile::CanRecInfo, "<Receive_Frames_Info><row B1=\"abc\"/></Receive_Frames_Info>"}}));
  EXPECT_NE(map.error.find("CAN_Rec_Info.xml"), std::string::npos) << map.error;
  EXPECT_NE(map.error.find("B1"), std::string::npos) << map.error;
  EXPECT_FALSE(map.mapped);
}

// Sizes and ranges come from files: the map's cost follows the rows, not the numbers in them.
TEST(DataMap, HugeSizesAndRangesCostNothing) {
  std::vector<test::Elements> rows;
  for (int i = 0; i < 512; ++i)
    rows.push_back({{"Enable", "Y"},
                    {"Slave_ID", "1"},
                    {"Type", "Holding Register"},
                    {"Address", "0"},
                    {"NPoint", "65535"},
                    {"Position", "0"},
                    {"Bit", "0"}});
  const DataMap map = buildDataMap(configurationFromFiles(
      4, "P",
      {{ProjectFile::ParGen, parGenXml({{"MODBUS_MASTER_NB_OUT", "2000000000"}})},
       {ProjectFile::ModbusSetAccess, listXml("EtherNetIP_to_Modbus", {{"Modbus_Read", rows}})}}));
  ASSERT_EQ(map.error, "");
  EXPECT_EQ(map.input.size, 65536); // the access table's own bound of the size
  ASSERT_EQ(map.input.overlaps.size(), 1u);
  EXPECT_EQ(map.input.overlaps[0].start, 0);
  EXPECT_EQ(map.input.overlaps[0].length, 131070);
  EXPECT_EQ(map.input.overlaps[0].sources.size(), 512u);
  ASSERT_EQ(map.input.outside.size(), 512u);
  EXPECT_EQ(ranges({map.input.outside[0]}), (Ranges{{65536, 131070 - 65536}}));
  EXPECT_EQ(mapCells(map.input).size(), static_cast<std::size_t>(kMaxMapCells));

  // A CAN array as large as ParGen.xml says, with one byte used.
  const DataMap can = buildDataMap(configurationFromFiles(
      0, "P",
      {{ProjectFile::ParGen, parGenXml({{"PROFINET_NB_OUT", "2000000000"}})},
       {ProjectFile::CanRecFrames,
        listXml("PROFINET_to_Receive_CAN", {{"Receive_Frames", {{{"Dimension", "1"}}}}})},
       {ProjectFile::CanRecInfo, "<Receive_Frames_Info><row B1=\"7\"/></Receive_Frames_Info>"}}));
  ASSERT_EQ(can.error, "");
  EXPECT_EQ(ranges(can.input.gaps), (Ranges{{0, 7}, {8, 2000000000 - 8}}));
}

TEST(DataMap, AProductWithoutMappingTablesHasNoMap) {
  const DataMap map = buildDataMap(configurationFromFiles(5, "P", {}));
  EXPECT_EQ(map.error, "");
  EXPECT_FALSE(map.mapped);
  // A product with mapping tables has its arrays even before a row is written.
  for (const Variant v : {0, 1, 4, 6, 8, 10, 20}) {
    const DataMap empty = buildDataMap(configurationFromFiles(v, "P", {}));
    EXPECT_TRUE(empty.mapped) << v;
    EXPECT_GT(empty.input.size, 0) << v;
    EXPECT_EQ(ranges(empty.input.gaps), (Ranges{{0, empty.input.size}})) << v;
  }
}

} // namespace
} // namespace tess::test
