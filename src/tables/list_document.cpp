#include "tables/list_document.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>

#include "shell/file_util.h"
#include "tables/list_file.h"

namespace tess {

const std::string_view* ListDocument::Row::search(std::string_view name, Hint& hint) const {
  for (std::size_t i = 0; i < attributes.size(); ++i)
    if (sameName(attributes[i].name, name)) {
      hint = {name.data(), layout, i};
      return &attributes[i].value;
    }
  return nullptr;
}

ListDocument::ListDocument() = default;
ListDocument::ListDocument(ListDocument&&) noexcept = default;
ListDocument& ListDocument::operator=(ListDocument&&) noexcept = default;
ListDocument::~ListDocument() = default;

std::span<const ListDocument::Row> ListDocument::rows(std::string_view section) const {
  for (const Section& s : m_sections)
    if (s.name == section) return s.rows;
  return {};
}

void ListDocument::addRow(Section& section, std::size_t first, std::size_t count,
                          std::uint32_t layout) {
  Row row;
  row.attributes = std::span<const SimpleXmlAttribute>(m_xml.attributes).subspan(first, count);
  row.layout = layout == 0 ? 0 : (m_generation << 32) | layout;
  section.rows.push_back(row);
}

bool ListDocument::load(const std::string& name, const std::vector<std::string>& sectionNames,
                        const char* rowElement) {
  static std::atomic<std::uint64_t> generations{0};
  m_generation = ++generations;
  if (!scanSimpleXml(*m_bytes, m_xml)) return loadWithParser(name, sectionNames, rowElement);
  const auto& elements = m_xml.elements;
  // The first child of the root with each section name, as the parser's child lookup finds it.
  std::vector<std::int32_t> parents;
  if (sectionNames.empty()) {
    m_sections.emplace_back();
    parents.push_back(0);
  } else {
    for (const std::string& sectionName : sectionNames) {
      m_sections.push_back({sectionName, {}});
      std::int32_t found = -1;
      for (std::size_t i = 1; i < elements.size() && found < 0; ++i)
        if (elements[i].parent == 0 && elements[i].name == sectionName)
          found = static_cast<std::int32_t>(i);
      parents.push_back(found);
    }
  }
  const std::string_view row = rowElement;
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
  m_doc = std::make_unique<pugi::xml_document>();
  const pugi::xml_parse_result parsed = m_doc->load_buffer(m_bytes->data(), m_bytes->size());
  if (!parsed) {
    // The dialogs' reader words the fault, so that both name it alike (with the rows kept).
    error = readListBytes(*m_bytes, name, sectionNames, rowElement).error;
    return false;
  }
  m_xml = {};
  struct Pending {
    std::size_t section, first, count;
  };
  std::vector<Pending> pending;
  auto collect = [&](pugi::xml_node parent, std::size_t section) {
    for (pugi::xml_node r = parent.child(rowElement); r; r = r.next_sibling(rowElement)) {
      const std::size_t first = m_xml.attributes.size();
      for (pugi::xml_attribute a = r.first_attribute(); a; a = a.next_attribute())
        m_xml.attributes.push_back({a.name(), a.value()});
      pending.push_back({section, first, m_xml.attributes.size() - first});
    }
  };
  const pugi::xml_node root = m_doc->document_element();
  if (sectionNames.empty()) {
    m_sections.emplace_back();
    collect(root, 0);
  } else {
    for (const std::string& sectionName : sectionNames) {
      m_sections.push_back({sectionName, {}});
      if (const pugi::xml_node node = root.child(sectionName.c_str()))
        collect(node, m_sections.size() - 1);
    }
  }
  // Rows are made once every attribute is stored, so that their views stay valid.
  for (const Pending& p : pending)
    addRow(m_sections[p.section], p.first, p.count, 0);
  return true;
}

ListDocument ListDocument::read(const std::filesystem::path& path,
                                const std::vector<std::string>& sectionNames,
                                const char* rowElement) {
  ListDocument d;
  d.m_bytes = std::make_unique<std::string>();
  if (!readFileBytes(path, *d.m_bytes)) {
    std::error_code ec;
    if (errno == ENOENT && !std::filesystem::exists(path, ec)) return d;
    d.exists = true;
    d.error = "The file " + path.string() + " cannot be read.";
    return d;
  }
  d.exists = true;
  d.load(path.string(), sectionNames, rowElement);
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
