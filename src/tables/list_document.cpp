/*
 * Turns the bytes of a list file into sections of rows whose names and values are views, without
 * copying the text. A quick scanner is tried first, and what it can't take goes to the dialogs'
 * full reader, whose strings the views then point into. Either way all attributes must stand in
 * m_xml before the first row is made, because rows are spans over that array. Failures are left in
 * the error text, and the document is returned all the same.
 */
#include "tables/list_document.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "shell/file_util.h"
#include "shell/messages.h"
#include "shell/xml_budget.h"
#include "tables/list_file.h"

namespace tess {

// Takes the first match in file order and records its place for the next row of the same layout. A
// miss leaves the hint as it was, so an absent name is searched for again each time.
const std::string_view* ListDocument::Row::search(std::string_view name, Hint& hint) const {
  for (std::size_t i = 0; i < attributes.size(); ++i)
    if (sameName(attributes[i].name, name)) {
      hint = {name.data(), layout, i};
      return &attributes[i].value;
    }
  return nullptr;
}

// Defaulted here because ListFile is incomplete in the header and its unique_ptr needs the full
// type to delete it. Moving keeps the views valid: the bytes and the attribute array stay where
// they are on the heap.
ListDocument::ListDocument() = default;
ListDocument::ListDocument(ListDocument&&) noexcept = default;
ListDocument& ListDocument::operator=(ListDocument&&) noexcept = default;
ListDocument::~ListDocument() = default;

// The span points into this document and must not outlive it.
std::span<const ListDocument::Row> ListDocument::rows(std::string_view section) const {
  for (const Section& s : m_sections)
    if (s.name == section) return s.rows;
  return {};
}

void ListDocument::addRow(Section& section, std::size_t first, std::size_t count,
                          std::uint32_t layout) {
  Row row;
  row.attributes = std::span<const SimpleXmlAttribute>(m_xml.attributes).subspan(first, count);
  // The lookup hints outlive a document, so its generation goes into the upper half: generation 3
  // with layout 5 gives 0x300000005. Zero stays zero and keeps the row out of the hints.
  row.layout = layout == 0 ? 0 : (m_generation << 32) | layout;
  section.rows.push_back(row);
}

bool ListDocument::load(const std::string& name, const std::vector<std::string>& sectionNames,
                        const char* rowElement) {
  // Atomic, so that documents loaded on different threads get different numbers.
  static std::atomic<std::uint64_t> generations{0};
  m_generation = ++generations;
  // Comes before both readers, so that refused bytes reach neither.
  if (std::string refusal = xmlDensityRefusal(*m_bytes, name); !refusal.empty()) {
    error = std::move(refusal);
    return false;
  }
  if (!scanSimpleXml(*m_bytes, m_xml)) return loadWithParser(name, sectionNames, rowElement);
  const auto& elements = m_xml.elements;
  // The first child of the root with each section name, as the parser's child lookup finds it.
  std::vector<std::int32_t> parents;
  if (sectionNames.empty()) {
    // Element 0 is the root, so one nameless section collects the rows directly under it.
    m_sections.emplace_back();
    parents.push_back(0);
  } else {
    for (const std::string& sectionName : sectionNames) {
      m_sections.push_back({sectionName, {}});
      // Stays -1 when the section is absent. Elements with a negative parent are skipped below, so
      // such a section is kept but has no rows.
      std::int32_t found = -1;
      for (std::size_t i = 1; i < elements.size() && found < 0; ++i)
        if (elements[i].parent == 0 && elements[i].name == sectionName)
          found = static_cast<std::int32_t>(i);
      parents.push_back(found);
    }
  }
  const std::string_view row = rowElement;
  // Sized first: a row array grown by copying would hold both copies at once.
  std::vector<std::size_t> counts(parents.size(), 0);
  for (const SimpleXmlElement& e : elements) {
    if (e.parent < 0 || e.name != row) continue;
    for (std::size_t s = 0; s < parents.size(); ++s)
      if (parents[s] == e.parent) ++counts[s];
  }
  for (std::size_t s = 0; s < parents.size(); ++s)
    m_sections[s].rows.reserve(counts[s]);
  // Must select exactly as the counting loop does, or the reserved sizes no longer fit.
  for (const SimpleXmlElement& e : elements) {
    if (e.parent < 0 || e.name != row) continue;
    for (std::size_t s = 0; s < parents.size(); ++s)
      if (parents[s] == e.parent)
        addRow(m_sections[s], e.firstAttribute, e.attributeCount, e.layout);
  }
  return true;
}

bool ListDocument::loadWithParser(const std::string& name,
                                  const std::vector<std::string>& sectionNames,
                                  const char* rowElement) {
  // The dialogs' reader, whose rows the views then point into: the same rows, the same messages.
  ListReadResult read = readListBytes(*m_bytes, name, sectionNames, rowElement);
  if (!read.ok()) {
    error = read.error;
    return false;
  }
  // Stored in its final place before any view is taken: a short string keeps its text inside the
  // object, so moving it later would leave the views dangling.
  m_parsed = std::make_unique<ListFile>(std::move(read.file));
  m_xml = {};
  for (const ListSection& section : m_parsed->sections)
    for (const ListRow& row : section.rows)
      for (const auto& [key, value] : row.attributes)
        m_xml.attributes.push_back({key, value});
  // Rows are made once every attribute is stored, so that their views stay valid.
  std::size_t first = 0;
  // Walks in the same order as the loop that stored the attributes, so the running index finds
  // each row's first one.
  for (const ListSection& section : m_parsed->sections) {
    m_sections.push_back({section.name, {}});
    for (const ListRow& row : section.rows) {
      addRow(m_sections.back(), first, row.attributes.size(), 0);
      first += row.attributes.size();
    }
  }
  return true;
}

ListDocument ListDocument::read(const std::filesystem::path& path,
                                const std::vector<std::string>& sectionNames,
                                const char* rowElement) {
  ListDocument d;
  d.m_bytes = std::make_unique<std::string>();
  std::string why;
  if (!readFileBytes(path, *d.m_bytes, &why)) {
    std::error_code ec;
    // errno is read before exists() can change it. Only a file that both call missing counts as
    // absent; any other failure is reported as an existing file with an error.
    if (errno == ENOENT && !std::filesystem::exists(path, ec)) return d;
    d.exists = true;
    d.error = msg::fileCannotBeRead(pathText(path), why);
    return d;
  }
  d.exists = true;
  d.load(pathText(path), sectionNames, rowElement);
  return d;
}

ListDocument ListDocument::parse(std::string bytes, const std::string& name,
                                 const std::vector<std::string>& sectionNames,
                                 const char* rowElement) {
  ListDocument d;
  d.exists = true;
  d.m_bytes = std::make_unique<std::string>(std::move(bytes));
  d.load(name, sectionNames, rowElement);
  return d;
}

} // namespace tess
