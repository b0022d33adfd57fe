// check NAME: runs the OK checks of the configuration's files, in the order below, and prints the
// first message exactly as the dialog would show it.

#include <ostream>

#include "cli/cli_registry.h"
#include "mbus/mbus_budget.h"
#include "mbus/mbus_layout.h"
#include "params/par_gen_check.h"
#include "params/par_gen_counts.h"
#include "params/par_gen_model.h"
#include "tables/table_registry.h"

namespace tess::cli {
namespace {

// A check of one file: the first failure message, empty when the file passes.
using ConfigurationCheck = std::string (*)(const CliContext& context,
                                           const ActiveConfiguration& active);

// Set Communication: ParGen.xml (a configuration without it has the defaults, which pass).
std::string checkParGen(const CliContext& c, const ActiveConfiguration& active) {
  const fs::path path = projectFilePath(active, ProjectFile::ParGen);
  const LoadedParGen loaded = loadParGen(c.variant, path);
  if (loaded.exists && !loaded.wellFormed)
    return "The file " + path.string() + " is not well-formed XML.";
  return controlloDati(c.variant, loaded.values, c.lang, parGenCounts(c.variant, active));
}

// The field-side list files of the variant with their dialogs' OK checks (frames, mappings, ...).
std::string checkListFiles(const CliContext& c, const ActiveConfiguration& active) {
  return firstTableFailure(c.variant, c.lang, projectFilePaths(c.variant, active));
}

// The M-Bus network editor's OK: the file must load and the bytes fit the budget. A warning is
// printed and passes, as the dialog saves after it.
std::string checkMBusNetwork(const CliContext& c, const ActiveConfiguration& active) {
  if (c.variant != 10 && c.variant != 21) return {};
  const mbus::NetworkReadResult read =
      mbus::readNetworkFile(projectFilePath(active, ProjectFile::MBus), c.variant);
  if (!read.ok()) return read.error;
  const ParGenFile parGen = readParGenFile(projectFilePath(active, ProjectFile::ParGen));
  const int bytes =
      mbus::layoutNetwork(read.network, mbus::layoutOptions(c.variant, parGen)).bytesUsed;
  const mbus::BudgetResult budget =
      mbus::checkBudget(c.variant, c.lang, bytes, mbus::budgetSettings(c.variant, parGen));
  if (!budget.warning.empty()) c.out << budget.warning << "\n";
  return budget.error;
}

struct NamedCheck {
  const char* file;
  ConfigurationCheck run;
};

// Every check, in the order the steps of the main window come.
const NamedCheck kChecks[] = {
    {"ParGen.xml", checkParGen},
    {"list files", checkListFiles},
    {"M_Bus.xml", checkMBusNetwork},
};

int runCheck(CliContext& c, const CliArgs& args) {
  if (args.size() != 1) {
    c.err << "usage: check NAME\n";
    return kUsage;
  }
  ActiveConfiguration active;
  if (!openConfiguration(c, args[0], active)) return kRefused;
  for (const NamedCheck& check : kChecks) {
    const std::string message = check.run(c, active);
    if (!message.empty()) {
      c.err << message << "\n";
      return kRefused;
    }
  }
  c.out << "Configuration " << active.name << " passes every check.\n";
  return kDone;
}

const CliRegistrar kCheck({"check",
                           "check NAME                    run the OK checks of a configuration",
                           runCheck});

} // namespace
} // namespace tess::cli
