#include "mbus/mbus_decoder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "mbus/mbus_frames.h"
#include "mbus/messages.h"

namespace tess::mbus {
namespace {

constexpr int kMaxExtensions = 10;
constexpr std::size_t kHeaderEnd = 19; // first record byte of a variable data structure
constexpr std::array<const char*, 8> kWeekdays{"",          "Monday ", "Tuesday ",  "Wednesday ",
                                               "Thursday ", "Friday ", "Saturday ", "Sunday "};

// ---- numbers ----

// Default float form with up to 15 significant digits (as "%.15g"; zero of either sign as "0").
// buf holds at least 32 characters; returns the end of the text.
char* formatNumberTo(char* buf, double value) {
  if (value == 0) {
    *buf = '0';
    return buf + 1;
  }
  // A whole number below 10^15 has at most 15 digits, so the float form is its plain digits;
  // the integer conversion is several times faster than the precision one.
  if (std::fabs(value) < 1e15 && value == std::trunc(value))
    return std::to_chars(buf, buf + 32, static_cast<std::int64_t>(value)).ptr;
  return std::to_chars(buf, buf + 32, value, std::chars_format::general, 15).ptr;
}

// The same text for value = mantissa / 10^decimals (|mantissa| < 10^15, 0 < decimals < 16). Such a
// quotient has at most 15 significant digits and the double nearest to it rounds back to them, so
// the float form is the decimal itself without trailing zeros, unless it is below 10^-4 (then the
// exponent form, left to the general conversion).
char* formatDecimalTo(char* buf, std::int64_t mantissa, int decimals, double value) {
  if (mantissa == 0) return formatNumberTo(buf, value);
  char digits[24];
  const std::uint64_t magnitude = mantissa < 0 ? 0 - static_cast<std::uint64_t>(mantissa)
                                               : static_cast<std::uint64_t>(mantissa);
  const int length =
      static_cast<int>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
  const int whole = length - decimals; // digits before the point (none when not positive)
  if (whole - 1 < -4) return formatNumberTo(buf, value);
  int end = length; // trailing zeros of the fraction are dropped
  while (end > whole && digits[end - 1] == '0')
    --end;
  char* p = buf;
  if (mantissa < 0) *p++ = '-';
  if (whole > 0) {
    std::memcpy(p, digits, static_cast<std::size_t>(whole));
    p += whole;
    if (end > whole) {
      *p++ = '.';
      std::memcpy(p, digits + whole, static_cast<std::size_t>(end - whole));
      p += end - whole;
    }
  } else {
    *p++ = '0';
    *p++ = '.';
    for (int i = whole; i < 0; ++i)
      *p++ = '0';
    std::memcpy(p, digits, static_cast<std::size_t>(end));
    p += end;
  }
  return p;
}

double powerOfTen(double value, int exponent) {
  static constexpr std::array<double, 16> kPow{1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  // Dividing by an exact power keeps 12345 * 10^-3 at 12.345 rather than 12.345000000000001.
  if (exponent >= 0)
    return exponent < 16 ? value * kPow[static_cast<std::size_t>(exponent)]
                         : value * std::pow(10.0, exponent);
  return -exponent < 16 ? value / kPow[static_cast<std::size_t>(-exponent)]
                        : value / std::pow(10.0, -exponent);
}

std::uint64_t littleEndian(std::span<const std::uint8_t> d) {
  std::uint64_t v = 0;
  const std::size_t n = d.size() < 8 ? d.size() : 8;
  for (std::size_t i = 0; i < n; ++i)
    v |= static_cast<std::uint64_t>(d[i]) << (8 * i);
  return v;
}

std::int64_t signedLittleEndian(std::span<const std::uint8_t> d) {
  const std::uint64_t v = littleEndian(d);
  const std::size_t bits = 8 * (d.size() < 8 ? d.size() : 8);
  if (bits == 0) return 0;
  if (bits == 64) return static_cast<std::int64_t>(v);
  const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
  return static_cast<std::int64_t>((v ^ sign) - sign);
}

// BCD digits, least significant byte first. A high nibble 0xF in the most significant byte marks
// a negative number. False on a nibble that is not a decimal digit.
bool bcdValue(std::span<const std::uint8_t> d, bool negative, double& out) {
  std::int64_t v = 0;
  for (std::size_t i = d.size(); i-- > 0;) {
    int hi = d[i] >> 4;
    const int lo = d[i] & 0x0F;
    if (i + 1 == d.size() && hi == 0x0F) {
      negative = !negative;
      hi = 0;
    }
    if (hi > 9 || lo > 9) return false;
    v = v * 100 + hi * 10 + lo;
  }
  out = static_cast<double>(negative ? -v : v);
  return true;
}

double ieeeFloat(std::span<const std::uint8_t> d) {
  const auto bits = static_cast<std::uint32_t>(littleEndian(d));
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return static_cast<double>(f);
}

bool isTimePointLength(std::size_t n) { return n == 2 || n == 3 || n == 4 || n == 6; }

// Data bytes of a record, least significant first: as sent, or reversed into buf when the
// telegram sends the most significant byte first (CI 0x76). A record holds at most 191 bytes.
using ValueBuffer = std::array<std::uint8_t, 256>;
std::span<const std::uint8_t> valueOrder(std::span<const std::uint8_t> data, bool msbFirst,
                                         ValueBuffer& buf) {
  if (!msbFirst || data.size() < 2 || data.size() > buf.size()) return data;
  std::reverse_copy(data.begin(), data.end(), buf.begin());
  return {buf.data(), data.size()};
}

// Fields of a date and time record (types G, J, F, I picked by length), least significant byte
// first. Special codes: second or minute 63, hour 31 "every"; day 0 "every day"; month 15
// "every month"; year 127 "every year"; weekday 0 "not specified".
struct TimePoint {
  int second = -1; // -1: the type has none
  int minute = -1;
  int hour = -1;
  int day = -1;
  int month = -1;
  int year = -1;    // two-digit year field 0..99 or 127
  int century = -1; // type F hundred-year bits
  int weekday = 0;
  bool invalid = false; // "time invalid" bit (types F and I)
  bool summer = false;  // summer time bit (types F and I)
};

TimePoint timePoint(std::span<const std::uint8_t> d) {
  TimePoint t;
  auto date = [&](std::size_t i) {
    t.day = d[i] & 0x1F;
    t.month = d[i + 1] & 0x0F;
    t.year = ((d[i] & 0xE0) >> 5) | ((d[i + 1] & 0xF0) >> 1);
  };
  switch (d.size()) {
  case 2: date(0); break; // G
  case 3:                 // J
    t.second = d[0] & 0x3F;
    t.minute = d[1] & 0x3F;
    t.hour = d[2] & 0x1F;
    break;
  case 4: // F
    t.minute = d[0] & 0x3F;
    t.invalid = (d[0] & 0x80) != 0;
    t.hour = d[1] & 0x1F;
    t.century = (d[1] >> 5) & 0x03;
    t.summer = (d[1] & 0x80) != 0;
    date(2);
    break;
  case 6: // I
    t.second = d[0] & 0x3F;
    t.minute = d[1] & 0x3F;
    t.summer = (d[1] & 0x40) != 0;
    t.invalid = (d[1] & 0x80) != 0;
    t.hour = d[2] & 0x1F;
    t.weekday = (d[2] >> 5) & 0x07;
    date(3);
    break;
  default: break;
  }
  return t;
}

// Every field holds a value of its range or one of its special codes.
bool inRange(const TimePoint& t) {
  auto ok = [](int v, int low, int high, int every) {
    return v < 0 || (v >= low && v <= high) || v == every;
  };
  return ok(t.second, 0, 59, 63) && ok(t.minute, 0, 59, 63) && ok(t.hour, 0, 23, 31) &&
         ok(t.day, 1, 31, 0) && ok(t.month, 1, 12, 15) && ok(t.year, 0, 99, 127);
}

// Four-digit year of a two-digit year field: with the hundred-year bits 1900 + 100 x bits +
// year; without them the standard's reading of two-digit years, 81..99 as 1981..1999 and
// 0..80 as 2000..2080.
int fullYear(int year, int century) {
  if (century > 0) return 1900 + 100 * century + year;
  return year <= 80 ? 2000 + year : 1900 + year;
}

// Calls fn(meaning, code) for each combinable VIFE from `first` on; a VIFE 0x7C takes its
// meaning from the next byte; after 0x7F the rest is manufacturer specific.
template <class Fn>
void walkCombinable(std::span<const std::uint8_t> vifes, std::size_t first, Fn&& fn) {
  for (std::size_t i = first; i < vifes.size(); ++i) {
    const std::uint8_t e = vifes[i] & 0x7F;
    if (e == 0x7C && i + 1 < vifes.size())
      fn(combinableVifeFC(vifes[++i]), e);
    else
      fn(combinableVife(e), e);
    if (e == 0x7F) break;
  }
}

void setError(RecordInfo& r, RecordError e) {
  if (r.error == RecordError::None) r.error = e;
}

// Value of the data bytes according to the data field (and LVAR for code 13).
void interpret(std::span<const std::uint8_t> d, RecordInfo& r, int correction) {
  int exponent = correction;
  if (r.entry && r.entry->known && r.entry->scaled) exponent += r.entry->exponent;
  auto number = [&](double n, bool whole) {
    r.kind = ValueKind::Number;
    r.number = exponent ? powerOfTen(n, exponent) : n;
    // A whole number below 10^15 divided by an exact power of ten: its text can be written from
    // the digits (see formatDecimalTo).
    if (whole && exponent < 0 && exponent > -16 && std::fabs(n) < 1e15) {
      r.mantissa = static_cast<std::int64_t>(n);
      r.decimals = -exponent;
    }
  };
  const int df = r.dataField;
  if (r.entry && r.entry->form == ValueForm::TimePoint && df != 13 && (df < 9 || df > 14) &&
      isTimePointLength(d.size())) {
    r.kind = ValueKind::TimePoint;
    if (timePoint(d).invalid) setError(r, RecordError::TimeInvalid);
    return;
  }
  switch (df) {
  case 0:
  case 8: return; // no data
  case 1:
  case 2:
  case 3:
  case 4:
  case 6:
  case 7: number(static_cast<double>(signedLittleEndian(d)), true); return;
  case 5: number(ieeeFloat(d), false); return;
  case 9:
  case 10:
  case 11:
  case 12:
  case 14: {
    r.isBcd = true;
    double n = 0;
    if (bcdValue(d, false, n))
      number(n, true);
    else
      setError(r, RecordError::DataType);
    return;
  }
  case 13: break;
  default: setError(r, RecordError::DataType); return;
  }
  const int lvar = r.lvar;
  if (lvar <= 0xBF) {
    r.kind = ValueKind::Text;
  } else if (lvar <= 0xDF) {
    r.isBcd = true;
    double n = 0;
    if (d.size() <= 9 && bcdValue(d, lvar >= 0xD0, n))
      number(n, true);
    else
      setError(r, RecordError::DataType);
  } else if (lvar <= 0xF6) {
    // Binary numbers: 0xE0..0xEF of up to 15 bytes, 0xF0..0xF6 of 16 to 64 bytes. Wider than
    // eight bytes they are no number a value can hold: the raw bytes stand for them.
    if (d.empty())
      r.kind = ValueKind::None;
    else if (d.size() <= 8)
      number(static_cast<double>(littleEndian(d)), true);
    else
      r.kind = ValueKind::Hex;
  } else {
    setError(r, RecordError::DataType);
  }
}

// One data record from its DIF (not 0x0F, 0x1F or 0x2F); pos is just past the DIF.
// False when the rest of the telegram cannot be followed.
bool parseRecord(std::span<const std::uint8_t> f, std::size_t& pos, std::size_t end,
                 std::uint8_t dif, RecordInfo& r) {
  r.dif = dif;
  r.dataField = dif & 0x0F;
  r.function = (dif >> 4) & 0x03;
  r.storage = (dif >> 6) & 0x01;
  r.difePos = static_cast<std::uint16_t>(pos);
  bool more = (dif & 0x80) != 0;
  int count = 0;
  while (more) {
    if (pos >= end) {
      r.numDife = count;
      setError(r, RecordError::NotDecodable);
      return false;
    }
    const std::uint8_t e = f[pos++];
    if (count < kMaxExtensions) {
      r.storage |= static_cast<std::uint64_t>(e & 0x0F) << (1 + 4 * count);
      r.tariff |= static_cast<std::uint32_t>((e >> 4) & 0x03) << (2 * count);
      r.subunit |= static_cast<std::uint32_t>((e >> 6) & 0x01) << count;
    } else {
      setError(r, RecordError::NotDecodable); // more than ten DIFEs
    }
    ++count;
    more = (e & 0x80) != 0;
  }
  r.numDife = count;
  if (r.dataField == 15) {
    // Special functions other than manufacturer data and filler: structure unknown.
    setError(r, RecordError::DataType);
    return false;
  }

  if (pos >= end) {
    setError(r, RecordError::NotDecodable);
    return false;
  }
  const std::uint8_t vif = f[pos++];
  r.vif = vif;
  const std::uint8_t code = vif & 0x7F;
  if (code == 0x7C) {
    // Plain-text unit right after the VIF: a length byte and that many characters; any
    // VIFEs follow it.
    if (pos >= end || f[pos] > end - pos - 1) {
      setError(r, RecordError::NotDecodable);
      return false;
    }
    r.asciiLen = f[pos++];
    r.asciiPos = static_cast<std::uint16_t>(pos);
    pos += r.asciiLen;
  }
  r.vifePos = static_cast<std::uint16_t>(pos);
  more = (vif & 0x80) != 0;
  count = 0;
  while (more) {
    if (pos >= end) {
      r.numVife = count;
      setError(r, RecordError::NotDecodable);
      return false;
    }
    const std::uint8_t e = f[pos++];
    if (count >= kMaxExtensions) setError(r, RecordError::NotDecodable); // too many VIFEs
    ++count;
    more = (e & 0x80) != 0;
  }
  r.numVife = count;
  r.vifRead = true;
  const auto vifes = f.subspan(
      r.vifePos, static_cast<std::size_t>(count < kMaxExtensions ? count : kMaxExtensions));

  std::size_t firstCombinable = 0;
  bool manufacturerVifes = false;
  if (code == 0x7B || code == 0x7D) {
    r.typeIndex = 19;
    if (vifes.empty()) {
      setError(r, RecordError::NotDecodable); // an extension VIF without its table code
    } else {
      r.entry = code == 0x7B ? &extensionVifFB(vifes[0]) : &extensionVifFD(vifes[0]);
      r.vifeIndex = r.entry->vifeIndex;
      firstCombinable = 1;
    }
  } else {
    r.entry = &primaryVif(vif);
    r.typeIndex = r.entry->typeIndex;
    manufacturerVifes = code == 0x7F;
  }
  int correction = 0;
  if (r.entry && !manufacturerVifes) {
    bool indexSet = firstCombinable == 1;
    walkCombinable(vifes, firstCombinable, [&](const VifeEntry& m, std::uint8_t e) {
      if (!indexSet) {
        r.vifeIndex = m.index;
        indexSet = true;
      }
      if (e >= 0x70 && e <= 0x77) correction += (e & 0x07) - 6;
      if (e == 0x7D) correction += 3;
    });
  }

  int length = dataFieldLength(r.dataField);
  if (r.dataField == 13) {
    if (pos >= end) {
      setError(r, RecordError::NotDecodable);
      return false;
    }
    const std::uint8_t l = f[pos++];
    r.lvar = l;
    if (l <= 0xBF)
      length = l;
    else if (l <= 0xCF)
      length = l - 0xC0;
    else if (l <= 0xDF)
      length = l - 0xD0;
    else if (l <= 0xEF)
      length = l - 0xE0;
    else if (l <= 0xF4)
      length = 4 * (l - 0xEC); // 16, 20, 24, 28 or 32 bytes
    else if (l == 0xF5)
      length = 48;
    else if (l == 0xF6)
      length = 64;
    else
      length = -1; // 0xF7..0xFF reserved
  }
  r.dataPos = static_cast<std::uint16_t>(pos);
  if (length < 0) {
    // Reserved LVAR: the length of the data is unknown, the rest cannot be followed.
    setError(r, RecordError::DataType);
    return false;
  }
  if (static_cast<std::size_t>(length) > end - pos) {
    r.dataLen = static_cast<std::uint16_t>(end - pos);
    pos = end;
    setError(r, RecordError::NotDecodable);
    return false;
  }
  r.dataLen = static_cast<std::uint16_t>(length);
  pos += static_cast<std::size_t>(length);
  ValueBuffer buf;
  interpret(valueOrder(f.subspan(r.dataPos, r.dataLen), r.msbFirst, buf), r, correction);
  return true;
}

// Fixed data structure (CI 0x73 / 0x77): identification, access number, status, medium and
// units, two counters.
bool parseFixed(std::span<const std::uint8_t> f, TelegramInfo& t,
                std::vector<RecordInfo>& records) {
  t.kind = TelegramKind::FixedStructure;
  t.fixedStructure = true;
  if (f.size() < 7 + 16 + 2) {
    t.valid = false;
    t.error = msg::kFixedStructureTooShort;
    return false;
  }
  t.headerRead = true;
  t.idNumber = static_cast<std::uint32_t>(littleEndian(f.subspan(7, 4)));
  t.accessNumber = f[11];
  t.status = f[12];
  t.medium = static_cast<std::uint8_t>(((f[14] & 0xC0) >> 4) | ((f[13] & 0xC0) >> 6));
  const bool binary = (t.status & 0x80) != 0;
  const bool historic = (t.status & 0x40) != 0;
  for (int c = 0; c < 2; ++c) {
    RecordInfo r;
    r.fixedCounter = c + 1;
    r.dataField = binary ? 4 : 12;
    r.storage = historic ? 1 : 0;
    r.dataPos = static_cast<std::uint16_t>(15 + 4 * c);
    r.dataLen = 4;
    interpret(f.subspan(r.dataPos, 4), r, 0);
    records.push_back(r);
  }
  t.valid = true;
  return true;
}

// ---- texts ----
// Every text is written into the record's own string (assign / resize), never built as a
// temporary: a reused record keeps its buffers, so a replay allocates almost nothing.

void setIdentificationText(std::string& s, std::uint32_t id) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char buf[8];
  char* p = buf;
  bool leading = true;
  for (int shift = 28; shift >= 0; shift -= 4) {
    const unsigned digit = (id >> shift) & 0x0F;
    if (leading && digit == 0 && shift > 4) continue; // at least two digits
    leading = false;
    *p++ = kDigits[digit];
  }
  s.assign(buf, p);
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Two hex digits per byte value.
constexpr auto kHexPairs = [] {
  std::array<char, 512> pairs{};
  for (std::size_t b = 0; b < 256; ++b) {
    pairs[2 * b] = kHexDigits[b >> 4];
    pairs[2 * b + 1] = kHexDigits[b & 0x0F];
  }
  return pairs;
}();

// "$xx " per byte.
void setListBytes(std::string& list, std::span<const std::uint8_t> bytes) {
  list.resize(bytes.size() * 4);
  char* p = list.data();
  for (std::uint8_t b : bytes) {
    p[0] = '$';
    std::memcpy(p + 1, &kHexPairs[2 * std::size_t{b}], 2);
    p[3] = ' ';
    p += 4;
  }
}

// Hex pairs without separator.
void setHex(std::string& s, std::span<const std::uint8_t> bytes) {
  s.resize(bytes.size() * 2);
  char* p = s.data();
  for (std::uint8_t b : bytes) {
    std::memcpy(p, &kHexPairs[2 * std::size_t{b}], 2);
    p += 2;
  }
}

// Characters in reverse byte order, anything outside printable ASCII as '.'.
void setPrintable(std::string& s, std::span<const std::uint8_t> reversedChars) {
  s.resize(reversedChars.size());
  char* p = s.data();
  for (std::size_t i = reversedChars.size(); i-- > 0;) {
    const std::uint8_t ch = reversedChars[i];
    *p++ = ch < 0x20 || ch > 0x7E ? '.' : static_cast<char>(ch);
  }
}

// Two digits for 0..99, plain decimal otherwise (years).
void appendTwoDigits(std::string& s, int v) {
  char buf[12];
  char* p = buf;
  if (v >= 0 && v < 100) {
    *p++ = static_cast<char>('0' + v / 10);
    *p++ = static_cast<char>('0' + v % 10);
  } else {
    p = std::to_chars(p, p + sizeof buf, v).ptr;
  }
  s.append(buf, p);
}

// A field, or the words of its "every" code.
void appendField(std::string& s, int v, int every, std::string_view words) {
  if (v == every)
    s += words;
  else
    appendTwoDigits(s, v);
}

// dd/mm/yyyy; "every day", "every month", "every year" for their codes.
void setDate(std::string& s, const TimePoint& t) {
  s.clear();
  appendField(s, t.day, 0, "every day");
  s += '/';
  appendField(s, t.month, 15, "every month");
  s += '/';
  if (t.year == 127)
    s += "every year";
  else
    appendTwoDigits(s, fullYear(t.year, t.century));
}

// hh:mm, or hh:mm:ss when the type has seconds; "every hour" and so on for their codes.
void setTime(std::string& s, const TimePoint& t) {
  s.clear();
  appendField(s, t.hour, 31, "every hour");
  s += ':';
  appendField(s, t.minute, 63, "every minute");
  if (t.second >= 0) {
    s += ':';
    appendField(s, t.second, 63, "every second");
  }
}

// Date and time types G (2 bytes), J (3), F (4) and I (6). A point the meter marks invalid, or
// one with a field out of range, shows no date.
void timePointTexts(std::span<const std::uint8_t> d, const RecordInfo& r, TVariable_MBus& v) {
  if (r.error == RecordError::TimeInvalid) {
    v.ValueStr = kInvalidTimeValue;
    return;
  }
  const TimePoint t = timePoint(d);
  if (!inRange(t)) {
    v.ValueStr = kTimeOutOfRangeValue;
    return;
  }
  if (t.day >= 0) setDate(v.datagiorno, t);
  if (t.hour >= 0) setTime(v.tempo, t);
  switch (d.size()) {
  case 2: v.ValueStr = v.datagiorno; break;
  case 3: v.ValueStr = v.tempo; break;
  case 4:
  case 6:
    v.ValueStr = kWeekdays[static_cast<std::size_t>(t.weekday)];
    v.ValueStr += v.datagiorno;
    v.ValueStr += ' ';
    v.ValueStr += v.tempo;
    if (t.summer) v.ValueStr += " (summer time)";
    break;
  default: v.ValueStr.clear(); break;
  }
}

const char* errorText(RecordError e) {
  switch (e) {
  case RecordError::None: return "";
  case RecordError::DataType: return kErrorDataType;
  case RecordError::NotDecodable: return kErrorNotDecodable;
  case RecordError::ManufacturerData: return kErrorManufacturerData;
  case RecordError::TimeInvalid: return kErrorTimeInvalid;
  }
  return "";
}

void setQuantityText(std::string& s, std::span<const std::uint8_t> f, const RecordInfo& r) {
  if (r.manufacturerData) {
    s = kManufacturerDataText;
    return;
  }
  if (r.fixedCounter) {
    const std::uint8_t unit = f[12 + static_cast<std::size_t>(r.fixedCounter)] & 0x3F;
    s = "Counter ";
    s += static_cast<char>('0' + r.fixedCounter);
    s += " (unit code $";
    s += kHexDigits[unit >> 4];
    s += kHexDigits[unit & 0x0F];
    s += ')';
    return;
  }
  if (!r.vifRead) {
    s.clear();
    return;
  }
  const std::uint8_t code = r.vif & 0x7F;
  if (code == 0x7C) {
    setPrintable(s, f.subspan(r.asciiPos, r.asciiLen));
    return;
  }
  if (!r.entry) {
    s = primaryVif(r.vif).quantity;
    return;
  }
  if (code == 0x6D && r.kind == ValueKind::TimePoint) {
    if (r.dataLen == 6) {
      s = "Time Point Date and Time (Type I)";
      return;
    }
    if (r.dataLen == 3) {
      s = "Time Point Time (Type J)";
      return;
    }
  }
  s = r.entry->quantity;
}

// Fills every field of a record in place (the record is large: moving it costs as much as
// filling it), so a reused record needs no reset first.
void fillVariable(TVariable_MBus& v, std::span<const std::uint8_t> f, const RecordInfo& r) {
  v.dif = r.dif;
  v.dimension = r.dataField;
  v.function_fild = r.function;
  v.storage_number = r.storage;
  v.tarif = r.tariff;
  v.device = r.subunit;
  v.type_data = r.typeIndex;
  v.Type_Data_Vife = r.vifeIndex;
  v.numdife = r.numDife;
  v.numvife = r.numVife;
  v.vifvalue = r.vif;
  v.PrinVIFE = r.numVife > 0 ? f[r.vifePos] : 0;
  // Most records have no extension bytes: clearing in place spares the call.
  if (r.numDife)
    setListBytes(v.DIFE_List, f.subspan(r.difePos, static_cast<std::size_t>(r.numDife)));
  else
    v.DIFE_List.clear();
  if (r.numVife)
    setListBytes(v.VIFE_List, f.subspan(r.vifePos, static_cast<std::size_t>(r.numVife)));
  else
    v.VIFE_List.clear();
  const auto data = f.subspan(r.dataPos, r.dataLen);
  v.raw.assign(data.begin(), data.end());
  v.nbyte = static_cast<int>(data.size());
  setHex(v.Data_Hex, data);
  ValueBuffer buf;
  const auto value = r.manufacturerData ? data : valueOrder(data, r.msbFirst, buf);
  const std::uint64_t le = littleEndian(value);
  v.dato_A = static_cast<std::uint32_t>(le);
  v.dato_B = static_cast<std::uint32_t>(le >> 32);
  if (r.asciiLen)
    setPrintable(v.VIF_ASCII, f.subspan(r.asciiPos, r.asciiLen));
  else
    v.VIF_ASCII.clear();
  setQuantityText(v.Desc_Type_Data, f, r);
  v.Description = v.Desc_Type_Data;
  if (r.vifRead && r.entry && (r.vif & 0x7F) != 0x7F) {
    const std::size_t stored =
        static_cast<std::size_t>(r.numVife < kMaxExtensions ? r.numVife : kMaxExtensions);
    const bool extension = (r.vif & 0x7F) == 0x7B || (r.vif & 0x7F) == 0x7D;
    walkCombinable(f.subspan(r.vifePos, stored), extension ? 1 : 0,
                   [&](const VifeEntry& m, std::uint8_t) {
                     v.Description += " - ";
                     v.Description += m.text;
                   });
  }
  v.DataFieldStr = dataFieldText(r.dataField, r.lvar);
  v.descdim = v.DataFieldStr;
  v.FunctionFieldStr = functionFieldText(r.function);
  v.Is_BCD = r.isBcd;
  v.Enable = true;
  v.hasNumber = false;
  v.numericValue = 0.0;
  v.datagiorno.clear();
  v.tempo.clear();
  switch (r.kind) {
  case ValueKind::None: v.ValueStr.clear(); break;
  case ValueKind::Number: {
    v.hasNumber = true;
    v.numericValue = r.number;
    char buf[32];
    v.ValueStr.assign(buf, r.decimals > 0 ? formatDecimalTo(buf, r.mantissa, r.decimals, r.number)
                                          : formatNumberTo(buf, r.number));
    break;
  }
  case ValueKind::Text: setPrintable(v.ValueStr, value); break;
  case ValueKind::Hex: {
    // A binary number wider than a value holds: its bytes as sent, and a word that says so.
    char prefix[48];
    const int n =
        std::snprintf(prefix, sizeof prefix, "raw %d bytes, too wide for a number: ", v.nbyte);
    v.ValueStr.assign(prefix, static_cast<std::size_t>(n));
    v.ValueStr += v.Data_Hex;
    break;
  }
  case ValueKind::TimePoint: timePointTexts(value, r, v); break;
  }
  if (r.manufacturerData) v.ValueStr = v.Data_Hex;
  v.errata = r.error != RecordError::None;
  v.sterror = errorText(r.error);
}

// Brings a reused result to n records that keep their strings' storage (a kept record is
// overwritten field by field). A replay cycles through the same meters, so each short record
// count keeps its own vector of records per thread, swapped in and out whole; any other change
// moves records through a spare pool rather than freeing and rebuilding them.
void sizeRecords(std::vector<TVariable_MBus>& recs, std::size_t n) {
  constexpr std::size_t kCachedCounts = 48;
  thread_local std::array<std::vector<TVariable_MBus>, kCachedCounts> byCount;
  thread_local std::vector<TVariable_MBus> spare;
  const std::size_t m = recs.size();
  if (m == n) return;
  if (m > 0 && m < kCachedCounts && byCount[m].empty()) recs.swap(byCount[m]);
  if (recs.empty() && n < kCachedCounts && !byCount[n].empty()) {
    recs.swap(byCount[n]);
    return;
  }
  while (recs.size() > n) {
    spare.push_back(std::move(recs.back()));
    recs.pop_back();
  }
  recs.reserve(n);
  while (recs.size() < n) {
    if (spare.empty()) {
      recs.emplace_back();
    } else {
      recs.push_back(std::move(spare.back()));
      spare.pop_back();
    }
  }
}

} // namespace

const char* longFrameError(std::span<const std::uint8_t> f) {
  const std::size_t n = f.size();
  if (n < kMinLongFrame) return msg::kAnswerTooShort;
  if (f[0] != 0x68 || f[3] != 0x68 || f[1] != f[2]) return msg::kNotLongFrameHead;
  if (static_cast<std::size_t>(f[1]) + 6 != n) return msg::kLengthMismatch;
  if (f[n - 1] != 0x16) return msg::kNoStopByteShort;
  if (f[n - 2] != checksum(f.subspan(4, n - 6))) return msg::kChecksumError;
  return nullptr;
}

std::string_view applicationErrorText(int code) {
  static constexpr std::array<std::string_view, 10> kText{
      "Unspecified error",
      "Unimplemented CI-Field",
      "Buffer too long, truncated",
      "Too many records",
      "Premature end of record",
      "More than 10 DIFE's",
      "More than 10 VIFE's",
      "Reserved",
      "Application too busy for handling readout request",
      "Too many readouts"};
  return code >= 0 && code < static_cast<int>(kText.size()) ? kText[static_cast<std::size_t>(code)]
                                                            : "Reserved";
}

namespace {

// A record with errata makes its telegram invalid. Manufacturer data is the standard's way out for
// what only its maker reads, not a fault.
bool checkRecords(TelegramInfo& t, const std::vector<RecordInfo>& records) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].error != RecordError::None && !records[i].manufacturerData) {
      t.errataRecord = static_cast<int>(i);
      break;
    }
  }
  t.valid = t.errataRecord < 0;
  return t.valid;
}

} // namespace

bool parseTelegram(std::span<const std::uint8_t> f, TelegramInfo& t,
                   std::vector<RecordInfo>& records) {
  t = TelegramInfo{};
  records.clear();
  if (const char* e = longFrameError(f)) {
    t.error = e;
    return false;
  }
  t.address = f[5];
  t.ci = f[6];
  const std::size_t end = f.size() - 2; // the checksum
  std::size_t header = 0;               // header bytes after the CI field
  switch (t.ci) {
  case 0x72:
  case 0x76:
    t.kind = TelegramKind::LongHeader;
    t.msbFirst = t.ci == 0x76;
    header = 12;
    break;
  case 0x7A:
    t.kind = TelegramKind::ShortHeader;
    header = 4;
    break;
  case 0x78: t.kind = TelegramKind::NoHeader; break;
  case 0x73:
  case 0x77:
    if (!parseFixed(f, t, records)) return false;
    return checkRecords(t, records);
  case 0x70:
    // An error code (missing: unspecified error) and whatever the meter adds to it.
    t.kind = TelegramKind::ApplicationError;
    t.headerRead = true;
    t.applicationError = end > 7 ? f[7] : 0;
    t.applicationErrorPos = 7;
    t.applicationErrorLen = static_cast<std::uint16_t>(end - 7);
    t.valid = true;
    return true;
  default: t.kind = TelegramKind::Unsupported; return false;
  }
  if (end - 7 < header) {
    t.error =
        t.kind == TelegramKind::LongHeader ? msg::kLongHeaderTooShort : msg::kShortHeaderTooShort;
    return false;
  }
  t.headerRead = true;
  if (t.kind == TelegramKind::LongHeader) {
    ValueBuffer buf;
    t.idNumber =
        static_cast<std::uint32_t>(littleEndian(valueOrder(f.subspan(7, 4), t.msbFirst, buf)));
    t.manufacturer =
        static_cast<std::uint16_t>(t.msbFirst ? f[11] << 8 | f[12] : f[11] | f[12] << 8);
    t.version = f[13];
    t.medium = f[14];
    t.accessNumber = f[15];
    t.status = f[16];
    t.signature = static_cast<std::uint16_t>(t.msbFirst ? f[17] << 8 | f[18] : f[17] | f[18] << 8);
  } else if (t.kind == TelegramKind::ShortHeader) {
    t.accessNumber = f[7];
    t.status = f[8];
    t.signature = static_cast<std::uint16_t>(f[9] | f[10] << 8);
  }

  std::size_t pos = 7 + header;
  while (pos < end) {
    const std::uint8_t dif = f[pos++];
    if (dif == 0x2F) continue; // filler
    RecordInfo& r = records.emplace_back();
    if (dif == 0x0F || dif == 0x1F) {
      // Manufacturer-specific data up to the end; 0x1F: a further telegram follows.
      r.dif = dif;
      r.dataField = 0x0F;
      r.function = (dif >> 4) & 0x03;
      r.manufacturerData = true;
      r.dataPos = static_cast<std::uint16_t>(pos);
      r.dataLen = static_cast<std::uint16_t>(end - pos);
      r.error = RecordError::ManufacturerData;
      t.moreRecords = dif == 0x1F;
      break;
    }
    r.msbFirst = t.msbFirst;
    if (!parseRecord(f, pos, end, dif, r)) break;
  }
  return checkRecords(t, records);
}

std::string identificationText(std::uint32_t id) {
  std::string s;
  setIdentificationText(s, id);
  return s;
}

std::string formatNumber(double value) {
  char buf[32];
  return std::string(buf, formatNumberTo(buf, value));
}

DecodedTelegram decodeTelegram(std::span<const std::uint8_t> f) {
  DecodedTelegram t;
  decodeTelegramInto(f, t);
  return t;
}

void decodeTelegramInto(std::span<const std::uint8_t> f, DecodedTelegram& t) {
  thread_local TelegramInfo info;
  thread_local std::vector<RecordInfo> records;
  parseTelegram(f, info, records);
  t.valid = info.valid;
  t.kind = info.kind;
  t.headerRead = info.headerRead;
  t.msbFirst = info.msbFirst;
  t.address = info.address;
  t.ci = info.ci;
  t.idNumber = info.idNumber;
  t.manufacturer = info.manufacturer;
  t.version = info.version;
  t.medium = info.medium;
  t.accessNumber = info.accessNumber;
  t.status = info.status;
  t.signature = info.signature;
  t.moreRecords = info.moreRecords;
  // Texts only of the fields the telegram carried.
  const bool header = info.headerRead;
  if (header && hasIdentification(info.kind)) {
    setIdentificationText(t.idText, info.idNumber);
    t.mediumText = mediumText(info.medium);
  } else {
    t.idText.clear();
    t.mediumText.clear();
  }
  if (header && hasManufacturer(info.kind))
    t.manufacturerLetters = manufacturerLetters(info.manufacturer);
  else
    t.manufacturerLetters.clear();
  t.applicationError = info.applicationError;
  t.applicationErrorText.clear();
  if (info.kind == TelegramKind::ApplicationError) {
    t.applicationErrorText = applicationErrorText(info.applicationError);
    // Bytes after the code are the meter's own detail: kept, not interpreted.
    if (info.applicationErrorLen > 1) {
      t.applicationErrorText += " (further bytes ";
      t.applicationErrorText +=
          toHex(f.subspan(info.applicationErrorPos + 1u, info.applicationErrorLen - 1u));
      t.applicationErrorText += ')';
    }
  }

  t.error.clear();
  if (*info.error) {
    t.error = info.error;
  } else if (info.kind == TelegramKind::Unsupported) {
    t.error = "CI $";
    t.error += kHexPairs[2 * std::size_t{info.ci}];
    t.error += kHexPairs[2 * std::size_t{info.ci} + 1];
    t.error += " not supported";
  }
  sizeRecords(t.records, records.size());
  for (std::size_t i = 0; i < records.size(); ++i)
    fillVariable(t.records[i], f, records[i]);
  if (info.errataRecord >= 0) {
    t.error = "record ";
    t.error += std::to_string(info.errataRecord + 1);
    t.error += ": ";
    t.error += t.records[static_cast<std::size_t>(info.errataRecord)].sterror;
  }
}

TSlave_MBus slaveFromTelegram(const DecodedTelegram& t) {
  TSlave_MBus s;
  s.Primary_Addresss = t.address;
  s.Secondary_Addresss = t.idText;
  s.Manufacture = t.manufacturer;
  s.Version = t.version;
  s.Medium = t.medium;
  s.Status = t.status;
  s.descManufacture = t.manufacturerLetters;
  s.descmedium = t.mediumText;
  s.description = t.manufacturerLetters;
  return s;
}

} // namespace tess::mbus
