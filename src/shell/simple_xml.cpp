#include "shell/simple_xml.h"

#include "shell/xml_budget.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tess {

namespace {

// Character classes, one bit each.
enum : std::uint8_t {
  kBlank = 1,
  kNameStart = 2,
  kName = 4,
  kValueStop = 8, // refused in an attribute value: '&', '<', control characters
  kTextStop = 16, // needs a look in a text: '&', NUL, carriage return
};

constexpr std::array<std::uint8_t, 256> makeClasses() {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    std::uint8_t k = 0;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') k |= kBlank;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':')
      k |= kNameStart | kName;
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') k |= kName;
    if (c < 0x20 || c == '&' || c == '<') k |= kValueStop;
    if (c == '&' || c == 0 || c == '\r') k |= kTextStop;
    t[static_cast<std::size_t>(c)] = k;
  }
  return t;
}
constexpr std::array<std::uint8_t, 256> kClasses = makeClasses();

bool is(char c, std::uint8_t k) { return (kClasses[static_cast<unsigned char>(c)] & k) != 0; }
bool isBlank(char c) { return is(c, kBlank); }
bool isNameStart(char c) { return is(c, kNameStart); }
bool isNameChar(char c) { return is(c, kName); }

// The first byte of an attribute value that ends or refuses it: the quote, '&', '<' or a control
// character; `end` when there is none. Sixteen or eight bytes at a time where the bytes allow it.
template <char Quote> const char* valueStop(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i q = _mm_set1_epi8(Quote);
  const __m128i amp = _mm_set1_epi8('&');
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i ctl = _mm_set1_epi8(0x1F);
  while (end - p >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stop =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, q), _mm_cmpeq_epi8(x, amp)),
                     _mm_or_si128(_mm_cmpeq_epi8(x, lt), _mm_cmpeq_epi8(_mm_min_epu8(x, ctl), x)));
    if (const int m = _mm_movemask_epi8(stop))
      return p + std::countr_zero(static_cast<unsigned>(m));
    p += 16;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    // High bit of each byte equal to c; the lowest flagged byte is always a true one.
    auto equal = [](std::uint64_t x, unsigned char c) {
      const std::uint64_t v = x ^ (kOnes * c);
      return (v - kOnes) & ~v & kHigh;
    };
    while (end - p >= 8) {
      std::uint64_t x;
      std::memcpy(&x, p, 8);
      const std::uint64_t below = (x - kOnes * 0x20) & ~x & kHigh;
      const std::uint64_t m =
          equal(x, static_cast<unsigned char>(Quote)) | equal(x, '&') | equal(x, '<') | below;
      if (m) return p + (std::countr_zero(m) >> 3);
      p += 8;
    }
  }
  while (p != end && *p != Quote && !is(*p, kValueStop))
    ++p;
  return p;
}

// Equal bytes at p and s (which lies in the same bytes, before p). Up to sixteen bytes are
// compared as two overlapping words when the bytes after p allow it.
bool sameBytes(const char* p, std::string_view s, const char* end) {
  const char* q = s.data();
  const std::size_t n = s.size();
  auto word = [](const char* at) {
    std::uint64_t w;
    std::memcpy(&w, at, 8);
    return w;
  };
  if (n <= 16 && end - p >= 16) {
    if (n >= 8) return word(p) == word(q) && word(p + n - 8) == word(q + n - 8);
    if constexpr (std::endian::native == std::endian::little) {
      const std::uint64_t mask = n == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * n);
      return ((word(p) ^ word(q)) & mask) == 0;
    }
  }
  return std::memcmp(p, q, n) == 0;
}

class Scanner {
public:
  Scanner(std::string_view bytes, SimpleXml& out)
      : m_p(bytes.data()), m_end(bytes.data() + bytes.size()), m_out(out) {}

  bool document() {
    m_out.elements.clear();
    m_out.attributes.clear();
    // Upper bounds, so that the arrays never grow by copying (a copy would hold both at once):
    // every element starts with a '<' and every attribute has its '='. What is reserved beyond
    // the use is never touched, so it takes no memory.
    const std::string_view text(m_p, static_cast<std::size_t>(m_end - m_p));
    m_out.elements.reserve(countByte(text, '<'));
    m_out.attributes.reserve(countByte(text, '='));
    if (!misc()) return false;
    if (m_p == m_end || *m_p != '<') return false; // no root, or text before it
    if (!element(-1)) return false;
    return misc() && m_p == m_end;
  }

private:
  // Loops run on local pointers: stores through m_p could alias the bytes read (char pointers).
  void skipBlanks() {
    const char* p = m_p;
    while (p != m_end && isBlank(*p))
      ++p;
    m_p = p;
  }

  // Blanks and comments outside the root; stops at anything else.
  bool misc() {
    for (;;) {
      skipBlanks();
      if (!startsWith("<!--")) return true;
      if (!comment()) return false;
    }
  }

  template <std::size_t N> bool startsWith(const char (&s)[N]) const {
    return static_cast<std::size_t>(m_end - m_p) >= N - 1 && std::memcmp(m_p, s, N - 1) == 0;
  }

  bool comment() {
    m_p += 4;
    for (const char* q = m_p; m_end - q >= 3; ++q)
      if (q[0] == '\0')
        return false; // the parser ends its input at a NUL: left to it
      else if (q[0] == '-' && q[1] == '-' && q[2] == '>') {
        m_p = q + 3;
        return true;
      }
    return false;
  }

  bool name(std::string_view& out) {
    const char* start = m_p;
    if (start == m_end || !isNameStart(*start)) return false;
    const char* p = start + 1;
    while (p != m_end && isNameChar(*p))
      ++p;
    m_p = p;
    out = std::string_view(start, static_cast<std::size_t>(p - start));
    return true;
  }

  // An element starting at '<'; its index is pushed before its children.
  bool element(std::int32_t parent) {
    if (++m_depth > kMaxDepth) return false; // left to the parser, which does not recurse
    ++m_p;                                   // '<'
    SimpleXmlElement e;
    e.parent = parent;
    if (!name(e.name)) return false;
    e.firstAttribute = static_cast<std::uint32_t>(m_out.attributes.size());
    bool sameNames = true; // as the last element with attributes, so far
    for (std::uint32_t n = 0;; ++n) {
      const char* before = m_p;
      // One blank between attributes is the rule; longer runs take the loop.
      if (m_end - m_p >= 2 && m_p[0] == ' ' && !isBlank(m_p[1]))
        ++m_p;
      else
        skipBlanks();
      if (m_p == m_end) return false;
      if (*m_p == '/' || *m_p == '>') break;
      if (m_p == before) return false; // attributes are separated by blanks
      SimpleXmlAttribute a;
      // Rows repeat the attribute names of the row before: a name already checked there and
      // followed by '=' here needs no second check.
      const std::string_view known =
          n < m_lastCount ? m_out.attributes[m_lastFirst + n].name : std::string_view();
      if (!known.empty() && static_cast<std::size_t>(m_end - m_p) > known.size() &&
          m_p[known.size()] == '=' && sameBytes(m_p, known, m_end)) {
        a.name = std::string_view(m_p, known.size());
        m_p += known.size();
      } else if (!name(a.name)) {
        return false;
      } else {
        sameNames = sameNames && a.name == known;
      }
      if (m_p == m_end || *m_p != '=') return false;
      ++m_p;
      if (m_p == m_end || (*m_p != '"' && *m_p != '\'')) return false;
      const char quote = *m_p++;
      const char* start = m_p;
      const char* p = quote == '"' ? valueStop<'"'>(start, m_end) : valueStop<'\''>(start, m_end);
      // References, markup and characters the parser would convert are left to it.
      if (p == m_end || *p != quote) return false;
      a.value = std::string_view(start, static_cast<std::size_t>(p - start));
      m_p = p + 1; // after the closing quote
      m_out.attributes.push_back(a);
    }
    e.attributeCount = static_cast<std::uint32_t>(m_out.attributes.size()) - e.firstAttribute;
    if (e.attributeCount > 0) {
      if (!sameNames || e.attributeCount != m_lastCount) ++m_layouts;
      e.layout = m_layouts;
      m_lastFirst = e.firstAttribute;
      m_lastCount = e.attributeCount;
    }
    const auto index = static_cast<std::int32_t>(m_out.elements.size());
    m_out.elements.push_back(e);
    bool ok = true;
    if (*m_p == '/') {
      ++m_p;
      ok = m_p != m_end && *m_p == '>';
      if (ok) ++m_p;
    } else {
      ++m_p; // '>'
      ok = content(index);
    }
    --m_depth;
    return ok;
  }

  // Content up to and including the end tag of element `index`.
  bool content(std::int32_t index) {
    const char* textStart = m_p;
    bool hasText = false;    // text other than blanks
    bool hasComment = false; // comments inside an element are left to the parser
    bool hasChildren = false;
    bool hasReturn = false; // line ends the parser would convert in a text
    for (;;) {
      const char* q = m_p;
      for (; q != m_end && *q != '<'; ++q) {
        const std::uint8_t k = kClasses[static_cast<unsigned char>(*q)];
        if (k & kTextStop) {
          if (*q != '\r') return false; // a reference or NUL
          hasReturn = true;
        } else if (!(k & kBlank)) {
          hasText = true;
        }
      }
      m_p = q;
      if (m_p == m_end) return false;
      if (startsWith("</")) break;
      if (startsWith("<!--")) {
        hasComment = true;
        if (!comment()) return false;
        continue;
      }
      if (m_end - m_p < 2 || !isNameStart(m_p[1])) return false; // <? <! and the like
      hasChildren = true;
      if (!element(index)) return false;
    }
    const char* textEnd = m_p;
    if (hasComment || (hasText && hasChildren) || (hasReturn && !hasChildren)) return false;
    m_p += 2; // "</"
    std::string_view closing;
    if (!name(closing)) return false;
    skipBlanks();
    if (m_p == m_end || *m_p != '>') return false;
    ++m_p;
    SimpleXmlElement& e = m_out.elements[static_cast<std::size_t>(index)];
    if (closing != e.name) return false;
    e.hasChildren = hasChildren;
    if (!hasChildren)
      e.text = std::string_view(textStart, static_cast<std::size_t>(textEnd - textStart));
    return true;
  }

  static constexpr int kMaxDepth = 64;
  const char* m_p;
  const char* m_end;
  int m_depth = 0;
  std::uint32_t m_lastFirst = 0; // attributes of the last element that had any
  std::uint32_t m_lastCount = 0;
  std::uint32_t m_layouts = 0;
  SimpleXml& m_out;
};

} // namespace

bool scanSimpleXml(std::string_view bytes, SimpleXml& out) {
  Scanner scanner(bytes, out);
  return scanner.document();
}

} // namespace tess
