#include "cli/cli_registry.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "compiler/compiler.h"
#include "shell/file_util.h"

namespace tess::cli {

std::vector<CliCommand>& cliCommands() {
  static std::vector<CliCommand> commands;
  return commands;
}

bool takeFlag(CliArgs& args, const std::string& flag) {
  const auto it = std::find(args.begin(), args.end(), flag);
  if (it == args.end()) return false;
  args.erase(it);
  return true;
}

bool takeOption(CliArgs& args, const std::string& name, std::string& value, bool& ok) {
  const auto it = std::find(args.begin(), args.end(), name);
  if (it == args.end()) return false;
  if (it + 1 == args.end()) {
    ok = false;
    return false;
  }
  value = *(it + 1);
  args.erase(it, it + 2);
  return true;
}

bool openConfiguration(CliContext& context, const std::string& name, ActiveConfiguration& active) {
  active = restoreConfiguration(context.home, name);
  if (!active.isActive()) {
    context.err << "error: no configuration named '" << name << "' in "
                << pathText(context.home.projects()) << "\n";
    return false;
  }
  return true;
}

void settleBanks(CliContext& context, const ActiveConfiguration& active) {
  const BankSetRecovery r = recoverBankSet(active.path / "bin");
  if (!r.note.empty()) context.err << "note: " << r.note << "\n";
  if (!r.error.empty()) context.err << "warning: " << r.error << "\n";
}

} // namespace tess::cli
