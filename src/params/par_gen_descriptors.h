#pragma once
// One record per ParGen.xml element per family: how the element is stored, its defaults in each
// context, the variants that use it, the model key (and so the dialog field) it belongs to, the
// range and message the check applies to it and where in the check it runs. Reading, writing,
// the dialog, Controllo_Dati and the compiler's defaults all work from these records.

#include <optional>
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

// A record's row in its family's group box of the Set Communication dialog. The first group box,
// which several families share, is laid out in par_gen_rows.cpp.
struct RowPlacement {
  const char* group = nullptr; // "GB_CANopen"; null: no row of its own
  int caption = -1;            // language entry, or -1 for fixedCaption
  const char* fixedCaption = "";
  const char* beside = nullptr; // the value field beside the record's check box
  int caption2 = -1;            // a second label line
  bool octets = false;          // the four octets of an address (or the gateway and its box)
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
  // The check runs the range in writing order, or just before this key's record; not at all in
  // the variants of uncheckedFor.
  const char* checkedBefore = nullptr;
  VariantSet uncheckedFor{};
  // Defaults by context. `def` serves the dialog and a ParGen.xml read without the element;
  // `newDef` a new configuration. Where the device or a description file assumes another value,
  // the record names it here rather than letting one silently differ from the other:
  std::optional<long long> bankDef;        // the compiler: ParGen.xml present without the element
  std::optional<long long> descriptionDef; // the GSDML generator: no ParGen.xml value to read
  RowPlacement row;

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
  constexpr ParamDescriptor checkBefore(const char* k) const {
    auto d = *this;
    d.checkedBefore = k;
    return d;
  }
  constexpr ParamDescriptor notCheckedFor(VariantSet v) const {
    auto d = *this;
    d.uncheckedFor = v;
    return d;
  }
  constexpr ParamDescriptor inBank(long long v) const {
    auto d = *this;
    d.bankDef = v;
    return d;
  }
  constexpr ParamDescriptor inDescription(long long v) const {
    auto d = *this;
    d.descriptionDef = v;
    return d;
  }
  constexpr ParamDescriptor shownIn(const char* group, int caption,
                                    const char* beside = nullptr) const {
    auto d = *this;
    d.row.group = group;
    d.row.caption = caption;
    d.row.beside = beside;
    return d;
  }
  constexpr ParamDescriptor captioned(const char* fixedCaption) const {
    auto d = *this;
    d.row.caption = -1;
    d.row.fixedCaption = fixedCaption;
    return d;
  }
  constexpr ParamDescriptor secondLine(int caption) const {
    auto d = *this;
    d.row.caption2 = caption;
    return d;
  }
  // The range applies in the check of this variant.
  bool checkedIn(Variant v) const { return range.present && !uncheckedFor.has(v); }
};

// Every descriptor of the variant in writing order: identity, SNMP agent block, family block.
std::vector<const ParamDescriptor*> descriptorsFor(Variant variant);
// Every record of every family, in table order.
std::vector<const ParamDescriptor*> allDescriptors();
// The descriptor holding a model key for the variant (the first, in writing order); nullptr when
// the variant has none.
const ParamDescriptor* findDescriptor(Variant variant, const std::string& key);
// The descriptor writing an element for the variant; nullptr when the variant has none.
const ParamDescriptor* findElement(Variant variant, std::string_view element);
// The element's default in the bank (ParGen.xml present without it) and in the description
// files, each falling back to the dialog's default.
long long bankDefault(const ParamDescriptor& d);
long long descriptionDefault(const ParamDescriptor& d);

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
