// gsdml, gsd, eds, mib: the description files, written without asking (an existing file is
// replaced).

#include <ostream>

#include "shell/file_util.h"

#include "cli/cli_registry.h"
#include "describe/eds.h"
#include "describe/gsd.h"
#include "describe/gsdml.h"
#include "describe/mib.h"

namespace tess::cli {
namespace {

int write(CliContext& c, const fs::path& path, const DescribeResult& result) {
  if (!result.ok()) {
    c.err << "error: " << result.error << "\n";
    return kRefused;
  }
  std::string error;
  if (!writeFileAtomic(path, result.bytes, &error)) {
    c.err << "error: " << error << "\n";
    return kRefused;
  }
  c.out << "Wrote " << pathText(path) << " (" << result.bytes.size() << " bytes)\n";
  return kDone;
}

int refuseStep(CliContext& c, const char* what) {
  c.err << "error: product " << c.variant << " (" << softwareCode(c.variant) << ") has no " << what
        << " step\n";
  return kRefused;
}

int runGsdml(CliContext& c, const CliArgs& argsIn) {
  CliArgs args = argsIn;
  bool ok = true;
  std::string userPart;
  takeOption(args, "--user-part", userPart, ok);
  // An empty folder or file name would silently mean the current folder.
  if (!ok || args.size() != 2 || args[1].empty()) {
    c.err << "usage: gsdml NAME DIR [--user-part TEXT]\n";
    return kUsage;
  }
  if (!hasGsdmlGenerator(c.variant)) {
    if (hasStep(c.variant, Step::ProfinetXml)) {
      c.err << "error: no PROFINET GSDML description is available for product " << c.variant << " ("
            << softwareCode(c.variant) << "); no file was written\n";
      return kRefused;
    }
    return refuseStep(c, "PROFINET XML");
  }
  ActiveConfiguration active;
  if (!openConfiguration(c, args[0], active)) return kRefused;
  const LocalDateTime now = localNow();
  const std::string name = gsdmlFileName(gsdmlFixedPart1(c.variant), userPart,
                                         gsdmlFixedPart2(now.year, now.month, now.day));
  return write(c, utf8Path(args[1]) / utf8Path(name), generateGsdml(c.variant, active.path));
}

int runGsd(CliContext& c, const CliArgs& args) {
  if (args.size() != 2 || args[1].empty()) {
    c.err << "usage: gsd NAME FILE\n";
    return kUsage;
  }
  if (!hasGsdGenerator(c.variant)) return refuseStep(c, "PROFIBUS GSD");
  ActiveConfiguration active;
  if (!openConfiguration(c, args[0], active)) return kRefused;
  return write(c, utf8Path(gsdFileName(args[1])), generateGsd(c.variant, active.path, c.lang));
}

int runEds(CliContext& c, const CliArgs& args) {
  if (args.size() != 2 || args[1].empty()) {
    c.err << "usage: eds NAME FILE\n";
    return kUsage;
  }
  if (!hasStep(c.variant, Step::CanopenEds)) return refuseStep(c, "EDS File");
  ActiveConfiguration active;
  if (!openConfiguration(c, args[0], active)) return kRefused;
  return write(c, utf8Path(args[1]), generateEds(c.variant, active.path, localNow()));
}

int runMib(CliContext& c, const CliArgs& args) {
  if (args.size() != 2 || args[1].empty()) {
    c.err << "usage: mib NAME FILE\n";
    return kUsage;
  }
  if (!hasStep(c.variant, Step::SnmpMib)) return refuseStep(c, "SNMP MIB");
  ActiveConfiguration active;
  if (!openConfiguration(c, args[0], active)) return kRefused;
  return write(c, utf8Path(args[1]), generateMib(c.variant, active.path, c.lang));
}

const CliRegistrar
    kGsdml({"gsdml", "gsdml NAME DIR [--user-part TEXT]  PROFINET GSDML file into DIR", runGsdml});
const CliRegistrar kGsd({"gsd", "gsd NAME FILE                 PROFIBUS GSD file", runGsd});
const CliRegistrar kEds({"eds", "eds NAME FILE                 CANopen EDS file", runEds});
const CliRegistrar kMib({"mib", "mib NAME FILE                 SNMP MIB file", runMib});

} // namespace
} // namespace tess::cli
