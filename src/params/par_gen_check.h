#pragma once
// Controllo_Dati: the checks the Set Communication dialog runs before it saves ParGen.xml.

#include <string>
#include <vector>

#include "params/par_gen_values.h"
#include "shell/language.h"
#include "shell/variant_registry.h"

namespace tess {

// Counts taken from the configuration's other files when the dialog is shown.
struct ParGenCounts {
  long long numCanPolls = 0;
  long long numModbusPolls = 0;
};

// The first failing rule's message, exactly as the dialog shows it; empty when every rule passes.
std::string controlloDati(Variant variant, const ParGenValues& values, const LanguageTable& lang,
                          const ParGenCounts& counts);

// The keys whose descriptor ranges the check applies for the variant, in check order.
std::vector<std::string> rangeCheckKeys(Variant variant);

} // namespace tess
