#pragma once
// Shared pieces of the table serializers: byte writers, the count and address fields a table sets
// in the parameter blocks, and strict or lenient reading of list-file attributes.

#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/byte_block.h"
#include "compiler/record_rows.h"
#include "tables/list_document.h"

namespace tess {

// Fills count bytes with value; writing outside the block throws. Inline: tables reset thousands
// of slots.
inline void fill(Bytes& block, std::size_t offset, std::size_t count, std::uint8_t value) {
  requireInside(block, offset, count);
  std::fill_n(block.begin() + static_cast<std::ptrdiff_t>(offset), count, value);
}

enum class ParamBlock { Main, K64 };

// A field a table sets in a parameter block: its count, data size, device address or mask.
struct BlockPatch {
  ParamBlock block;
  std::size_t offset;
  int width; // 1, 2 or 4, or the byte count of a mask
  std::uint32_t value;
  Bytes bytes;        // for masks (width > 4): the bytes themselves
  std::string source; // what the value comes from, for the explanation
};
using BlockPatches = std::vector<BlockPatch>;

// The list-file row a used table slot came from (for the explanation of tables that skip rows).
struct SlotRow {
  std::size_t slot;
  std::string section;
  int row; // from 1
};
// Applies the patches of one block kind; patches of other kinds are left alone.
void applyPatches(Bytes& block, ParamBlock kind, const BlockPatches& patches);

// A list row read back from a table record, with the section it belongs to.
struct RecoveredRow {
  std::string section;
  ListRow row;
};
using RecoveredRows = std::vector<RecoveredRow>;

// Decoders for the record rows: "Y"/"N" for a check box, "a.b.c.d" for an address stored with a
// in the highest byte.
inline std::string yesNo(bool on) { return on ? "Y" : "N"; }
std::string dottedHighFirst(std::uint64_t value);

// A table attribute that must be an integer and is not: the compile stops, nothing is written.
class TableError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Reads the attributes of one list-file row, naming file, section and row in its errors.
class RowReader {
public:
  // file and section must outlive the reader (literals or the caller's strings).
  RowReader(std::string_view file, std::string_view section, int rowNumber,
            const ListDocument::Row& row)
      : m_file(file), m_section(section), m_row(rowNumber), m_data(row) {}

  bool has(std::string_view name) const { return m_data.find(name) != nullptr; }
  // An attribute without a default: missing or not an integer throws TableError.
  long long required(std::string_view name) const {
    const std::string_view* text = m_data.find(name);
    long long v = 0;
    if (text && plainNumber(*text, v)) return v;
    return requiredSlow(name, text);
  }
  // An attribute with a default: missing or not an integer gives the default.
  long long optional(std::string_view name, long long fallback) const;
  // A required attribute stored in a field of `bits` bits: a value outside 0 to 2^bits - 1 stops
  // the compile naming the row and attribute (never a wrapped value in the image).
  std::uint32_t field(std::string_view name, int bits) const {
    return inField(name, required(name), bits);
  }
  // The same for an attribute with a default (missing or not an integer: the default).
  std::uint32_t fieldOr(std::string_view name, long long fallback, int bits) const {
    return inField(name, optional(name, fallback), bits);
  }
  std::uint32_t inField(std::string_view name, long long value, int bits) const {
    const long long max = (1ll << bits) - 1;
    if (value < 0 || value > max) outOfField(name, value, max);
    return static_cast<std::uint32_t>(value);
  }
  // True when the attribute is present and holds an integer.
  bool isNumber(std::string_view name) const;
  // True when the text, trimmed, equals `upperText` ignoring case (false when missing).
  bool is(std::string_view name, std::string_view upperText) const {
    const std::string_view* text = m_data.find(name);
    if (!text) return false;
    if (text->size() != upperText.size()) return isTrimmed(*text, upperText);
    for (std::size_t i = 0; i < upperText.size(); ++i) { // trimming could only make it shorter
      const char c = (*text)[i];
      if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != upperText[i])
        return false;
    }
    return true;
  }
  // A check-box flag: "Y" after trimming, ignoring case.
  bool flag(std::string_view name) const { return is(name, "Y"); }
  // The text as stored; empty when missing.
  std::string_view text(std::string_view name) const {
    const std::string_view* text = m_data.find(name);
    return text ? *text : std::string_view();
  }
  // A dotted address "a.b.c.d" as one number with a in the most significant byte. Every part must
  // be an integer (else TableError); with clampParts a part outside 0..255 counts as 0.
  std::uint32_t ipv4(std::string_view name, bool clampParts) const;
  [[noreturn]] void fail(std::string_view name, const std::string& why) const;
  // "FILE row N (SECTION)": the row as explain names it.
  std::string where() const;

  // Plain decimal digits or "0x" and hexadecimal digits, as the dialogs write numbers, read
  // inline; false for anything else (blanks, a sign, "$", many digits), which takes the full
  // reading.
  static bool plainNumber(std::string_view text, long long& value) {
    if (text.size() > 2 && text.size() <= 17 && text[0] == '0' &&
        (text[1] == 'x' || text[1] == 'X')) {
      unsigned long long v = 0; // up to 15 hexadecimal digits: never past 64 bits
      for (char c : text.substr(2)) {
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0) return false;
        v = v * 16 + static_cast<unsigned>(d);
      }
      value = static_cast<long long>(v);
      return true;
    }
    if (text.empty() || text.size() > 18) return false;
    unsigned long long v = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + static_cast<unsigned>(c - '0');
    }
    value = static_cast<long long>(v);
    return true;
  }

private:
  [[noreturn]] void outOfField(std::string_view name, long long value, long long max) const;
  long long requiredSlow(std::string_view name, const std::string_view* text) const;
  static bool isTrimmed(std::string_view text, std::string_view upperText);

  std::string_view m_file;
  std::string_view m_section;
  int m_row;
  const ListDocument::Row& m_data;
};

// "FILE row N (SECTION)", without the section when it is empty.
std::string rowWhere(std::string_view file, std::string_view section, int row);
// The notes of one list row's record in a table slot (no notes when `notes` is nullptr).
NoteSink rowSink(FieldNotes* notes, const RowReader& row, std::size_t slot);

// The rows of a section of a read list file (empty when the file or section is missing).
std::span<const ListDocument::Row> sectionRows(const ListDocument* file, std::string_view section);

} // namespace tess
