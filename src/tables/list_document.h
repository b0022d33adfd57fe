#pragma once
// A list file read for lookups only, as the compiler reads it: attribute names and values are
// views into the file's bytes (or into the dialogs' reading of it when it needs the full parser),
// so reading a large table copies no text. Dialogs, which edit rows, use ListFile instead.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/simple_xml.h"

namespace tess {

struct ListFile;

class ListDocument {
public:
  // One row: its attributes in file order.
  struct Row {
    std::span<const SimpleXmlAttribute> attributes;
    // Rows with the same attribute names in the same order share a layout; unique in the process
    // (0: not known to share one).
    std::uint64_t layout = 0;

    // The value of the first attribute of that name; nullptr when the row lacks it.
    const std::string_view* find(std::string_view name) const {
      // Rows of one layout hold a name at the same place, so where it was found last is tried
      // first. The hint is keyed by the name's address (callers pass literals) and checked
      // against the name; only the search finds (and records) the first of repeated names.
      Hint& hint = hintFor(name.data());
      if (layout != 0 && hint.key == name.data() && hint.layout == layout &&
          hint.index < attributes.size() && sameName(attributes[hint.index].name, name))
        return &attributes[hint.index].value;
      return search(name, hint);
    }

  private:
    struct Hint {
      const char* key = nullptr;
      std::uint64_t layout = 0;
      std::size_t index = 0;
    };
    static Hint& hintFor(const char* key) {
      thread_local std::array<Hint, 256> hints;
      return hints[(reinterpret_cast<std::uintptr_t>(key) >> 2) & 255];
    }
    const std::string_view* search(std::string_view name, Hint& hint) const;
    static bool sameName(std::string_view a, std::string_view b) {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
      return true;
    }
  };
  struct Section {
    std::string name; // empty: the rows stand directly under the root
    std::vector<Row> rows;
  };

  ListDocument();
  ListDocument(ListDocument&&) noexcept;
  ListDocument& operator=(ListDocument&&) noexcept;
  ~ListDocument();

  bool exists = false; // false: no file (the tables start empty)
  std::string error;   // not empty: the file is not well-formed XML (file, byte and line named)
  bool ok() const { return error.empty(); }

  const std::vector<Section>& sections() const { return m_sections; }
  // The rows of a section (the root's own rows for an empty name); empty when absent.
  std::span<const Row> rows(std::string_view section) const;

  // Reads a file; sections as readListFile takes them. A missing file gives exists = false.
  static ListDocument read(const std::filesystem::path& path,
                           const std::vector<std::string>& sectionNames,
                           const char* rowElement = "row");
  // Parses bytes already in memory; `name` is what errors call the file.
  static ListDocument parse(std::string bytes, const std::string& name,
                            const std::vector<std::string>& sectionNames,
                            const char* rowElement = "row");

private:
  // Reads m_bytes; false with the error set when they are not well-formed.
  bool load(const std::string& name, const std::vector<std::string>& sectionNames,
            const char* rowElement);
  bool loadWithParser(const std::string& name, const std::vector<std::string>& sectionNames,
                      const char* rowElement);
  void addRow(Section& section, std::size_t first, std::size_t count, std::uint32_t layout);

  std::unique_ptr<std::string> m_bytes; // never moves: the views point into it
  std::unique_ptr<ListFile> m_parsed;   // only when the full parser read the file
  SimpleXml m_xml;                      // the attributes of every row live here
  std::uint64_t m_generation = 0;       // makes the layouts of the document unique
  std::vector<Section> m_sections;
};

} // namespace tess
