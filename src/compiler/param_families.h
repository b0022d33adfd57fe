#pragma once
// Which ParGen.xml reader each product uses: the layout rows it applies before the file is opened
// (family bytes, port constants) and after (network, ports, station name, SNMP, sizes, protocol).

#include <span>
#include <vector>

#include "compiler/param_layout.h"
#include "shell/variant_registry.h"

namespace tess {

struct ParamReaderSpec {
  std::vector<std::span<const FieldSpec>> always;   // applied whether or not ParGen.xml exists
  std::vector<std::span<const FieldSpec>> fromFile; // applied, in order, when it exists
};

// The reader of a variant's compile family (variant 36 reads as variant 9).
const ParamReaderSpec& paramReader(Variant variant);

// The SNMP-capable products: their reader builds the SNMP option word and texts.
bool isSnmpCapable(Variant variant);

} // namespace tess
