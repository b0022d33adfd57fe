// tesselator-cli: the configurator's knowledge without a window, for scripts and pipelines.

#include <QCoreApplication>
#include <QStandardPaths>
#include <iostream>
#include <optional>

#include "cli/cli_registry.h"
#include "shell/settings.h"
#include "shell/text_util.h"

#ifndef TESS_PRODUCT_VARIANT
#define TESS_PRODUCT_VARIANT 0
#endif

namespace {

void printUsage(std::ostream& out) {
  out << "usage: tesselator-cli [--variant N] [--home DIR] COMMAND ...\n"
         "  --variant N   product variant (default: the build's)\n"
         "  --home DIR    folder holding MASTER, PROJECTS, LANGUAGE and Tesselator.xml\n"
         "                (default: beside the executable)\n"
         "commands:\n";
  for (const auto& command : tess::cli::cliCommands())
    out << "  " << command.usage << "\n";
  out << "exit codes: 0 done, 1 refused (message on stderr), 2 usage\n";
}

} // namespace

int main(int argc, char** argv) {
  using namespace tess;
  using namespace tess::cli;
  CliArgs args(argv + 1, argv + argc);
  Variant variant = TESS_PRODUCT_VARIANT;
  std::optional<fs::path> explicitHome;

  bool ok = true;
  std::string value;
  if (takeOption(args, "--variant", value, ok)) {
    const auto v = parseInteger(value);
    if (!v || !isValidVariant(static_cast<Variant>(*v))) {
      std::cerr << "error: --variant " << value
                << " is not a product of this family (0 to 37, 1018, 2004)\n";
      return kUsage;
    }
    variant = static_cast<Variant>(*v);
  }
  if (ok && takeOption(args, "--home", value, ok)) explicitHome = fs::absolute(value);
  if (!ok || args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    printUsage(ok && !args.empty() ? std::cout : std::cerr);
    return ok && !args.empty() ? kDone : kUsage;
  }

  // Same data folder as the desktop program: beside the executable unless not writable.
  QCoreApplication::setApplicationName(QStringLiteral("Tesselator"));
  const HomePaths home =
      chooseHome(explicitHome, fs::absolute(fs::path(argv[0])).parent_path(),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
  CliContext context{variant, home, LanguageTable{}, std::cout, std::cerr};
  const std::string name = args[0];
  args.erase(args.begin());
  for (const auto& command : cliCommands()) {
    if (command.name != name) continue;
    try {
      std::string error;
      if (!context.home.ensureFolders(&error)) {
        std::cerr << "error: " << error << "\n";
        return kRefused;
      }
      const Settings settings = readSettings(context.home.settingsFile());
      loadLanguage(context.lang, context.home.language(), settings.language);
      return command.run(context, args);
    } catch (const std::exception& e) {
      std::cerr << "error: " << e.what() << "\n";
      return kRefused;
    }
  }
  std::cerr << "error: unknown command '" << name << "'\n";
  printUsage(std::cerr);
  return kUsage;
}
