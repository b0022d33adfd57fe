// Parameter blocks of every family: (variant, ParGen.xml) -> (file, offset, width, value), the
// expected values worked out from the record layouts.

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

struct ParamCase {
  const char* name;
  Variant variant;
  bool withParGen;
  Elements parGen;
  std::vector<Expect> expect;
};

constexpr std::uint64_t kTraps = 24576; // the trap tables before the main block
constexpr std::uint64_t kDnet = 14336;  // the DeviceNet tables before the main block

const std::vector<ParamCase>& cases() {
  static const std::vector<ParamCase> c = {
      {"CanResetValuesWithoutParGen", 0, false, {},
       {{"bank1.bin", 0, 4, 125000}, {"bank1.bin", 12, 4, 9600}, {"bank1.bin", 16, 2, 8},
        {"bank1.bin", 52, 2, 5000}, {"bank1.bin", 54, 2, 10001}, {"bank1.bin", 56, 2, 10001},
        {"bank1.bin", 60, 4, 9600}, {"bank1.bin", 64, 2, 8}, {"bank1.bin", 96, 1, 2}, {"bank1.bin", 131, 1, 255},
        {"bank1.bin", 40, 4, 0}, {"bank1.bin", 680, 1, 0}, {"bank1.bin", 2044, 4, 1175},
        {"bank3.bin", 0, 4, 250000}, {"bank3.bin", 4, 4, 250000}, {"bank3.bin", 40, 4, 0xCD02A8C0},
        {"bank3.bin", 44, 4, 0x00FFFFFF}, {"bank3.bin", 48, 4, 0xFFFFFFFF}, {"bank3.bin", 52, 2, 10000},
        {"bank3.bin", 96, 1, 2}, {"bank3.bin", 200, 4, 0x80000}, {"bank3.bin", 436, 4, 0x08080808},
        {"bank3.bin", 440, 4, 0x08080808}, {"bank3.bin", 2044, 4, 3468}}},
      {"CanKeysOfVariant0", 0, true,
       {{"PROFINET_IP1", "10"}, {"PROFINET_IP2", "0"}, {"PROFINET_IP3", "0"}, {"PROFINET_IP4", "7"},
        {"PROFINET_GAT1", "10"}, {"CAN_BAUDRATE", "3"}, {"PROFINET_PORT", "34962"},
        {"PROFINET_ENABLE_DIAGNOSTIC", "1"}, {"PROFINET_DIAGNOSTIC_ADDRESS", "0"},
        {"PROFINET_ENABLE_MODBUS_POLLS", "1"}, {"PROFINET_MODBUS_POLLS_ADDRESS", "7"},
        {"PROFINET_SEND_BACK_CAN_MESS", "1"}, {"PROFINET_SEND_REPLAY_TUNNEL_PORT", "0"},
        {"PROFINET_NAME_STA", "gw"}, {"PROFINET_NB_IN", "100"}},
       {{"bank1.bin", 0, 4, 62500}, {"bank1.bin", 40, 4, 0x0700000A}, {"bank1.bin", 44, 4, 0x00FFFFFF},
        {"bank1.bin", 48, 4, 0xFFFFFFFF}, {"bank1.bin", 104, 2, 2000}, {"bank1.bin", 300, 2, 1},
        {"bank1.bin", 672, 4, 8}, {"bank1.bin", 99, 1, 1}, {"bank1.bin", 680, 2, 0x7767},
        {"bank1.bin", 682, 1, 0}, {"bank1.bin", 116, 4, 100}, {"bank1.bin", 120, 4, 1440},
        {"bank1.bin", 52, 2, 5000}, {"bank3.bin", 0, 4, 62500}, {"bank3.bin", 4, 4, 62500},
        {"bank3.bin", 40, 4, 0x0700000A}, {"bank3.bin", 48, 4, 0xFFFFFFFF}, {"bank3.bin", 52, 2, 5000},
        {"bank3.bin", 99, 1, 1}, {"bank3.bin", 104, 2, 2000}, {"bank3.bin", 116, 4, 100},
        {"bank3.bin", 384, 2, 1}, {"bank3.bin", 1748, 4, 8}, {"bank3.bin", 1012, 2, 0x7767}}},
      {"CanOutOfRangeCodesAndPortReplacement", 27, true,
       {{"CAN_BAUDRATE", "12"}, {"PROFINET_PORT", "10000"}, {"PROFINET_ENABLE_DIAGNOSTIC", "0"},
        {"PROFINET_DIAGNOSTIC_ADDRESS", "5"}, {"PROFINET_EN_GAT", "1"}, {"PROFINET_GAT1", "10"},
        {"PROFINET_GAT2", "0"}, {"PROFINET_GAT3", "0"}, {"PROFINET_NB_OUT", "x"}},
       {{"bank1.bin", 0, 4, 1000000}, {"bank1.bin", 104, 2, 2000}, {"bank1.bin", 300, 2, 0},
        {"bank1.bin", 48, 4, 0x0100000A}, {"bank1.bin", 120, 4, 1440}}},
      {"CanSnmpVariant15", 15, true,
       {{"PROFINET_NAME_STA", "abc"}, {"PROFINET_PORT", "34963"}, {"CAN_BAUDRATE", "x"},
        {"SNMP_VERSION1", "1"}, {"SNMP_VERSION2", "1"}, {"SNMP_Contact", "me"}, {"PROFINET_ENABLE_DIAGNOSTIC", "1"}},
       {{"bank1.bin", 0, 4, 1000000}, {"bank1.bin", 52, 2, 10000}, {"bank1.bin", 96, 1, 0},
        {"bank1.bin", 116, 4, 1024}, {"bank1.bin", 120, 4, 1024}, {"bank1.bin", 440, 3, 0x636261},
        {"bank1.bin", 680, 1, 0}, {"bank1.bin", 432, 4, 3}, {"bank1.bin", 456, 2, 0x656D},
        {"bank1.bin", 300, 2, 0}, {"bank1.bin", 104, 2, 2000}}},
      {"CanopenVariant8", 8, true,
       {{"CANopen_BAUDRATE", "3"}, {"CANopen_Delay", "2"}, {"CANopen_Set_Operational", "1"},
        {"CANopen_Sync_Enable", "1"}, {"PROFINET_CANOPEN_TIMEOUT_SYNC", "500"},
        {"CANopen_Reset_Data_PROFINET_Fault", "1"}, {"PROFINET_WHEN_NODE_IS_NOT_PRESENT", "3"},
        {"PROFINET_ENABLE_CANOPEN_CMD", "1"}, {"PROFINET_CANOPEN_CMD_INDEX", "9"},
        {"CANopen_HeartBeat_Time", "250"}, {"CANopen_Enable_ID_Baud_ProfiNet", "1"},
        {"CANopen_ID_Baud_ProfiNet", "0"}},
       {{"bank1.bin", 0, 4, 100000}, {"bank1.bin", 58, 2, 0x400}, {"bank1.bin", 96, 1, 2},
        {"bank1.bin", 99, 1, 2}, {"bank1.bin", 104, 2, 10002}, {"bank1.bin", 131, 1, 3},
        {"bank1.bin", 156, 4, 1}, {"bank1.bin", 160, 4, 5}, {"bank1.bin", 164, 4, 2000},
        {"bank1.bin", 168, 4, 10000}, {"bank1.bin", 356, 4, 0}, {"bank1.bin", 360, 4, 1000},
        {"bank1.bin", 436, 4, 10}, {"bank1.bin", 560, 4, 0x68800}, {"bank1.bin", 668, 2, 250},
        {"bank1.bin", 676, 4, 1}, {"bank1.bin", 52, 2, 10000}, {"bank3.bin", 0, 4, 100000},
        {"bank3.bin", 4, 4, 100000}, {"bank3.bin", 160, 4, 5}, {"bank3.bin", 164, 4, 2000},
        {"bank3.bin", 224, 4, 0x80000}, {"bank3.bin", 228, 4, 0x84000}, {"bank3.bin", 232, 4, 0x88000},
        {"bank3.bin", 236, 4, 0x8A000}, {"bank3.bin", 240, 4, 0x8C000}, {"bank3.bin", 244, 4, 0x8D000},
        {"bank3.bin", 1520, 4, 0x20}, {"bank3.bin", 1696, 4, 10}, {"bank3.bin", 1744, 4, 0x8E000},
        {"bank3.bin", 1752, 4, 1}, {"bank3.bin", 1789, 1, 3}, {"bank3.bin", 1790, 2, 250},
        {"bank3.bin", 96, 1, 2}, {"bank3.bin", 99, 1, 2}}},
      {"CanopenOutOfRangeCode", 24, true, {{"CANopen_BAUDRATE", "20"}}, {{"bank1.bin", 0, 4, 250000}}},
      {"CanopenSnmpVariant33", 33, true, {{"PROFINET_ENABLE_DIAGNOSTIC", "1"}},
       {{"bank1.bin", 224, 4, 0x56000}, {"bank1.bin", 228, 4, 0x5A000}, {"bank1.bin", 232, 4, 0x5E000},
        {"bank1.bin", 236, 4, 0x60000}, {"bank1.bin", 240, 4, 0x62000}, {"bank1.bin", 244, 4, 0x63000},
        {"bank1.bin", 300, 2, 0}, {"bank1.bin", 440, 4, 0x69766564}}},
      {"ModbusSlaveVariant5", 5, true,
       {{"MODBUS_SLAVE_BAUDRATE", "9"}, {"MODBUS_SLAVE_SERIAL", "0"}, {"MODBUS_SLAVE_SWAPBYTES", "1"},
        {"MODBUS_SLAVE_STOPBITS", "1"}, {"MODBUS_SLAVE_READ_INPUT_REG", "1"}, {"MODBUS_SLAVE_PARITY", "2"}},
       {{"bank.bin", 12, 4, 460800}, {"bank.bin", 60, 4, 460800}, {"bank.bin", 18, 2, 2},
        {"bank.bin", 66, 2, 2}, {"bank.bin", 20, 4, 2}, {"bank.bin", 68, 4, 2}, {"bank.bin", 24, 4, 1},
        {"bank.bin", 96, 1, 2}, {"bank.bin", 97, 1, 0x49}, {"bank.bin", 58, 2, 1}, {"bank.bin", 116, 4, 512},
        {"bank.bin", 52, 2, 5000}, {"bank.bin", 104, 2, 0}}},
      {"ModbusMasterVariant4", 4, true,
       {{"MODBUS_MASTER_BAUDRATE", "9"}, {"MODBUS_MASTER_STOPBITS", "0"}, {"MODBUS_MASTER_SERIAL", "1"},
        {"MODBUS_MASTER_ENABLE_POLL", "1"}, {"MODBUS_MASTER_CLEAR_DATA", "1"}, {"MODBUS_MASTER_ENABLE_MODE", "1"},
        {"MODBUS_MASTER_PARITY", "2"}, {"MODBUS_MASTER_TIMEOUT", "300"}},
       {{"bank.bin", 12, 4, 500000}, {"bank.bin", 20, 4, 0}, {"bank.bin", 97, 1, 0}, {"bank.bin", 98, 1, 0x40},
        {"bank.bin", 58, 2, 0x408}, {"bank.bin", 32, 4, 300}, {"bank.bin", 36, 4, 100},
        {"bank.bin", 104, 2, 10001}, {"bank.bin", 116, 4, 512}, {"bank.bin", 96, 1, 2},
        {"bank1.bin", 97, 1, 0x90}, {"bank1.bin", 98, 1, 0x40}, {"bank1.bin", 1520, 4, 0x20},
        {"bank1.bin", 196, 4, 0x80000}, {"bank1.bin", 400, 4, 500000}, {"bank1.bin", 412, 4, 500000},
        {"bank1.bin", 416, 4, 500000}, {"bank1.bin", 424, 1, 2}, {"bank1.bin", 427, 1, 2},
        {"bank1.bin", 428, 1, 2}, {"bank1.bin", 430, 1, 0}, {"bank1.bin", 32, 4, 300}}},
      {"ModbusMasterStopBitsAndSerialFlag", 2004, true,
       {{"MODBUS_MASTER_STOPBITS", "1"}, {"MODBUS_MASTER_SERIAL", "0"}},
       {{"bank.bin", 20, 4, 2}, {"bank.bin", 68, 4, 2}, {"bank.bin", 97, 1, 1}, {"bank1.bin", 430, 1, 2},
        {"bank1.bin", 433, 1, 2}, {"bank1.bin", 434, 1, 2}, {"bank1.bin", 97, 1, 0x10},
        {"bank1.bin", 1520, 4, 1}}},
      {"SnmpOptionWordWithHexPrivacy", 18, true,
       {{"SNMP_VERSION3", "1"}, {"SNMP_VER3_SECURITY_LEVEL", " auth priv "}, {"SNMP_VER3_AUTHORITY_MODE", "sha"},
        {"SNMP_VER3_PRIVACY_MODE", "aes"}, {"SNMP_VER3_PRIVACY_HEX", "1"}, {"SNMP_VER3_PRIVACY", "0A1bC"},
        {"SNMP_VER3_USER", "bob"}, {"SNMP_VER3_AUTHORITY", "pass"}},
       {{"bank.bin", kTraps + 432, 4, 0x2B4}, {"bank.bin", kTraps + 524, 1, 0x0A},
        {"bank.bin", kTraps + 525, 1, 0x1B}, {"bank.bin", kTraps + 526, 1, 0},
        {"bank.bin", kTraps + 488, 3, 0x626F62}, {"bank.bin", kTraps + 508, 4, 0x73736170},
        {"bank.bin", kTraps + 116, 4, 1024}, {"bank.bin", kTraps + 52, 2, 10000}, {"bank.bin", kTraps + 96, 1, 0},
        {"bank.bin", kTraps + 104, 2, 0}, {"bank1.bin", 1452, 4, 0x2B4}, {"bank1.bin", 196, 4, 0x86000}}},
      {"SnmpPrivacyAsTextWhenHexIsOff", 18, true,
       {{"SNMP_VERSION3", "1"}, {"SNMP_VER3_SECURITY_LEVEL", "AUTH PRIV"}, {"SNMP_VER3_PRIVACY_MODE", "AES"},
        {"SNMP_VER3_PRIVACY_HEX", "0"}, {"SNMP_VER3_PRIVACY", "0A1bC"}},
       {{"bank.bin", kTraps + 432, 4, 0x274}, {"bank.bin", kTraps + 524, 4, 0x62314130},
        {"bank.bin", kTraps + 528, 1, 0x43}}},
      {"SnmpPrivacyNotReadWithoutPriv", 16, true,
       {{"SNMP_VERSION3", "1"}, {"SNMP_VER3_SECURITY_LEVEL", "Auth NoPriv"}, {"SNMP_VER3_AUTHORITY_MODE", "MD5"},
        {"SNMP_VER3_PRIVACY", "abcd"}, {"SNMP_VER3_USER", "u"}},
       {{"bank.bin", 432, 4, 0x54}, {"bank.bin", 524, 4, 0}, {"bank.bin", 488, 1, 'u'}}},
      {"ProfinetSnmpVariant20", 20, true, {{"PROFINET_NB_IN", "10"}},
       {{"bank.bin", 120, 4, 10}, {"bank.bin", 116, 4, 496}, {"bank.bin", 54, 2, 44818},
        {"bank.bin", 56, 2, 44818}, {"bank.bin", 304, 4, 0x0A00A8C0}, {"bank.bin", 308, 4, 0x00FFFFFF},
        {"bank.bin", 312, 4, 0xFFFFFFFF}, {"bank.bin", 52, 2, 5000}, {"bank.bin", 680, 1, 'd'}}},
      {"DmxInputDirection", 22, true, {{"DMX_TYPE", "0"}, {"PROFINET_NB_OUT", "100"}},
       {{"bank.bin", 116, 4, 1}, {"bank.bin", 120, 4, 100}, {"bank.bin", 476, 2, 100}, {"bank.bin", 478, 2, 0},
        {"bank.bin", 52, 2, 5000}, {"bank.bin", 104, 2, 0}, {"bank.bin", 480, 4, 0x68800},
        {"bank.bin", 40, 4, 0x0500A8C0}, {"bank.bin", 48, 4, 0xFFFFFFFF}, {"bank.bin", 1012, 4, 0x69766564}}},
      {"DmxDirectionDefaultsToOut", 29, true, {{"PROFINET_NB_IN", "300"}},
       {{"bank1.bin", 116, 4, 300}, {"bank1.bin", 120, 4, 1}, {"bank1.bin", 478, 2, 300},
        {"bank1.bin", 476, 2, 0}}},
      {"ProfibusResetValues", 3, false, {},
       {{"bank.bin", 0, 4, 125000}, {"bank.bin", 4, 4, 125000}, {"bank.bin", 8, 4, 9600},
        {"bank.bin", 52, 2, 10000}, {"bank.bin", 54, 2, 10001}, {"bank.bin", 56, 2, 10001},
        {"bank.bin", 59, 1, 0xC0}, {"bank.bin", 60, 4, 9600}, {"bank.bin", 64, 4, 2}, {"bank.bin", 80, 4, 0x20},
        {"bank.bin", 40, 4, 0}}},
      {"ProfibusKeys", 3, true,
       {{"PROFIBUS_SLAVE_RESET_DATA", "1"}, {"PROFIBUS_SLAVE_ID_DEV", "12"}, {"PROFIBUS_SLAVE_NB_IN", "20"},
        {"PROFINET_NAME_STA", "pb"}},
       {{"bank.bin", 80, 4, 0x60}, {"bank.bin", 58, 1, 12}, {"bank.bin", 59, 1, 0xC0},
        {"bank.bin", 368, 4, 20}, {"bank.bin", 372, 4, 0}, {"bank.bin", 976, 2, 0x6270},
        {"bank.bin", 40, 4, 0x0500A8C0}}},
      {"EthernetVariant31", 31, true, {{"Ethernet_TCP_Port", "3000"}},
       {{"bank.bin", 54, 2, 3000}, {"bank.bin", 104, 2, 10001}, {"bank.bin", 304, 4, 0x0A00A8C0},
        {"bank.bin", 312, 4, 0xFFFFFFFF}, {"bank.bin", 116, 4, 1438}, {"bank.bin", 120, 4, 1438},
        {"bank.bin", 52, 2, 5000}, {"bank.bin", 80, 2, 0x6564}, {"bank.bin", 12, 4, 9600},
        {"bank.bin", 0, 4, 250000}}},
      {"TcpSlaveInputRegistersClearK64Bit6", 12, true,
       {{"Modbus_TCP_Slave_READ_INPUT_REG", "1"}, {"Modbus_TCP_Slave_SWAPBYTES", "1"},
        {"Modbus_TCP_Slave_Port", "1502"}},
       {{"bank.bin", 54, 2, 1502}, {"bank.bin", 58, 2, 1}, {"bank.bin", 96, 1, 0x42}, {"bank.bin", 97, 1, 8},
        {"bank1.bin", 54, 2, 1502}, {"bank1.bin", 97, 1, 0x08}, {"bank1.bin", 96, 1, 0x42}}},
      {"TcpSlaveSnmpVariant17", 17, true, {},
       {{"bank1.bin", 97, 1, 0x40}, {"bank1.bin", 54, 2, 502}, {"bank.bin", 96, 1, 0},
        {"bank.bin", 116, 4, 1024}, {"bank.bin", 104, 2, 0}, {"bank.bin", 52, 2, 10000},
        {"bank1_K64.bin", 97, 1, 0x40}}},
      {"SerialVariant9", 9, true,
       {{"SERIAL_SERIAL", "0"}, {"SERIAL_DATABITS", "1"}, {"SERIAL_BAUDRATE", "3"}, {"SERIAL_PARITY", "1"}},
       {{"bank.bin", 97, 1, 9}, {"bank.bin", 16, 2, 1}, {"bank.bin", 64, 2, 1}, {"bank.bin", 12, 4, 9600},
        {"bank.bin", 18, 2, 1}, {"bank.bin", 52, 2, 10000}, {"bank.bin", 104, 2, 0},
        {"bank_K64.bin", 97, 1, 9}, {"bank_K64.bin", 96, 1, 2}, {"bank_K64.bin", 436, 1, 1},
        {"bank_K64.bin", 437, 1, 8}, {"bank_K64.bin", 439, 1, 1}, {"bank_K64.bin", 440, 1, 1},
        {"bank_K64.bin", 441, 1, 8}, {"bank_K64.bin", 430, 1, 1}, {"bank_K64.bin", 433, 1, 1},
        {"bank_K64.bin", 434, 1, 1}, {"bank_K64.bin", 424, 1, 1}, {"bank_K64.bin", 400, 4, 9600},
        {"bank_K64.bin", 1012, 4, 0x69766564}, {"bank_K64.bin", 116, 4, 500}}},
      {"Variant36CompilesAsVariant9", 36, true, {{"SERIAL_SERIAL", "0"}, {"SERIAL_DATABITS", "1"}},
       {{"bank.bin", 97, 1, 9}, {"bank.bin", 16, 2, 1}, {"bank_K64.bin", 97, 1, 9}, {"bank_K64.bin", 436, 1, 1}}},
      {"J1939Variant6", 6, true,
       {{"J1939_EN_NOT_STANDARD_CANCEL_DATA", "1"}, {"J1939_NOT_STANDARD_CANCEL_DATA_VALUE", "7"},
        {"J1939_ID", "33"}, {"J1939_PEER_TO_PEER", "1"}, {"J1939_BAUDRATE", "6"}},
       {{"bank1.bin", 0, 4, 500000}, {"bank1.bin", 28, 4, 33}, {"bank1.bin", 131, 1, 7},
        {"bank1.bin", 152, 4, 1}, {"bank1.bin", 96, 1, 2}, {"bank1.bin", 99, 1, 0x10}, {"bank1.bin", 52, 2, 5000},
        {"bank3.bin", 204, 4, 0x80000}, {"bank3.bin", 208, 4, 0x84000}, {"bank3.bin", 1789, 1, 7},
        {"bank3.bin", 28, 4, 33}, {"bank3.bin", 152, 4, 1}, {"bank3.bin", 0, 4, 500000},
        {"bank3.bin", 4, 4, 500000}, {"bank3.bin", 1012, 4, 0x69766564}}},
      {"J1939CancelValueNeedsItsSwitch", 14, true, {{"J1939_NOT_STANDARD_CANCEL_DATA_VALUE", "7"}},
       {{"bank1.bin", 131, 1, 255}}},
      {"J1939SnmpVariant32", 32, true, {},
       {{"bank1.bin", 204, 4, 0x58000}, {"bank1.bin", 208, 4, 0x5C000}, {"bank1.bin", 96, 1, 0},
        {"bank1.bin", 99, 1, 0}, {"bank1.bin", 52, 2, 10000}}},
      {"NmeaVariant7", 7, true, {{"NMEA2000_BAUDRATE", "4"}, {"NMEA2000_PEER_TO_PEER", "1"}},
       {{"bank1.bin", 0, 4, 125000}, {"bank1.bin", 152, 4, 1}, {"bank1.bin", 99, 1, 0x30},
        {"bank1.bin", 96, 1, 2}}},
      {"DeviceNetMasterVariant1", 1, true, {{"DNETM_BAUDRATE", "1"}, {"DNETM_ID_DEV", "63"}},
       {{"bank.bin", kDnet + 0, 4, 250000}, {"bank.bin", kDnet + 128, 1, 63}, {"bank.bin", kDnet + 212, 4, 0x65000},
        {"bank.bin", kDnet + 216, 4, 0x66800}, {"bank.bin", kDnet + 220, 4, 0x64800},
        {"bank.bin", kDnet + 116, 4, 1438}, {"bank.bin", kDnet + 52, 2, 5000}}},
      {"DeviceNetSlaveVariant2", 2, true, {{"DNETS_BAUDRATE", "0"}},
       {{"bank.bin", 0, 4, 125000}, {"bank.bin", 96, 1, 0xC0}, {"bank.bin", 99, 1, 4}, {"bank.bin", 28, 4, 10},
        {"bank.bin", 116, 4, 455}, {"bank.bin", 52, 2, 5000}}},
      {"TcpMasterVariant11", 11, true, {{"Modbus_TCP_Master_TimeOut", "250"}},
       {{"bank1.bin", 76, 4, 0x58000}, {"bank1.bin", 196, 4, 0x58000}, {"bank1.bin", 304, 4, 0x0500A8C0},
        {"bank1.bin", 32, 4, 250}, {"bank1.bin", 36, 4, 100}, {"bank1.bin", 116, 4, 512},
        {"bank1.bin", 104, 2, 10001}, {"bank3.bin", 76, 4, 0x80000}, {"bank3.bin", 196, 4, 0x80000},
        {"bank3.bin", 388, 4, 0x0500A8C0}, {"bank3.bin", 392, 4, 0x00FFFFFF}, {"bank3.bin", 396, 4, 0xFFFFFFFF},
        {"bank3.bin", 32, 4, 250}}},
      {"TcpMasterSnmpVariant19", 19, false, {},
       {{"bank.bin", kTraps + 76, 4, 0x68800}, {"bank.bin", kTraps + 196, 4, 0x68800},
        {"bank.bin", kTraps + 96, 1, 3}}},
      {"EtherNetIpVariant13", 13, true, {{"PROFINET_NB_OUT", "100"}},
       {{"bank.bin", 54, 2, 0}, {"bank.bin", 56, 2, 0}, {"bank.bin", 104, 2, 0},
        {"bank.bin", 304, 4, 0x0A00A8C0}, {"bank.bin", 116, 4, 100}, {"bank.bin", 120, 4, 496},
        {"bank1.bin", 54, 2, 0}, {"bank1.bin", 56, 2, 0}, {"bank1.bin", 116, 4, 100},
        {"bank1.bin", 388, 4, 0x0A00A8C0}}},
      {"EtherNetIpSnmpVariant35", 35, true, {},
       {{"bank.bin", 116, 4, 496}, {"bank.bin", 120, 4, 500}, {"bank.bin", 52, 2, 10000}}},
      {"ProfibusSnmpVariant23", 23, true, {{"PROFINET_NAME_STA", "pbname"}, {"PROFIBUS_SLAVE_NB_OUT", "30"}},
       {{"bank.bin", 80, 4, 0x616E6270}, {"bank.bin", 680, 1, 0}, {"bank.bin", 440, 1, 0},
        {"bank.bin", 116, 4, 30}, {"bank.bin", 120, 4, 244}, {"bank.bin", 129, 1, 10},
        {"bank.bin", 52, 2, 10000}}},
  };
  return c;
}

class ParamBlockTest : public ::testing::TestWithParam<ParamCase> {};

TEST_P(ParamBlockTest, WritesTheLaidOutValues) {
  const ParamCase& c = GetParam();
  TempDir dir;
  if (c.withParGen) writeText(dir.path() / "ParGen.xml", parGenXml(c.parGen));
  compileAndWrite(c.variant, dir.path());
  for (const Expect& e : c.expect) {
    const auto bytes = readBytes(dir.path() / "bin" / e.file);
    ASSERT_LE(e.offset + static_cast<std::size_t>(e.width), bytes.size()) << e.file;
    EXPECT_EQ(le(bytes, e.offset, e.width), e.value) << e.file << " offset " << e.offset;
  }
}

INSTANTIATE_TEST_SUITE_P(Families, ParamBlockTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tess::test
