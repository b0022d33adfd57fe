#pragma once
// A record described once: every field's offset, width, source text and encoder in one row. One
// writer puts the bytes and, when tracing, the notes `explain` shows, so the two cannot disagree.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "compiler/byte_block.h"
#include "compiler/field_note.h"
#include "tables/list_file.h"

namespace tess {

enum class FieldShape : std::uint8_t {
  Number,        // little-endian
  Text,          // one byte per character, cut at the area's end
  TextKeepsZero, // the same, the area's last byte always 0
  Dotted,        // a number whose four bytes are shown as an address
};

// One field of a record read from a value of type In (a decoded list row, a meter, ...).
template <class In> struct FieldRow {
  std::uint16_t offset;
  std::uint16_t width;
  const char* source; // nullptr: reserved bytes, written but not explained
  std::uint64_t (*value)(const In&) = nullptr;
  FieldShape shape = FieldShape::Number;
  std::string_view (*text)(const In&) = nullptr;
  bool (*present)(const In&) = nullptr; // nullptr: always written; false: left as reset
  // The inverse of the encoder: sets the row's attributes from the field's number or text.
  // nullptr: the field is not read back (derived from others, reserved or constant).
  void (*decode)(std::uint64_t value, std::string_view text, ListRow& out) = nullptr;
};

// The same row with its decoder.
template <class In>
constexpr FieldRow<In> decodedBy(FieldRow<In> row,
                                 void (*decode)(std::uint64_t, std::string_view, ListRow&)) {
  row.decode = decode;
  return row;
}

template <class In>
constexpr FieldRow<In> numberRow(int offset, int width, const char* source,
                                 std::uint64_t (*value)(const In&),
                                 bool (*present)(const In&) = nullptr) {
  return {static_cast<std::uint16_t>(offset),
          static_cast<std::uint16_t>(width),
          source,
          value,
          FieldShape::Number,
          nullptr,
          present};
}
template <class In>
constexpr FieldRow<In> dottedRow(int offset, const char* source,
                                 std::uint64_t (*value)(const In&)) {
  return {static_cast<std::uint16_t>(offset), 4, source, value, FieldShape::Dotted};
}
template <class In>
constexpr FieldRow<In> textRow(int offset, int width, const char* source,
                               std::string_view (*text)(const In&), bool keepsZero = false) {
  return {static_cast<std::uint16_t>(offset),
          static_cast<std::uint16_t>(width),
          source,
          nullptr,
          keepsZero ? FieldShape::TextKeepsZero : FieldShape::Text,
          text};
}
// Zero bytes the record always writes and nobody reads.
template <class In> constexpr FieldRow<In> reservedRow(int offset, int width) {
  return {static_cast<std::uint16_t>(offset), static_cast<std::uint16_t>(width), nullptr,
          [](const In&) -> std::uint64_t { return 0; }};
}

// Where the notes of one record go; notes == nullptr when not tracing.
struct NoteSink {
  FieldNotes* notes = nullptr;
  std::string where; // "SNMP_Trap.xml row 3 (SNMP_Trap_Read)": put before each row's source
  int slot = -1;
};

// The note of a field just written at [at, at + width) of block.
FieldNote fieldNote(const Bytes& block, std::size_t at, std::size_t width, std::string source);

// A four-byte address a.b.c.d stored with a in the lowest byte.
constexpr std::uint64_t dottedValue(const std::uint8_t (&octets)[4]) {
  return octets[0] | (std::uint64_t{octets[1]} << 8) | (std::uint64_t{octets[2]} << 16) |
         (std::uint64_t{octets[3]} << 24);
}

// Writes the rows at offset `at` of the block; notes name `sink.where` and each row's source.
template <class In>
void writeRecord(Bytes& block, std::size_t at, std::span<const FieldRow<In>> rows, const In& in,
                 const NoteSink& sink = {}) {
  const std::size_t firstNote = sink.notes ? sink.notes->size() : 0;
  for (const FieldRow<In>& row : rows) {
    if (row.present && !row.present(in)) continue;
    const std::size_t offset = at + row.offset;
    switch (row.shape) {
    case FieldShape::Text: putText(block, offset, row.width, row.text(in)); break;
    case FieldShape::TextKeepsZero:
      requireInside(block, offset, row.width);
      putText(block, offset, row.width - 1u, row.text(in));
      block[offset + row.width - 1u] = 0;
      break;
    default: putLe(block, offset, row.width, row.value(in)); break;
    }
    if (!sink.notes || !row.source) continue;
    FieldNote n =
        fieldNote(block, offset, row.width,
                  sink.where.empty() ? std::string(row.source) : sink.where + " " + row.source);
    n.text = row.shape == FieldShape::Text || row.shape == FieldShape::TextKeepsZero;
    n.dotted = row.shape == FieldShape::Dotted;
    n.slot = sink.slot;
    sink.notes->push_back(std::move(n));
  }
  // Rows run in reading order (the first fault found is the one reported); notes go by offset.
  if (sink.notes)
    std::stable_sort(sink.notes->begin() + static_cast<std::ptrdiff_t>(firstNote),
                     sink.notes->end(),
                     [](const FieldNote& a, const FieldNote& b) { return a.offset < b.offset; });
}

// Reads the record at offset `at` back into a list row: every row with a decoder, in order, from
// the same offsets and widths the writer used. Text areas end at their first zero byte.
template <class In>
void readRecord(std::span<const std::uint8_t> block, std::size_t at,
                std::span<const FieldRow<In>> rows, ListRow& out) {
  for (const FieldRow<In>& row : rows) {
    if (!row.decode) continue;
    const std::size_t offset = at + row.offset;
    if (offset > block.size() || row.width > block.size() - offset) continue;
    const auto* first = block.data() + offset;
    if (row.shape == FieldShape::Text || row.shape == FieldShape::TextKeepsZero) {
      std::size_t length = 0;
      while (length < row.width && first[length] != 0)
        ++length;
      row.decode(0, std::string_view(reinterpret_cast<const char*>(first), length), out);
    } else {
      std::uint64_t value = 0;
      for (std::size_t i = row.width; i-- > 0;)
        value = (value << 8) | first[i];
      row.decode(value, {}, out);
    }
  }
}

template <class In, std::size_t N>
void readRecord(std::span<const std::uint8_t> block, std::size_t at, const FieldRow<In> (&rows)[N],
                ListRow& out) {
  readRecord(block, at, std::span<const FieldRow<In>>(rows), out);
}

// Decoders shared by the tables: the number in decimal, a check box from one bit.
template <const char* Attribute>
void decodeNumber(std::uint64_t value, std::string_view, ListRow& out) {
  out.set(Attribute, std::to_string(value));
}
template <const char* Attribute>
void decodeText(std::uint64_t, std::string_view text, ListRow& out) {
  out.set(Attribute, std::string(text));
}

template <class In, std::size_t N>
void writeRecord(Bytes& block, std::size_t at, const FieldRow<In> (&rows)[N], const In& in,
                 const NoteSink& sink = {}) {
  writeRecord(block, at, std::span<const FieldRow<In>>(rows), in, sink);
}

} // namespace tess
