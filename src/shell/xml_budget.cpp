#include "shell/xml_budget.h"

#include <algorithm>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "shell/messages.h"

namespace tess {

namespace {
constexpr std::size_t kNodeBytes = 64;
constexpr std::size_t kAttributeBytes = 40;
constexpr std::size_t kSmallFileRoom = std::size_t{8} << 20;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
} // namespace

std::size_t countByte(std::string_view text, char byte) {
  const char* p = text.data();
  const char* const end = p + text.size();
  std::size_t n = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(byte);
  const __m128i zero = _mm_setzero_si128();
  while (end - p >= 16) {
    // Per-byte counters of at most 255 blocks, then summed into the total.
    __m128i counts = zero;
    for (int block = 0; block < 255 && end - p >= 16; ++block, p += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(x, wanted));
    }
    const __m128i sums = _mm_sad_epu8(counts, zero);
    n += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
         static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  for (; p != end; ++p)
    n += *p == byte ? 1 : 0;
  return n;
}

std::size_t xmlParsedBytesBound(std::string_view bytes) {
  // Nodes: the root, one per '<', and one per text run: a '>' whose next non-blank character is
  // neither '<' nor '>'. Counted with vectorised searches: this runs on every file read.
  std::size_t nodes = 1 + countByte(bytes, '<');
  const std::size_t attributes = countByte(bytes, '=');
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
