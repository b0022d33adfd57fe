/*
 * Tests controlloDati(), which judges the parameter values of one variant and returns the message
 * of the first broken rule, or an empty text. The table cases put a few fields over a new
 * configuration; run() gives the actual message and expected() builds the wanted one from its
 * entry number. The tests after them work from the variants and their descriptors instead, so a
 * newly added ranged value is covered without a new case. They check that the defaults pass, that
 * messages can be replaced and that ranges hold at both ends.
 */
#include <gtest/gtest.h>

#include "params/par_gen_check.h"
#include "params/par_gen_descriptors.h"
#include "params/par_gen_model.h"

namespace tess {
namespace {

// One row of the table: what to change in a new configuration of the variant, and which message
// must come back.
struct CheckCase {
  const char* name;
  Variant variant;
  std::vector<std::pair<const char*, const char*>> fields; // over a new configuration's values
  int entry;                                               // -1: passes
  // The computed limit that ends some messages, such as "97" in CanPollsLeaveRoom. It stays empty
  // for messages with a fixed text.
  const char* suffix = "";
  // Room needed by polls, which the values themselves do not tell: the CAN cases use the first
  // figure, the Modbus master cases the second. Both are zero unless a case sets them.
  ParGenCounts counts = {};
};

// A negative entry means that the check passes, for which controlloDati() returns an empty text.
// Otherwise the message is the English text of the entry followed by the suffix.
std::string expected(const CheckCase& c) {
  return c.entry < 0 ? std::string() : std::string(englishText(c.entry)) + c.suffix;
}

const LanguageTable& english() {
  // Built once on first use and never changed, so the reference stays valid and the tests can
  // share it. A test that needs other texts makes its own table.
  static const LanguageTable kLang;
  return kLang;
}

std::string run(const CheckCase& c) {
  // The starting values pass the check by themselves, as DefaultsPassForEveryVariant verifies. A
  // message can therefore come only from the fields of the case.
  ParGenValues v = newConfigurationValues(c.variant);
  for (const auto& [key, value] : c.fields)
    v.set(key, value);
  return controlloDati(c.variant, v, english(), c.counts);
}

// Variant 15 on version 3 with a given level, privacy mode, Hex box and pass phrases.
std::vector<std::pair<const char*, const char*>> v3(const char* level, const char* mode,
                                                    const char* hex, const char* authority,
                                                    const char* privacy) {
  // The values are list positions, so "2" selects version 3 while "1" is version 2. Level "0" uses
  // no authentication, "1" asks for the authority phrase and "2" for the privacy phrase as well.
  // The Hex box counts only with mode "1": the same "abc" is refused there for its odd length, but
  // passes with mode "0".
  return {{"SNMP_VERSION", "2"},
          {"SNMP_VER3_SECURITY_LEVEL", level},
          {"SNMP_VER3_PRIVACY_MODE", mode},
          {"SNMP_VER3_PRIVACY_HEX", hex},
          {"SNMP_VER3_AUTHORITY", authority},
          {"SNMP_VER3_PRIVACY", privacy}};
}

// When two rules are broken, the entry fixes their order: AddressBeforeLaterRules has a bad octet
// and a size of 0 and wants 152, the octet's message. When a limit depends on other values, the
// suffix holds it: 100 output bytes less 3 for the polls give 97, so 97 passes and 98 is refused;
// 20 input bytes less the 10 of a triggered SDO give 10, so 11 is refused. Some cases leave a
// switch off to show that an unused value is not judged.
const CheckCase kCases[] = {
    // First group address
    {"EmptyOctetFailsWithItsMessage", 0, {{"PROFINET_IP3", ""}}, 154},
    {"OctetAbove255", 0, {{"PROFINET_IP1", "256"}}, 152},
    {"MaskLetters", 1, {{"PROFINET_SM4", "x"}}, 159},
    {"SnmpWordingInTheAgentVariants", 15, {{"PROFINET_IP1", "-1"}}, 865},
    {"SnmpMaskWording", 23, {{"PROFINET_SM2", "300"}}, 870},
    {"GatewayCheckedOnlyWhenUsed", 0, {{"PROFINET_GAT2", "x"}}, -1},
    {"GatewayWhenUsed", 0, {{"PROFINET_EN_GAT", "1"}, {"PROFINET_GAT2", "x"}}, 161},
    {"SnmpGatewayWording", 18, {{"PROFINET_EN_GAT", "1"}, {"PROFINET_GAT4", "256"}}, 876},
    {"AddressBeforeLaterRules", 0, {{"PROFINET_IP1", "x"}, {"PROFINET_NB_IN", "0"}}, 152},
    {"HexOctetIsANumber", 0, {{"PROFINET_IP1", "$FF"}}, -1},
    // SNMP version 3
    {"AuthorityOfSevenCharacters", 15, v3("1", "0", "0", " 1234567 ", ""), 1836},
    {"AuthorityOfEightCharacters", 15, v3("1", "0", "0", "12345678", ""), -1},
    {"AuthorityIgnoredWithoutAuthentication", 15, v3("0", "0", "0", "", ""), -1},
    {"AuthorityIgnoredOnVersion2",
     15,
     {{"SNMP_VERSION", "1"}, {"SNMP_VER3_SECURITY_LEVEL", "1"}},
     -1},
    {"HexPrivacyOdd", 15, v3("2", "1", "1", "12345678", "abc"), 1801},
    {"HexPrivacyBadCharacter", 16, v3("2", "1", "1", "12345678", "0g"), 1802},
    {"HexPrivacyOfThirtyDigits", 15,
     v3("2", "1", "1", "12345678", "00112233445566778899aabbccddEE"), -1},
    {"PrivacyOfSeventeenCharacters", 15, v3("2", "0", "0", "12345678", "12345678901234567"), 1803},
    {"PrivacyOfSixteenCharacters", 15, v3("2", "0", "0", "12345678", "1234567890123456"), -1},
    {"HexBoxIgnoredWithDes", 15, v3("2", "0", "1", "12345678", "abc"), -1},
    {"AesWithoutHexCountsCharacters", 33, v3("2", "1", "0", "12345678", "abcdefghijklmnopq"), 1803},
    // First group port
    {"TunnelPortTaken", 0, {{"PROFINET_PORT", "34962"}}, 164},
    {"TunnelPortZero", 2004, {{"PROFINET_PORT", "0"}}, 164},
    {"TunnelPortFree", 25, {{"PROFINET_PORT", "5001"}}, -1},
    {"SnmpTunnelPort", 15, {{"PROFINET_PORT", "34963"}}, 877},
    {"SnmpTunnelPortAbove65535", 34, {{"PROFINET_PORT", "65536"}}, 877},
    {"FixedPortPasses", 2, {}, -1},
    // CAN, DeviceNet
    {"CanSizes", 27, {{"PROFINET_NB_OUT", "1440"}}, 167},
    {"DiagnosticWithEightBytesOnlyAddressZero",
     0,
     {{"PROFINET_ENABLE_DIAGNOSTIC", "1"},
      {"PROFINET_NB_OUT", "8"},
      {"PROFINET_DIAGNOSTIC_ADDRESS", "0"}},
     -1},
    {"DiagnosticWithEightBytesAddressOne",
     0,
     {{"PROFINET_ENABLE_DIAGNOSTIC", "1"},
      {"PROFINET_NB_OUT", "8"},
      {"PROFINET_DIAGNOSTIC_ADDRESS", "1"}},
     712,
     "0"},
    {"CanPollsLeaveRoom",
     0,
     {{"PROFINET_ENABLE_MODBUS_POLLS", "1"},
      {"PROFINET_NB_OUT", "100"},
      {"PROFINET_MODBUS_POLLS_ADDRESS", "98"}},
     1839,
     "97",
     {3, 0}},
    {"CanPollsFit",
     0,
     {{"PROFINET_ENABLE_MODBUS_POLLS", "1"},
      {"PROFINET_NB_OUT", "100"},
      {"PROFINET_MODBUS_POLLS_ADDRESS", "97"}},
     -1,
     "",
     {3, 0}},
    {"DeviceNetMasterId", 1, {{"DNETM_ID_DEV", "64"}}, 168},
    {"DeviceNetSlaveSizes", 2, {{"DNETS_NB_OUT", "456"}}, 171},
    {"ProfibusId", 23, {{"PROFIBUS_SLAVE_ID_DEV", "0"}}, 172},
    {"ProfibusSizeZeroPasses", 3, {{"PROFIBUS_SLAVE_NB_IN", "0"}}, -1},
    // Modbus master
    {"ModbusPollsAddress18Passes",
     4,
     {{"MODBUS_MASTER_NB_IN", "20"},
      {"PROFINET_ENABLE_MODBUS_POLLS", "1"},
      {"PROFINET_MODBUS_POLLS_ADDRESS", "18"}},
     -1,
     "",
     {0, 2}},
    {"ModbusPollsAddress19Fails",
     4,
     {{"MODBUS_MASTER_NB_IN", "20"},
      {"PROFINET_ENABLE_MODBUS_POLLS", "1"},
      {"PROFINET_MODBUS_POLLS_ADDRESS", "19"}},
     958,
     "18",
     {0, 2}},
    {"ModbusDiagnosticUpToLastByte",
     25,
     {{"MODBUS_MASTER_NB_OUT", "10"},
      {"PROFINET_ENABLE_DIAGNOSTIC", "1"},
      {"PROFINET_DIAGNOSTIC_ADDRESS", "10"}},
     712,
     "9"},
    {"Rs232Fast", 18, {{"MODBUS_MASTER_SERIAL", "0"}, {"MODBUS_MASTER_BAUDRATE", "9"}}, 967},
    {"Rs485Fast", 30, {{"MODBUS_MASTER_SERIAL", "1"}, {"MODBUS_MASTER_BAUDRATE", "10"}}, -1},
    {"OemEditionBIsNotChecked",
     2004,
     {{"MODBUS_MASTER_BAUDRATE", "10"}, {"MODBUS_MASTER_TIMEOUT", "x"}},
     -1},
    {"ModbusTimeout", 1018, {{"MODBUS_MASTER_TIMEOUT", "100001"}}, 175},
    {"ModbusIdleTime", 4, {{"MODBUS_MASTER_CYCLICDELAY", "-1"}}, 176},
    {"MasterTwoStopBitsWithParity",
     4,
     {{"MODBUS_MASTER_STOPBITS", "1"}, {"MODBUS_MASTER_PARITY", "2"}},
     960},
    {"MasterTwoStopBitsWithoutParity", 25, {{"MODBUS_MASTER_STOPBITS", "1"}}, -1},
    // Modbus slave
    {"SlaveTwoStopBitsFirst",
     5,
     {{"MODBUS_SLAVE_STOPBITS", "1"}, {"MODBUS_SLAVE_PARITY", "1"}, {"MODBUS_SLAVE_IDDEVICE", "0"}},
     1830},
    {"SlaveId", 26, {{"MODBUS_SLAVE_IDDEVICE", "248"}}, 177},
    {"SnmpSlaveId", 37, {{"MODBUS_SLAVE_IDDEVICE", "0"}}, 177},
    // J1939, NMEA 2000
    {"J1939Timeout", 6, {{"J1939_TIMEOUT", "100001"}}, 178},
    {"J1939Id", 32, {{"J1939_ID", "256"}}, 998},
    {"J1939CancelValueWhenEnabled",
     14,
     {{"J1939_EN_NOT_STANDARD_CANCEL_DATA", "1"}, {"J1939_NOT_STANDARD_CANCEL_DATA_VALUE", "256"}},
     999},
    {"J1939CancelValueIgnored", 14, {{"J1939_NOT_STANDARD_CANCEL_DATA_VALUE", "256"}}, -1},
    {"NmeaTimeout", 28, {{"NMEA2000_TIMEOUT", ""}}, 179},
    // CANopen
    {"StatusByteIndex1",
     8,
     {{"PROFINET_ENABLE_CANOPEN_STATUS_BYTE", "1"},
      {"PROFINET_NB_OUT", "10"},
      {"PROFINET_CANOPEN_STATUS_BYTE", "1"}},
     -1},
    {"StatusByteIndex8",
     8,
     {{"PROFINET_ENABLE_CANOPEN_STATUS_BYTE", "1"},
      {"PROFINET_NB_OUT", "10"},
      {"PROFINET_CANOPEN_STATUS_BYTE", "8"}},
     -1},
    {"StatusByteIndex0",
     8,
     {{"PROFINET_ENABLE_CANOPEN_STATUS_BYTE", "1"},
      {"PROFINET_NB_OUT", "10"},
      {"PROFINET_CANOPEN_STATUS_BYTE", "0"}},
     1854,
     "8"},
    {"StatusByteIndex9",
     8,
     {{"PROFINET_ENABLE_CANOPEN_STATUS_BYTE", "1"},
      {"PROFINET_NB_OUT", "10"},
      {"PROFINET_CANOPEN_STATUS_BYTE", "9"}},
     1854,
     "8"},
    {"WhenNodeAfterDiagnostic",
     8,
     {{"PROFINET_ENABLE_DIAGNOSTIC", "1"}, {"PROFINET_WHEN_NODE_IS_NOT_PRESENT", "256"}},
     1859},
    {"WhenNodeIgnoredWithoutDiagnostic", 8, {{"PROFINET_WHEN_NODE_IS_NOT_PRESENT", "256"}}, -1},
    {"CommandIndex",
     8,
     {{"PROFINET_ENABLE_CANOPEN_CMD", "1"},
      {"PROFINET_NB_OUT", "20"},
      {"PROFINET_CANOPEN_CMD_INDEX", "7"}},
     976,
     "6"},
    {"SyncTimeout",
     8,
     {{"PROFINET_ENABLE_CANOPEN_TIMEOUT_SYNC", "1"}, {"PROFINET_CANOPEN_TIMEOUT_SYNC", "0"}},
     1856},
    {"CanopenId", 33, {{"CANopen_IDDev", "128"}}, 180},
    {"StartDelay", 24, {{"CANopen_Network_Start", "1"}, {"CANopen_Delay", "256"}}, 181},
    {"SdoTimeout", 24, {{"CANopen_SDO_TimeOut", "100001"}}, 182},
    {"NewConfigurationSyncTimeNeedsAValue", 24, {{"CANopen_Sync_Enable", "1"}}, 905},
    {"TriggeredSdoNeedsTenInputBytes",
     8,
     {{"CANopen_Triggered_SDO_Enable", "1"}, {"PROFINET_NB_IN", "9"}},
     993},
    {"TriggeredSdoInputAddress",
     8,
     {{"CANopen_Triggered_SDO_Enable", "1"},
      {"PROFINET_NB_IN", "20"},
      {"CANopen_Triggered_SDO_Address_Input", "11"}},
     994,
     "10"},
    {"TriggeredSdoNeedsFiveOutputBytes",
     33,
     {{"CANopen_Triggered_SDO_Enable", "1"}, {"PROFINET_NB_OUT", "4"}},
     995},
    {"TriggeredSdoOutputAddress",
     33,
     {{"CANopen_Triggered_SDO_Enable", "1"},
      {"PROFINET_NB_OUT", "5"},
      {"CANopen_Triggered_SDO_Address_Output", "1"}},
     996,
     "0"},
    {"Heartbeat", 8, {{"CANopen_HeartBeat_Time", "9"}}, 1832},
    // Serial, M-Bus
    {"SerialSizes", 36, {{"PROFINET_NB_IN", "501"}}, 183},
    {"SevenBitsWithoutParity", 9, {{"SERIAL_DATABITS", "1"}}, 1834},
    {"SevenBitsWithParity", 9, {{"SERIAL_DATABITS", "1"}, {"SERIAL_PARITY", "2"}}, -1},
    {"MBusSize", 10, {{"PROFINET_NB_OUT", "0"}}, 167},
    {"MBusDelay", 21, {{"Meter_Req_Delay", "864001"}}, 185},
    {"MBusNodeState", 10, {{"Meter_NS_Error_Code", "256"}}, 186},
    // Modbus TCP
    {"TcpMasterTimeout", 19, {{"Modbus_TCP_Master_TimeOut", "100001"}}, 651},
    {"TcpMasterSize", 11, {{"MODBUS_TCP_MASTER_NB_IN", "0"}}, 166},
    {"TcpMasterGateway",
     19,
     {{"Modbus_TCP_Master_EN_GAT", "1"}, {"Modbus_TCP_Master_GAT1", "300"}},
     727},
    {"TcpSlavePortOfTheFirstGroup", 12, {{"Modbus_TCP_Slave_Port", "34964"}}, 653},
    {"TcpSlavePortAnalyzer", 17, {{"Modbus_TCP_Slave_Port", "10000"}}, 653},
    {"TcpSlavePort34964OnTheAgent", 17, {{"Modbus_TCP_Slave_Port", "34964"}}, -1},
    {"TcpSlaveMask", 12, {{"Modbus_TCP_Slave_SM3", "256"}}, 737},
    // EtherNet/IP
    {"EtherNetIpSizes", 13, {{"PROFINET_NB_IN", "497"}}, 885},
    {"EtherNetIpAddress", 35, {{"EtherNetIP_IP2", "x"}}, 888},
    {"EtherNetIpAgentSizes", 35, {{"EtherNetIP_Num_Byte_In", "501"}}, 1842},
    {"EtherNetIpAgentKeepsProfinetSizesUnchecked", 35, {{"PROFINET_NB_IN", "1000"}}, -1},
    // PROFINET slave / SNMP
    // (a new configuration starts inside the range its check allows)
    {"SnmpGroupDefaultSizesPass", 20, {}, -1},
    {"SnmpGroupSizesAboveTheRange", 20, {{"PROFINET_NB_IN", "1439"}}, 922},
    {"SnmpGroupSizes", 20, {{"PROFINET_NB_IN", "1023"}, {"PROFINET_NB_OUT", "1024"}}, 923},
    {"SnmpGroupGateway",
     20,
     {{"PROFINET_NB_IN", "1"}, {"PROFINET_NB_OUT", "1"}, {"SNMP_EN_GAT", "1"}, {"SNMP_GAT3", "x"}},
     934},
    {"SnmpGroupPrivacyLength",
     20,
     {{"PROFINET_NB_IN", "1"},
      {"PROFINET_NB_OUT", "1"},
      {"SNMP_VER3_SECURITY_LEVEL", "2"},
      {"SNMP_VER3_PRIVACY", "12345678901234567"}},
     1803},
    {"SnmpGroupHasNoAuthorityRule",
     20,
     {{"PROFINET_NB_IN", "1"}, {"PROFINET_NB_OUT", "1"}, {"SNMP_VER3_SECURITY_LEVEL", "2"}},
     -1},
    // DMX, Ethernet
    {"DmxChannels", 29, {{"DMX_CHANNELS", "513"}}, 939},
    {"EthernetTcpPort", 31, {{"Ethernet_TCP_Port", "36963"}}, 1823},
    {"EthernetUdpPort", 31, {{"Ethernet_UDP_Port", "5000"}}, 1824},
    {"EthernetPortZero", 31, {{"Ethernet_TCP_Port", "0"}}, -1},
};

// Adds nothing to the base class; it exists so that the table can be attached to it by name.
class Controllo_Dati : public ::testing::TestWithParam<CheckCase> {};

// Compares whole texts, so a right message with a wrong limit at its end fails too.
TEST_P(Controllo_Dati, GivesTheFirstMessage) { EXPECT_EQ(run(GetParam()), expected(GetParam())); }

// The name of a case becomes part of the test's name. It must therefore be unique in the table and
// made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Rules, Controllo_Dati, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ControlloDatiTable, DefaultsPassForEveryVariant) {
  // There are two sources of defaults, and both must pass: the values of a new configuration, and
  // those filled in when a parameter file exists but holds no value at all.
  for (const VariantInfo& info : allVariants()) {
    EXPECT_EQ(controlloDati(info.variant, newConfigurationValues(info.variant), english(), {}), "")
        << info.variant;
    // The empty Par_Gen element makes every key a missing one.
    EXPECT_EQ(controlloDati(info.variant, readParGenValues(info.variant, parseParGen("<Par_Gen/>")),
                            english(), {}),
              "")
        << info.variant;
  }
}

TEST(ControlloDatiTable, EveryCheckedValueHasARangeAndMessage) {
  for (const VariantInfo& info : allVariants())
    for (const std::string& key : rangeCheckKeys(info.variant)) {
      // Guards the table of descriptors against a key that is listed for the range check but has
      // no descriptor, no range or no message to show. The variant and the key are printed, since
      // the loop covers all of them.
      const ParamDescriptor* d = findDescriptor(info.variant, key);
      // Stops the test here, because the next lines use the pointer.
      ASSERT_NE(d, nullptr) << info.variant << " " << key;
      EXPECT_TRUE(d->range.present) << info.variant << " " << key;
      EXPECT_GT(d->range.entry, 0) << info.variant << " " << key;
    }
}

TEST(ControlloDatiTable, MessagesComeFromTheLanguageTable) {
  LanguageTable lang;
  // An entry set in the table replaces the built-in text, so the result shows that the check asks
  // the table it is given.
  lang.set(164, "Porta sbagliata");
  ParGenValues v = newConfigurationValues(0);
  // 5000 is a port the check refuses for the tunnel, which leads to entry 164.
  v.set("PROFINET_PORT", "5000");
  EXPECT_EQ(controlloDati(0, v, lang, {}), "Porta sbagliata");
  // This text has a placeholder in the middle. The limit must be put in its place with the "!"
  // kept behind it, not just added at the end.
  lang.set(1848, "Indirizzo tra 0 e %d!");
  v = newConfigurationValues(8);
  // The address is judged only with this switch on. With 10 input bytes the limit is 8, so 9 is
  // the lowest value refused.
  v.set("CANopen_Enable_ID_Baud_ProfiNet", "1");
  v.set("PROFINET_NB_IN", "10");
  v.set("CANopen_ID_Baud_ProfiNet", "9");
  EXPECT_EQ(controlloDati(8, v, lang, {}), "Indirizzo tra 0 e 8!");
}

// Every ranged value of every variant, walked at both ends of its range: the bound itself passes
// the value's own rule, one beyond it is refused with the value's message.
TEST(ControlloDatiTable, EveryRangeHoldsAtBothEnds) {
  const LanguageTable& lang = english();
  // Cuts a message off before its "%d", since the finished message has a number there. Without a
  // placeholder find() gives npos and substr() returns the whole text.
  auto textOf = [&](int entry) {
    const std::string& text = lang[entry];
    return text.substr(0, text.find("%d"));
  };
  int walked = 0;
  for (const VariantInfo& info : allVariants())
    for (const std::string& key : rangeCheckKeys(info.variant)) {
      const ParamDescriptor* d = findDescriptor(info.variant, key);
      ASSERT_NE(d, nullptr);
      // Such a limit moves with other fields, so the fixed maximum says nothing about it. The
      // table above tests limits of this kind with worked numbers.
      if (d->range.maxFrom) continue; // bounds computed from other values
      // Returns the message of the check and not the values: it takes a new configuration, sets
      // the one key to v and runs controlloDati() on it. Starting afresh on each call keeps one
      // value from influencing the next.
      const auto valuesWith = [&](long long v) {
        ParGenValues values = newConfigurationValues(info.variant);
        // A value that depends on a switch is skipped while the switch is off, and the value
        // beyond its range would then pass unnoticed.
        if (d->range.whenFlag) values.set(d->range.whenFlag, "1");
        values.set(key, std::to_string(v));
        return controlloDati(info.variant, values, lang, {});
      };
      const std::string own = textOf(d->range.entry);
      // Some values have a second message with SNMP wording. A negative entry means there is none,
      // and then the ordinary message is used twice.
      const std::string ownSnmp = d->range.entrySnmp >= 0 ? textOf(d->range.entrySnmp) : own;
      // rfind() with position 0 finds a match only at the very start, so this asks whether m
      // begins with one of the two texts. An empty m means that the check passed and is never the
      // value's own message.
      const auto isOwn = [&](const std::string& m) {
        return !m.empty() && (m.rfind(own, 0) == 0 || m.rfind(ownSnmp, 0) == 0);
      };
      const std::string where = std::to_string(info.variant) + " " + key;
      // For a range of 0 to 255 these are -1 and 256, and both must bring the value's own message.
      // Another rule's message would not do, as it would hide a missing range check.
      for (long long beyond : {d->range.min - 1, d->range.max + 1})
        EXPECT_TRUE(isOwn(valuesWith(beyond)))
            << where << " = " << beyond << ": " << valuesWith(beyond);
      // Only the value's own message is ruled out here, not every message: a bound may be fine for
      // this rule and still break another one that looks at several values together.
      for (long long bound : {d->range.min, d->range.max})
        EXPECT_FALSE(isOwn(valuesWith(bound))) << where << " = " << bound;
      // Counts the values really tested, not those skipped for a computed limit.
      ++walked;
    }
  // Without this the test would also pass if the key lists were empty or nearly all values were
  // skipped.
  EXPECT_GT(walked, 100);
}

} // namespace
} // namespace tess
