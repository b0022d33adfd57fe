#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <random>
#include <string>

#include "shell/simple_xml.h"

namespace tess {
namespace {

// What the full parser makes of the bytes, in the reader's terms (views into `doc`); false when
// it refuses them.
bool parseFull(const std::string& bytes, pugi::xml_document& doc, SimpleXml& out,
               std::string& texts) {
  if (!doc.load_buffer(bytes.data(), bytes.size(),
                       pugi::parse_default | pugi::parse_ws_pcdata_single))
    return false;
  out = {};
  texts.clear();
  auto walk = [&](auto& self, pugi::xml_node node, std::int32_t parent) -> void {
    SimpleXmlElement e;
    e.name = node.name();
    e.parent = parent;
    e.firstAttribute = static_cast<std::uint32_t>(out.attributes.size());
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
      out.attributes.push_back({a.name(), a.value()});
    e.attributeCount = static_cast<std::uint32_t>(out.attributes.size()) - e.firstAttribute;
    texts += std::string(node.text().get()) + "\x1f";
    const auto index = static_cast<std::int32_t>(out.elements.size());
    out.elements.push_back(e);
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element) self(self, c, index);
  };
  bool first = true;
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_element) {
      if (!first) return false; // the reader never accepts a second root
      walk(walk, n, -1);
      first = false;
    }
  return !first;
}

// The reader's result in the same terms as parseFull.
std::string describe(const SimpleXml& x, const std::string& texts) {
  std::string d = texts + "|";
  for (const auto& e : x.elements) {
    d += std::string(e.name) + "@" + std::to_string(e.parent) + "[";
    for (std::uint32_t i = 0; i < e.attributeCount; ++i) {
      const auto& a = x.attributes[e.firstAttribute + i];
      d += std::string(a.name) + "=" + std::string(a.value) + ";";
    }
    d += "]";
  }
  return d;
}

std::string readerTexts(const SimpleXml& x) {
  std::string t;
  for (const auto& e : x.elements)
    t += std::string(e.text) + "\x1f";
  return t;
}

const char* const kListFile = "<Root>\n"
                              "  <Read>\n"
                              "    <row Enable=\"Y\" Type=\"Holding Register\" Address=\"100\"/>\n"
                              "    <row Enable='N' Type=\"a > b\" Address=\"0x10\" />\n"
                              "  </Read>\n"
                              "  <Write/>\n"
                              "  <Value> 12 </Value>\n"
                              "  <Blank>  </Blank>\n"
                              "  <Empty></Empty>\n"
                              "</Root>\n"
                              "<!--SW_VERSION = 1.000-->\n";

TEST(SimpleXml, ReadsThePlainFormAsTheFullParserDoes) {
  SimpleXml fast, full;
  std::string texts;
  pugi::xml_document doc;
  ASSERT_TRUE(scanSimpleXml(kListFile, fast));
  ASSERT_TRUE(parseFull(kListFile, doc, full, texts));
  EXPECT_EQ(describe(fast, readerTexts(fast)), describe(full, texts));
  ASSERT_EQ(fast.elements.size(), 8u);
  EXPECT_EQ(fast.elements[2].layout, fast.elements[3].layout); // same names, same order
  EXPECT_EQ(fast.elements[6].text, "  ");
}

// Everything outside the plain form, malformed or not, is left to the full parser.
TEST(SimpleXml, LeavesEverythingElseToTheFullParser) {
  const char* const cases[] = {
      "<a x=\"&amp;\"/>",            // reference in a value
      "<a>&lt;</a>",                 // reference in a text
      "<a><![CDATA[x]]></a>",        // CDATA
      "<?xml version=\"1.0\"?><a/>", // declaration
      "<!DOCTYPE a><a/>",            // document type
      "\xEF\xBB\xBF<a/>",            // byte order mark
      "<a x=\"1\t2\"/>",             // tab in a value (the parser makes it a blank)
      "<a>1\r\n2</a>",               // line end in a text
      "<a><b/><!--c--></a>",         // comment inside an element
      "<a>text<b/></a>",             // text beside an element
      "<a x = \"1\"/>",              // blanks around '='
      "<a x=\"1\"y=\"2\"/>",         // no blank between attributes
      "<a/><b/>",                    // two roots
      "<a/>text",                    // text after the root
      "<a></b>",                     // wrong end tag
      "<a>",                         // unclosed
      "<a x=\"1/>",                  // unclosed value
      "<1a/>",                       // bad name
      "",                            // nothing
  };
  for (const char* c : cases) {
    SimpleXml x;
    EXPECT_FALSE(scanSimpleXml(c, x)) << c;
  }
  // A NUL byte in a comment, which the parser refuses, before or inside the root.
  for (const std::string& c :
       {std::string("<!--a\0b--><a/>", 13), std::string("<a/><!--\0-->", 12)}) {
    SimpleXml x;
    EXPECT_FALSE(scanSimpleXml(c, x));
    pugi::xml_document doc;
    EXPECT_FALSE(doc.load_buffer(c.data(), c.size()));
  }
}

// Whatever the reader accepts, the full parser accepts and reads the same way: checked on many
// single-byte changes of a list file.
TEST(SimpleXml, NeverAcceptsWhatTheFullParserReadsDifferently) {
  const std::string base = kListFile;
  const std::string alphabet = "<>/=\"' \t\r\n&!-?abxY0;#[]";
  std::mt19937 rng(1234);
  int accepted = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string doc = base;
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < edits; ++k) {
      const std::size_t at = rng() % doc.size();
      const char c = alphabet[rng() % alphabet.size()];
      switch (rng() % 3) {
      case 0: doc[at] = c; break;
      case 1: doc.insert(doc.begin() + static_cast<std::ptrdiff_t>(at), c); break;
      default: doc.erase(at, 1);
      }
    }
    SimpleXml fast, full;
    std::string texts;
    pugi::xml_document parsed;
    if (!scanSimpleXml(doc, fast)) continue;
    ++accepted;
    ASSERT_TRUE(parseFull(doc, parsed, full, texts)) << doc;
    ASSERT_EQ(describe(fast, readerTexts(fast)), describe(full, texts)) << doc;
  }
  EXPECT_GT(accepted, 1000); // the check saw many accepted variants
}

} // namespace
} // namespace tess
