#include "mbus/mbus_budget.h"

#include "mbus/mbus_layout.h"

namespace tess::mbus {

BudgetSettings budgetSettings(Variant variant, const ParGenFile& parGen) {
  BudgetSettings s;
  if (variant == 21) {
    s.budget = 1024;
    s.mapType = variableSnmpMap(parGen) ? 1 : 0;
    return s;
  }
  s.autoCalc = parGen.text("PROFINET_AUTO_CALC_BYTE").value_or("") == "1";
  s.workingMode = static_cast<int>(parGen.integer("Working_mode", 0));
  s.budget = parGen.integer("PROFINET_NB_OUT", 1439);
  return s;
}

BudgetResult checkBudget(Variant variant, const LanguageTable& lang, long long bytesUsed,
                         const BudgetSettings& s) {
  BudgetResult r;
  if (variant == 21) {
    if (bytesUsed >= 1025) r.error = lang[936] + "1024";
  } else if (s.workingMode != 0 || s.autoCalc) {
    if (s.autoCalc && bytesUsed > 1439) r.error = lang[809];
  } else if (bytesUsed > s.budget) {
    r.warning = lang[860] + " (" + std::to_string(s.budget) + ")";
  }
  return r;
}

} // namespace tess::mbus
