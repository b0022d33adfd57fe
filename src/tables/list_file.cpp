#include "tables/list_file.h"

#include <algorithm>
#include <pugixml.hpp>
#include <sstream>

#include "shell/file_util.h"
#include "shell/messages.h"
#include "shell/simple_xml.h"
#include "shell/text_util.h"
#include "shell/xml_budget.h"
#include "tables/messages.h"

namespace tess {

const std::string* ListRow::find(const std::string& name) const {
  for (const auto& [key, val] : attributes)
    if (key == name) return &val;
  return nullptr;
}

std::string ListRow::value(const std::string& name, const std::string& fallback) const {
  const std::string* v = find(name);
  return v ? *v : fallback;
}

void ListRow::set(const std::string& name, const std::string& value) {
  for (auto& [key, val] : attributes)
    if (key == name) {
      val = value;
      return;
    }
  attributes.emplace_back(name, value);
}

const ListSection* ListFile::section(const std::string& name) const {
  for (const ListSection& s : sections)
    if (s.name == name) return &s;
  return nullptr;
}

namespace {

// True when the start tag of the element at `start` ends (">" outside quotes) before `limit`.
bool tagClosedBefore(const std::string& bytes, std::ptrdiff_t start, std::ptrdiff_t limit) {
  char quote = 0;
  for (std::ptrdiff_t i = std::max<std::ptrdiff_t>(start, 0);
       i < limit && i < static_cast<std::ptrdiff_t>(bytes.size()); ++i) {
    const char c = bytes[static_cast<size_t>(i)];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return true;
    }
  }
  return false;
}

// Rows of the parent. After a parse error (`errorOffset` >= 0) the tree is the part read before
// the error; a row whose tag the error cut short is left out.
void readRows(const pugi::xml_node& parent, const std::string& rowElement, std::size_t maxRows,
              ListSection& out, const std::string& bytes = {}, std::ptrdiff_t errorOffset = -1) {
  for (pugi::xml_node row = parent.child(rowElement.c_str()); row;
       row = row.next_sibling(rowElement.c_str())) {
    if (errorOffset >= 0 && !row.next_sibling() &&
        !tagClosedBefore(bytes, row.offset_debug(), errorOffset))
      break;
    ++out.rowsInFile;
    if (out.rows.size() >= maxRows) continue;
    ListRow r;
    for (pugi::xml_attribute a = row.first_attribute(); a; a = a.next_attribute())
      r.attributes.emplace_back(a.name(), a.value());
    out.rows.push_back(std::move(r));
  }
}

} // namespace

std::string listParseError(const std::string& name, std::string_view bytes,
                           const pugi::xml_parse_result& parsed) {
  return msg::fileNotWellFormed(name, msg::xmlFaultDetail(parsed.description(),
                                                          textPlace(bytes, parsed.offset),
                                                          static_cast<std::size_t>(parsed.offset)));
}

namespace {

// The sections' rows from a parsed document (or the part read before a parse error).
void readSections(const pugi::xml_document& doc, const std::vector<std::string>& sectionNames,
                  const std::string& rowElement, std::size_t maxRows, ListFile& file,
                  const std::string& bytes = {}, std::ptrdiff_t errorOffset = -1) {
  const pugi::xml_node root = doc.document_element();
  file.root = root.name();
  if (sectionNames.empty()) {
    ListSection s;
    readRows(root, rowElement, maxRows, s, bytes, errorOffset);
    file.sections.push_back(std::move(s));
    return;
  }
  for (const std::string& name : sectionNames) {
    ListSection s;
    s.name = name;
    if (const pugi::xml_node node = root.child(name.c_str()))
      readRows(node, rowElement, maxRows, s, bytes, errorOffset);
    file.sections.push_back(std::move(s));
  }
}

// The same from the plain form the dialogs write, read without building a document: a row's
// attributes are views into the text until the row is kept.
void readSections(const SimpleXml& xml, const std::vector<std::string>& sectionNames,
                  const std::string& rowElement, std::size_t maxRows, ListFile& file) {
  const auto& elements = xml.elements;
  file.root = std::string(elements[0].name);
  std::vector<std::int32_t> parents;
  if (sectionNames.empty()) {
    file.sections.emplace_back();
    parents.push_back(0);
  } else {
    for (const std::string& name : sectionNames) {
      file.sections.push_back({name, {}, 0});
      std::int32_t found = -1;
      for (std::size_t i = 1; i < elements.size() && found < 0; ++i)
        if (elements[i].parent == 0 && elements[i].name == name)
          found = static_cast<std::int32_t>(i);
      parents.push_back(found);
    }
  }
  for (const SimpleXmlElement& e : elements) {
    if (e.parent < 0 || e.name != rowElement) continue;
    for (std::size_t s = 0; s < parents.size(); ++s) {
      if (parents[s] != e.parent) continue;
      ListSection& section = file.sections[s];
      ++section.rowsInFile;
      if (section.rows.size() >= maxRows) continue;
      ListRow r;
      for (std::uint32_t a = 0; a < e.attributeCount; ++a) {
        const SimpleXmlAttribute& attribute = xml.attributes[e.firstAttribute + a];
        r.attributes.emplace_back(std::string(attribute.name), std::string(attribute.value));
      }
      section.rows.push_back(std::move(r));
    }
  }
}

} // namespace

ListReadResult readListFile(const std::filesystem::path& path,
                            const std::vector<std::string>& sectionNames,
                            const std::string& rowElement, std::size_t maxRows) {
  ListReadResult result;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return result;
  result.exists = true;
  std::string bytes, why;
  if (!readFileBytes(path, bytes, &why)) {
    result.error = msg::fileCannotBeRead(pathText(path), why);
    return result;
  }
  if (std::string refusal = xmlDensityRefusal(bytes, pathText(path)); !refusal.empty()) {
    result.error = std::move(refusal);
    return result;
  }
  // The plain form is read without a document; anything else is parsed in place, so the text
  // read is the document's own storage rather than copied again. A file that is not well-formed
  // is read once more: the rows before the fault and the place of the fault are taken from the
  // text as it stands in the file.
  {
    SimpleXml simple;
    if (scanSimpleXml(bytes, simple)) {
      readSections(simple, sectionNames, rowElement, maxRows, result.file);
      return result;
    }
  }
  {
    pugi::xml_document doc;
    if (doc.load_buffer_inplace(bytes.data(), bytes.size())) {
      readSections(doc, sectionNames, rowElement, maxRows, result.file);
      return result;
    }
  }
  if (!readFileBytes(path, bytes, &why)) {
    result.error = msg::fileCannotBeRead(pathText(path), why);
    return result;
  }
  return readListBytes(bytes, pathText(path), sectionNames, rowElement, maxRows);
}

ListReadResult readListBytes(const std::string& bytes, const std::string& name,
                             const std::vector<std::string>& sectionNames,
                             const std::string& rowElement, std::size_t maxRows) {
  ListReadResult result;
  result.exists = true;
  if (std::string refusal = xmlDensityRefusal(bytes, name); !refusal.empty()) {
    result.error = std::move(refusal);
    return result;
  }
  // The plain form without a document, as from a file.
  {
    SimpleXml simple;
    if (scanSimpleXml(bytes, simple)) {
      readSections(simple, sectionNames, rowElement, maxRows, result.file);
      return result;
    }
  }
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
  std::ptrdiff_t errorOffset = -1;
  if (!parsed) {
    errorOffset = parsed.offset;
    result.error = listParseError(name, bytes, parsed);
  }
  // After a parse error the part read before it is kept: the rows up to the fault stay.
  readSections(doc, sectionNames, rowElement, maxRows, result.file, bytes, errorOffset);
  if (!parsed) {
    size_t kept = 0;
    for (const ListSection& s : result.file.sections)
      kept += s.rows.size();
    result.error += msg::loadingStoppedAfter(kept);
  }
  return result;
}

std::string listFileXml(const ListFile& file, const std::string& version,
                        const std::string& rowElement) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child(file.root.c_str());
  doc.append_child(pugi::node_comment).set_value(("SW_VERSION = " + version).c_str());
  for (const ListSection& s : file.sections) {
    pugi::xml_node parent = s.name.empty() ? root : root.append_child(s.name.c_str());
    for (const ListRow& r : s.rows) {
      pugi::xml_node row = parent.append_child(rowElement.c_str());
      for (const auto& [key, val] : r.attributes)
        row.append_attribute(key.c_str()) = val.c_str();
    }
  }
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

bool writeListFile(const std::filesystem::path& path, const ListFile& file,
                   const std::string& version, std::string* error, const std::string& rowElement) {
  return writeFileAtomic(path, listFileXml(file, version, rowElement), error);
}

std::optional<long long> cellInteger(const std::string& text) { return parseInteger(text); }

} // namespace tess
