#pragma once
// Whether the SNMP steps ("Set SNMP Access", "SNMP MIB") are enabled, from ParGen.xml.

#include <filesystem>
#include <optional>

#include "shell/variant_registry.h"

namespace tess {

struct ParGenFile;

// Select_Type (18, 19, 30, 1018) and Select_Map_SNMP (21). nullopt for the variants whose SNMP
// steps do not depend on the configuration.
std::optional<bool> snmpStepsEnabled(Variant variant, const std::filesystem::path& parGenFile);
std::optional<bool> snmpStepsEnabled(Variant variant, const ParGenFile& parGen);

} // namespace tess
