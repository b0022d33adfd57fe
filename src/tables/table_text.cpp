#include "tables/table_text.h"

#include <limits>

#include "shell/text_util.h"

namespace tess {

std::int32_t cellInt(std::string_view text, std::int32_t fallback) {
  // Most cells are a few plain digits (9 always fit in 32 bits).
  if (!text.empty() && text.size() <= 9) {
    std::int32_t plain = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      plain = plain * 10 + (text[i] - '0');
    if (i == text.size()) return plain;
  }
  const std::string_view t = trim(text);
  const auto v = parseInteger(t);
  if (!v) return fallback;
  const bool hex = t.find('$') != std::string_view::npos ||
                   t.find("0x") != std::string_view::npos || t.find("0X") != std::string_view::npos;
  if (hex) {
    // Hexadecimal text fills 32 bits: values up to 0xFFFFFFFF wrap like the platform's reading.
    const long long mag = *v < 0 ? -*v : *v;
    if (mag > 0xFFFFFFFFLL) return fallback;
    const auto bits = static_cast<std::uint32_t>(static_cast<unsigned long long>(*v) & 0xFFFFFFFFu);
    return static_cast<std::int32_t>(bits);
  }
  if (*v < std::numeric_limits<std::int32_t>::min() ||
      *v > std::numeric_limits<std::int32_t>::max())
    return fallback;
  return static_cast<std::int32_t>(*v);
}

IpSplit splitIpAddress(std::string_view text) {
  IpSplit out;
  if (text.empty()) return out;
  bool ok = true;
  std::string_view rest = text;
  for (int i = 0; i < 4; ++i) {
    std::string_view field;
    if (i < 3) {
      const size_t dot = rest.find('.');
      field = rest.substr(0, dot);
      rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    } else {
      field = rest;
    }
    const auto v = parseInteger(field);
    if (!v || *v < 0 || *v > 255) {
      out.bytes[static_cast<size_t>(i)] = 0;
      ok = false;
    } else {
      out.bytes[static_cast<size_t>(i)] = static_cast<std::uint8_t>(*v);
    }
  }
  out.valid = ok;
  return out;
}

bool isAlnumName(std::string_view text, bool lowerFirst) {
  if (text.empty()) return true;
  for (char c : text) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return !lowerFirst || (text[0] >= 'a' && text[0] <= 'z');
}

namespace {
thread_local CheckSpotScope* t_spotScope = nullptr;
} // namespace

CheckSpotScope::CheckSpotScope() : m_outer(t_spotScope) { t_spotScope = this; }

CheckSpotScope::~CheckSpotScope() { t_spotScope = m_outer; }

// A check returns as soon as it builds its message: the last one noted is the one shown.
void CheckSpotScope::note(int row, int column) { m_spot = {m_grid, row, column}; }

void setCheckSpotGrid(int grid) {
  if (t_spotScope) t_spotScope->setGrid(grid);
}

std::string rowMessage(const std::string& prefix, int row, const std::string& text, int column) {
  if (t_spotScope) t_spotScope->note(row, column);
  return prefix + std::to_string(row) + text;
}

} // namespace tess
