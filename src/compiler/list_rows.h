#pragma once
// Reading list files for the compiler: the file is read through the shared list-file reader; each
// row is read through a RowReader that knows its file, section and row number, so an attribute
// that must be an integer and is not stops the compile with a message naming all three.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tables/list_file.h"

namespace tess {

// Reads a list file of the configuration folder. A missing file gives no sections (an empty
// table); a file that is not well-formed XML throws CompileError.
ListFile readCompilerList(const std::filesystem::path& folder, const char* fileName,
                          const std::vector<std::string>& sections, const char* rowElement = "row");

// The rows of a section (empty when the file or section is missing).
const std::vector<ListRow>& sectionRows(const ListFile& file, const std::string& section);

class RowReader {
public:
  RowReader(const char* fileName, const std::string& section, std::size_t index, const ListRow& row)
      : m_file(fileName), m_section(section), m_index(index), m_row(row) {}

  // An attribute read without a default: missing or not an integer throws CompileError.
  long long required(const char* attribute) const;
  // An attribute with a default: missing or not an integer gives the default.
  long long withDefault(const char* attribute, long long fallback) const;
  bool has(const char* attribute) const;
  // The attribute, trimmed and upper-cased ("" when missing).
  std::string upper(const char* attribute) const;
  // Trimmed, upper-cased text is "Y".
  bool flag(const char* attribute) const { return upper(attribute) == "Y"; }
  // The text is exactly "Y" (flags whose comparison is not case-folded).
  bool exactY(const char* attribute) const { return text(attribute) == "Y"; }
  // The attribute is there and holds an integer.
  bool hasInteger(const char* attribute) const;
  // The raw text ("" when missing).
  std::string text(const char* attribute) const;
  // "CAN_Rec_Frames.xml row 3" (and the section when the file has several).
  std::string where() const;
  std::string source(const std::string& attributes) const { return where() + " " + attributes; }
  std::size_t index() const { return m_index; }

private:
  const char* m_file;
  const std::string& m_section;
  std::size_t m_index;
  const ListRow& m_row;
};

} // namespace tess
