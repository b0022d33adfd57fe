#pragma once
// Helpers for the compiler tests: a configuration folder built from file texts, bank bytes read
// back.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "compiler/compiler.h"
#include "support/test_support.h"

namespace tess::test {

using Elements = std::vector<std::pair<std::string, std::string>>;

// <Par_Gen> with one child per element, in order.
inline std::string parGenXml(const Elements& elements) {
  std::string xml = "<Par_Gen>";
  for (const auto& [name, value] : elements)
    xml += "<" + name + ">" + value + "</" + name + ">";
  return xml + "</Par_Gen>\n<!--SW_VERSION = 1.000-->\n";
}

// A list file with rows of attributes under the root (empty section) or under named sections.
struct ListSectionText {
  std::string name; // empty: rows directly under the root
  std::vector<Elements> rows;
};

inline std::string listXml(const std::string& root, const std::vector<ListSectionText>& sections,
                           const std::string& rowElement = "row") {
  std::string xml = "<" + root + ">";
  for (const auto& s : sections) {
    if (!s.name.empty()) xml += "<" + s.name + ">";
    for (const auto& row : s.rows) {
      xml += "<" + rowElement;
      for (const auto& [k, v] : row)
        xml += " " + k + "=\"" + v + "\"";
      xml += "/>";
    }
    if (!s.name.empty()) xml += "</" + s.name + ">";
  }
  return xml + "</" + root + ">";
}

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
  const std::string text = readText(path);
  return {text.begin(), text.end()};
}

inline std::uint64_t le(const std::vector<std::uint8_t>& bytes, std::size_t offset, int width) {
  std::uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i)
    v = (v << 8) | bytes.at(offset + static_cast<std::size_t>(i));
  return v;
}

// Compiles and writes into folder/bin; fails the test on a compile error.
inline CompileOutput compileAndWrite(Variant variant, const std::filesystem::path& folder) {
  const CompileResult r = compileConfiguration(variant, folder);
  EXPECT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(writeBanks(r.output, folder / "bin"), "");
  return r.output;
}

} // namespace tess::test
