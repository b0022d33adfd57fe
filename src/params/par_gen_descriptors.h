#pragma once
// One descriptor per ParGen.xml element per family: how the element is stored, its default, the
// variants that use it, the model key (and so the dialog field) it belongs to and the range the
// check applies to it. Reading, writing, the dialog and Controllo_Dati all work from these tables.

#include <span>
#include <string>
#include <vector>

#include "params/par_gen_lists.h"
#include "params/par_gen_values.h"
#include "params/variant_set.h"

namespace tess {

struct ParGenFile;

enum class Encoding {
  Text,        // the field's text as typed
  Index,       // a list's 0-based index as decimal text
  Shown,       // a list's item text
  Flag,        // "1" checked, "0" not
  VersionFlag, // "1" when the SNMP version list shows versionIndex, else "0"
  Fixed,       // always the default; the stored text is never read
  Derived,     // computed from other values when written; never read by itself
};

// A range the check applies to a value, used when a check step names the value's key.
struct RangeRule {
  bool present = false;
  long long min = 0;
  long long max = 0;
  const char* maxFrom = nullptr;  // the upper bound is this key's number ...
  const char* maxLess = nullptr;  // ... less this key's number (the poll counts) ...
  long long maxOffset = 0;        // ... less this
  const char* whenFlag = nullptr; // checked only while this check box is on
  int entry = -1;                 // message
  int entrySnmp = -1;             // message for the SNMP-agent variants, when it differs
  bool appendBound = false;       // the message is followed by the upper bound
  bool formatBound = false;       // the message holds "%d" for the upper bound
};

struct ParamDescriptor;
using DerivedWriter = std::string (*)(const ParGenValues& values);
using SpecialReader = void (*)(const ParGenFile* file, ParGenValues& values);

struct ParamDescriptor {
  const char* element = "";
  Encoding encoding = Encoding::Text;
  const char* def = "";
  VariantSet variants = VariantSet::all();
  const char* keyName = nullptr; // the model key; the element name when null, none when ""
  ParamList list = ParamList::None;
  const char* newDef = nullptr; // a new configuration's value, when it differs from def
  int versionIndex = 0;
  int maxLength = 0; // characters the field accepts (0: no limit of its own)
  RangeRule range;
  DerivedWriter derive = nullptr;
  SpecialReader reader = nullptr; // reads the value(s) in place of the generic reading

  std::string key() const { return keyName ? keyName : element; }
  bool hasKey() const { return !keyName || *keyName; }

  // Table builders.
  constexpr ParamDescriptor only(VariantSet v) const {
    auto d = *this;
    d.variants = v;
    return d;
  }
  constexpr ParamDescriptor as(const char* k) const {
    auto d = *this;
    d.keyName = k;
    return d;
  }
  constexpr ParamDescriptor startsNew(const char* v) const {
    auto d = *this;
    d.newDef = v;
    return d;
  }
  constexpr ParamDescriptor maxLen(int n) const {
    auto d = *this;
    d.maxLength = n;
    return d;
  }
  constexpr ParamDescriptor check(long long lo, long long hi, int entry) const {
    auto d = *this;
    d.range.present = true;
    d.range.min = lo;
    d.range.max = hi;
    d.range.entry = entry;
    return d;
  }
  constexpr ParamDescriptor snmpEntry(int entry) const {
    auto d = *this;
    d.range.entrySnmp = entry;
    return d;
  }
  // Upper bound: from - less - offset; the message gets the bound appended.
  constexpr ParamDescriptor upTo(const char* from, long long offset, const char* less = nullptr,
                                 bool append = true) const {
    auto d = *this;
    d.range.maxFrom = from;
    d.range.maxOffset = offset;
    d.range.maxLess = less;
    d.range.appendBound = append;
    return d;
  }
  constexpr ParamDescriptor formatted() const {
    auto d = *this;
    d.range.appendBound = false;
    d.range.formatBound = true;
    return d;
  }
  constexpr ParamDescriptor when(const char* flagKey) const {
    auto d = *this;
    d.range.whenFlag = flagKey;
    return d;
  }
  constexpr ParamDescriptor derived(DerivedWriter w) const {
    auto d = *this;
    d.derive = w;
    return d;
  }
  constexpr ParamDescriptor readBy(SpecialReader r) const {
    auto d = *this;
    d.reader = r;
    return d;
  }
};

// Every descriptor of the variant in writing order: identity, SNMP agent block, family block.
std::vector<const ParamDescriptor*> descriptorsFor(Variant variant);
// The descriptor holding a model key for the variant (the first, in writing order); nullptr when
// the variant has none.
const ParamDescriptor* findDescriptor(Variant variant, const std::string& key);

// Model keys that are not element names.
namespace key {
inline constexpr const char* kSnmpVersion = "SNMP_VERSION";  // list index of the SNMP version
inline constexpr const char* kDmxChannels = "DMX_CHANNELS";  // the DMX channel number
inline constexpr const char* kNumCanPolls = "Num_CAN_Polls"; // counts given to the check
inline constexpr const char* kNumModbusPolls = "Num_Modbus_Polls";
} // namespace key

// Station name length of the first group: 15 or 31 characters.
int stationNameMaxLength(Variant variant);
// Characters the privacy pass phrase accepts with the current mode and Hex box.
int privacyMaxLength(Variant variant, const ParGenValues& values);

} // namespace tess
