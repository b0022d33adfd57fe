#include "shell/xml_budget.h"

#include <algorithm>

#include "shell/messages.h"

namespace tess {

namespace {
constexpr std::size_t kNodeBytes = 64;
constexpr std::size_t kAttributeBytes = 40;
constexpr std::size_t kSmallFileRoom = std::size_t{8} << 20;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
} // namespace

std::size_t xmlParsedBytesBound(std::string_view bytes) {
  // Nodes: the root, one per '<', and one per text run: a '>' whose next non-blank character is
  // neither '<' nor '>'. Counted with vectorised searches: this runs on every file read.
  std::size_t nodes = 1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '<'));
  const auto attributes = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '='));
  for (std::size_t at = bytes.find('>'); at != std::string_view::npos; at = bytes.find('>', at)) {
    ++at;
    while (at < bytes.size() && blank(bytes[at]))
      ++at;
    if (at < bytes.size() && bytes[at] != '<' && bytes[at] != '>') ++nodes;
  }
  return nodes * kNodeBytes + attributes * kAttributeBytes;
}

std::size_t xmlParsedBytesAllowed(std::size_t size) { return 3 * size + kSmallFileRoom; }

std::string xmlDensityRefusal(std::string_view bytes, const std::string& name) {
  // No byte adds more than one node and one attribute: a file this small cannot exceed the
  // allowance.
  if ((bytes.size() + 1) * (kNodeBytes + kAttributeBytes) <= xmlParsedBytesAllowed(bytes.size()))
    return {};
  const std::size_t bound = xmlParsedBytesBound(bytes);
  if (bound <= xmlParsedBytesAllowed(bytes.size())) return {};
  return msg::tooManyXmlNodes(name, bytes.size(), (bound >> 20) + 1);
}

} // namespace tess
