// tables NAME: lists the configuration's list files and runs the dialogs' OK checks on them.

#include <ostream>

#include "cli/cli_registry.h"
#include "compiler/configuration_check.h"
#include "shell/configuration.h"
#include "shell/text_util.h"
#include "tables/table_registry.h"

namespace tess::cli {
namespace {

int runTables(CliContext& c, const CliArgs& argsIn) {
  CliArgs args = argsIn;
  const bool json = takeFlag(args, "--json");
  if (args.size() != 1) {
    c.err << "usage: tables NAME [--json]\n";
    return kUsage;
  }
  ActiveConfiguration active;
  if (!openConfiguration(c, args[0], active)) return kRefused;
  const Configuration config = loadConfiguration(c.variant, active.path);
  const auto results = checkTableFiles(config, c.lang);
  std::string firstFailure;
  // The tables are judged against the sizes in ParGen.xml: when that file is refused, a table's
  // failure may stem from it, and the file that holds the bad value is named first.
  const std::string parGen = parGenFailure(config, c.lang);
  if (json) c.out << "[";
  for (size_t i = 0; i < results.size(); ++i) {
    const TableFileCheck& r = results[i];
    if (json) {
      c.out << (i ? ", " : "") << "{\"file\": " << jsonQuote(projectFileName(r.file))
            << ", \"exists\": " << (r.exists ? "true" : "false") << ", \"rows\": " << r.rows
            << ", \"message\": " << jsonQuote(r.message) << "}";
    } else {
      c.out << projectFileName(r.file) << "\t" << (r.exists ? "present" : "missing") << "\t"
            << r.rows << " rows\t" << (r.message.empty() ? "OK" : r.message) << "\n";
    }
    if (firstFailure.empty() && !r.message.empty())
      firstFailure = std::string(projectFileName(r.file)) + ": " + r.message;
  }
  if (json) c.out << "]\n";
  if (!firstFailure.empty() && !parGen.empty())
    firstFailure = std::string(projectFileName(ProjectFile::ParGen)) + ": " + parGen + "\n" +
                   firstFailure + " (judged with the sizes of ParGen.xml, which is refused)";
  if (!firstFailure.empty()) {
    c.err << firstFailure << "\n";
    return kRefused;
  }
  return kDone;
}

const CliRegistrar kTables({"tables", "tables NAME [--json]          check and list the list files",
                            runTables});

} // namespace
} // namespace tess::cli
