/*
 * Writes a grid as semicolon-separated text and converts UTF-8 to single-byte Windows-1252. The
 * two steps are separate: csvText keeps the encoding of its input, and toWindows1252 can lose
 * characters.
 */
#include "tables/csv_export.h"

#include <array>

namespace tess {

std::string csvCell(const std::string& text) {
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string csvText(const GridDef& grid, const GridData& data,
                    const std::vector<std::string>& captions, const std::vector<bool>& hidden) {
  // A column beyond the end of the hidden list counts as visible.
  auto visible = [&](size_t c) { return c >= hidden.size() || !hidden[c]; };
  std::string out;
  for (size_t c = 0; c < grid.columns.size(); ++c)
    if (visible(c)) out += csvCell(c < captions.size() ? captions[c] : std::string()) + ";";
  out += "\r\n";
  const int end = tableEnd(grid, data);
  for (int r = 1; r < end; ++r) {
    // Row numbers start at 1 but the vector at 0. Each row must hold a cell for each grid column.
    for (size_t c = 0; c < grid.columns.size(); ++c)
      if (visible(c)) out += csvCell(data.rows[r - 1][c]) + ";";
    out += "\r\n";
  }
  return out;
}

std::string toWindows1252(const std::string& utf8) {
  // Code points 0x80..0x9F of Windows-1252 (0 = unused).
  static constexpr std::array<char32_t, 32> kHigh = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    char32_t cp = 0;
    size_t len = 1;
    if (c < 0x80)
      cp = c;
    else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      out += '?';
      ++i;
      continue;
    }
    // A sequence cut off by the end of the text becomes one "?".
    if (i + len > utf8.size()) {
      out += '?';
      break;
    }
    // The bytes E2 82 AC give 0x2, then 0x82, then 0x20AC, which is the first table slot and so
    // byte 0x80.
    for (size_t k = 1; k < len; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += len;
    // In these ranges the byte equals the code point.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    char mapped = '?';
    for (size_t k = 0; k < kHigh.size(); ++k)
      if (kHigh[k] != 0 && kHigh[k] == cp) mapped = static_cast<char>(0x80 + k);
    out += mapped;
  }
  return out;
}

} // namespace tess
