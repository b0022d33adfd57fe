/*
 * Converts and checks text byte by byte, without using the locale: case folding touches ASCII
 * letters only, and UTF-8 is validated by hand. parseInteger is the centre of the number helpers:
 * toIntDef adds a default to it, and isOutOfRangeInteger and integerRefusal explain its refusals.
 * The two output functions differ on bad bytes: jsonQuote turns a byte that is not UTF-8 into an
 * escape, while xmlText copies it unchanged.
 */
#include "shell/text_util.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "shell/messages.h"

namespace tess {

// The result is a view into the caller's bytes and lives no longer than they do. The cast matters
// where char is signed: UTF-8 bytes from 0x80 up would be negative and get trimmed as blanks.
std::string_view trim(std::string_view text) {
  size_t b = 0;
  size_t e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 0x20)
    ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20)
    --e;
  return text.substr(b, e - b);
}

std::string trimmed(std::string_view text) { return std::string(trim(text)); }

std::string toUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (up(a[i]) != up(b[i])) return false;
  return true;
}

bool isValidUtf8(std::string_view bytes) {
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    size_t len = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(bytes[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Each code point must use its shortest form: C0 80 decodes to 0 in two bytes and is refused,
    // as are surrogates and values above 10FFFF.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

std::optional<long long> parseInteger(std::string_view text) {
  // Most cells are a few plain digits: read at once (18 digits always fit).
  if (!text.empty() && text.size() <= 18) {
    unsigned long long plain = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      plain = plain * 10 + static_cast<unsigned long long>(text[i] - '0');
    // Any other character, such as a sign, blank or prefix, leaves the loop early and sends the
    // untouched text through the full rules below.
    if (i == text.size()) return static_cast<long long>(plain);
  }
  text = trim(text);
  if (text.empty()) return std::nullopt;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // The prefix follows the sign, so "-$1F" gives -31. A bare "0x" is too short to count as a
  // prefix and fails as a decimal at the "x".
  if (!text.empty() && text[0] == '$') {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  unsigned long long value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // from_chars stops at the first character it cannot use, so "12a" yields 12 with no error; only
  // the end pointer shows the leftover. Reading into an unsigned type also makes a second minus
  // sign fail.
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  // The magnitude must fit a signed value before the cast, and the negation below then cannot
  // overflow.
  if (value > static_cast<unsigned long long>(INT64_MAX)) return std::nullopt;
  const auto v = static_cast<long long>(value);
  return negative ? -v : v;
}

long long toIntDef(std::string_view text, long long fallback) {
  return parseInteger(text).value_or(fallback);
}

// Strips blanks, sign and prefix exactly as parseInteger does, so both must change together. Once
// only valid digits remain, a refusal can only mean size: "99999999999999999999" gives true, "12a"
// gives false.
bool isOutOfRangeInteger(std::string_view text) {
  text = trim(text);
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  bool hex = false;
  if (!text.empty() && text[0] == '$') {
    hex = true;
    text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    hex = true;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  const bool digits = std::all_of(text.begin(), text.end(), [hex](char c) {
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
  });
  return digits && !parseInteger(text).has_value();
}

const char* integerRefusal(std::string_view text) {
  return isOutOfRangeInteger(text) ? msg::kIntegerOutOfRange : msg::kNotAnInteger;
}

std::string textPlace(std::string_view text, std::ptrdiff_t offset) {
  const std::size_t end =
      std::min(text.size(), static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0)));
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < end; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++line;
      column = 1;
    } else if ((c & 0xC0) != 0x80) {
      // UTF-8 continuation bytes are skipped, so a character of several bytes advances the column
      // once.
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The index runs one past the last character so that the final part is stored too. Empty parts
  // are kept: "a,,b" gives three, and an empty text gives one empty part.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      parts.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

namespace {

// Length of the valid UTF-8 sequence at text[i]; 0 when the bytes there are not one.
std::size_t utf8Length(std::string_view text, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = b(i);
  // C0 and C1 could only start overlong forms, and bytes above F4 only code points out of range,
  // so they get length 0. The caller must pass an index inside the text.
  std::size_t n = c < 0x80                 ? 1
                  : c >= 0xC2 && c <= 0xDF ? 2
                  : c >= 0xE0 && c <= 0xEF ? 3
                  : c >= 0xF0 && c <= 0xF4 ? 4
                                           : 0;
  if (n == 0 || i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  // Overlong forms, surrogates and code points past U+10FFFF.
  if ((c == 0xE0 && b(i + 1) < 0xA0) || (c == 0xED && b(i + 1) > 0x9F) ||
      (c == 0xF0 && b(i + 1) < 0x90) || (c == 0xF4 && b(i + 1) > 0x8F))
    return 0;
  return n;
}

} // namespace

std::string jsonQuote(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
      if (static_cast<unsigned char>(c) < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
        out += buf;
      } else if (const std::size_t n = utf8Length(text, i); n > 0) {
        out.append(text.substr(i, n));
        // The index already stands behind the whole sequence, so the increment after the switch
        // must be skipped.
        i += n;
        continue;
      } else {
        // Not UTF-8: the byte is read as the 8-bit code page's character of that number.
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x",
                      static_cast<unsigned>(static_cast<unsigned char>(c)));
        out += buf;
      }
    }
    ++i;
  }
  return out + "\"";
}

std::string xmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    // Dropping the carriage return turns CR LF line ends into plain line feeds.
    case '\r': break;
    default:
      // Control characters are not allowed in XML; a file may still hold them.
      if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t')
        out += ' ';
      else
        out += c;
    }
  }
  return out;
}

} // namespace tess
