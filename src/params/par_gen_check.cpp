#include "params/par_gen_check.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "params/messages.h"
#include "params/par_gen_descriptors.h"
#include "params/variant_set.h"
#include "shell/text_util.h"

namespace tess {
namespace {

struct CheckContext {
  Variant variant;
  const ParGenValues& values;
  const LanguageTable& lang;
};

using SpecialCheck = std::string (*)(const CheckContext&);

// One step of the check, in order: the range of a value's descriptor, or a rule of its own.
struct CheckStep {
  VariantSet variants;
  const char* key = nullptr;
  SpecialCheck special = nullptr;
};

// Characters as the user sees them (UTF-8 continuation bytes not counted).
size_t characters(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string rangeCheck(const CheckContext& c, const std::string& key) {
  const ParamDescriptor* d = findDescriptor(c.variant, key);
  if (!d || !d->range.present) return {};
  const RangeRule& r = d->range;
  if (r.whenFlag && !c.values.flag(r.whenFlag)) return {};
  long long max = r.max;
  if (r.maxFrom) {
    max = c.values.number(r.maxFrom) - r.maxOffset;
    if (r.maxLess) max -= c.values.number(r.maxLess);
  }
  const long long n = c.values.number(key);
  if (n >= r.min && n <= max) return {};
  const int entry = r.entrySnmp >= 0 && vset::kSnmpAgent.has(c.variant) ? r.entrySnmp : r.entry;
  std::string message = c.lang[entry];
  if (r.appendBound) message += std::to_string(max);
  if (r.formatBound) {
    const size_t at = message.find("%d");
    if (at != std::string::npos) message.replace(at, 2, std::to_string(max));
  }
  return message;
}

std::string snmpVersion3(const CheckContext& c) {
  const ParGenValues& v = c.values;
  if (v.index(key::kSnmpVersion) != item::kVersion3) return {};
  const int level = v.index("SNMP_VER3_SECURITY_LEVEL");
  if ((level == item::kAuthNoPriv || level == item::kAuthPriv) &&
      characters(trim(v.get("SNMP_VER3_AUTHORITY"))) < 8)
    return c.lang[1836];
  if (level != item::kAuthPriv) return {};
  const std::string_view privacy = trim(v.get("SNMP_VER3_PRIVACY"));
  const bool hexShown = v.index("SNMP_VER3_PRIVACY_MODE") == item::kAes;
  if (hexShown && v.flag("SNMP_VER3_PRIVACY_HEX")) {
    if (privacy.size() % 2 != 0) return c.lang[1801];
    const bool allHex = std::all_of(privacy.begin(), privacy.end(), [](char ch) {
      return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
    });
    if (!allHex) return c.lang[1802];
  } else if (characters(privacy) > 16) {
    return c.lang[1803];
  }
  return {};
}

// The caption a text field carries in the dialog.
std::string textCaption(const CheckContext& c, const std::string& key) {
  static const struct {
    const char* key;
    int entry;
  } kCaptions[] = {{"SNMP_Name_of_Station", 864},
                   {"SNMP_VER3_USER", 984},
                   {"SNMP_VER3_AUTHORITY", 986},
                   {"SNMP_Contact", 964},
                   {"SNMP_Location", 965}};
  if (key == "PROFINET_NAME_STA") return c.lang[vset::kSnmpAgent.has(c.variant) ? 864 : 93];
  for (const auto& k : kCaptions)
    if (key == k.key) return c.lang[k.entry];
  return key;
}

// A text longer than its field is never cut on the way to the device: it is refused, saying how
// many characters the field takes.
std::string textLengths(const CheckContext& c) {
  for (const ParamDescriptor* d : descriptorsFor(c.variant)) {
    if (d->maxLength <= 0 || d->range.present || !d->hasKey()) continue;
    const size_t n = characters(c.values.get(d->key()));
    const std::string caption = textCaption(c, d->key());
    if (n > static_cast<size_t>(d->maxLength))
      return msg::textTooLong(std::string(trim(caption)), d->maxLength, n);
  }
  return {};
}

// Variant 20's agent: only the privacy length.
std::string snmpGroupPrivacy(const CheckContext& c) {
  const ParGenValues& v = c.values;
  if (v.index(key::kSnmpVersion) == item::kVersion3 &&
      v.index("SNMP_VER3_SECURITY_LEVEL") == item::kAuthPriv &&
      characters(trim(v.get("SNMP_VER3_PRIVACY"))) > 16)
    return c.lang[1803];
  return {};
}

bool isTunnelPort(long long port) {
  static const long long kTaken[] = {5000, 10000, 10001, 34962, 34963, 34964};
  return port >= 1 && port <= 65535 &&
         std::find(std::begin(kTaken), std::end(kTaken), port) == std::end(kTaken);
}

std::string firstGroupPort(const CheckContext& c) {
  const long long port = c.values.number("PROFINET_PORT");
  if (VariantSet{0, 4, 8, 24, 25, 27, 2004}.has(c.variant))
    return isTunnelPort(port) ? std::string() : c.lang[164];
  if (VariantSet{15, 34}.has(c.variant)) return isTunnelPort(port) ? std::string() : c.lang[877];
  if (!vset::kSnmpAgent.has(c.variant) && port != 34964) return c.lang[165];
  return {};
}

std::string rs232Baudrate(const CheckContext& c) {
  if (c.values.index("MODBUS_MASTER_SERIAL") == item::kRs232 &&
      c.values.index("MODBUS_MASTER_BAUDRATE") > 8)
    return c.lang[967];
  return {};
}

bool twoStopBitsWithParity(const ParGenValues& v, const char* stopBits, const char* parity) {
  return v.index(stopBits) == item::kTwoStopBits && v.index(parity) != item::kParityNone;
}

std::string masterStopBits(const CheckContext& c) {
  return twoStopBitsWithParity(c.values, "MODBUS_MASTER_STOPBITS", "MODBUS_MASTER_PARITY")
             ? c.lang[960]
             : std::string();
}

std::string slaveStopBits(const CheckContext& c) {
  return twoStopBitsWithParity(c.values, "MODBUS_SLAVE_STOPBITS", "MODBUS_SLAVE_PARITY")
             ? c.lang[1830]
             : std::string();
}

std::string triggeredSdoInputSize(const CheckContext& c) {
  if (c.values.flag("CANopen_Triggered_SDO_Enable") && c.values.number("PROFINET_NB_IN") < 10)
    return c.lang[993];
  return {};
}

std::string triggeredSdoOutputSize(const CheckContext& c) {
  if (c.values.flag("CANopen_Triggered_SDO_Enable") && c.values.number("PROFINET_NB_OUT") < 5)
    return c.lang[995];
  return {};
}

std::string sevenBitsWithoutParity(const CheckContext& c) {
  if (c.values.index("SERIAL_DATABITS") == item::kSevenBits &&
      c.values.index("SERIAL_PARITY") == item::kParityNone)
    return c.lang[1834];
  return {};
}

// The Modbus TCP slave port: not 10000 (the analyzer port) and, where the first group has a
// port of its own (variant 12), not that one either.
std::string tcpSlavePort(const CheckContext& c) {
  const long long port = c.values.number("Modbus_TCP_Slave_Port");
  bool bad = port < 0 || port > 65535 || port == 10000;
  if (c.variant == 12 && port == c.values.number("PROFINET_PORT")) bad = true;
  return bad ? c.lang[653] : std::string();
}

bool isEthernetPort(long long port) {
  static const long long kTaken[] = {5000, 36962, 36963, 36964, 49154, 49155};
  return port >= 0 && port <= 65535 &&
         std::find(std::begin(kTaken), std::end(kTaken), port) == std::end(kTaken);
}

std::string ethernetPorts(const CheckContext& c) {
  if (!isEthernetPort(c.values.number("Ethernet_TCP_Port"))) return c.lang[1823];
  if (!isEthernetPort(c.values.number("Ethernet_UDP_Port"))) return c.lang[1824];
  return {};
}

void addRanges(std::vector<CheckStep>& steps, VariantSet variants,
               std::initializer_list<const char*> keys) {
  for (const char* k : keys)
    steps.push_back({variants, k, nullptr});
}

// The octets of an address block: IP 1-4, mask 1-4, gateway 1-4 (the gateway's own rule says
// when it is checked).
void addAddress(std::vector<CheckStep>& steps, VariantSet variants, const std::string& prefix) {
  static std::vector<std::unique_ptr<std::string>> pool; // the steps keep pointers into it
  for (const char* kind : {"IP", "SM", "GAT"})
    for (int i = 1; i <= 4; ++i) {
      pool.push_back(std::make_unique<std::string>(prefix + kind + std::to_string(i)));
      steps.push_back({variants, pool.back()->c_str(), nullptr});
    }
}

std::vector<CheckStep> buildSteps() {
  std::vector<CheckStep> s;
  const VariantSet all = VariantSet::all();
  addAddress(s, all, "PROFINET_");
  s.push_back({all, nullptr, textLengths});
  s.push_back({vset::kSnmpAgent, nullptr, snmpVersion3});
  s.push_back({all, nullptr, firstGroupPort});
  // CAN and DeviceNet master
  addRanges(s, {0, 27, 1}, {"PROFINET_NB_IN", "PROFINET_NB_OUT", "PROFINET_DIAGNOSTIC_ADDRESS"});
  addRanges(s, {0}, {"PROFINET_MODBUS_POLLS_ADDRESS"});
  addRanges(s, {1}, {"DNETM_ID_DEV"});
  addRanges(s, {2}, {"DNETS_ID_DEV", "DNETS_NB_IN", "DNETS_NB_OUT"});
  addRanges(s, {3, 23}, {"PROFIBUS_SLAVE_ID_DEV", "PROFIBUS_SLAVE_NB_IN", "PROFIBUS_SLAVE_NB_OUT"});
  // Modbus master
  const VariantSet master{4, 18, 25, 30, 1018};
  s.push_back({master, nullptr, rs232Baudrate});
  addRanges(s, master, {"MODBUS_MASTER_TIMEOUT", "MODBUS_MASTER_CYCLICDELAY"});
  addRanges(s, {4, 25},
            {"MODBUS_MASTER_NB_IN", "MODBUS_MASTER_NB_OUT", "PROFINET_DIAGNOSTIC_ADDRESS",
             "PROFINET_MODBUS_POLLS_ADDRESS"});
  s.push_back({{4, 25}, nullptr, masterStopBits});
  // Modbus slave
  s.push_back({{5, 26}, nullptr, slaveStopBits});
  addRanges(s, {5, 26}, {"MODBUS_SLAVE_IDDEVICE", "MODBUS_SLAVE_NB_IN", "MODBUS_SLAVE_NB_OUT"});
  // J1939, NMEA 2000
  addRanges(s, {6, 14, 32}, {"J1939_TIMEOUT", "J1939_ID", "J1939_NOT_STANDARD_CANCEL_DATA_VALUE"});
  addRanges(s, {7, 28}, {"NMEA2000_TIMEOUT"});
  // CANopen
  const VariantSet canopen{8, 24, 33};
  addRanges(s, canopen, {"PROFINET_NB_IN", "PROFINET_NB_OUT"});
  addRanges(s, {8},
            {"PROFINET_DIAGNOSTIC_ADDRESS", "PROFINET_WHEN_NODE_IS_NOT_PRESENT",
             "PROFINET_CANOPEN_CMD_INDEX", "PROFINET_CANOPEN_STATUS_BYTE",
             "PROFINET_CANOPEN_TIMEOUT_SYNC"});
  addRanges(s, canopen,
            {"CANopen_IDDev", "CANopen_Delay", "CANopen_SDO_TimeOut", "CANopen_Sync_Time"});
  s.push_back({canopen, nullptr, triggeredSdoInputSize});
  addRanges(s, canopen, {"CANopen_Triggered_SDO_Address_Input"});
  s.push_back({canopen, nullptr, triggeredSdoOutputSize});
  addRanges(s, canopen, {"CANopen_Triggered_SDO_Address_Output", "CANopen_HeartBeat_Time"});
  addRanges(s, {8, 24}, {"CANopen_ID_Baud_ProfiNet"});
  // Serial
  addRanges(s, {9, 36}, {"PROFINET_NB_IN", "PROFINET_NB_OUT"});
  s.push_back({{9, 36}, nullptr, sevenBitsWithoutParity});
  // M-Bus
  addRanges(s, {10}, {"PROFINET_NB_OUT"});
  addRanges(s, {10, 21}, {"Meter_Req_Delay", "Meter_NS_Error_Code"});
  // Modbus TCP master
  addRanges(s, {11, 19}, {"Modbus_TCP_Master_TimeOut", "Modbus_TCP_Master_Cyclic"});
  addRanges(s, {11}, {"MODBUS_TCP_MASTER_NB_IN", "MODBUS_TCP_MASTER_NB_OUT"});
  addAddress(s, {11, 19}, "Modbus_TCP_Master_");
  // Modbus TCP slave
  s.push_back({{12, 17}, nullptr, tcpSlavePort});
  addRanges(s, {12}, {"MODBUS_TCP_Slave_NB_IN", "MODBUS_TCP_Slave_NB_OUT"});
  addAddress(s, {12, 17}, "Modbus_TCP_Slave_");
  // EtherNet/IP
  addRanges(s, {13}, {"PROFINET_NB_IN", "PROFINET_NB_OUT"});
  addAddress(s, {13, 35}, "EtherNetIP_");
  addRanges(s, {35}, {"EtherNetIP_Num_Byte_In", "EtherNetIP_Num_Byte_Out"});
  // Modbus slave / SNMP
  addRanges(s, {16, 37}, {"MODBUS_SLAVE_IDDEVICE"});
  // PROFINET slave / SNMP
  addRanges(s, {20}, {"PROFINET_NB_IN", "PROFINET_NB_OUT"});
  addAddress(s, {20}, "SNMP_");
  s.push_back({{20}, nullptr, snmpGroupPrivacy});
  // DMX
  addRanges(s, {22, 29}, {key::kDmxChannels});
  // Ethernet
  addRanges(s, {31}, {"PROFINET_NB_IN", "PROFINET_NB_OUT"});
  addAddress(s, {31}, "Ethernet_");
  s.push_back({{31}, nullptr, ethernetPorts});
  return s;
}

const std::vector<CheckStep>& steps() {
  static const std::vector<CheckStep> kSteps = buildSteps();
  return kSteps;
}

} // namespace

std::vector<std::string> rangeCheckKeys(Variant variant) {
  std::vector<std::string> keys;
  for (const CheckStep& step : steps())
    if (step.variants.has(variant) && step.key) keys.push_back(step.key);
  return keys;
}

std::string snmpUserFailure(Variant variant, const ParGenValues& values,
                            const LanguageTable& lang) {
  // USM has no anonymous access: version 3 needs a user name whatever the security level.
  if (!(vset::kSnmpAgent | VariantSet{20}).has(variant) ||
      values.index(key::kSnmpVersion) != item::kVersion3 ||
      !trim(values.get("SNMP_VER3_USER")).empty())
    return {};
  return msg::snmpV3NeedsUser(lang[984]);
}

std::string controlloDati(Variant variant, const ParGenValues& valuesIn, const LanguageTable& lang,
                          const ParGenCounts& counts) {
  ParGenValues values = valuesIn;
  values.set(key::kNumCanPolls, std::to_string(counts.numCanPolls));
  values.set(key::kNumModbusPolls, std::to_string(counts.numModbusPolls));
  const CheckContext c{variant, values, lang};
  for (const CheckStep& step : steps()) {
    if (!step.variants.has(variant)) continue;
    std::string message = step.special ? step.special(c) : rangeCheck(c, step.key);
    if (!message.empty()) return message;
  }
  return {};
}

} // namespace tess
