// check NAME: runs the OK checks of the configuration's files, in the order below, and prints the
// first message exactly as the dialog would show it.

#include <ostream>

#include "cli/cli_registry.h"
#include "compiler/configuration_check.h"
#include "tables/table_registry.h"

namespace tess::cli {
namespace {

// A check of one file: the first failure message, empty when the file passes.
using ConfigurationCheck = std::string (*)(const CliContext& context,
                                           const ActiveConfiguration& active);

// Set Communication: ParGen.xml (a configuration without it has the defaults, which pass).
std::string checkParGen(const CliContext& c, const ActiveConfiguration& active) {
  return parGenFailure(c.variant, c.lang, active.path);
}

// The field-side list files of the variant with their dialogs' OK checks (frames, mappings, ...).
std::string checkListFiles(const CliContext& c, const ActiveConfiguration& active) {
  return firstTableFailure(c.variant, c.lang, projectFilePaths(c.variant, active));
}

// The M-Bus network editor's OK: the file must load and the bytes fit the budget. A warning is
// printed and passes, as the dialog saves after it.
std::string checkMBusNetwork(const CliContext& c, const ActiveConfiguration& active) {
  std::string warning;
  std::string error = mbusNetworkFailure(c.variant, c.lang, active.path, &warning);
  if (!warning.empty()) c.out << warning << "\n";
  return error;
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
