/*
 * Applies the fields a table sets in the parameter blocks and does the slower half of reading
 * list-file attributes. The inline readers in the header take plainly written numbers themselves
 * and pass the rest on to parseInteger here. Strict reads end in fail, which throws a TableError
 * naming file, section and row; lenient ones return the caller's default.
 */
#include "compiler/table_support.h"

#include <optional>

#include "compiler/messages.h"
#include "shell/text_util.h"

namespace tess {

void applyPatches(Bytes& block, ParamBlock kind, const BlockPatches& patches) {
  for (const BlockPatch& p : patches) {
    if (p.block != kind) continue;
    switch (p.width) {
    case 1: putU8(block, p.offset, p.value); break;
    case 2: putU16(block, p.offset, p.value); break;
    case 4: putU32(block, p.offset, p.value); break;
    // Here the length comes from p.bytes, not from width. The range check has to come first
    // because std::copy does not check its target.
    default:
      requireInside(block, p.offset, p.bytes.size());
      std::copy(p.bytes.begin(), p.bytes.end(),
                block.begin() + static_cast<std::ptrdiff_t>(p.offset));
    }
  }
}

// Must never return: callers dereference a pointer or an optional right after the test that leads
// here.
void RowReader::fail(std::string_view name, const std::string& why) const {
  throw TableError(msg::rowAttributeError(std::string(m_file), std::string(m_section), m_row,
                                          std::string(name), why));
}

void RowReader::outOfField(std::string_view name, long long value, long long max) const {
  fail(name, msg::doesNotFitField(value, max));
}

long long RowReader::requiredSlow(std::string_view name, const std::string_view* text) const {
  if (!text) fail(name, msg::kAttributeMissingWord);
  const auto v = parseInteger(*text);
  if (!v) fail(name, "'" + std::string(*text) + "' " + integerRefusal(*text));
  return *v;
}

// Only missing or unreadable text gives the fallback. With fieldOr and 8 bits, "abc" yields the
// default while "300" still throws.
long long RowReader::optional(std::string_view name, long long fallback) const {
  const std::string_view* text = m_data.find(name);
  if (!text) return fallback;
  long long v = 0;
  if (plainNumber(*text, v)) return v;
  return parseInteger(*text).value_or(fallback);
}

// Uses the same two readings as required, so true means that required will not throw.
bool RowReader::isNumber(std::string_view name) const {
  const std::string_view* text = m_data.find(name);
  long long v = 0;
  return text && (plainNumber(*text, v) || parseInteger(*text).has_value());
}

bool RowReader::isTrimmed(std::string_view text, std::string_view upperText) {
  return equalsIgnoreCase(trim(text), upperText);
}

std::uint32_t RowReader::ipv4(std::string_view name, bool clampParts) const {
  const std::string_view* found = m_data.find(name);
  if (!found) fail(name, msg::kAttributeMissingWord);
  const std::string_view text = *found;
  // Four plain decimal parts, as the dialogs write addresses, are read here directly.
  {
    std::uint32_t value = 0;
    std::size_t i = 0;
    int parts = 0;
    bool plain = true;
    while (plain && parts < 4) {
      std::uint32_t octet = 0;
      const std::size_t start = i;
      // At most three digits are taken, so a longer part fails the dot test below and goes to the
      // full reading.
      while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3)
        octet = octet * 10 + static_cast<std::uint32_t>(text[i++] - '0');
      plain = i > start && (i == text.size() || text[i] == '.') && octet <= 255;
      value = (value << 8) | octet;
      ++parts;
      if (plain && parts < 4) plain = i < text.size() && text[i++] == '.';
    }
    if (plain && i == text.size()) return value;
  }
  std::string_view rest = trim(text);
  std::string_view parts[4];
  std::size_t count = 0;
  for (;;) {
    const std::size_t dot = rest.find('.');
    // Reached with four parts only when a dot followed the fourth.
    if (count == 4) {
      count = 5; // more than four parts
      break;
    }
    parts[count++] = rest.substr(0, dot);
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  if (count != 4) fail(name, msg::notFourNumbers(std::string(text)));
  std::uint32_t value = 0;
  for (std::string_view part : parts) {
    const auto v = parseInteger(part);
    if (!v) fail(name, msg::notAnIntegerValue(std::string(part)));
    // A part of 300 becomes 0 with clampParts and 44 (its low byte) without.
    const long long octet = (*v < 0 || *v > 255) ? (clampParts ? 0 : (*v & 0xFF)) : *v;
    value = (value << 8) | static_cast<std::uint32_t>(octet);
  }
  return value;
}

std::string RowReader::where() const { return rowWhere(m_file, m_section, m_row); }

std::string rowWhere(std::string_view file, std::string_view section, int row) {
  std::string out(file);
  out += " row " + std::to_string(row);
  if (!section.empty()) out += " (" + std::string(section) + ")";
  return out;
}

// The row's description is built only when notes are wanted, which spares an untraced build the
// string work.
NoteSink rowSink(FieldNotes* notes, const RowReader& row, std::size_t slot) {
  if (!notes) return {};
  return {notes, row.where(), static_cast<int>(slot)};
}

std::span<const ListDocument::Row> sectionRows(const ListDocument* file, std::string_view section) {
  return file ? file->rows(section) : std::span<const ListDocument::Row>();
}

std::string dottedHighFirst(std::uint64_t value) {
  return std::to_string((value >> 24) & 0xFF) + "." + std::to_string((value >> 16) & 0xFF) + "." +
         std::to_string((value >> 8) & 0xFF) + "." + std::to_string(value & 0xFF);
}

} // namespace tess
