#include "mbus/telegram_report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace tess::mbus {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Characters a JSON string cannot hold as they are: '"', '\\' and the control characters.
constexpr auto kNeedsEscape = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 0x20; ++c)
    t[static_cast<std::size_t>(c)] = true;
  t['"'] = t['\\'] = true;
  return t;
}();

// Eight characters at a time: whether any of them needs an escape in a JSON string.
bool anyNeedsEscape(std::uint64_t x) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  auto zeroByte = [&](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  return (zeroByte(x ^ (kOnes * '"')) | zeroByte(x ^ (kOnes * '\\')) |
          ((x - kOnes * 0x20) & ~x & kHigh)) != 0;
}

// The JSON writer's string copy runs for every text of every record: left as a call, its entry
// and exit cost as much as the copy.
#if defined(__GNUC__)
#define TESS_ALWAYS_INLINE [[gnu::always_inline]]
#elif defined(_MSC_VER)
#define TESS_ALWAYS_INLINE __forceinline
#else
#define TESS_ALWAYS_INLINE
#endif

// A JSON string with characters to escape, character by character; the end of what was written.
char* writeEscaped(char* p, std::string_view text) {
  *p++ = '"';
  for (const char ch : text) {
    const auto u = static_cast<unsigned char>(ch);
    if (!kNeedsEscape[u]) {
      *p++ = ch;
      continue;
    }
    *p++ = '\\';
    switch (u) {
    case '"': *p++ = '"'; break;
    case '\\': *p++ = '\\'; break;
    case '\n': *p++ = 'n'; break;
    case '\r': *p++ = 'r'; break;
    case '\t': *p++ = 't'; break;
    default:
      *p++ = 'u';
      *p++ = '0';
      *p++ = '0';
      *p++ = kHexDigits[u >> 4];
      *p++ = kHexDigits[u & 0x0F];
    }
  }
  *p++ = '"';
  return p;
}

// Writes through a pointer into room made beforehand: `reserve` before each piece (a header, a
// record) with a bound of what the piece can take, so that single writes need no checks.
class Writer {
public:
  explicit Writer(ReportBuffer& out) : m_out(out), m_p(out.room(0)) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() { done(); }

  // Room for n more characters; every write until the next reserve must fit in it.
  void reserve(std::size_t n) {
    m_out.commit(m_p);
    m_p = m_out.room(n);
  }
  // Commits what was written (also done at the end of the writer's life).
  void done() { m_out.commit(m_p); }

  Writer& operator<<(std::string_view text) {
    std::memcpy(m_p, text.data(), text.size());
    m_p += text.size();
    return *this;
  }
  Writer& operator<<(const std::string& text) { return *this << std::string_view(text); }
  Writer& operator<<(const char* text) { return *this << std::string_view(text); }
  Writer& operator<<(char c) {
    *m_p++ = c;
    return *this;
  }
  Writer& operator<<(std::uint64_t n) { return number(n); }
  Writer& operator<<(std::uint32_t n) { return number(n); }
  Writer& operator<<(int n) { return number(n); }
  Writer& operator<<(std::uint8_t n) { return number(static_cast<unsigned>(n)); }
  Writer& operator<<(std::uint16_t n) { return number(static_cast<unsigned>(n)); }

  Writer& hexByte(std::uint8_t b) {
    m_p[0] = kHexDigits[b >> 4];
    m_p[1] = kHexDigits[b & 0x0F];
    m_p += 2;
    return *this;
  }

  Writer& boolean(bool b) { return *this << (b ? std::string_view("true") : "false"); }

  // A JSON string: quotes, and escapes for '"', '\' and control characters. Takes at most
  // 2 + 6 x its length.
  TESS_ALWAYS_INLINE Writer& quoted(std::string_view text) {
    // Almost every text needs no escape: copied as it is checked, eight characters at a time,
    // and written again with escapes at the first one that needs them.
    char* p = m_p;
    *p++ = '"';
    const char* c = text.data();
    const std::size_t n = text.size();
    if (n >= 8) {
      std::uint64_t eight;
      // The last eight overlap the ones before: nothing is read or written past the end.
      for (std::size_t i = 0; i + 8 < n; i += 8) {
        std::memcpy(&eight, c + i, 8);
        if (anyNeedsEscape(eight)) return escaped(text);
        std::memcpy(p + i, &eight, 8);
      }
      std::memcpy(&eight, c + n - 8, 8);
      if (anyNeedsEscape(eight)) return escaped(text);
      std::memcpy(p + n - 8, &eight, 8);
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        if (kNeedsEscape[static_cast<unsigned char>(c[i])]) return escaped(text);
        p[i] = c[i];
      }
    }
    p += n;
    *p++ = '"';
    m_p = p;
    return *this;
  }

  Writer& quotedHexByte(std::uint8_t b) {
    m_p[0] = '"';
    m_p[1] = kHexDigits[b >> 4];
    m_p[2] = kHexDigits[b & 0x0F];
    m_p[3] = '"';
    m_p += 4;
    return *this;
  }

private:
  Writer& escaped(std::string_view text) {
    m_p = writeEscaped(m_p, text);
    return *this;
  }

  template <class N> Writer& number(N n) {
    m_p = std::to_chars(m_p, m_p + 24, n).ptr;
    return *this;
  }

  ReportBuffer& m_out;
  char* m_p;
};

// Room for a piece: its fixed text and numbers fit in kPieceRoom, its strings in six characters
// each (a JSON escape) plus their quotes.
constexpr std::size_t kPieceRoom = 1024;
template <class... S> std::size_t roomFor(const S&... strings) {
  return kPieceRoom + (... + (6 * std::string_view(strings).size() + 2));
}

bool showsVif(const TVariable_MBus& v) { return v.dif != 0x0F && v.dif != 0x1F; }

// A "$xx $yy " list without its last blank.
std::string_view listText(const std::string& list) {
  return std::string_view(list).substr(0, list.empty() ? 0 : list.size() - 1);
}

bool showsIdentification(const DecodedTelegram& t) {
  return t.headerRead && hasIdentification(t.kind);
}
bool showsManufacturer(const DecodedTelegram& t) { return t.headerRead && hasManufacturer(t.kind); }
bool showsAccessAndStatus(const DecodedTelegram& t) {
  return t.headerRead && hasAccessAndStatus(t.kind);
}

} // namespace

void appendTelegramText(ReportBuffer& out, const DecodedTelegram& t) {
  Writer w(out);
  w.reserve(
      roomFor(t.idText, t.manufacturerLetters, t.mediumText, t.applicationErrorText, t.error));
  // Header fields joined by " - ", only those the telegram carried.
  bool first = true;
  auto part = [&]() -> Writer& {
    if (!first) w << " - ";
    first = false;
    return w;
  };
  if (hasLinkFields(t.kind)) {
    part() << "Primary Address = " << t.address;
    part() << "CI = $";
    w.hexByte(t.ci);
  }
  if (showsIdentification(t)) part() << "Secondary Address = " << t.idText;
  if (showsManufacturer(t)) {
    part() << "Manufacturer = " << t.manufacturerLetters << '(' << t.manufacturer << ')';
    part() << "Version = " << t.version;
  }
  if (showsIdentification(t)) part() << "Type = " << t.mediumText;
  if (showsAccessAndStatus(t)) {
    part() << "Access Number = " << t.accessNumber;
    part() << "Status = $";
    w.hexByte(t.status);
  }
  if (t.moreRecords) part() << "More records follow";
  if (t.kind == TelegramKind::ApplicationError) {
    part() << "Application Error = $";
    w.hexByte(static_cast<std::uint8_t>(t.applicationError)) << ' ' << t.applicationErrorText;
  }
  if (!t.valid) part() << "Invalid telegram: " << t.error;
  w << '\n';

  for (std::size_t i = 0; i < t.records.size(); ++i) {
    const TVariable_MBus& v = t.records[i];
    w.reserve(roomFor(v.ValueStr, v.Description, v.FunctionFieldStr, v.DataFieldStr, v.DIFE_List,
                      v.VIFE_List, v.Data_Hex, v.sterror));
    w << "  " << static_cast<std::uint64_t>(i + 1) << ": Value = " << v.ValueStr
      << " - Type = " << v.Description << " (U" << v.device << 'S' << v.storage_number << 'T'
      << v.tarif << ") - " << v.FunctionFieldStr << " - " << v.DataFieldStr << " - DIF = $";
    w.hexByte(v.dif);
    if (showsVif(v)) {
      w << " - VIF = $";
      w.hexByte(v.vifvalue);
    }
    if (!v.DIFE_List.empty()) w << " - DIFE = " << listText(v.DIFE_List);
    if (!v.VIFE_List.empty()) w << " - VIFE = " << listText(v.VIFE_List);
    w << " - DATA = $" << v.Data_Hex;
    if (v.errata) w << " - ERROR: " << v.sterror;
    w << '\n';
  }
}

std::string telegramText(const DecodedTelegram& t) {
  ReportBuffer b;
  appendTelegramText(b, t);
  return std::string(b.view());
}

std::string slaveText(const TSlave_MBus& m) {
  ReportBuffer b;
  {
    Writer w(b);
    w.reserve(roomFor(m.Secondary_Addresss, m.descManufacture, m.descmedium));
    w << "Primary Address = " << m.Primary_Addresss
      << " - Secondary Address = " << m.Secondary_Addresss
      << " - Manufacturer = " << m.descManufacture << '(' << m.Manufacture
      << ") - Version = " << m.Version << " - Type = " << m.descmedium << '\n';
    for (const TVariable_MBus& v : m.List_Var) {
      w.reserve(roomFor(v.ValueStr, v.Description, v.sterror));
      w << "  Value = " << v.ValueStr << " - Type = " << v.Description << " (U" << v.device << 'S'
        << v.storage_number << 'T' << v.tarif << ')';
      if (v.errata) w << " - ERROR: " << v.sterror;
      w << '\n';
    }
  }
  return std::string(b.view());
}

void appendTelegramJson(ReportBuffer& out, const DecodedTelegram& t) {
  Writer w(out);
  w.reserve(
      roomFor(t.error, t.idText, t.manufacturerLetters, t.mediumText, t.applicationErrorText));
  w << "{\"valid\": ";
  w.boolean(t.valid) << ", \"error\": ";
  w.quoted(t.error);
  constexpr std::string_view kNull = "null";
  w << ", \"address\": ";
  if (hasLinkFields(t.kind))
    w << t.address << ", \"ci\": " << t.ci;
  else
    w << kNull << ", \"ci\": " << kNull;
  w << ", \"id\": ";
  if (showsIdentification(t))
    w.quoted(t.idText);
  else
    w << kNull;
  w << ", \"manufacturer\": ";
  if (showsManufacturer(t)) {
    w.quoted(t.manufacturerLetters)
        << ", \"manufacturer_code\": " << t.manufacturer << ", \"version\": " << t.version;
  } else {
    w << kNull << ", \"manufacturer_code\": " << kNull << ", \"version\": " << kNull;
  }
  w << ", \"medium\": ";
  if (showsIdentification(t)) {
    w << t.medium << ", \"medium_text\": ";
    w.quoted(t.mediumText);
  } else {
    w << kNull << ", \"medium_text\": " << kNull;
  }
  w << ", \"access_number\": ";
  if (showsAccessAndStatus(t))
    w << t.accessNumber << ", \"status\": " << t.status;
  else
    w << kNull << ", \"status\": " << kNull;
  w << ", \"more_records\": ";
  w.boolean(t.moreRecords);
  if (t.kind == TelegramKind::ApplicationError) {
    w << ", \"application_error\": " << t.applicationError << ", \"application_error_text\": ";
    w.quoted(t.applicationErrorText);
  }
  w << ", \"records\": [";
  for (std::size_t i = 0; i < t.records.size(); ++i) {
    const TVariable_MBus& v = t.records[i];
    w.reserve(roomFor(v.Data_Hex, v.ValueStr, v.Description, v.VIF_ASCII, v.DataFieldStr,
                      v.FunctionFieldStr, v.sterror));
    if (i) w << ", ";
    w << "{\"dif\": ";
    w.quotedHexByte(v.dif) << ", \"vif\": ";
    if (showsVif(v))
      w.quotedHexByte(v.vifvalue);
    else
      w << "\"\"";
    w << ", \"data_field\": " << v.dimension << ", \"function\": " << v.function_fild
      << ", \"storage\": " << v.storage_number << ", \"tariff\": " << v.tarif
      << ", \"subunit\": " << v.device << ", \"raw\": ";
    w.quoted(v.Data_Hex) << ", \"value\": ";
    w.quoted(v.ValueStr) << ", \"quantity\": ";
    w.quoted(v.Description) << ", \"unit\": ";
    w.quoted(v.VIF_ASCII) << ", \"data_field_text\": ";
    w.quoted(v.DataFieldStr) << ", \"function_text\": ";
    w.quoted(v.FunctionFieldStr) << ", \"type_index\": " << v.type_data
                                 << ", \"vife_index\": " << v.Type_Data_Vife << ", \"errata\": ";
    w.boolean(v.errata) << ", \"error\": ";
    w.quoted(v.sterror) << '}';
  }
  w.reserve(kPieceRoom);
  w << "]}";
}

std::string telegramJson(const DecodedTelegram& t) {
  ReportBuffer b;
  appendTelegramJson(b, t);
  return std::string(b.view());
}

void ReportBuffer::grow(std::size_t n) {
  const std::size_t capacity = std::max({m_capacity * 2, m_size + n, std::size_t{4096}});
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (m_size) std::memcpy(data.get(), m_data.get(), m_size);
  m_data = std::move(data);
  m_capacity = capacity;
}

} // namespace tess::mbus
