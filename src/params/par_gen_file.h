#pragma once
// Raw access to ParGen.xml: the text of each element under the root `Par_Gen`, by name. Parts of
// the program that need only a few elements (sizes, SNMP map choice) read them through this; the
// parameter model gives every element its default and meaning.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tess {

// Orders element names by length first: lookups then compare bytes only between names of equal
// length. (Nothing depends on the order of the names.)
struct ParGenKeyOrder {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  }
};

struct ParGenFile {
  bool exists = false;     // the file is there
  bool wellFormed = false; // and parses as XML
  std::string readError;   // the file is there but cannot be read (why), e.g. too large
  std::string parseError;  // not well-formed: what the parser found, and where (line, column)
  // First occurrence of each child of the root; looked up by any text without a copy.
  std::map<std::string, std::string, ParGenKeyOrder> elements;

  bool has(std::string_view name) const { return elements.find(name) != elements.end(); }
  std::optional<std::string> text(std::string_view name) const;
  // The element as an integer (decimal, "$" or "0x" hex); the fallback when missing or not a
  // number.
  long long integer(std::string_view name, long long fallback) const;
};

ParGenFile readParGenFile(const std::filesystem::path& path);
ParGenFile parseParGen(std::string_view xml);

} // namespace tess
