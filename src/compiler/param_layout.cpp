/*
 * Turns the text elements of a ParGen.xml file into four binary parameter records, and turns such
 * records back into elements. Both directions are driven by FieldSpec rows, whose rule says how
 * one element maps to bytes at an offset. ParamRecords::reset has to run first, since it sizes the
 * records and lays down the defaults; applyFields then works through the rows in order, and later
 * rows can read or overwrite what earlier ones stored. readFields walks the same kind of rows the
 * other way and keeps the first value found for a key. With trace set, the writes also leave notes
 * saying where the bytes came from.
 */
#include "compiler/param_layout.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <vector>

#include "compiler/byte_block.h"
#include "compiler/messages.h"
#include "compiler/record_rows.h"
#include "shell/text_util.h"

namespace tess {

namespace {

constexpr ParamRecord M = ParamRecord::Main;
constexpr ParamRecord K = ParamRecord::K64;
constexpr ParamRecord P = ParamRecord::Profibus;
constexpr ParamRecord E = ParamRecord::Ethernet;

struct ResetValue {
  ParamRecord rec;
  std::uint16_t offset;
  std::uint8_t width;
  std::uint32_t value;
};

constexpr std::uint32_t ipLe(int a, int b, int c, int d) {
  return static_cast<std::uint32_t>(a | (b << 8) | (c << 16)) |
         (static_cast<std::uint32_t>(d) << 24);
}

// Bytes that do not reset to 0.
constexpr ResetValue kResetValues[] = {
    {M, 0, 4, 125000},
    {M, 12, 4, 9600},
    {M, 16, 2, 8},
    {M, 52, 2, 10000},
    {M, 54, 2, 10001},
    {M, 56, 2, 10001},
    {M, 60, 4, 9600},
    {M, 64, 2, 8},
    {M, 131, 1, 255},
    {K, 0, 4, 250000},
    {K, 4, 4, 250000},
    {K, 12, 4, 9600},
    {K, 40, 4, ipLe(192, 168, 2, 205)},
    {K, 44, 4, ipLe(255, 255, 255, 0)},
    {K, 48, 4, 0xFFFFFFFF},
    {K, 52, 2, 10000},
    {K, 54, 2, 10001},
    {K, 56, 2, 10001},
    {K, 436, 4, 0x08080808},
    {K, 440, 4, 0x08080808},
    {P, 0, 4, 125000},
    {P, 4, 4, 125000},
    {P, 8, 4, 9600},
    {P, 52, 2, 10000},
    {P, 54, 2, 10001},
    {P, 56, 2, 10001},
    {P, 59, 1, 0xC0},
    {P, 60, 4, 9600},
    {P, 64, 4, 2},
    {P, 80, 4, 0x20},
    {E, 0, 4, 250000},
    {E, 12, 4, 9600},
    {E, 40, 4, ipLe(192, 168, 2, 205)},
    {E, 44, 4, ipLe(255, 255, 255, 0)},
    {E, 48, 4, 0xFFFFFFFF},
    {E, 52, 2, 5000},
    {E, 54, 2, 10001},
    {E, 56, 2, 10001},
    {E, 60, 4, 9600},
};

// A code is the position in its list: code 5 is 125000 in the first table, but code 4 is 125000 in
// the second. The lists follow the order of RateTable, and so do kOtherRate and kRateNames, so a
// new table needs an entry in all three. The index is not checked, so t must be 0 to 5.
const std::vector<std::uint32_t>& rateCodes(RateTable t) {
  static const std::array<std::vector<std::uint32_t>, 6> tables = {{
      {10000, 20000, 50000, 62500, 100000, 125000, 250000, 500000, 800000, 1000000},
      {10000, 20000, 50000, 100000, 125000, 250000, 500000, 800000, 1000000},
      {125000, 250000},
      {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 500000, 625000},
      {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800},
      {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200},
  }};
  return tables[static_cast<int>(t)];
}

// The rate bitRate falls back on when a code is outside its list, one per RateTable.
constexpr std::uint32_t kOtherRate[] = {1000000, 250000, 500000, 9600, 9600, 9600};
constexpr const char* kRateNames[] = {"CAN",           "CANopen",      "DeviceNet",
                                      "Modbus master", "Modbus slave", "serial"};

// A missing element reads as empty text, so callers cannot tell it from an empty one.
std::string keyText(const ParGenFile& pg, const char* key) {
  const auto it = pg.elements.find(key);
  return it == pg.elements.end() ? std::string() : it->second;
}

// Null text gives 0.0.0.0. Parts that are missing or not numbers count as 0 and parts after the
// fourth are ignored, so "10.1" gives 10, 1, 0, 0.
std::array<long long, 4> dottedDefault(const char* text) {
  std::array<long long, 4> out{0, 0, 0, 0};
  const auto parts = split(text ? text : "", '.');
  for (std::size_t i = 0; i < 4 && i < parts.size(); ++i)
    out[i] = toIntDef(parts[i], 0);
  return out;
}

// Stores an address from four elements named f.key, suffix and a digit 1 to 4. Each octet has its
// own default, so a file may give only some of them. An octet out of range stops the compile, with
// the octets before it already written.
void putOctets(ParamRecords& r, const FieldSpec& f, const ParGenFile& pg, const char* suffix,
               const std::array<long long, 4>& defaults, const std::string& note) {
  Bytes& target = r.bytes(f.rec);
  // The four keys differ only in their last digit: one buffer, no allocation per key.
  char key[64];
  // The format ends in the digit, so key[length - 1] is the character the loop replaces. snprintf
  // returns the length it needed, which is why a result of 64 or more means the key was cut.
  const int length = std::snprintf(key, sizeof key, "%s%s1", f.key, suffix);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof key)
    throw std::logic_error("parameter key too long");
  for (int i = 0; i < 4; ++i) {
    key[length - 1] = static_cast<char>('1' + i);
    const std::string_view name(key, static_cast<std::size_t>(length));
    const long long octet = pg.integer(name, defaults[i]);
    // Checked before the value is narrowed to one byte, where 256 would become 0.
    if (octet < 0 || octet > 255)
      throw CompileError(msg::parGenAddressPart(std::string(name), octet));
    putLe(target, f.offset + i, 1, static_cast<std::uint64_t>(octet));
  }
  // One note covers all four bytes, so it is built only after the loop has stored them.
  if (r.trace) {
    FieldNote n =
        fieldNote(target, f.offset, 4, "ParGen.xml " + std::string(f.key) + suffix + "1-4" + note);
    n.dotted = true;
    r.notes(f.rec).push_back(std::move(n));
  }
}

// Describes a row for its trace note, so applyFields calls it only when tracing. Ip, Mask, Gateway
// and Special rows reach the default case, but their writers compose their own texts and ignore
// this one.
std::string sourceOf(const FieldSpec& f) {
  const std::string key = f.key ? f.key : "";
  switch (f.rule) {
  case Rule::Const: return "constant";
  case Rule::OrConst: return "constant bits";
  case Rule::Int: return "ParGen.xml " + key + " (default " + std::to_string(f.value) + ")";
  case Rule::IntTimes:
    return "ParGen.xml " + key + " x " + std::to_string(f.arg) + " (default " +
           std::to_string(f.value) + ")";
  case Rule::Bit: return "ParGen.xml " + key + " sets bit " + std::to_string(f.arg);
  case Rule::ClearBit: return "ParGen.xml " + key + " clears bit " + std::to_string(f.arg);
  case Rule::TextIs:
    return "ParGen.xml " + key + ": " + std::to_string(f.arg) + " when \"" + f.text + "\", else " +
           std::to_string(f.value);
  case Rule::BitRate:
    return "ParGen.xml " + key + " (" + kRateNames[f.arg] + " bit-rate code, default " +
           std::to_string(f.value) + ")";
  case Rule::PlusOne: return "ParGen.xml " + key + " + 1 when " + f.key2 + " is on, else 0";
  case Rule::IfSwitch:
    return "ParGen.xml " + key + " when " + f.key2 + " is on, else " + std::to_string(f.arg);
  case Rule::StopBits: return "ParGen.xml " + key + " (1 stored as 2)";
  case Rule::CanPort: return "ParGen.xml " + key + " (34962-34964 and 10000 stored as 2000)";
  case Rule::Text: return "ParGen.xml " + key;
  case Rule::CopyMain: return "copy of main record offset " + std::to_string(f.arg);
  default: return key;
  }
}

// Builds the option word first, then lets its bits decide which texts are written. With only
// version 3 on, level "Auth Priv", SHA and AES, the word is 4 + 16 + 32 + 128 + 512 = 692 (0x2B4).
// readSnmpAgent depends on the same bits and offsets, so the two must change together.
void snmpAgent(const ParGenFile& pg, ParamRecords& r) {
  const bool t = r.trace;
  std::uint32_t word = 0;
  if (isOn(pg, "SNMP_VERSION1")) word |= 1u << 0;
  if (isOn(pg, "SNMP_VERSION2")) word |= 1u << 1;
  if (isOn(pg, "SNMP_VERSION3")) word |= 1u << 2;
  // Case and outer blanks do not matter here. A missing or unknown level counts as no security.
  const std::string level = toUpper(trim(keyText(pg, "SNMP_VER3_SECURITY_LEVEL")));
  const int security = level == "AUTH NOPRIV" ? 1 : level == "AUTH PRIV" ? 2 : 0;
  // Privacy includes authentication: level 2 sets both bits 4 and 5, level 1 only bit 4.
  if (security >= 1) word |= 1u << 4;
  if (security == 2) word |= 1u << 5;
  // Only "SHA" selects bit 7; other text, or none, selects bit 6, which reads back as MD5. The
  // privacy mode below works the same way with "AES" and DES.
  if (word & (1u << 4))
    word |= toUpper(trim(keyText(pg, "SNMP_VER3_AUTHORITY_MODE"))) == "SHA" ? 1u << 7 : 1u << 6;
  if (word & (1u << 5))
    word |= toUpper(trim(keyText(pg, "SNMP_VER3_PRIVACY_MODE"))) == "AES" ? 1u << 9 : 1u << 8;
  r.put(M, 432, 4, word,
        t ? "SNMP option word from SNMP_VERSION1-3, SNMP_VER3_SECURITY_LEVEL, "
            "SNMP_VER3_AUTHORITY_MODE, SNMP_VER3_PRIVACY_MODE"
          : std::string());
  if (word & (1u << 2))
    r.putText(M, 488, 20, keyText(pg, "SNMP_VER3_USER"), "ParGen.xml SNMP_VER3_USER");
  if (word & (1u << 4))
    r.putText(M, 508, 16, keyText(pg, "SNMP_VER3_AUTHORITY"), "ParGen.xml SNMP_VER3_AUTHORITY",
              true);
  if (word & (1u << 5)) {
    const std::string privacy = keyText(pg, "SNMP_VER3_PRIVACY");
    // The hexadecimal switch counts only with AES; with DES the key is taken as text even when the
    // switch is on.
    if ((word & (1u << 9)) && isOn(pg, "SNMP_VER3_PRIVACY_HEX")) {
      // Pairs of hexadecimal digits, one byte each; a last unpaired digit is ignored.
      std::vector<std::uint8_t> bytes;
      // Stops at 16 bytes, the size of the key area, and i + 1 keeps the second digit of a pair
      // inside the text.
      for (std::size_t i = 0; i + 1 < privacy.size() && bytes.size() < 16; i += 2) {
        const auto v = parseInteger("$" + privacy.substr(i, 2));
        // A pair that cannot be read, or that contains a blank, becomes a 0 byte instead of being
        // dropped, so the bytes after it keep their places: "0AzzFF" gives 0x0A, 0, 0xFF.
        bytes.push_back(
            v && privacy[i] > ' ' && privacy[i + 1] > ' ' ? static_cast<std::uint8_t>(*v) : 0);
      }
      // A key shorter than 16 bytes leaves the rest of the area as it was, which is 0 after reset.
      r.putBytes(M, 524, bytes, "ParGen.xml SNMP_VER3_PRIVACY (hexadecimal)", true);
    } else {
      r.putText(M, 524, 16, privacy, "ParGen.xml SNMP_VER3_PRIVACY", true);
    }
  }
  r.putText(M, 456, 16, keyText(pg, "SNMP_Contact"), "ParGen.xml SNMP_Contact");
  r.putText(M, 472, 16, keyText(pg, "SNMP_Location"), "ParGen.xml SNMP_Location");
}

// DMX_TYPE picks one direction, and a missing element counts as 1. The size goes into that
// direction's 4-byte field and its 2-byte field, while the other direction's 4-byte field gets 1.
// Without any elements, offsets 116 and 478 hold 512 and offset 120 holds 1.
void dmxSizes(const ParGenFile& pg, ParamRecords& r) {
  const bool t = r.trace;
  if (pg.integer("DMX_TYPE", 1) != 0) {
    const auto in = static_cast<std::uint64_t>(pg.integer("PROFINET_NB_IN", 512));
    r.put(K, 116, 4, in, t ? "ParGen.xml PROFINET_NB_IN (default 512), DMX_TYPE not 0" : "");
    r.put(K, 120, 4, 1, t ? "constant 1, DMX_TYPE not 0" : "");
    r.put(K, 478, 2, in, t ? "ParGen.xml PROFINET_NB_IN, DMX_TYPE not 0" : "");
  } else {
    const auto out = static_cast<std::uint64_t>(pg.integer("PROFINET_NB_OUT", 1));
    r.put(K, 120, 4, out, t ? "ParGen.xml PROFINET_NB_OUT (default 1), DMX_TYPE 0" : "");
    r.put(K, 116, 4, 1, t ? "constant 1, DMX_TYPE 0" : "");
    r.put(K, 476, 2, out, t ? "ParGen.xml PROFINET_NB_OUT, DMX_TYPE 0" : "");
  }
}

} // namespace

Bytes& ParamRecords::bytes(ParamRecord r) {
  switch (r) {
  case ParamRecord::Main: return main;
  case ParamRecord::K64: return k64;
  case ParamRecord::Profibus: return profibus;
  default: return ethernet;
  }
}

// Shares the switch of the other overload. The const_cast changes nothing, because that overload
// only picks a member and the result goes out as const again.
const Bytes& ParamRecords::bytes(ParamRecord r) const {
  return const_cast<ParamRecords*>(this)->bytes(r);
}

// Must pair the records with their lists exactly as bytes() does, or notes end up under the wrong
// record.
FieldNotes& ParamRecords::notes(ParamRecord r) {
  switch (r) {
  case ParamRecord::Main: return mainNotes;
  case ParamRecord::K64: return k64Notes;
  case ParamRecord::Profibus: return profibusNotes;
  default: return ethernetNotes;
  }
}

// The other writers store in place, so the records need their full size from here first. Set trace
// before calling this, or the reset values leave no notes.
void ParamRecords::reset() {
  main.assign(kMainRecordSize, 0);
  k64.assign(kParamRecordSize, 0);
  profibus.assign(kParamRecordSize, 0);
  ethernet.assign(kParamRecordSize, 0);
  mainNotes.clear();
  k64Notes.clear();
  profibusNotes.clear();
  ethernetNotes.clear();
  for (const ResetValue& v : kResetValues) {
    putLe(bytes(v.rec), v.offset, v.width, v.value);
    if (!trace) continue;
    FieldNote n = fieldNote(bytes(v.rec), v.offset, v.width, "reset value");
    n.reset = true;
    notes(v.rec).push_back(std::move(n));
  }
}

// merge only marks the note. The caller has to combine the value with the old field content
// itself, as the OrConst, Bit and ClearBit rows do.
void ParamRecords::put(ParamRecord r, std::size_t offset, int width, std::uint64_t value,
                       const std::string& source, bool merge) {
  putLe(bytes(r), offset, width, value);
  // The note is made after the write, so it is built from the new bytes.
  if (trace) {
    FieldNote n = fieldNote(bytes(r), offset, static_cast<std::size_t>(width), source);
    n.merge = merge;
    notes(r).push_back(std::move(n));
  }
}

void ParamRecords::putText(ParamRecord r, std::size_t offset, std::size_t width,
                           std::string_view text, const std::string& source, bool secret) {
  // The tess:: prefix is needed: inside the class, plain putText would find this member and not
  // the free function.
  tess::putText(bytes(r), offset, width, text);
  if (trace) {
    FieldNote n = fieldNote(bytes(r), offset, width, source);
    n.text = true;
    // secret affects the note alone; the record gets the same bytes either way.
    n.secret = secret;
    notes(r).push_back(std::move(n));
  }
}

// Writes exactly data.size() bytes with no padding, so the caller has to keep the end inside the
// record and the intended area.
void ParamRecords::putBytes(ParamRecord r, std::size_t offset, std::span<const std::uint8_t> data,
                            const std::string& source, bool secret) {
  for (std::size_t i = 0; i < data.size(); ++i)
    putLe(bytes(r), offset + i, 1, data[i]);
  if (trace) {
    FieldNote n = fieldNote(bytes(r), offset, data.size(), source);
    n.secret = secret;
    notes(r).push_back(std::move(n));
  }
}

// Negative codes and codes past the end give the table's fallback rate: the second table has codes
// 0 to 8, so code 9 gives 250000. The comparison is done in long long, so a huge code is not cut
// down into the valid range.
std::uint32_t bitRate(RateTable table, long long code) {
  const auto& codes = rateCodes(table);
  if (code >= 0 && code < static_cast<long long>(codes.size()))
    return codes[static_cast<std::size_t>(code)];
  return kOtherRate[static_cast<int>(table)];
}

// Only the exact text "1" is on; "true" or " 1" counts as off, like a missing element.
bool isOn(const ParGenFile& parGen, const char* key) {
  const auto it = parGen.elements.find(key);
  return it != parGen.elements.end() && it->second == "1";
}

namespace {

// The element's value for a field of f.width bytes: value * times + plus must fit unsigned, else
// the compile stops naming the element (never a wrapped value in the image).
std::uint64_t fieldValue(const FieldSpec& f, const ParGenFile& pg, long long times = 1,
                         long long plus = 0) {
  const long long v = pg.integer(f.key, f.value);
  // A width of 8 is handled apart because shifting a 64-bit value by 64 is undefined.
  const long long max = f.width >= 8 ? std::numeric_limits<long long>::max()
                                     : static_cast<long long>((1ull << (8 * f.width)) - 1);
  // Dividing the limit avoids an overflow that multiplying v could cause. For a 2-byte field with
  // times 10, the limit is 65535 / 10 = 6553, so 6554 is refused. times must be above 0.
  if (v < 0 || v > (max - plus) / times)
    throw CompileError("ParGen.xml, element " + std::string(f.key) + ": " + std::to_string(v) +
                       " does not fit its " + std::to_string(f.width) + "-byte field (0 to " +
                       std::to_string((max - plus) / times) + ").");
  return static_cast<std::uint64_t>(v * times + plus);
}

} // namespace

// Row order matters: OrConst, Bit and ClearBit start from the field's present bytes, and CopyMain
// takes the main record as it is at that moment, so the rows filling its source must come earlier.
// If a value is refused, the rows before it stay applied.
void applyFields(std::span<const FieldSpec> fields, const ParGenFile& pg, ParamRecords& r) {
  for (const FieldSpec& f : fields) {
    const std::string src = r.trace ? sourceOf(f) : std::string();
    Bytes& target = r.bytes(f.rec);
    switch (f.rule) {
    case Rule::Const:
      r.put(f.rec, f.offset, f.width, static_cast<std::uint64_t>(f.value), src);
      break;
    case Rule::OrConst:
      r.put(f.rec, f.offset, f.width,
            getLe(target, f.offset, f.width) | static_cast<std::uint64_t>(f.value), src, true);
      break;
    case Rule::Int: r.put(f.rec, f.offset, f.width, fieldValue(f, pg), src); break;
    case Rule::IntTimes: r.put(f.rec, f.offset, f.width, fieldValue(f, pg, f.arg), src); break;
    // An element that is off does not clear the bit; it keeps what reset or an earlier row left.
    // When tracing, the unchanged value is written again just to leave a note. With arg 3, a field
    // of 0x41 becomes 0x49.
    case Rule::Bit:
      if (isOn(pg, f.key))
        r.put(f.rec, f.offset, f.width, getLe(target, f.offset, f.width) | (1ull << f.arg), src,
              true);
      else if (r.trace)
        r.put(f.rec, f.offset, f.width, getLe(target, f.offset, f.width), src, true);
      break;
    case Rule::ClearBit:
      if (isOn(pg, f.key))
        r.put(f.rec, f.offset, f.width, getLe(target, f.offset, f.width) & ~(1ull << f.arg), src,
              true);
      break;
    // The comparison is exact, including case, and a missing element gets f.value like any other
    // text.
    case Rule::TextIs: {
      const auto it = pg.elements.find(f.key);
      const bool equal = it != pg.elements.end() && it->second == f.text;
      r.put(f.rec, f.offset, f.width, static_cast<std::uint64_t>(equal ? f.arg : f.value), src);
      break;
    }
    // f.value is a default code, not a rate, and the looked-up rate takes 4 bytes whatever the
    // row's width says.
    case Rule::BitRate:
      r.put(f.rec, f.offset, 4, bitRate(static_cast<RateTable>(f.arg), pg.integer(f.key, f.value)),
            src);
      break;
    // Storing the value plus 1 keeps 0 free to mean switched off, so an element of 0 with the
    // switch on is stored as 1. With the switch off, the element is neither read nor checked.
    case Rule::PlusOne:
      r.put(f.rec, f.offset, f.width, isOn(pg, f.key2) ? fieldValue(f, pg, 1, 1) : 0, src);
      break;
    case Rule::IfSwitch:
      r.put(f.rec, f.offset, f.width,
            isOn(pg, f.key2) ? fieldValue(f, pg) : static_cast<std::uint64_t>(f.arg), src);
      break;
    case Rule::StopBits: {
      const std::uint64_t v = fieldValue(f, pg);
      r.put(f.rec, f.offset, f.width, v == 1 ? 2 : v, src);
      break;
    }
    // Stores 2 bytes regardless of f.width, while fieldValue checks against f.width, so these rows
    // need a width of 2.
    case Rule::CanPort: {
      const std::uint64_t v = fieldValue(f, pg);
      const bool replaced = v == 34962 || v == 34963 || v == 34964 || v == 10000;
      r.put(f.rec, f.offset, 2, replaced ? 2000 : v, src);
      break;
    }
    case Rule::Ip: putOctets(r, f, pg, "IP", dottedDefault(f.text), ""); break;
    case Rule::Mask: putOctets(r, f, pg, "SM", {255, 255, 255, 0}, ""); break;
    // All ones stands for "no gateway", and readFields relies on it to recover the switch.
    case Rule::Gateway: {
      const std::string sw = std::string(f.key) + "EN_GAT";
      if (isOn(pg, sw.c_str())) {
        putOctets(r, f, pg, "GAT", {192, 168, 0, 1}, " (" + sw + " on)");
      } else {
        r.put(f.rec, f.offset, 4, 0xFFFFFFFF,
              r.trace ? sw + " off: 255.255.255.255" : std::string());
        // back() is the note that put has just added; without trace there would be none.
        if (r.trace) r.notes(f.rec).back().dotted = true;
      }
      break;
    }
    case Rule::Text: {
      const auto it = pg.elements.find(f.key);
      // f.text replaces only a missing element. One that is present but empty is stored empty.
      r.putText(f.rec, f.offset, f.width,
                it == pg.elements.end() ? std::string_view(f.text) : it->second, src);
      break;
    }
    case Rule::CopyMain: {
      // More than 8 bytes do not fit the integer getLe returns, so wide fields are copied byte by
      // byte and noted as text.
      if (f.width > 8) {
        for (int i = 0; i < f.width; ++i)
          putLe(target, f.offset + i, 1, r.main[f.arg + i]);
        if (r.trace) {
          FieldNote n = fieldNote(target, f.offset, f.width, src);
          n.text = true;
          r.notes(f.rec).push_back(std::move(n));
        }
      } else {
        r.put(f.rec, f.offset, f.width, getLe(r.main, f.arg, f.width), src);
        // A 4-byte copy takes over the dotted mark of a main-record note at the source offset, so
        // a copied address is still noted as an address.
        if (r.trace && f.width == 4)
          for (const FieldNote& m : r.mainNotes)
            if (m.offset == static_cast<std::uint32_t>(f.arg) && m.dotted)
              r.notes(f.rec).back().dotted = true;
      }
      break;
    }
    case Rule::Special:
      if (static_cast<SpecialRule>(f.arg) == SpecialRule::SnmpAgent)
        snmpAgent(pg, r);
      else
        dmxSizes(pg, r);
      break;
    }
  }
}

namespace {

// emplace leaves an existing key alone. When several rows yield the same element, the first one
// wins, as does anything the caller had already put in.
void setOnce(ParGenFile& out, const std::string& key, std::string value) {
  out.elements.emplace(key, std::move(value));
}

void readOctets(ParGenFile& out, const std::string& prefix, const Bytes& record, std::size_t at) {
  for (int i = 0; i < 4; ++i)
    setOnce(out, prefix + std::to_string(i + 1), std::to_string(record[at + i]));
}

// A text filling the whole field has no closing zero, so the width ends the loop too.
std::string storedText(const Bytes& record, std::size_t at, std::size_t width) {
  std::string text;
  for (std::size_t i = 0; i < width && record[at + i] != 0; ++i)
    text += static_cast<char>(record[at + i]);
  return text;
}

// The inverse of snmpAgent: versions, security and modes from the option word, then the texts the
// word says were written.
void readSnmpAgent(const ParamRecords& r, ParGenFile& out) {
  const std::uint32_t word = getU32(r.main, 432);
  setOnce(out, "SNMP_VERSION1", (word & 1u) ? "1" : "0");
  setOnce(out, "SNMP_VERSION2", (word & 2u) ? "1" : "0");
  setOnce(out, "SNMP_VERSION3", (word & 4u) ? "1" : "0");
  // Bit 5 is tested first because "Auth Priv" sets bit 4 as well. The mixed case is fine for
  // snmpAgent, which compares in upper case.
  setOnce(out, "SNMP_VER3_SECURITY_LEVEL",
          (word & (1u << 5))   ? "Auth Priv"
          : (word & (1u << 4)) ? "Auth NoPriv"
                               : "NoAuth NoPriv");
  setOnce(out, "SNMP_VER3_AUTHORITY_MODE", (word & (1u << 7)) ? "SHA" : "MD5");
  setOnce(out, "SNMP_VER3_PRIVACY_MODE", (word & (1u << 9)) ? "AES" : "DES");
  if (word & (1u << 2)) setOnce(out, "SNMP_VER3_USER", storedText(r.main, 488, 20));
  if (word & (1u << 4)) setOnce(out, "SNMP_VER3_AUTHORITY", storedText(r.main, 508, 16));
  if (word & (1u << 5)) {
    // Text when the area reads as one (printable up to a zero, zeros after); an AES key of other
    // bytes comes back as its hexadecimal form.
    const std::string text = storedText(r.main, 524, 16);
    bool plain = true;
    for (std::size_t i = 0; i < 16; ++i) {
      const std::uint8_t b = r.main[524 + i];
      if (i < text.size() ? (b < 0x20 || b > 0x7E) : b != 0) plain = false;
    }
    // With DES the key comes back as text even if it has unprintable bytes, since snmpAgent would
    // not read a hexadecimal form without AES.
    if (plain || !(word & (1u << 9))) {
      setOnce(out, "SNMP_VER3_PRIVACY", text);
      setOnce(out, "SNMP_VER3_PRIVACY_HEX", "0");
    } else {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      std::string hex;
      // Writes all 16 bytes, zeros included, as 32 digits, so snmpAgent rebuilds the identical
      // area.
      for (std::size_t i = 0; i < 16; ++i) {
        hex += kDigits[r.main[524 + i] >> 4];
        hex += kDigits[r.main[524 + i] & 15];
      }
      setOnce(out, "SNMP_VER3_PRIVACY", hex);
      setOnce(out, "SNMP_VER3_PRIVACY_HEX", "1");
    }
  }
  setOnce(out, "SNMP_Contact", storedText(r.main, 456, 16));
  setOnce(out, "SNMP_Location", storedText(r.main, 472, 16));
}

// The inverse of dmxSizes: the direction shows in which announcement field was written.
void readDmxSizes(const ParamRecords& r, ParGenFile& out) {
  if (getLe(r.k64, 478, 2) != 0) {
    setOnce(out, "DMX_TYPE", "1");
    // The size is taken from the 4-byte field, as the one at 478 keeps only 2 bytes of it.
    setOnce(out, "PROFINET_NB_IN", std::to_string(getU32(r.k64, 116)));
  } else {
    setOnce(out, "DMX_TYPE", "0");
    setOnce(out, "PROFINET_NB_OUT", std::to_string(getU32(r.k64, 120)));
  }
}

// Gives -1 for a rate not in the list, because 0 is a valid code.
int rateCode(RateTable table, std::uint64_t rate) {
  const auto& codes = rateCodes(table);
  for (std::size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == rate) return static_cast<int>(i);
  return -1;
}

} // namespace

// Rebuilds elements from stored records. alike collects elements whose different values leave the
// same bytes; asDefault collects keys whose stored value equals the default, where the bytes
// cannot show whether the element was present. Either list may be null. alike is kept free of
// duplicates, asDefault is not.
void readFields(std::span<const FieldSpec> fields, const ParamRecords& r, ParGenFile& out,
                std::vector<std::string>* alike, std::vector<std::string>* asDefault) {
  const auto noteDefault = [&](const std::string& key) {
    if (asDefault) asDefault->push_back(key);
  };
  const auto noteAlike = [&](const std::string& what) {
    if (alike && std::find(alike->begin(), alike->end(), what) == alike->end())
      alike->push_back(what);
  };
  for (const FieldSpec& f : fields) {
    const Bytes& record = r.bytes(f.rec);
    // getLe handles at most 8 bytes. Wider fields get a 0 here that is not used, since Text rows
    // read the record directly.
    const std::uint64_t v = f.width <= 8 ? getLe(record, f.offset, f.width) : 0;
    const std::string key = f.key ? f.key : "";
    switch (f.rule) {
    case Rule::Const:
    case Rule::OrConst:
    case Rule::CopyMain:
    case Rule::ClearBit: // the element sets a bit elsewhere too; that row reads it
      break;
    case Rule::Int:
      setOnce(out, key, std::to_string(v));
      if (v == static_cast<std::uint64_t>(f.value)) noteDefault(key);
      break;
    case Rule::IntTimes:
      // A value that is no multiple of arg cannot come from this rule, so the key is left out:
      // with arg 10, 250 gives "25" and 255 gives nothing. arg must not be 0.
      if (v % static_cast<std::uint64_t>(f.arg) == 0)
        setOnce(out, key, std::to_string(v / static_cast<std::uint64_t>(f.arg)));
      if (v == static_cast<std::uint64_t>(f.value * f.arg)) noteDefault(key);
      break;
    case Rule::Bit: setOnce(out, key, ((v >> f.arg) & 1u) ? "1" : "0"); break;
    // The original text is lost when it did not match, so a text different from f.text stands in:
    // "0" if f.text is "1", otherwise "1". Applying it stores f.value again. A value matching
    // neither case sets no element.
    case Rule::TextIs:
      if (v == static_cast<std::uint64_t>(f.arg))
        setOnce(out, key, f.text);
      else if (v == static_cast<std::uint64_t>(f.value))
        setOnce(out, key, std::string(f.text) == "1" ? "0" : "1");
      break;
    case Rule::BitRate:
      if (const int code = rateCode(static_cast<RateTable>(f.arg), v); code >= 0) {
        setOnce(out, key, std::to_string(code));
        if (code == f.value) noteDefault(key);
      }
      break;
    // 0 yields only the switch, set to off; 5 yields the switch on and the element as 4.
    case Rule::PlusOne:
      setOnce(out, f.key2, v ? "1" : "0");
      if (v) setOnce(out, key, std::to_string(v - 1));
      break;
    case Rule::IfSwitch:
      // The stored "otherwise" value reads as the switch off.
      if (v == static_cast<std::uint64_t>(f.arg)) {
        setOnce(out, f.key2, "0");
        // The element itself gets no value here, so the caller is told that a switched-on element
        // equal to arg would look the same.
        noteAlike(key + " (" + f.key2 + " off and " + std::to_string(f.arg) + " are stored alike)");
      } else {
        setOnce(out, f.key2, "1");
        setOnce(out, key, std::to_string(v));
      }
      break;
    case Rule::StopBits:
      setOnce(out, key, std::to_string(v));
      if (v == 2) noteAlike(key + " (1 and 2 are stored alike)");
      break;
    // A stored 2000 comes back as 2000, which gives the same bytes when applied again.
    case Rule::CanPort:
      setOnce(out, key, std::to_string(v));
      if (v == 2000) noteAlike(key + " (34962-34964, 10000 and 2000 are stored alike)");
      break;
    case Rule::Ip: readOctets(out, key + "IP", record, f.offset); break;
    case Rule::Mask: readOctets(out, key + "SM", record, f.offset); break;
    case Rule::Gateway:
      if (getU32(record, f.offset) == 0xFFFFFFFFu) {
        setOnce(out, key + "EN_GAT", "0");
      } else {
        setOnce(out, key + "EN_GAT", "1");
        readOctets(out, key + "GAT", record, f.offset);
      }
      break;
    case Rule::Text:
      setOnce(out, key, storedText(record, f.offset, f.width));
      // The default is cut to the field width before comparing, so one longer than the field can
      // still match.
      if (storedText(record, f.offset, f.width) == std::string(f.text).substr(0, f.width))
        noteDefault(key);
      break;
    case Rule::Special:
      if (static_cast<SpecialRule>(f.arg) == SpecialRule::SnmpAgent)
        readSnmpAgent(r, out);
      else
        readDmxSizes(r, out);
      break;
    }
  }
}

} // namespace tess
