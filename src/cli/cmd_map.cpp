// map NAME [--json | --csv]: which table row fills or reads each byte of the data arrays.
// Overlaps and bytes beyond the arrays are warnings (the tables allow them): the exit code stays 0.

#include <ostream>

#include "cli/cli_registry.h"
#include "datamap/data_map.h"
#include "shell/configuration.h"

namespace tess::cli {
namespace {

int runMap(CliContext& c, const CliArgs& argsIn) {
  CliArgs args = argsIn;
  const bool json = takeFlag(args, "--json");
  const bool csv = takeFlag(args, "--csv");
  if (args.size() != 1 || (json && csv)) {
    c.err << "usage: map NAME [--json | --csv]\n";
    return kUsage;
  }
  ActiveConfiguration active;
  if (!openConfiguration(c, args[0], active)) return kRefused;
  const DataMap map = buildDataMap(loadConfiguration(c.variant, active.path));
  if (!map.error.empty()) {
    c.err << map.error << "\n";
    return kRefused;
  }
  c.out << (json ? dataMapJson(map) : csv ? dataMapCsv(map) : dataMapText(map));
  return kDone;
}

const CliRegistrar kMap({"map",
                         "map NAME [--json|--csv]        the data-array map: used bytes, sources, "
                         "overlaps",
                         runMap});

} // namespace
} // namespace tess::cli
