#pragma once
// Shared pieces of the table serializers: byte writers, the count and address fields a table sets
// in the parameter blocks, and strict or lenient reading of list-file attributes.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "compiler/byte_block.h"
#include "tables/list_file.h"

namespace tess {

// Fills count bytes with value; writing outside the block throws.
void fill(Bytes& block, std::size_t offset, std::size_t count, std::uint8_t value);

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

// A table attribute that must be an integer and is not: the compile stops, nothing is written.
class TableError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Reads the attributes of one list-file row, naming file, section and row in its errors.
class RowReader {
public:
  RowReader(const std::string& file, const std::string& section, int rowNumber, const ListRow& row)
      : m_file(file), m_section(section), m_row(rowNumber), m_data(row) {}

  bool has(const std::string& name) const { return m_data.find(name) != nullptr; }
  // An attribute without a default: missing or not an integer throws TableError.
  long long required(const std::string& name) const;
  // An attribute with a default: missing or not an integer gives the default.
  long long optional(const std::string& name, long long fallback) const;
  // True when the attribute is present and holds an integer.
  bool isNumber(const std::string& name) const;
  // The text trimmed and upper-cased; empty when missing.
  std::string upper(const std::string& name) const;
  // A check-box flag: "Y" after trimming and upper-casing.
  bool flag(const std::string& name) const { return upper(name) == "Y"; }
  std::string text(const std::string& name) const { return m_data.value(name); }
  // A dotted address "a.b.c.d" as one number with a in the most significant byte. Every part must
  // be an integer (else TableError); with clampParts a part outside 0..255 counts as 0.
  std::uint32_t ipv4(const std::string& name, bool clampParts) const;
  [[noreturn]] void fail(const std::string& name, const std::string& why) const;

private:
  const std::string& m_file;
  const std::string& m_section;
  int m_row;
  const ListRow& m_data;
};

// The rows of a section of a read list file (empty when the file or section is missing).
const std::vector<ListRow>& sectionRows(const ListFile* file, const std::string& section);

} // namespace tess
