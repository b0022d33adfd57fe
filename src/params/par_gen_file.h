#pragma once
// Raw access to ParGen.xml: the text of each element under the root `Par_Gen`, by name. Parts of
// the program that need only a few elements (sizes, SNMP map choice) read them through this; the
// parameter model gives every element its default and meaning.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace tess {

struct ParGenFile {
  bool exists = false;                         // the file is there
  bool wellFormed = false;                     // and parses as XML
  std::map<std::string, std::string> elements; // first occurrence of each child of the root

  bool has(const std::string& name) const { return elements.count(name) != 0; }
  std::optional<std::string> text(const std::string& name) const;
  // The element as an integer (decimal, "$" or "0x" hex); the fallback when missing or not a
  // number.
  long long integer(const std::string& name, long long fallback) const;
};

ParGenFile readParGenFile(const std::filesystem::path& path);
ParGenFile parseParGen(std::string_view xml);

} // namespace tess
