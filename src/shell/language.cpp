#include "shell/language.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "shell/file_util.h"
#include "shell/text_util.h"

namespace tess {

extern const char* const kEnglishTexts[LanguageTable::kSize];

namespace {

const std::string kEmpty;
constexpr std::string_view kPilcrow = "\xc2\xb6";

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string decodeUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  const size_t n = bytes.size() / 2;
  auto unit = [&](size_t i) -> char16_t {
    const auto a = static_cast<unsigned char>(bytes[2 * i]);
    const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
    return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  for (size_t i = 0; i < n; ++i) {
    char32_t cp = unit(i);
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n) {
      const char32_t lo = unit(i + 1);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      } else {
        cp = 0xFFFD;
      }
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    appendUtf8(out, cp);
  }
  return out;
}

// Windows-1252 bytes 0x80..0x9F; the rest of the upper half equals Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

std::string decodeCp1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80)
      out += c;
    else if (b < 0xA0)
      appendUtf8(out, kCp1252High[b - 0x80]);
    else
      appendUtf8(out, b);
  }
  return out;
}

// Splits on CR LF, LF or a lone CR.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool parseEntryNumber(std::string_view text, int& out) {
  text = trim(text);
  if (text.empty()) return false;
  size_t pos = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    pos = 1;
  }
  long long value = 0;
  auto [ptr, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size() || pos == text.size()) return false;
  // A negative number names no entry (and negating the lowest one would overflow).
  if (negative && value != 0) return false;
  if (value < 0 || value >= LanguageTable::kSize) return false;
  out = static_cast<int>(value);
  return true;
}

} // namespace

std::string_view englishText(int index) {
  if (index < 0 || index >= LanguageTable::kSize) return {};
  return kEnglishTexts[index];
}

LanguageTable::LanguageTable() { fillDefault(); }

void LanguageTable::fillDefault() {
  for (int i = 0; i < kSize; ++i)
    m_texts[static_cast<size_t>(i)] = kEnglishTexts[i];
}

const std::string& LanguageTable::text(int index) const {
  if (index < 0 || index >= kSize) return kEmpty;
  return m_texts[static_cast<size_t>(index)];
}

void LanguageTable::set(int index, std::string text) {
  if (index >= 0 && index < kSize) m_texts[static_cast<size_t>(index)] = std::move(text);
}

void LanguageTable::applyLanguageFile(std::string_view bytes) {
  const std::string content = decodeTextFile(bytes);
  for (std::string_view raw : splitLines(content)) {
    const std::string_view line = trim(raw);
    if (line.substr(0, 3) != "STR") continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // The number runs from the fourth character up to the one before "=", which is dropped:
    // the file's form keeps one blank there.
    if (eq < 4) continue;
    int index = 0;
    if (!parseEntryNumber(line.substr(3, eq - 1 - 3), index)) continue;

    std::string_view text = trim(line.substr(eq + 1));
    if (text.empty()) continue;
    if (const size_t comment = text.find("/#/"); comment != std::string_view::npos) {
      text = trim(text.substr(0, comment));
      if (text.empty()) continue;
    }
    if (text.substr(0, kPilcrow.size()) == kPilcrow) text.remove_prefix(kPilcrow.size());
    if (const size_t mark = text.find(kPilcrow); mark != std::string_view::npos)
      text = text.substr(0, mark);
    set(index, std::string(text));
  }
}

bool LanguageTable::readLanguageFile(const std::filesystem::path& path) {
  std::string bytes;
  if (!readFileBytes(path, bytes)) return false;
  applyLanguageFile(bytes);
  return true;
}

std::string decodeTextFile(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
  if (bytes.substr(0, 2) == "\xFF\xFE") return decodeUtf16(bytes.substr(2), false);
  if (bytes.substr(0, 2) == "\xFE\xFF") return decodeUtf16(bytes.substr(2), true);
  if (isValidUtf8(bytes)) return std::string(bytes);
  return decodeCp1252(bytes);
}

bool isPlainLanguageName(const std::string& language) {
  if (language.empty() || language == "." || language == "..") return false;
  for (char c : language)
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

std::string loadLanguage(LanguageTable& table, const std::filesystem::path& languageDir,
                         const std::string& language) {
  table.fillDefault();
  if (isPlainLanguageName(language)) {
    const auto path = languageDir / (language + ".lng");
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec) && table.readLanguageFile(path)) return language;
  }
  const auto english = languageDir / "English.lng";
  std::error_code ec;
  if (std::filesystem::is_regular_file(english, ec)) table.readLanguageFile(english);
  return "English";
}

} // namespace tess
