#include "params/par_gen_check.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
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

// One step of the check, in order: the range of a value's record, or a rule of its own.
struct CheckStep {
  VariantSet variants;
  const char* key = nullptr;
  SpecialCheck special = nullptr;
};

// Keys live as long as the program.
const char* intern(const std::string& key) {
  static std::mutex lock;
  static std::set<std::string> keys;
  const std::lock_guard<std::mutex> guard(lock);
  return keys.insert(key).first->c_str();
}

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

// The rules of their own, each run just before a record's key (or last, when the variant has
// no such record). Several before one key run in table order.
struct SpecialStep {
  VariantSet variants;
  const char* before;
  SpecialCheck check;
};

const std::vector<SpecialStep>& specialSteps() {
  const VariantSet all = VariantSet::all();
  const VariantSet master{4, 18, 25, 30, 1018};
  const VariantSet canopen{8, 24, 33};
  static const std::vector<SpecialStep> kSteps = {
      {all, "PROFINET_PORT", textLengths},
      {vset::kSnmpAgent, "PROFINET_PORT", snmpVersion3},
      {all, "PROFINET_PORT", firstGroupPort},
      {master, "MODBUS_MASTER_TIMEOUT", rs232Baudrate},
      {{4, 25}, "MODBUS_MASTER_SERIAL", masterStopBits},
      {{5, 26}, "MODBUS_SLAVE_IDDEVICE", slaveStopBits},
      {canopen, "CANopen_Triggered_SDO_Address_Input", triggeredSdoInputSize},
      {canopen, "CANopen_Triggered_SDO_Address_Output", triggeredSdoOutputSize},
      {{9, 36}, "SERIAL_SERIAL", sevenBitsWithoutParity},
      {{12, 17}, "Modbus_TCP_Slave_Port", tcpSlavePort},
      {{20}, "SNMP_Name_of_Station", snmpGroupPrivacy},
      {{31}, "Ethernet_TCP_Port", ethernetPorts},
  };
  return kSteps;
}

// The check of a variant: every record's range in writing order (a record naming another key
// moves just before it), with the rules of their own placed before their keys.
std::vector<CheckStep> buildSteps(Variant variant) {
  std::vector<const ParamDescriptor*> order;
  const auto position = [&](const char* key) {
    return std::find_if(order.begin(), order.end(),
                        [&](const ParamDescriptor* d) { return d->hasKey() && d->key() == key; });
  };
  const std::vector<const ParamDescriptor*> records = descriptorsFor(variant);
  order = records;
  for (const ParamDescriptor* d : records) {
    if (!d->checkedBefore) continue;
    const auto anchor = position(d->checkedBefore);
    if (anchor == order.end()) continue;
    order.erase(std::find(order.begin(), order.end(), d));
    order.insert(position(d->checkedBefore), d);
  }
  std::vector<CheckStep> steps;
  std::vector<const SpecialStep*> pending;
  for (const SpecialStep& sp : specialSteps())
    if (sp.variants.has(variant)) pending.push_back(&sp);
  const auto runSpecials = [&](const ParamDescriptor* at) {
    for (auto it = pending.begin(); it != pending.end();) {
      if (!at || (at->hasKey() && at->key() == (*it)->before)) {
        steps.push_back({(*it)->variants, nullptr, (*it)->check});
        it = pending.erase(it);
      } else {
        ++it;
      }
    }
  };
  for (const ParamDescriptor* d : order) {
    runSpecials(d);
    if (d->hasKey() && d->checkedIn(variant))
      steps.push_back({d->variants, intern(d->key()), nullptr});
  }
  runSpecials(nullptr);
  return steps;
}

const std::vector<CheckStep>& steps(Variant variant) {
  static std::mutex lock;
  static std::map<Variant, std::vector<CheckStep>> byVariant;
  const std::lock_guard<std::mutex> guard(lock);
  auto it = byVariant.find(variant);
  if (it == byVariant.end()) it = byVariant.emplace(variant, buildSteps(variant)).first;
  return it->second;
}

} // namespace

std::vector<std::string> rangeCheckKeys(Variant variant) {
  std::vector<std::string> keys;
  for (const CheckStep& step : steps(variant))
    if (step.key) keys.push_back(step.key);
  return keys;
}

std::string snmpUserFailure(Variant variant, const ParGenValues& values,
                            const LanguageTable& lang) {
  // USM has no anonymous access: version 3 needs a user name whatever the security level.
  if (!vset::kSnmpCapable.has(variant) || values.index(key::kSnmpVersion) != item::kVersion3 ||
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
  for (const CheckStep& step : steps(variant)) {
    std::string message = step.special ? step.special(c) : rangeCheck(c, step.key);
    if (!message.empty()) return message;
  }
  return {};
}

} // namespace tess
