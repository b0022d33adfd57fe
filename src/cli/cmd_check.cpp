// check NAME: everything `compile` would refuse, found by compiling in memory (nothing is
// written), so that `check` passes exactly when `compile` would write the banks; with
// --describe also what the product's description step would refuse.

#include <ostream>

#include "cli/cli_registry.h"
#include "compiler/compiler.h"
#include "compiler/configuration_check.h"
#include "describe/eds.h"
#include "describe/gsd.h"
#include "describe/gsdml.h"
#include "describe/mib.h"

namespace tess::cli {
namespace {

struct DescriptionStep {
  const char* name;
  bool (*offered)(Variant);
  DescribeResult (*run)(const Configuration&, const LanguageTable&);
};

const DescriptionStep kDescriptionSteps[] = {
    {"GSDML", hasGsdmlGenerator,
     [](const Configuration& c, const LanguageTable& l) { return generateGsdml(c, &l); }},
    {"GSD", hasGsdGenerator,
     [](const Configuration& c, const LanguageTable& l) { return generateGsd(c, l); }},
    {"EDS", [](Variant v) { return hasStep(v, Step::CanopenEds); },
     [](const Configuration& c, const LanguageTable& l) {
       return generateEds(c, localNow(), &l);
     }},
    {"MIB", [](Variant v) { return hasStep(v, Step::SnmpMib); },
     [](const Configuration& c, const LanguageTable& l) { return generateMib(c, l); }},
};

int runCheck(CliContext& c, const CliArgs& argsIn) {
  CliArgs args = argsIn;
  const bool describe = takeFlag(args, "--describe");
  if (args.size() != 1) {
    c.err << "usage: check NAME [--describe]\n";
    return kUsage;
  }
  ActiveConfiguration active;
  if (!openConfiguration(c, args[0], active)) return kRefused;
  const Configuration config = loadConfiguration(c.variant, active.path);
  CompileOptions options;
  options.lang = &c.lang;
  const CompileResult compiled = compileConfiguration(config, options);
  if (!compiled.ok()) {
    c.err << compiled.error << "\n";
    return kRefused;
  }
  // The network editor saves after its budget warning; so does the compile.
  std::string warning;
  mbusNetworkFailure(config, c.lang, &warning);
  if (!warning.empty()) c.out << warning << "\n";
  if (describe) {
    for (const DescriptionStep& step : kDescriptionSteps) {
      if (!step.offered(c.variant)) continue;
      const DescribeResult result = step.run(config, c.lang);
      if (!result.ok()) {
        c.err << step.name << " file: " << result.error << "\n";
        return kRefused;
      }
      c.out << "The " << step.name << " file can be written.\n";
    }
  }
  c.out << "Configuration " << active.name << " passes every check.\n";
  return kDone;
}

const CliRegistrar kCheck({"check",
                           "check NAME [--describe]       everything compile (and the description "
                           "step) would refuse",
                           runCheck});

} // namespace
} // namespace tess::cli
