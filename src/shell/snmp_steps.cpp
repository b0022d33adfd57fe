/*
 * Decides whether the SNMP steps are enabled and which setting they need, testing the variant's
 * traits before any file content. The overload that takes a path loads the file and hands it to
 * the other one, which holds the rules.
 */
#include "shell/snmp_steps.h"

#include "params/par_gen_file.h"
#include "shell/messages.h"
#include "shell/text_util.h"

namespace tess {

std::string snmpStepsDisabledReason(Variant variant) {
  if (alwaysSnmpSteps(variant)) return {};
  if (readsSnmpMapType(variant)) return msg::kNeedsDynamicMap;
  if (readsSnmpMap(variant)) return msg::kNeedsVariableMap;
  return {};
}

std::optional<bool> snmpStepsEnabled(Variant variant, const ParGenFile& file) {
  if (readsSnmpMapType(variant) || alwaysSnmpSteps(variant)) {
    if (alwaysSnmpSteps(variant)) return true;
    // A missing or malformed file counts as 1, so the steps are enabled; a well-formed one without
    // the entry, or with text that is no integer, gives 0 and disables them.
    long long result = 1;
    if (file.exists && file.wellFormed) {
      const auto text = file.text("SNMP_MapType");
      result = text ? toIntDef(*text, 0) : 0;
    }
    return result == 1;
  }
  if (readsSnmpMap(variant)) {
    if (!file.exists || !file.wellFormed) return false;
    const auto text = file.text("SNMP_MAP");
    return text && toUpper(trim(*text)) == "VARIABLE";
  }
  return std::nullopt;
}

std::optional<bool> snmpStepsEnabled(Variant variant, const std::filesystem::path& parGenFile) {
  std::error_code ec;
  const bool exists = !parGenFile.empty() && std::filesystem::is_regular_file(parGenFile, ec);
  return snmpStepsEnabled(variant, exists ? readParGenFile(parGenFile) : ParGenFile{});
}

} // namespace tess
