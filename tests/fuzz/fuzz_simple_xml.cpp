// The fast XML reader against the full parser: whatever the fast reader accepts, the parser must
// accept and read the same (elements, attributes, texts).
#include <cstddef>
#include <cstdint>
#include <pugixml.hpp>
#include <string_view>

#include "shell/simple_xml.h"

namespace {

std::size_t g_element = 0;
std::size_t g_attribute = 0;

bool same(const pugi::xml_node& node, const tess::SimpleXml& x, std::int32_t parent) {
  if (g_element >= x.elements.size()) return false;
  const tess::SimpleXmlElement& e = x.elements[g_element];
  const auto self = static_cast<std::int32_t>(g_element++);
  if (e.parent != parent || e.name != node.name()) return false;
  std::uint32_t count = 0;
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute(), ++count) {
    if (g_attribute >= x.attributes.size()) return false;
    const tess::SimpleXmlAttribute& sa = x.attributes[g_attribute++];
    if (sa.name != a.name() || sa.value != a.value()) return false;
  }
  if (count != e.attributeCount) return false;
  bool children = false;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    children = true;
    if (!same(c, x, self)) return false;
  }
  if (children != e.hasChildren) return false;
  return children || e.text == node.text().get();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tess::SimpleXml x;
  if (!tess::scanSimpleXml(bytes, x)) return 0;
  pugi::xml_document doc;
  if (!doc.load_buffer(bytes.data(), bytes.size(),
                       pugi::parse_default | pugi::parse_ws_pcdata_single))
    __builtin_trap(); // well-formed for one, not for the other
  g_element = 0;
  g_attribute = 0;
  if (!same(doc.document_element(), x, -1) || g_element != x.elements.size() ||
      g_attribute != x.attributes.size())
    __builtin_trap();
  return 0;
}
