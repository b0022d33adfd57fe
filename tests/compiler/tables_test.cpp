// Field-side tables: (variant, list-file rows) -> (file, offset, width, value), the expected values
// worked out from the table layouts.

#include <gtest/gtest.h>

#include "compiler_test_util.h"

namespace tess::test {
namespace {

struct Expect {
  const char* file;
  std::size_t offset;
  int width;
  std::uint64_t value;
};

struct TableCase {
  const char* name;
  Variant variant;
  Elements parGen; // empty: no ParGen.xml
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<Expect> expect;
  std::vector<std::pair<const char*, std::size_t>> lengths = {};
};

// ---- rows ---------------------------------------------------------------------------------------

Elements modbusRow(const char* enable, const char* type, const char* npoint, const char* position, const char* bit,
                   Elements extra = {}) {
  Elements e;
  if (enable) e.emplace_back("Enable", enable);
  Elements base = {{"Slave_ID", "3"},   {"Type", type},     {"Address", "100"},  {"NPoint", npoint},
                   {"PollTime", "500"}, {"MaxError", "2"},  {"Position", position}, {"Bit", bit}};
  e.insert(e.end(), base.begin(), base.end());
  e.insert(e.end(), extra.begin(), extra.end());
  return e;
}

std::string modbusFile(std::vector<Elements> read, std::vector<Elements> write) {
  return listXml("EtherNetIP_to_Modbus", {{"Modbus_Read", std::move(read)}, {"Modbus_Write", std::move(write)}});
}

Elements tcpRow(const char* ip, const char* type, const char* npoint, Elements extra = {}) {
  Elements e = {{"IP_Address", ip}, {"Slave_ID", "1"}, {"Type", type},     {"Address", "7"},
                {"NPoint", npoint}, {"PollTime", "10"}, {"MaxError", "1"}, {"Position", "0"}, {"Bit", "0"}};
  e.insert(e.end(), extra.begin(), extra.end());
  return e;
}

Elements trapRead(const char* enable, Elements fields) {
  Elements e;
  if (enable) e.emplace_back("Enable", enable);
  e.insert(e.end(), fields.begin(), fields.end());
  return e;
}

std::string trapFile(std::vector<Elements> read, std::vector<Elements> write) {
  return listXml("SNMP_Trap", {{"SNMP_Trap_Read", std::move(read)}, {"SNMP_Trap_Write", std::move(write)}});
}

std::string dmxFile(int rows) {
  std::vector<Elements> r;
  for (int i = 0; i < rows; ++i)
    r.push_back({{"Default_Value", i == 1 ? std::string("x") : std::to_string((i * 7) % 256)}, {"Mnemonic", ""}});
  return listXml("DMX_Default_Values", {{"", r}}, "Row");
}

// ---- cases --------------------------------------------------------------------------------------

const Elements kTrapRow1 = {{"Community_Name", "public"}, {"Type", "Int"},     {"On_Change", "Y"},
                            {"On_Command", "Y"},         {"On_Timer", "Y"},   {"Time", "1000"},
                            {"Position", "5"},           {"Bit", "2"},        {"NumBits", "12"},
                            {"Description", "temp"},     {"IP_Address", "192.168.1.125"},
                            {"Conversion", "float * 10"}};
const Elements kTrapRow2 = {{"Community_Name", "x"}, {"Type", "String"}, {"On_Timer", "N"}, {"Time", ""},
                            {"Position", "9"},       {"Bit", "0"},       {"NumBits", "2"},  {"Description", "s"},
                            {"IP_Address", "10.0.0.2"}};
const Elements kTrapWrite = {{"Community_Name", "w"}, {"Type", "Int"}, {"Position", "7"}, {"Bit", "0"},
                             {"NumBits", "8"},        {"Description", "w"}, {"Conversion", "Int * 10"}};

constexpr std::size_t kCo = 32; // CANopen slot size
constexpr std::size_t kTx = 16384; // first transmit PGN slot

const std::vector<TableCase>& cases() {
  static const std::vector<TableCase> c = {
      {"ModbusSerialFunctionCodesAndSlots", 4, {},
       {{"ModbusM_SetAccess.xml",
         modbusFile({modbusRow("Y", "Coil Status", "10", "4", "3", {{"Swap", "N"}, {"Swap_Word", "Y"}}),
                     modbusRow("N", "nonsense", "x", "x", "x"),
                     modbusRow(" y ", "Holding Register", "10", "20", "5", {{"Swap", "Y"}}),
                     modbusRow(nullptr, "Input Register", "1", "0", "0")},
                    {modbusRow("Y", "Holding Register", "1", "1", "0", {{"Force_F16", "N"}}),
                     modbusRow("Y", "Holding Register", "1", "1", "0", {{"Force_F16", "Y"}}),
                     modbusRow("Y", "Coil Status", "1", "1", "6", {{"OnChange", "Y"}}),
                     modbusRow("Y", "Coil Status", "9", "1", "0"),
                     modbusRow("Y", "Coil Status", "1", "1", "0", {{"Force_F16", "Y"}})})}},
       {{"bank2.bin", 0, 2, 4}, {"bank2.bin", 2, 2, 3}, {"bank2.bin", 4, 4, 500}, {"bank2.bin", 8, 1, 3},
        {"bank2.bin", 9, 1, 1}, {"bank2.bin", 10, 2, 100}, {"bank2.bin", 12, 2, 10}, {"bank2.bin", 14, 4, 0},
        {"bank2.bin", 24, 4, 2}, {"bank2.bin", 28, 1, 0}, {"bank2.bin", 30, 1, 2}, {"bank2.bin", 31, 1, 8},
        {"bank2.bin", 32 + 0, 2, 20}, {"bank2.bin", 32 + 2, 2, 0}, {"bank2.bin", 32 + 9, 1, 3},
        {"bank2.bin", 32 + 30, 1, 20}, {"bank2.bin", 32 + 31, 1, 4}, {"bank2.bin", 64 + 9, 1, 4},
        {"bank2.bin", 64 + 30, 1, 2}, {"bank2.bin", 96 + 9, 1, 6}, {"bank2.bin", 96 + 30, 1, 2},
        {"bank2.bin", 128 + 9, 1, 16}, {"bank2.bin", 160 + 9, 1, 5}, {"bank2.bin", 160 + 2, 2, 6},
        {"bank2.bin", 160 + 30, 1, 1}, {"bank2.bin", 160 + 31, 1, 1}, {"bank2.bin", 192 + 9, 1, 15},
        {"bank2.bin", 192 + 30, 1, 2}, {"bank2.bin", 224 + 9, 1, 15}, {"bank.bin", 72, 4, 8},
        {"bank.bin", 2048 + 32 + 9, 1, 3}, {"bank1.bin", 72, 4, 8}},
       {{"bank.bin", 2048 + 256}, {"bank2.bin", 256}}},
      {"ModbusFormatInVariant18WithMapType0", 18, {{"SNMP_MapType", "0"}},
       {{"ModbusM_SetAccess.xml",
         modbusFile({modbusRow("Y", "Holding Register", "1", "0", "0", {{"Format_SNMP", "Int 2 bytes"}})},
                    {modbusRow("Y", "Holding Register", "1", "0", "0", {{"Format_SNMP", "float to int 8 bytes"}})})},
        {"SNMP_Trap.xml", trapFile({trapRead("Y", kTrapRow1)}, {})}},
       {{"bank2.bin", 24576 + 28, 1, 2}, {"bank2.bin", 24576 + 32 + 28, 1, 9}, {"bank2.bin", 0, 4, 0},
        {"bank.bin", 24576 + 416, 4, 0}, {"bank.bin", 24576 + 424, 4, 0}, {"bank.bin", 26624 + 28, 1, 2}},
       {{"bank.bin", 26624 + 64}, {"bank2.bin", 24576 + 64}}},
      {"ModbusFormatVariant30WithoutParGenReadRowsOnly", 30, {},
       {{"ModbusM_SetAccess.xml",
         modbusFile({modbusRow("Y", "Holding Register", "1", "0", "0", {{"Format_SNMP", "Octet String"}})},
                    {modbusRow("Y", "Holding Register", "1", "0", "0", {{"Format_SNMP", "Int 4 bytes"}})})}},
       {{"bank.bin", 26624 + 28, 1, 5}, {"bank.bin", 26624 + 32 + 28, 1, 0}}},
      {"ModbusFormatNotStoredWithMapType1", 18, {{"SNMP_MapType", "1"}},
       {{"ModbusM_SetAccess.xml",
         modbusFile({modbusRow("Y", "Holding Register", "1", "0", "0", {{"Format_SNMP", "Octet String"}})}, {})}},
       {{"bank2.bin", 24576 + 28, 1, 0}}},
      {"ModbusTcpEntriesAndAddressByteOrder", 11, {},
       {{"ModbusTCPM_SetAccess.xml",
         listXml("PROFINET_Master_to_Modbus_TCP_Master",
                 {{"Modbus_Read", {tcpRow("192.168.0.20", "Input Register", "2"),
                                   tcpRow("192.168.0.300", "Coil Status", "10", {{"Port", "x"}})}},
                  {"Modbus_Write", {tcpRow("10.0.0.1", "Coil Status", "1", {{"Port", "1502"}}),
                                    tcpRow("10.0.0.1", "Input Register", "3", {{"Force_F16", "Y"}})}}})}},
       {{"bank2.bin", 9, 1, 4}, {"bank2.bin", 14, 2, 502}, {"bank2.bin", 16, 1, 20}, {"bank2.bin", 17, 1, 0},
        {"bank2.bin", 18, 1, 168}, {"bank2.bin", 19, 1, 192}, {"bank2.bin", 20, 4, 0}, {"bank2.bin", 30, 1, 4},
        {"bank2.bin", 32 + 9, 1, 1}, {"bank2.bin", 32 + 14, 2, 502}, {"bank2.bin", 32 + 16, 4, 0xC0A80000},
        {"bank2.bin", 32 + 30, 1, 2}, {"bank2.bin", 64 + 9, 1, 5}, {"bank2.bin", 64 + 14, 2, 1502},
        {"bank2.bin", 64 + 16, 4, 0x0A000001}, {"bank2.bin", 96 + 9, 1, 0}, {"bank2.bin", 96 + 30, 1, 6},
        {"bank2.bin", 128, 4, 0}, {"bank1.bin", 72, 4, 4}, {"bank3.bin", 72, 4, 4}},
       {{"bank2.bin", 30720}}},
      {"TrapsOfVariant20", 20, {},
       {{"SNMP_Trap.xml", trapFile({trapRead("Y", kTrapRow1), trapRead("N", kTrapRow1),
                                    trapRead(nullptr, kTrapRow1), trapRead("y", kTrapRow2)},
                                   {trapRead("Y", kTrapWrite)})}},
       {{"bank.bin", 2048 + 0, 2, 5}, {"bank.bin", 2048 + 2, 2, 2}, {"bank.bin", 2048 + 4, 2, 12},
        {"bank.bin", 2048 + 6, 1, 0}, {"bank.bin", 2048 + 7, 1, 13}, {"bank.bin", 2048 + 8, 4, 1000},
        {"bank.bin", 2048 + 12, 4, 0x6C627570}, {"bank.bin", 2048 + 16, 4, 0x6369}, {"bank.bin", 2048 + 28, 4, 0x706D6574},
        {"bank.bin", 2048 + 44, 4, 0xC0A8017D}, {"bank.bin", 2048 + 44, 1, 125},
        {"bank.bin", 2048 + 48 + 4, 2, 16}, {"bank.bin", 2048 + 48 + 7, 1, 0}, {"bank.bin", 2048 + 48 + 8, 4, 0},
        {"bank.bin", 2048 + 48 + 44, 4, 0x0A000002}, {"bank.bin", 2048 + 96, 4, 0},
        {"bank.bin", 2048 + 12288 + 0, 2, 7}, {"bank.bin", 2048 + 12288 + 4, 2, 8},
        {"bank.bin", 2048 + 12288 + 7, 1, 8}, {"bank.bin", 2048 + 12288 + 44, 4, 0},
        {"bank.bin", 416, 4, 2}, {"bank.bin", 420, 4, 1}, {"bank.bin", 424, 4, 0x68800},
        {"bank.bin", 428, 4, 0x6B800}}},
      {"TrapsOfVariant18WithMapType1", 18, {{"SNMP_MapType", "1"}},
       {{"SNMP_Trap.xml", trapFile({trapRead("Y", kTrapRow1)}, {trapRead("Y", kTrapWrite)})}},
       {{"bank.bin", 6, 1, 2}, {"bank.bin", 7, 1, 15}, {"bank.bin", 12288 + 6, 1, 10},
        {"bank.bin", 24576 + 416, 4, 1}, {"bank.bin", 24576 + 420, 4, 1}, {"bank.bin", 24576 + 424, 4, 0x62000},
        {"bank.bin", 24576 + 428, 4, 0x65000}, {"bank1.bin", 1436, 4, 1}, {"bank1.bin", 1440, 4, 1},
        {"bank1.bin", 1444, 4, 0x80000}, {"bank1.bin", 1448, 4, 0x83000}, {"bank2.bin", 7, 1, 15}}},
      {"TrapAddressesOfVariant33", 33, {}, {{"SNMP_Trap.xml", trapFile({trapRead("Y", kTrapRow1)}, {})}},
       {{"bank1.bin", 424, 4, 0x68A00}, {"bank1.bin", 428, 4, 0x6BA00}, {"bank1.bin", 2560 + 0, 2, 5},
        {"bank1.bin", 2560 + 6, 1, 2}}},
      {"DmxDefaultsFromA600RowFile", 29, {}, {{"DMX_Default_Values.xml", dmxFile(600)}},
       {{"bank2.bin", 0, 1, 0}, {"bank2.bin", 1, 1, 0}, {"bank2.bin", 2, 1, 14}, {"bank2.bin", 100, 1, 188},
        {"bank2.bin", 511, 1, (511 * 7) % 256}},
       {{"bank2.bin", 512}}},
      {"DmxShortFileLeavesTheRestZero", 22, {}, {{"DMX_Default_Values.xml", dmxFile(3)}},
       {{"bank.bin", 2048 + 2, 1, 14}, {"bank.bin", 2048 + 3, 1, 0}}, {{"bank.bin", 2560}}},
      {"CanopenSdoAndPdoEntries", 8, {},
       {{"SDO_Server_CANopen.xml",
         listXml("EtherNetIP_to_SDO_CANopen",
                 {{"SDO_Read",
                   {{{"Index", "0x2000"}, {"SubIndex", "1"}, {"NByte", "2"}, {"Address_B1", "10"}, {"Address_B2", "11"},
                     {"Address_B3", ""}, {"Address_B4", ""}},
                    {{"Index", "0x2001"}, {"SubIndex", "0"}, {"NByte", "1"}, {"Address_B1", "5"}, {"Address_B2", ""},
                     {"Address_B3", ""}, {"Address_B4", ""}}}},
                  {"SDO_Write",
                   {{{"Index", "0x2100"}, {"SubIndex", "0"}, {"NByte", "4"}, {"Address_B1", "1"}, {"Address_B2", "2"},
                     {"Address_B3", "3"}, {"Address_B4", "4"}}}}})},
        {"SDO_Client_CANopen.xml",
         listXml("EtherNetIP_to_SDO_CANopen",
                 {{"SDO_Read",
                   {{{"Device_ID", "5"}, {"Index", "0x1018"}, {"SubIndex", "2"}, {"NByte", "4"}, {"Poll_Time", "1000"},
                     {"Address_B1", "1"}, {"Address_B2", "2"}, {"Address_B3", "3"}, {"Address_B4", "4"}}}},
                  {"SDO_Write",
                   {{{"Device_ID", "6"}, {"Index", "0x1000"}, {"SubIndex", "0"}, {"NByte", "1"}, {"Poll_Time", "0"},
                     {"On_Change", "Y"}, {"Address_B1", "9"}}}}})},
        {"PDO_CANopen.xml",
         listXml("EtherNetIP_to_SDO_CANopen",
                 {{"Receive_PDO",
                   {{{"COB-ID", "0x181"}, {"ADD_ID", "Y"}, {"Dimension", "3"}, {"Address_B1", "0"},
                     {"Address_B2", "1"}, {"Address_B3", "2"}, {"Address_B4", ""}, {"TimeOut", "100"}}}},
                  {"Transmit_PDO",
                   {{{"COB-ID", "0x201"}, {"Dimension", "1"}, {"Address_B1", "7"}, {"Send_Time", "50"},
                     {"On_Change", "Y"}, {"EnableSync", "N"}},
                    {{"COB-ID", "0x202"}, {"ADD_ID", "Y"}, {"Dimension", "1"}, {"Address_B1", "7"}, {"Send_Time", ""},
                     {"On_Change", "N"}, {"EnableSync", "Y"}, {"NumSync", "4"}},
                    {{"COB-ID", "0x203"}, {"Dimension", "1"}, {"Address_B1", "7"}, {"Send_Time", "0"},
                     {"On_Change", "N"}}}}})},
        {"NodeGuard.xml",
         listXml("Node_Guarding", {{"", {{{"NodeID", "5"}, {"GuardTime", "100"}, {"LifeTimeFactor", "3"}},
                                         {{"NodeID", "6"}, {"GuardTime", ""}, {"LifeTimeFactor", "2"}},
                                         {{"NodeID", "7"}}}}})},
        {"ReStart_CANopen.xml",
         listXml("Enable_ReStart_CANopen",
                 {{"", {{{"Enable_ReStart", "Y"}}, {{"Enable_ReStart", "N"}}, {}, {}, {}, {}, {}, {},
                        {{"Enable_ReStart", "Y"}}}}})}},
       {{"bank2.bin", 0, 4, 0}, {"bank2.bin", 4, 2, 0x2000}, {"bank2.bin", 6, 1, 1}, {"bank2.bin", 7, 1, 0},
        {"bank2.bin", 8, 4, 0}, {"bank2.bin", 12, 4, 0}, {"bank2.bin", 16, 4, 0}, {"bank2.bin", 20, 2, 10},
        {"bank2.bin", 22, 2, 11}, {"bank2.bin", 24, 2, 0}, {"bank2.bin", 26, 2, 0}, {"bank2.bin", 28, 1, 2},
        {"bank2.bin", 29, 1, 0}, {"bank2.bin", kCo + 20, 2, 5}, {"bank2.bin", kCo + 22, 2, 0},
        {"bank2.bin", 2 * kCo + 12, 2, 0xFFFF}, {"bank2.bin", 2 * kCo + 26, 2, 0xFFFF}, {"bank2.bin", 2 * kCo + 28, 4, 0},
        {"bank2.bin", 512 * kCo + 20, 2, 1}, {"bank2.bin", 512 * kCo + 22, 2, 2}, {"bank2.bin", 512 * kCo + 24, 2, 3},
        {"bank2.bin", 512 * kCo + 26, 2, 4}, {"bank2.bin", 512 * kCo + 29, 1, 1},
        {"bank2.bin", 1024 * kCo + 7, 1, 5}, {"bank2.bin", 1024 * kCo + 8, 4, 1000}, {"bank2.bin", 1024 * kCo + 29, 1, 0},
        {"bank2.bin", 1280 * kCo + 7, 1, 6}, {"bank2.bin", 1280 * kCo + 29, 1, 3},
        {"bank2.bin", 1536 * kCo + 0, 4, 0x181}, {"bank2.bin", 1536 * kCo + 8, 4, 100},
        {"bank2.bin", 1536 * kCo + 12, 2, 0}, {"bank2.bin", 1536 * kCo + 14, 2, 1}, {"bank2.bin", 1536 * kCo + 16, 2, 2},
        {"bank2.bin", 1536 * kCo + 18, 2, 0}, {"bank2.bin", 1536 * kCo + 26, 2, 0}, {"bank2.bin", 1536 * kCo + 28, 1, 3},
        {"bank2.bin", 1536 * kCo + 29, 1, 4}, {"bank2.bin", 1664 * kCo + 8, 4, 50},
        {"bank2.bin", 1664 * kCo + 12, 2, 7}, {"bank2.bin", 1664 * kCo + 29, 1, 3},
        {"bank2.bin", 1665 * kCo + 8, 4, 4}, {"bank2.bin", 1665 * kCo + 29, 1, 13},
        {"bank2.bin", 1666 * kCo + 29, 1, 1},
        {"bank1.bin", 172, 4, 2}, {"bank1.bin", 176, 4, 1}, {"bank1.bin", 180, 4, 1}, {"bank1.bin", 184, 4, 1},
        {"bank1.bin", 188, 4, 1}, {"bank1.bin", 192, 4, 3}, {"bank3.bin", 172, 4, 2}, {"bank3.bin", 192, 4, 3},
        {"bank1.bin", 2048 + 0, 2, 100}, {"bank1.bin", 2048 + 2, 1, 5}, {"bank1.bin", 2048 + 3, 1, 3},
        {"bank1.bin", 2048 + 4, 2, 0}, {"bank1.bin", 2048 + 6, 1, 6}, {"bank1.bin", 2048 + 10, 1, 7},
        {"bank1.bin", 2048 + 12, 4, 0}, {"bank1.bin", 556, 4, 3}, {"bank3.bin", 1740, 4, 3},
        {"bank1.bin", 540, 1, 0x02}, {"bank1.bin", 541, 1, 0x02}, {"bank1.bin", 542, 1, 0},
        {"bank3.bin", 1724, 1, 0x02}, {"bank3.bin", 1725, 1, 0x02}, {"bank4.bin", 57344 + 2, 1, 5}},
       {{"bank1.bin", 2560}, {"bank2.bin", 57344}, {"bank4.bin", 57856}}},
      {"Variant24ReadsTheNodeListIntoItsMainBlock", 24, {},
       {{"NodeGuard.xml", listXml("Node_Guarding", {{"", {{{"NodeID", "5"}}, {{"NodeID", "6"}}}}})}},
       {{"bank1.bin", 556, 4, 2}}},
      {"J1939GroupsRunningSumsAndFlags", 6, {{"J1939_TIMEOUT", "5"}},
       {{"J1939_Rec_Frames.xml",
         listXml("Receive_J1939",
                 {{"", {{{"DP", "1"}, {"PGN", "65262"}, {"SA", "0x10"}, {"TP", "N"}, {"TP_Start", ""}, {"TP_NByte", ""},
                         {"Delete", "Y"}, {"OnRequest", "y"}, {"OnReq_Time", "250"}},
                        {{"DP", "0"}, {"PGN", "60000"}, {"SA", "1"}, {"TP", "Y"}, {"TP_Start", "0"}, {"TP_NByte", "20"}},
                        {{"PGN", "61444"}, {"SA", "2"}, {"TP", "N"}, {"TP_Start", "3"}, {"TP_NByte", "5"}}}}})},
        {"J1939_Send_Frames.xml",
         listXml("Receive_J1939",
                 {{"", {{{"Priority", "6"}, {"DP", "0"}, {"PGN", "61444"}, {"SA", "0"}, {"TP_NByte", "8"},
                         {"On_Timer", "Y"}, {"SendTimer", "100"}},
                        {{"Priority", "3"}, {"DP", "1"}, {"PGN", "1"}, {"SA", "2"}, {"TP_NByte", "9"},
                         {"On_Request", "Y"}, {"On_Data_Change", "Y"}, {"SendTimer", "77"}},
                        {{"Priority", "0"}, {"DP", "0"}, {"PGN", "0"}, {"SA", "0"}, {"T_Type", "On Data Change"},
                         {"SendTimer", "5"}},
                        {{"Priority", "0"}, {"DP", "0"}, {"PGN", "0"}, {"SA", "0"}, {"T_Type", "On Timer"},
                         {"SendTimer", "20"}, {"TP_NByte", ""}}}}})}},
       {{"bank2.bin", 0, 4, 0x01FEEE10}, {"bank2.bin", 4, 4, 0}, {"bank2.bin", 8, 4, 5}, {"bank2.bin", 12, 2, 0},
        {"bank2.bin", 14, 2, 0}, {"bank2.bin", 16, 2, 8}, {"bank2.bin", 20, 4, 250}, {"bank2.bin", 28, 2, 0},
        {"bank2.bin", 30, 1, 0x80}, {"bank2.bin", 32 + 8, 4, 0}, {"bank2.bin", 32 + 12, 2, 8},
        {"bank2.bin", 32 + 14, 2, 0}, {"bank2.bin", 32 + 16, 2, 20}, {"bank2.bin", 32 + 28, 2, 1},
        {"bank2.bin", 64 + 0, 4, 0x00F00402}, {"bank2.bin", 64 + 12, 2, 28}, {"bank2.bin", 64 + 14, 2, 3},
        {"bank2.bin", 64 + 16, 2, 5}, {"bank2.bin", 96, 4, 0xFFFFFFFF}, {"bank2.bin", 96 + 8, 4, 0xFFFFFFFF},
        {"bank2.bin", kTx + 0, 4, 0x18F00400}, {"bank2.bin", kTx + 4, 4, 100}, {"bank2.bin", kTx + 8, 4, 0xFFFFFFFF},
        {"bank2.bin", kTx + 12, 2, 0}, {"bank2.bin", kTx + 16, 2, 8}, {"bank2.bin", kTx + 28, 2, 0},
        {"bank2.bin", kTx + 30, 1, 0x11}, {"bank2.bin", kTx + 32 + 0, 4, 0x0D000102},
        {"bank2.bin", kTx + 32 + 4, 4, 0}, {"bank2.bin", kTx + 32 + 12, 2, 8}, {"bank2.bin", kTx + 32 + 16, 2, 9},
        {"bank2.bin", kTx + 32 + 28, 2, 1}, {"bank2.bin", kTx + 32 + 30, 1, 0x61},
        {"bank2.bin", kTx + 64 + 30, 1, 0x21}, {"bank2.bin", kTx + 64 + 4, 4, 0}, {"bank2.bin", kTx + 64 + 12, 2, 17},
        {"bank2.bin", kTx + 64 + 16, 2, 8}, {"bank2.bin", kTx + 96 + 30, 1, 0x11}, {"bank2.bin", kTx + 96 + 4, 4, 20},
        {"bank2.bin", kTx + 96 + 12, 2, 25}, {"bank2.bin", kTx + 128 + 30, 1, 1}, {"bank2.bin", kTx + 128 + 8, 4, 0xFFFFFFFF},
        {"bank1.bin", 116, 4, 33}, {"bank1.bin", 120, 4, 33}, {"bank1.bin", 144, 4, 3}, {"bank1.bin", 148, 4, 4},
        {"bank3.bin", 116, 4, 33}, {"bank3.bin", 120, 4, 33}, {"bank3.bin", 144, 4, 3}, {"bank3.bin", 148, 4, 4}}},
      {"J1939PeerToPeerClearsSourceAddress", 14, {{"J1939_PEER_TO_PEER", "1"}},
       {{"J1939_Rec_Frames.xml", listXml("Receive_J1939", {{"", {{{"DP", "1"}, {"PGN", "65262"}, {"SA", "0x10"}}}}})}},
       {{"bank2.bin", 0, 4, 0x01FEEE00}}},
      {"EmptyPgnTablesGiveDataSizeOne", 14, {}, {}, {{"bank1.bin", 116, 4, 1}, {"bank1.bin", 120, 4, 1}}},
      {"EmptyPgnTablesOfVariant32KeepZero", 32, {}, {}, {{"bank1.bin", 116, 4, 0}, {"bank1.bin", 120, 4, 0}}},
      {"Nmea2000FastPacketAndTransportFlags", 7, {},
       {{"NMEA_Rec_Frames.xml",
         listXml("Receive_NMEA_2000",
                 {{"", {{{"PGN", "129025"}, {"SA", "3"}, {"FP", "Y"}, {"TP", "N"}, {"TP_Start", "2"}, {"TP_NByte", "10"}},
                        {{"PGN", "1"}, {"SA", "1"}, {"TP", "Y"}, {"TP_NByte", "30"}}}}})},
        {"NMEA_Send_Frames.xml",
         listXml("Receive_NMEA_2000",
                 {{"", {{{"Priority", "3"}, {"PGN", "129025"}, {"SA", "1"}, {"FP", "Y"}, {"TP_NByte", "234"},
                         {"On_Timer", "Y"}, {"SendTimer", "1000"}},
                        {{"Priority", "3"}, {"PGN", "2"}, {"SA", "1"}, {"FP", "N"}, {"TP_NByte", "9"},
                         {"On_Data_Change", "Y"}},
                        {{"Priority", "3"}, {"PGN", "3"}, {"SA", "1"}, {"FP", "Y"}, {"TP_NByte", "233"}}}}})}},
       {{"bank2.bin", 0, 4, 0x01F80103}, {"bank2.bin", 14, 2, 2}, {"bank2.bin", 16, 2, 10}, {"bank2.bin", 30, 1, 4},
        {"bank2.bin", 32 + 12, 2, 10}, {"bank2.bin", 32 + 14, 2, 0}, {"bank2.bin", 32 + 16, 2, 30},
        {"bank2.bin", 32 + 30, 1, 2}, {"bank2.bin", kTx + 0, 4, 0x0DF80101}, {"bank2.bin", kTx + 4, 4, 1000},
        {"bank2.bin", kTx + 30, 1, 0x17}, {"bank2.bin", kTx + 28, 2, 0}, {"bank2.bin", kTx + 32 + 30, 1, 0x23},
        {"bank2.bin", kTx + 32 + 12, 2, 234}, {"bank2.bin", kTx + 64 + 30, 1, 5},
        {"bank1.bin", 116, 4, 40}, {"bank1.bin", 120, 4, 476}, {"bank1.bin", 144, 4, 2}, {"bank1.bin", 148, 4, 3}}},
      {"DeviceNetNodesAndOffsetKeys", 1, {},
       {{"DNETM_Net.xml",
         listXml("DNET_Net", {{"", {{{"ID", "5"}, {"NB_IN", "3"}, {"NB_OUT", "2"}, {"Reset_DeviceNet", " y "},
                                     {"Reset_PROFINET", "N"}},
                                    {{"ID", "9"}, {"NB_IN", "2"}, {"NB_OUT", "1"}, {"Reset_PROFINET", "Y"}}}}})},
        {"DNETM_DefOff.xml",
         "<Define_Offset><Nodo_DNET><ByteIN><row Offset=\"0\" Mnemonic=\"\"/><row Offset=\"None\"/>"
         "<row Offset=\"7\"/><row Offset=\"99\"/></ByteIN><ByteOUT><row Offset=\"4\"/><row Offset=\"5\"/></ByteOUT>"
         "</Nodo_DNET><Nodo_DNET><ByteIN><row Offset=\"1\"/><row Offset=\"2\"/></ByteIN><ByteOUT>"
         "<row Offset=\"None\"/></ByteOUT></Nodo_DNET><Nodo_DNET><ByteIN><row Offset=\"3\"/></ByteIN>"
         "</Nodo_DNET></Define_Offset>"}},
       {{"bank.bin", 0, 1, 5}, {"bank.bin", 4, 2, 3}, {"bank.bin", 6, 2, 2}, {"bank.bin", 10, 2, 1},
        {"bank.bin", 12, 2, 0}, {"bank.bin", 14, 2, 0}, {"bank.bin", 16, 1, 9}, {"bank.bin", 20, 2, 2},
        {"bank.bin", 22, 2, 1}, {"bank.bin", 26, 2, 2}, {"bank.bin", 28, 2, 3}, {"bank.bin", 30, 2, 2},
        {"bank.bin", 32, 4, 0}, {"bank.bin", 1024, 4, 0}, {"bank.bin", 2047, 1, 0},
        {"bank.bin", 2048, 2, 5120}, {"bank.bin", 2050, 2, 0}, {"bank.bin", 2052, 2, 5122}, {"bank.bin", 2054, 2, 7},
        {"bank.bin", 2056, 2, 9216}, {"bank.bin", 2058, 2, 1}, {"bank.bin", 2060, 2, 9217}, {"bank.bin", 2062, 2, 2},
        {"bank.bin", 2064, 4, 0xFFFFFFFF}, {"bank.bin", 8192, 2, 5120}, {"bank.bin", 8194, 2, 4},
        {"bank.bin", 8196, 2, 5121}, {"bank.bin", 8198, 2, 5}, {"bank.bin", 8200, 4, 0xFFFFFFFF},
        {"bank.bin", 14336 + 124, 4, 2}, {"bank.bin", 14336 + 136, 4, 4}, {"bank.bin", 14336 + 140, 4, 2}},
       {{"bank.bin", 16384}}},
  };
  return c;
}

class TableBlockTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(TableBlockTest, WritesTheLaidOutValues) {
  const TableCase& c = GetParam();
  TempDir dir;
  if (!c.parGen.empty()) writeText(dir.path() / "ParGen.xml", parGenXml(c.parGen));
  for (const auto& [name, xml] : c.files) writeText(dir.path() / name, xml);
  compileAndWrite(c.variant, dir.path());
  for (const auto& [file, length] : c.lengths)
    EXPECT_EQ(readBytes(dir.path() / "bin" / file).size(), length) << file;
  for (const Expect& e : c.expect) {
    const auto bytes = readBytes(dir.path() / "bin" / e.file);
    ASSERT_LE(e.offset + static_cast<std::size_t>(e.width), bytes.size()) << e.file;
    EXPECT_EQ(le(bytes, e.offset, e.width), e.value) << e.file << " offset " << e.offset;
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, TableBlockTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tess::test
