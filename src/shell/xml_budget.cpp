#include "shell/xml_budget.h"

namespace tess {

namespace {
constexpr std::size_t kNodeBytes = 64;
constexpr std::size_t kAttributeBytes = 40;
constexpr std::size_t kSmallFileRoom = std::size_t{8} << 20;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
} // namespace

std::size_t xmlParsedBytesBound(std::string_view bytes) {
  std::size_t nodes = 1, attributes = 0;
  bool afterTag = false; // a '>' seen, only blanks since
  for (const char c : bytes) {
    if (c == '<') {
      ++nodes;
      afterTag = false;
    } else if (c == '>') {
      afterTag = true;
    } else {
      if (c == '=') ++attributes;
      if (afterTag && !blank(c)) {
        ++nodes; // a text run
        afterTag = false;
      }
    }
  }
  return nodes * kNodeBytes + attributes * kAttributeBytes;
}

std::size_t xmlParsedBytesAllowed(std::size_t size) { return 3 * size + kSmallFileRoom; }

std::string xmlDensityRefusal(std::string_view bytes, const std::string& name) {
  const std::size_t bound = xmlParsedBytesBound(bytes);
  if (bound <= xmlParsedBytesAllowed(bytes.size())) return {};
  return "The file " + name + " is not read: its " + std::to_string(bytes.size()) +
         " bytes hold so many XML elements and attributes that reading them would take about " +
         std::to_string((bound >> 20) + 1) + " MiB, far more than any configuration file needs.";
}

} // namespace tess
