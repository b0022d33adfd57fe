#include "mbus/mbus_decoder.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "mbus/mbus_frames.h"

namespace tess::mbus {
namespace {

constexpr int kMaxExtensions = 10;
constexpr std::size_t kHeaderEnd = 19; // first record byte of a variable data structure
constexpr std::array<const char*, 8> kWeekdays{"",          "Monday ", "Tuesday ",  "Wednesday ",
                                               "Thursday ", "Friday ", "Saturday ", "Sunday "};

// ---- numbers ----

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

double ieeeDouble(std::span<const std::uint8_t> d) {
  const std::uint64_t bits = littleEndian(d);
  double f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

bool isTimePointLength(std::size_t n) { return n == 2 || n == 3 || n == 4 || n == 6; }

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
  auto number = [&](double n) {
    r.kind = ValueKind::Number;
    r.number = exponent ? powerOfTen(n, exponent) : n;
  };
  const int df = r.dataField;
  if (r.entry && r.entry->form == ValueForm::TimePoint && df != 13 && (df < 9 || df > 14) &&
      isTimePointLength(d.size())) {
    r.kind = ValueKind::TimePoint;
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
  case 7: number(static_cast<double>(signedLittleEndian(d))); return;
  case 5: number(ieeeFloat(d)); return;
  case 9:
  case 10:
  case 11:
  case 12:
  case 14: {
    r.isBcd = true;
    double n = 0;
    if (bcdValue(d, false, n))
      number(n);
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
      number(n);
    else
      setError(r, RecordError::DataType);
  } else if (lvar <= 0xEF) {
    if (!d.empty() && d.size() <= 8)
      number(static_cast<double>(littleEndian(d)));
    else
      r.kind = ValueKind::Hex;
  } else if (lvar <= 0xFA) {
    if (d.size() == 4)
      number(ieeeFloat(d));
    else if (d.size() == 8)
      number(ieeeDouble(d));
    else
      setError(r, RecordError::DataType);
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
    else if (l <= 0xFA)
      length = l - 0xF0;
    else
      length = -1;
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
  interpret(f.subspan(r.dataPos, r.dataLen), r, correction);
  return true;
}

// Fixed data structure (CI 0x73 / 0x77): identification, access number, status, medium and
// units, two counters.
bool parseFixed(std::span<const std::uint8_t> f, TelegramInfo& t,
                std::vector<RecordInfo>& records) {
  if (f.size() < 7 + 16 + 2) {
    t.valid = false;
    t.error = "fixed data structure too short";
    return false;
  }
  t.fixedStructure = true;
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
  return true;
}

// ---- texts ----

void appendListBytes(std::string& list, std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (std::uint8_t b : bytes) {
    list += '$';
    list += kDigits[b >> 4];
    list += kDigits[b & 0x0F];
    list += ' ';
  }
}

std::string twoDigits(int v) {
  if (v >= 0 && v < 100) return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
  return std::to_string(v);
}

std::string printable(std::span<const std::uint8_t> reversedChars) {
  std::string s(reversedChars.rbegin(), reversedChars.rend());
  for (char& ch : s)
    if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E) ch = '.';
  return s;
}

// Date and time types G (2 bytes), J (3), F (4) and I (6).
void timePointTexts(std::span<const std::uint8_t> d, TVariable_MBus& v) {
  auto year = [](std::uint8_t lowByte, std::uint8_t highByte) {
    return 2000 + (((lowByte & 0xE0) >> 5) | ((highByte & 0xF0) >> 1));
  };
  auto date = [&](std::size_t i) {
    return twoDigits(d[i] & 0x1F) + "/" + twoDigits(d[i + 1] & 0x0F) + "/" +
           twoDigits(year(d[i], d[i + 1]));
  };
  switch (d.size()) {
  case 2:
    v.datagiorno = date(0);
    v.ValueStr = v.datagiorno;
    break;
  case 3:
    v.tempo = twoDigits(d[2] & 0x1F) + ":" + twoDigits(d[1] & 0x3F) + ":" + twoDigits(d[0] & 0x3F);
    v.ValueStr = v.tempo;
    break;
  case 4:
    v.datagiorno = date(2);
    v.tempo = twoDigits(d[1] & 0x1F) + ":" + twoDigits(d[0] & 0x3F);
    v.ValueStr = v.datagiorno + " " + v.tempo;
    break;
  case 6:
    v.datagiorno = date(3);
    v.tempo = twoDigits(d[2] & 0x1F) + ":" + twoDigits(d[1] & 0x3F) + ":" + twoDigits(d[0] & 0x3F);
    v.ValueStr = std::string(kWeekdays[(d[2] >> 5) & 0x07]) + v.datagiorno + " " + v.tempo;
    break;
  default: break;
  }
}

const char* errorText(RecordError e) {
  switch (e) {
  case RecordError::None: return "";
  case RecordError::DataType: return kErrorDataType;
  case RecordError::NotDecodable: return kErrorNotDecodable;
  case RecordError::ManufacturerData: return kErrorManufacturerData;
  }
  return "";
}

std::string quantityText(std::span<const std::uint8_t> f, const RecordInfo& r) {
  if (r.manufacturerData) return kManufacturerDataText;
  if (r.fixedCounter) {
    const std::uint8_t unit = f[12 + static_cast<std::size_t>(r.fixedCounter)] & 0x3F;
    return "Counter " + std::to_string(r.fixedCounter) + " (unit code $" +
           toHex(std::span(&unit, 1)) + ")";
  }
  if (!r.vifRead) return "";
  const std::uint8_t code = r.vif & 0x7F;
  if (code == 0x7C) return printable(f.subspan(r.asciiPos, r.asciiLen));
  if (!r.entry) return primaryVif(r.vif).quantity;
  if (code == 0x6D && r.kind == ValueKind::TimePoint) {
    if (r.dataLen == 6) return "Time Point Date and Time (Type I)";
    if (r.dataLen == 3) return "Time Point Time (Type J)";
  }
  return r.entry->quantity;
}

// Fills a record in place (the record is large: moving it costs as much as filling it).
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
  appendListBytes(v.DIFE_List, f.subspan(r.difePos, static_cast<std::size_t>(r.numDife)));
  appendListBytes(v.VIFE_List, f.subspan(r.vifePos, static_cast<std::size_t>(r.numVife)));
  const auto data = f.subspan(r.dataPos, r.dataLen);
  v.raw.assign(data.begin(), data.end());
  v.nbyte = static_cast<int>(data.size());
  v.Data_Hex = toHex(data, "");
  const std::uint64_t le = littleEndian(data);
  v.dato_A = static_cast<std::uint32_t>(le);
  v.dato_B = static_cast<std::uint32_t>(le >> 32);
  if (r.asciiLen) v.VIF_ASCII = printable(f.subspan(r.asciiPos, r.asciiLen));
  v.Desc_Type_Data = quantityText(f, r);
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
  switch (r.kind) {
  case ValueKind::None: break;
  case ValueKind::Number:
    v.hasNumber = true;
    v.numericValue = r.number;
    v.ValueStr = formatNumber(r.number);
    break;
  case ValueKind::Text: v.ValueStr = printable(data); break;
  case ValueKind::Hex: v.ValueStr = toHex(data, ""); break;
  case ValueKind::TimePoint: timePointTexts(data, v); break;
  }
  if (r.manufacturerData) v.ValueStr = toHex(data, "");
  v.errata = r.error != RecordError::None;
  v.sterror = errorText(r.error);
}

} // namespace

bool parseTelegram(std::span<const std::uint8_t> f, TelegramInfo& t,
                   std::vector<RecordInfo>& records) {
  t = TelegramInfo{};
  records.clear();
  if (!isValidLongTelegram(f)) {
    t.error = f.size() < kMinLongTelegram
                  ? "answer too short for a telegram"
                  : "not a valid long frame (start, length, stop byte or checksum)";
    return false;
  }
  t.valid = true;
  t.address = f[5];
  t.ci = f[6];
  if (t.ci == 0x73 || t.ci == 0x77) return parseFixed(f, t, records);
  t.idNumber = static_cast<std::uint32_t>(littleEndian(f.subspan(7, 4)));
  t.manufacturer = static_cast<std::uint16_t>(f[11] | f[12] << 8);
  t.version = f[13];
  t.medium = f[14];
  t.accessNumber = f[15];
  t.status = f[16];
  t.signature = static_cast<std::uint16_t>(f[17] | f[18] << 8);

  const std::size_t end = f.size() - 2;
  std::size_t pos = kHeaderEnd;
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
    if (!parseRecord(f, pos, end, dif, r)) break;
  }
  return true;
}

std::string identificationText(std::uint32_t id) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  bool leading = true;
  for (int shift = 28; shift >= 0; shift -= 4) {
    const unsigned digit = (id >> shift) & 0x0F;
    if (leading && digit == 0 && shift > 4) continue; // at least two digits
    leading = false;
    s += kDigits[digit];
  }
  return s;
}

std::string formatNumber(double value) {
  if (value == 0) return "0";
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  return std::string(buf, result.ptr);
}

DecodedTelegram decodeTelegram(std::span<const std::uint8_t> f) {
  DecodedTelegram t;
  decodeTelegramInto(f, t);
  return t;
}

void decodeTelegramInto(std::span<const std::uint8_t> f, DecodedTelegram& t) {
  static const TVariable_MBus kFresh;
  thread_local TelegramInfo info;
  thread_local std::vector<RecordInfo> records;
  t.valid = false;
  t.error.clear();
  t.idText.clear();
  t.manufacturerLetters.clear();
  t.mediumText.clear();
  t.address = t.ci = t.version = t.medium = t.accessNumber = t.status = 0;
  t.idNumber = 0;
  t.manufacturer = t.signature = 0;
  t.moreRecords = false;
  if (!parseTelegram(f, info, records)) {
    t.records.clear();
    t.error = info.error;
    return;
  }
  t.valid = true;
  t.address = info.address;
  t.ci = info.ci;
  t.idNumber = info.idNumber;
  t.idText = identificationText(info.idNumber);
  t.manufacturer = info.manufacturer;
  t.manufacturerLetters = manufacturerLetters(info.manufacturer);
  t.version = info.version;
  t.medium = info.medium;
  t.mediumText = mediumText(info.medium);
  t.accessNumber = info.accessNumber;
  t.status = info.status;
  t.signature = info.signature;
  t.moreRecords = info.moreRecords;
  // Shrinking keeps the records' buffers; a record is reset by copy-assigning a fresh one, which
  // empties its strings without giving their storage back.
  if (t.records.size() > records.size()) t.records.resize(records.size());
  t.records.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i < t.records.size()) t.records[i] = kFresh;
    else t.records.emplace_back();
    fillVariable(t.records[i], f, records[i]);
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
