/*
 * Turns UTF-8 lines into the bytes of a description file, or into a message saying why that cannot
 * be done. Conversion runs in three steps: the whole text is checked as UTF-8, nextCodePoint cuts
 * it into code points, and windows1252Byte maps each one to a byte. eightBitFile puts a
 * control-character test in front of this and CR LF behind each line, while checkQuotedText
 * applies similar tests to one piece of text and returns only a message. The hexadecimal and clock
 * helpers stand apart from that path.
 */
#include "describe/description_text.h"

#include "compiler/configuration_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "shell/text_util.h"

namespace tess {

std::string describeRefusal(const Configuration& config, const LanguageTable* lang) {
  static const LanguageTable english;
  return firstConfigurationFailure(config, lang ? *lang : english);
}
namespace {

// Windows-1252 bytes 0x80..0x9F and the characters they stand for (0 = unassigned).
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Decodes one UTF-8 sequence at text[i]; false on a malformed one.
bool nextCodePoint(std::string_view text, size_t& i, char32_t& cp) {
  // The lead byte gives the count of continuation bytes, each of which adds six bits. The euro
  // sign E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
  const auto b0 = static_cast<unsigned char>(text[i]);
  int extra = 0;
  if (b0 < 0x80) {
    cp = b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    cp = b0 & 0x1F;
    extra = 1;
  } else if ((b0 & 0xF0) == 0xE0) {
    cp = b0 & 0x0F;
    extra = 2;
  } else if ((b0 & 0xF8) == 0xF0) {
    cp = b0 & 0x07;
    extra = 3;
  } else {
    return false;
  }
  // i + extra is the position of the last continuation byte, so a sequence cut off by the end of
  // the text fails before anything past it is read.
  if (i + static_cast<size_t>(extra) >= text.size()) return false;
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
    if ((b & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The position moves only after a complete sequence; on failure i still points at the lead byte.
  i += static_cast<size_t>(extra) + 1;
  return true;
}

std::optional<unsigned char> windows1252Byte(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
  // Code points 0x80 to 0x9F also land here and match no entry, so they are refused. An en dash,
  // 0x2013, sits at position 22 and becomes 0x96.
  for (int k = 0; k < 32; ++k)
    if (kHighControls[k] != 0 && kHighControls[k] == cp)
      return static_cast<unsigned char>(0x80 + k);
  return std::nullopt;
}

} // namespace

std::string joinCrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

std::optional<std::string> toWindows1252(std::string_view utf8) {
  if (!isValidUtf8(utf8)) return std::nullopt;
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = 0;
    if (!nextCodePoint(utf8, i, cp)) return std::nullopt;
    const auto byte = windows1252Byte(cp);
    if (!byte) return std::nullopt;
    out += static_cast<char>(*byte);
  }
  return out;
}

DescribeResult eightBitFile(const std::vector<std::string>& lines) {
  DescribeResult result;
  for (size_t n = 0; n < lines.size(); ++n) {
    // Tested before the conversion because toWindows1252 passes control characters through
    // unchanged, and a line break inside a line would shift every line after it.
    for (char ch : lines[n])
      if ((static_cast<unsigned char>(ch) < 0x20 && ch != '\t') || ch == 0x7F)
        return DescribeResult::failure("Line " + std::to_string(n + 1) +
                                       " would hold a line break or another control character.");
    const auto line = toWindows1252(lines[n]);
    if (!line)
      return DescribeResult::failure(
          "Line " + std::to_string(n + 1) +
          " holds a character that the 8-bit code page cannot write: " + lines[n]);
    result.bytes += *line;
    result.bytes += "\r\n";
  }
  return result;
}

std::string checkQuotedText(std::string_view text, const std::string& what) {
  for (char ch : text) {
    // The quote is looked for along with the control characters; unlike in eightBitFile, a tab is
    // refused here too.
    if (ch == '"') return what + " must not contain a double quote (\"): " + std::string(text);
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
      return what + " must not contain a line break or another control character.";
  }
  if (!toWindows1252(text))
    return what + " holds a character that the 8-bit code page cannot write: " + std::string(text);
  return {};
}

std::string hexUpper(unsigned long long value, int width) {
  // The width is a minimum: 10 gives "0A" with width 2 and "A" with width 0, and longer values
  // keep all their digits.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*llX", width, value);
  return buf;
}

LocalDateTime localNow() {
  // Standard C calls on every platform; only the window's thread asks for the time.
  auto fields = [](const std::tm* t) {
    // std::tm counts years from 1900 and months from 0. The fields are copied out at once because
    // gmtime and localtime return shared storage.
    return LocalDateTime{t->tm_year + 1900, t->tm_mon + 1, t->tm_mday, t->tm_hour, t->tm_min};
  };
  // SOURCE_DATE_EPOCH (seconds, UTC) fixes the dates written into files, so that generated files
  // can be reproduced and compared.
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    const std::time_t t = static_cast<std::time_t>(seconds);
    // Trailing characters or a negative number make the variable count as unset, and the local
    // clock is used instead.
    if (*end == '\0' && seconds >= 0)
      if (const std::tm* utc = std::gmtime(&t)) return fields(utc);
  }
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  return local ? fields(local) : LocalDateTime{1970, 1, 1, 0, 0};
}

} // namespace tess
