#pragma once
// A one-pass reader for the plain shape of XML the configurator itself writes: elements,
// attributes, text, comments and blanks, with no entity references, CDATA, declarations,
// carriage returns or control characters in values. It builds no DOM: names, values and texts are
// views into the bytes. Anything outside that shape, including every kind of malformed document,
// is refused, and the caller reads the bytes with the full XML parser instead, so a document read
// here reads exactly as the full parser would read it (without whitespace-only text, except as the
// single content of an element, where `text` holds it).

#include <cstdint>
#include <string_view>
#include <vector>

namespace tess {

struct SimpleXmlAttribute {
  std::string_view name;
  std::string_view value;
};

struct SimpleXmlElement {
  std::string_view name;
  std::int32_t parent = -1; // index of the parent element; -1 for the root
  std::uint32_t firstAttribute = 0;
  std::uint32_t attributeCount = 0;
  std::string_view text; // the content of an element without child elements
  bool hasChildren = false;
  // Elements with the same attribute names in the same order share a layout (numbered from 1 in
  // the document); 0 for an element without attributes.
  std::uint32_t layout = 0;
};

struct SimpleXml {
  std::vector<SimpleXmlElement> elements; // document order; elements[0] is the root
  std::vector<SimpleXmlAttribute> attributes;
};

// True when the bytes are a well-formed document of the plain shape; `out` then holds it.
bool scanSimpleXml(std::string_view bytes, SimpleXml& out);

} // namespace tess
