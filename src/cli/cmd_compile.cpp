// compile, explain.

#include <ostream>

#include "cli/cli_registry.h"
#include "compiler/compiler.h"
#include "compiler/explain.h"
#include "compiler/messages.h"
#include "shell/file_util.h"

namespace tess::cli {
namespace {

int runCompile(CliContext& c, const CliArgs& args) {
  if (args.size() != 1) {
    c.err << "usage: compile NAME\n";
    return kUsage;
  }
  ActiveConfiguration active;
  if (!openConfiguration(c, args[0], active)) return kRefused;
  CompileOptions options;
  options.lang = &c.lang;
  const CompileResult result = compileConfiguration(c.variant, active.path, options);
  if (!result.ok()) {
    c.err << "error: " << result.error << "\n" << msg::kNoBankFileWritten << "\n";
    return kRefused;
  }
  std::vector<fs::path> written;
  const std::string error = writeBanks(result.output, active.path / "bin", &written);
  for (const std::string& remark : result.output.remarks)
    c.out << "Note: " << remark << "\n";
  for (std::size_t i = 0; i < written.size(); ++i)
    c.out << pathText(written[i]) << "\t" << result.output.banks[i].bytes.size() << " bytes\n";
  if (!error.empty()) {
    c.err << "error: " << error << "\n";
    return kRefused;
  }
  return kDone;
}

int runExplain(CliContext& c, CliArgs args) {
  const bool json = takeFlag(args, "--json");
  if (args.size() != 1) {
    c.err << "usage: explain NAME [--json]\n";
    return kUsage;
  }
  ActiveConfiguration active;
  if (!openConfiguration(c, args[0], active)) return kRefused;
  settleBanks(c, active);
  CompileOptions options;
  options.trace = true;
  options.lang = &c.lang;
  const CompileResult result = compileConfiguration(c.variant, active.path, options);
  if (!result.ok()) {
    c.err << "error: " << result.error << "\n";
    return kRefused;
  }
  c.out << (json ? explainJson(result.output) : explainText(result.output));
  return kDone;
}

const CliRegistrar kCompile({"compile",
                             "compile NAME                  write the banks into PROJECTS/NAME/bin",
                             runCompile});
const CliRegistrar kExplain({"explain",
                             "explain NAME [--json]         show which source made each byte of "
                             "each bank (pass phrases: bytes null)",
                             runExplain});

} // namespace
} // namespace tess::cli
