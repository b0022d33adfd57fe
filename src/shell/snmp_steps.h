#pragma once
// Whether the SNMP steps ("Set SNMP Access", "SNMP MIB") are enabled, from ParGen.xml.

#include <filesystem>
#include <optional>
#include <string>

#include "shell/variant_registry.h"

namespace tess {

struct ParGenFile;

// Select_Type (18, 19, 30, 1018) and Select_Map_SNMP (21). nullopt for the variants whose SNMP
// steps do not depend on the configuration.
std::optional<bool> snmpStepsEnabled(Variant variant, const std::filesystem::path& parGenFile);
std::optional<bool> snmpStepsEnabled(Variant variant, const ParGenFile& parGen);

// Why the SNMP steps are greyed out, as their tool tip says it: the setting of Set Communication
// they need. Empty for the variants whose SNMP steps do not depend on the configuration.
std::string snmpStepsDisabledReason(Variant variant);

} // namespace tess
