#pragma once
// The byte budget of a meter network: the rules the editor's OK applies before saving.

#include <string>

#include "params/par_gen_file.h"
#include "shell/language.h"
#include "shell/variant_registry.h"

namespace tess::mbus {

struct BudgetSettings {
  bool autoCalc = false;   // PROFINET_AUTO_CALC_BYTE (variant 10)
  int workingMode = 0;     // Working_mode (variant 10)
  long long budget = 1439; // PROFINET_NB_OUT, or 1024 in variant 21
  int mapType = 1;         // 0: variant 21 with the fixed SNMP map
};

BudgetSettings budgetSettings(Variant variant, const ParGenFile& parGen);

struct BudgetResult {
  std::string error;   // the dialog stays open
  std::string warning; // shown, then saved anyway
};

BudgetResult checkBudget(Variant variant, const LanguageTable& lang, long long bytesUsed,
                         const BudgetSettings& settings);

} // namespace tess::mbus
