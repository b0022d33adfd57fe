#include "compiler/configuration_check.h"

#include "mbus/mbus_budget.h"
#include "mbus/mbus_edit.h"
#include "mbus/mbus_layout.h"
#include "mbus/mbus_network.h"
#include "params/par_gen_check.h"
#include "params/par_gen_counts.h"
#include "params/par_gen_file.h"
#include "params/par_gen_model.h"
#include "shell/config_store.h"
#include "shell/file_util.h"
#include "tables/table_registry.h"

namespace tess {

namespace {

ActiveConfiguration configurationAt(const std::filesystem::path& folder) {
  return {pathText(folder.filename()), folder};
}

} // namespace

std::string parGenFailure(Variant variant, const LanguageTable& lang,
                          const std::filesystem::path& folder) {
  const ActiveConfiguration active = configurationAt(folder);
  const std::filesystem::path path = projectFilePath(active, ProjectFile::ParGen);
  const ParGenFile file = readParGenFile(path);
  if (!file.readError.empty()) return file.readError;
  const LoadedParGen loaded = loadParGen(variant, path);
  if (loaded.exists && !loaded.wellFormed)
    return "The file " + pathText(path) + " is not well-formed XML (" + file.parseError + ").";
  std::string message = controlloDati(variant, loaded.values, lang, parGenCounts(variant, active));
  if (message.empty() && file.text("SNMP_VERSION3") == "1")
    message = snmpUserFailure(variant, loaded.values, lang);
  return message;
}

std::string mbusNetworkFailure(Variant variant, const LanguageTable& lang,
                               const std::filesystem::path& folder, std::string* warning) {
  if (variant != 10 && variant != 21) return {};
  const ActiveConfiguration active = configurationAt(folder);
  const mbus::NetworkReadResult read =
      mbus::readNetworkFile(projectFilePath(active, ProjectFile::MBus), variant);
  if (!read.ok()) return read.error;
  const mbus::NetworkAddressCheck addresses = mbus::checkPrimaryAddresses(lang, read.network);
  if (!addresses.error.empty()) return addresses.error;
  const ParGenFile parGen = readParGenFile(projectFilePath(active, ProjectFile::ParGen));
  const int bytes =
      mbus::layoutNetwork(read.network, mbus::layoutOptions(variant, parGen)).bytesUsed;
  const mbus::BudgetResult budget =
      mbus::checkBudget(variant, lang, bytes, mbus::budgetSettings(variant, parGen));
  if (warning)
    *warning = addresses.warning.empty() ? budget.warning
               : budget.warning.empty()  ? addresses.warning
                                         : addresses.warning + "\n" + budget.warning;
  return budget.error;
}

std::string firstConfigurationFailure(Variant variant, const LanguageTable& lang,
                                      const std::filesystem::path& folder) {
  std::string message = parGenFailure(variant, lang, folder);
  if (message.empty())
    message = firstTableFailure(variant, lang, projectFilePaths(variant, configurationAt(folder)));
  if (message.empty()) message = mbusNetworkFailure(variant, lang, folder);
  return message;
}

} // namespace tess
