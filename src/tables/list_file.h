#pragma once
// The common shape of the field-side list files: a fixed root, the "SW_VERSION = " comment after
// it, then section elements holding `row` elements (or the rows directly under the root), each row
// one attribute per column in column order.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tess {

// One row: attribute name and value pairs in file order.
struct ListRow {
  std::vector<std::pair<std::string, std::string>> attributes;

  // The value of an attribute, or nullptr when the row lacks it.
  const std::string* find(const std::string& name) const;
  // The value, or the fallback when missing.
  std::string value(const std::string& name, const std::string& fallback = {}) const;
  void set(const std::string& name, const std::string& value);
};

struct ListSection {
  std::string name; // empty: the rows stand directly under the root
  std::vector<ListRow> rows;
  std::size_t rowsInFile = 0; // every row of the file, also those past a reader's row limit
};

struct ListFile {
  std::string root;
  std::vector<ListSection> sections;

  // The section of that name (or the root's own rows for an empty name); nullptr when absent.
  const ListSection* section(const std::string& name) const;
};

inline constexpr std::size_t kAllListRows = static_cast<std::size_t>(-1);

struct ListReadResult {
  bool exists = false; // false: no file (the table starts empty)
  std::string error;   // not empty: the file is not well-formed XML (file, byte and line named)
  ListFile file;       // after a parse error: the complete rows read before the fault
  bool ok() const { return error.empty(); }
};

// Reads a list file. Sections named in sectionNames are read from under the root; when the list
// is empty the rows under the root itself are read into one section with an empty name.
// rowElement is "row" except for the DMX file ("Row"). At most maxRows rows are kept per
// section (a table reads no more than it holds); the rest are only counted.
ListReadResult readListFile(const std::filesystem::path& path,
                            const std::vector<std::string>& sectionNames,
                            const std::string& rowElement = "row",
                            std::size_t maxRows = kAllListRows);

// The same for bytes already read; `name` is what messages call the file.
ListReadResult readListBytes(const std::string& bytes, const std::string& name,
                             const std::vector<std::string>& sectionNames,
                             const std::string& rowElement = "row",
                             std::size_t maxRows = kAllListRows);

// The file's bytes as the dialogs write them: no XML declaration, the root, the version comment
// after it, then the sections (or rows) in order; every attribute of every row written.
std::string listFileXml(const ListFile& file, const std::string& version,
                        const std::string& rowElement = "row");
bool writeListFile(const std::filesystem::path& path, const ListFile& file,
                   const std::string& version, std::string* error = nullptr,
                   const std::string& rowElement = "row");

// The message for a list file that is not well-formed: file, fault, byte and line.
std::string listParseError(const std::string& name, std::string_view bytes,
                           const pugi::xml_parse_result& parsed);

// The platform's integer reading for a cell: decimal, "$" or "0x" hexadecimal; nullopt otherwise.
std::optional<long long> cellInteger(const std::string& text);

} // namespace tess
