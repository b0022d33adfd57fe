#pragma once
// Commands of tesselator-cli. Each src/cli/cmd_*.cpp file registers its commands with a static
// CliRegistrar; main.cpp parses the global options and dispatches.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "shell/config_store.h"
#include "shell/language.h"
#include "shell/variant_registry.h"

namespace tess::cli {

enum ExitCode { kDone = 0, kRefused = 1, kUsage = 2 };

struct CliContext {
  Variant variant;
  HomePaths home;
  LanguageTable lang; // the table of the language in Tesselator.xml
  std::ostream& out;
  std::ostream& err;
};

using CliArgs = std::vector<std::string>;
using CliHandler = std::function<int(CliContext& context, const CliArgs& args)>;

struct CliCommand {
  std::string name;  // first word, e.g. "mbus"
  std::string usage; // one line for the help text
  CliHandler run;    // receives the words after the name
};

std::vector<CliCommand>& cliCommands();

struct CliRegistrar {
  explicit CliRegistrar(CliCommand command) { cliCommands().push_back(std::move(command)); }
};

// Removes "--json" (or another flag) from args; true when it was there.
bool takeFlag(CliArgs& args, const std::string& flag);
// Removes "--name VALUE"; false and leaves value when absent. A flag without value is a usage error
// reported through ok=false.
bool takeOption(CliArgs& args, const std::string& name, std::string& value, bool& ok);
// The active configuration named on the command line, or an error on err (returns false).
bool openConfiguration(CliContext& context, const std::string& name, ActiveConfiguration& active);

// Settles the banks a killed compile left in the configuration's bin folder before anything uses
// them; says on stderr what was finished or removed.
void settleBanks(CliContext& context, const ActiveConfiguration& active);

} // namespace tess::cli
