/*
 * Turns the bytes of a ParGen.xml into a flat map from element name to text, which the two lookups
 * then query. Reading goes from disk through a density check to the parser, which tries a light
 * scan first and falls back to pugixml. Failures are not thrown here but recorded in the returned
 * struct, as readError before parsing or parseError during it.
 */
#include "params/par_gen_file.h"

#include <cerrno>
#include <pugixml.hpp>

#include "shell/file_util.h"
#include "shell/messages.h"
#include "shell/simple_xml.h"
#include "shell/text_util.h"
#include "shell/xml_budget.h"

namespace tess {

// An element that is present but empty gives an empty string, so it stays distinct from an absent
// one.
std::optional<std::string> ParGenFile::text(std::string_view name) const {
  const auto it = elements.find(name);
  if (it == elements.end()) return std::nullopt;
  return it->second;
}

long long ParGenFile::integer(std::string_view name, long long fallback) const {
  const auto it = elements.find(name);
  if (it == elements.end()) return fallback;
  return toIntDef(it->second, fallback);
}

ParGenFile parseParGen(std::string_view xml) {
  ParGenFile f;
  f.exists = true;
  // The plain form the configurator writes is read without building a document.
  SimpleXml simple;
  if (scanSimpleXml(xml, simple)) {
    f.wellFormed = true;
    for (const SimpleXmlElement& e : simple.elements)
      if (e.parent == 0) f.elements.emplace(std::string(e.name), std::string(e.text));
    return f;
  }
  // Reached when the light scan declines the text; whatever it left in simple is ignored.
  pugi::xml_document doc;
  // A text of blanks only is kept, as typed.
  const pugi::xml_parse_result parsed =
      doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!parsed) {
    f.parseError = std::string(parsed.description()) + " at " + textPlace(xml, parsed.offset);
    return f;
  }
  f.wellFormed = true;
  for (pugi::xml_node n = doc.document_element().first_child(); n; n = n.next_sibling()) {
    // Comments and other non-element children carry no value.
    if (n.type() != pugi::node_element) continue;
    f.elements.emplace(n.name(), n.text().get());
  }
  return f;
}

ParGenFile readParGenFile(const std::filesystem::path& path) {
  std::string bytes, why;
  if (!readFileBytes(path, bytes, &why)) {
    // A missing file, or a folder of that name, reads as no file.
    if (errno == ENOENT || errno == EISDIR || errno == ENOTDIR) return {};
    ParGenFile f;
    // Marked as existing so that an unreadable file is not taken for a missing one.
    f.exists = true;
    f.readError = msg::fileCannotBeRead(pathText(path), why);
    return f;
  }
  if (std::string refusal = xmlDensityRefusal(bytes, pathText(path)); !refusal.empty()) {
    ParGenFile f;
    f.exists = true;
    f.readError = std::move(refusal);
    return f;
  }
  return parseParGen(bytes);
}

} // namespace tess
