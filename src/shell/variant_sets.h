#pragma once
// Facts about the products that are sets of variants, named once. A set is a 64-bit mask so that
// tables can name the variants of a row in a constant expression. Facts the registry row already
// holds (list files, second group box) are read from the registry, not repeated here.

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
  constexpr VariantSet operator&(VariantSet o) const { return fromBits(m_bits & o.m_bits); }
  constexpr bool operator==(const VariantSet&) const = default;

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

namespace vset {

// ---- editions and pages -------------------------------------------------------------------------
inline constexpr VariantSet kOemEdition{1018, 2004};
// The update-only edition: no New step and no second group box in its Set Communication dialog.
inline constexpr VariantSet kUpdateOnly{2004};
inline constexpr VariantSet kAdvancedFunctionsPage{4, 25};
inline constexpr VariantSet kSoftwareSettingsPage{15, 34};

// ---- SNMP agent ---------------------------------------------------------------------------------
// SNMP agent settings in the first group box.
inline constexpr VariantSet kSnmpAgent{15, 16, 17, 18, 19, 21, 23, 30, 32, 33, 34, 35, 37, 1018};
// Variant 20's agent has a group box of its own (GB_SNMP) and no SNMP rows in the first group:
// the one product that is SNMP-capable without being in kSnmpAgent.
inline constexpr VariantSet kSnmpAgentInOwnGroup{20};
// Every product with an agent: its reader builds the SNMP option word and texts.
inline constexpr VariantSet kSnmpCapable = kSnmpAgent | kSnmpAgentInOwnGroup;
// The SNMP steps are shown whatever the map type.
inline constexpr VariantSet kAlwaysSnmpSteps{30, 1018};

// ---- SNMP map type and trap rules ---------------------------------------------------------------
// ParGen.xml's SNMP_MapType chooses the map (1: dynamic).
inline constexpr VariantSet kChoosesMapType{16, 17, 18, 19};
// Always the dynamic map; SNMP_MapType is stored as 1.
inline constexpr VariantSet kDynamicMapOnly{30, 1018};
// The products with a map type at all: the trap table is read only with the dynamic map.
inline constexpr VariantSet kMapType = kChoosesMapType | kDynamicMapOnly;
// The map-type chooser of the Modbus access tables.
inline constexpr VariantSet kReadsSnmpMapType{18, 19};
// ParGen.xml's SNMP_MAP ("VARIABLE") decides whether the trap table is read.
inline constexpr VariantSet kReadsSnmpMap{21};
// The trap table is always read.
inline constexpr VariantSet kTrapsAlways{15, 20, 32, 33, 34, 35, 37};
// Trap rows carry a conversion (shown in the dialog, stored in the record).
inline constexpr VariantSet kTrapConversion{17, 18, 19, 21, 30, 33, 35, 1018};
// The trap tables' addresses are announced in the K64 block too.
inline constexpr VariantSet kK64Traps{17, 18, 35, 1018};
// The trap table's addresses go into the M-Bus blocks, not the parameter blocks.
inline constexpr VariantSet kTrapsInMBusBlocks{21};

// ---- banks --------------------------------------------------------------------------------------
// The first bank starts with the trap tables and needs the larger buffer.
inline constexpr VariantSet kTrapFirstBank{18, 19, 30, 1018};
// CANopen without a node list of its own: the node list's addresses are not announced.
inline constexpr VariantSet kUnannouncedNodeList{24};

// ---- parameters ---------------------------------------------------------------------------------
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
