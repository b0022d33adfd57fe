#pragma once
// A set of product variants as one 64-bit mask, so the parameter tables can name the variants of
// each row in a constant expression.

#include <cstdint>
#include <initializer_list>

#include "shell/variant_registry.h"

namespace tess {

class VariantSet {
public:
  constexpr VariantSet() = default;
  constexpr VariantSet(std::initializer_list<int> variants) {
    for (int v : variants)
      m_bits |= bit(v);
  }
  static constexpr VariantSet all() {
    VariantSet s;
    s.m_bits = (std::uint64_t{1} << 40) - 1;
    return s;
  }
  constexpr bool has(Variant v) const { return (m_bits & bit(v)) != 0; }
  constexpr bool empty() const { return m_bits == 0; }
  constexpr VariantSet operator|(VariantSet o) const { return fromBits(m_bits | o.m_bits); }
  constexpr VariantSet operator-(VariantSet o) const { return fromBits(m_bits & ~o.m_bits); }

private:
  static constexpr std::uint64_t bit(int v) {
    if (v >= 0 && v <= 37) return std::uint64_t{1} << v;
    if (v == 1018) return std::uint64_t{1} << 38;
    if (v == 2004) return std::uint64_t{1} << 39;
    return 0;
  }
  static constexpr VariantSet fromBits(std::uint64_t bits) {
    VariantSet s;
    s.m_bits = bits;
    return s;
  }
  std::uint64_t m_bits = 0;
};

// The named sets the parameter tables use.
namespace vset {
// SNMP agent settings in the first group.
inline constexpr VariantSet kSnmpAgent{15, 16, 17, 18, 19, 21, 23, 30, 32, 33, 34, 35, 37, 1018};
// The first group's port is an editable tunnelling port.
inline constexpr VariantSet kTunnel{0, 4, 8, 15, 24, 25, 27, 34, 2004};
// The privacy pass phrase takes 32 hexadecimal digits or 16 characters (else 30 and 15).
inline constexpr VariantSet kLongPrivacy{16, 17, 18, 19, 30, 32, 33, 35, 37, 1018};
// The station name takes at most 15 characters (else 31): its field in the bank is 16 bytes, and
// the name keeps a terminator. Variants 10 and 23 store it in 16 bytes as well.
inline constexpr VariantSet kShortStationName{10, 15, 16, 17, 18, 19, 21,  23,
                                              30, 32, 33, 34, 35, 37, 1018};
} // namespace vset

} // namespace tess
