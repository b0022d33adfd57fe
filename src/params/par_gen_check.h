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

// SNMP version 3 without a user name, which USM cannot serve: the message, or empty. The dialog
// runs it after controlloDati; a configuration's file is judged by it only where the file selects
// version 3 (the compiler sets only the versions the file names).
std::string snmpUserFailure(Variant variant, const ParGenValues& values, const LanguageTable& lang);

// The keys whose descriptor ranges the check applies for the variant, in check order.
std::vector<std::string> rangeCheckKeys(Variant variant);

} // namespace tess
