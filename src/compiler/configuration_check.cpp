/*
 * Runs the checks that decide whether a configuration can be compiled and hands back the first
 * failure as text, an empty string meaning success. The three functions that take a Configuration
 * do the work, and the folder overloads load one and forward it. firstConfigurationFailure calls a
 * later check only while the message is still empty, so one failure is reported at a time.
 */
#include "compiler/configuration_check.h"

#include "mbus/mbus_budget.h"
#include "mbus/mbus_edit.h"
#include "mbus/mbus_layout.h"
#include "mbus/mbus_network.h"
#include "params/par_gen_check.h"
#include "params/par_gen_counts.h"
#include "shell/file_util.h"
#include "shell/messages.h"
#include "tables/table_registry.h"

namespace tess {

std::string parGenFailure(const Configuration& config, const LanguageTable& lang) {
  // A file that could not be read or parsed ends here, so controlloDati never judges values from a
  // broken read. A missing file goes on to the value checks.
  if (!config.parGen.readError.empty()) return config.parGen.readError;
  if (config.parGen.exists && !config.parGen.wellFormed)
    return msg::fileNotWellFormed(pathText(config.path(ProjectFile::ParGen)),
                                  config.parGen.parseError);
  std::string message = controlloDati(config.variant, config.values, lang, parGenCounts(config));
  // The user check applies to version 3 alone and waits until the general check has passed, so it
  // cannot hide that message.
  if (message.empty() && config.parGen.text("SNMP_VERSION3") == "1")
    message = snmpUserFailure(config.variant, config.values, lang);
  return message;
}

std::string mbusNetworkFailure(const Configuration& config, const LanguageTable& lang,
                               std::string* warning) {
  const Variant variant = config.variant;
  // Leaving before config.network() keeps the other variants from asking for a network at all.
  if (variant != 10 && variant != 21) return {};
  const mbus::NetworkReadResult& read = config.network();
  if (!read.ok()) return read.error;
  const mbus::NetworkAddressCheck addresses = mbus::checkPrimaryAddresses(lang, read.network);
  if (!addresses.error.empty()) return addresses.error;
  const int bytes =
      mbus::layoutNetwork(read.network, mbus::layoutOptions(variant, config.parGen)).bytesUsed;
  const mbus::BudgetResult budget =
      mbus::checkBudget(variant, lang, bytes, mbus::budgetSettings(variant, config.parGen));
  // The warning is written even when budget.error is returned, and becomes empty when neither
  // check has one. The returns above leave the caller's string untouched.
  if (warning)
    *warning = addresses.warning.empty() ? budget.warning
               : budget.warning.empty()  ? addresses.warning
                                         : addresses.warning + "\n" + budget.warning;
  return budget.error;
}

std::string firstConfigurationFailure(const Configuration& config, const LanguageTable& lang) {
  std::string message = parGenFailure(config, lang);
  if (message.empty()) message = firstTableFailure(config, lang);
  if (message.empty()) message = mbusNetworkFailure(config, lang);
  return message;
}

std::string parGenFailure(Variant variant, const LanguageTable& lang,
                          const std::filesystem::path& folder) {
  return parGenFailure(loadConfiguration(variant, folder), lang);
}

std::string mbusNetworkFailure(Variant variant, const LanguageTable& lang,
                               const std::filesystem::path& folder, std::string* warning) {
  return mbusNetworkFailure(loadConfiguration(variant, folder), lang, warning);
}

std::string firstConfigurationFailure(Variant variant, const LanguageTable& lang,
                                      const std::filesystem::path& folder) {
  return firstConfigurationFailure(loadConfiguration(variant, folder), lang);
}

} // namespace tess
