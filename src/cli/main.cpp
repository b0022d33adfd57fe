// tesselator-cli: the configurator's knowledge without a window, for scripts and pipelines.

#ifndef TESS_CLI_CORE_ONLY
#include <QCoreApplication>
#include <QStandardPaths>
#endif
#include <algorithm>
#include <iostream>
#include <optional>

#include "cli/cli_platform.h"
#include "cli/cli_registry.h"
#include "shell/file_util.h"
#include "shell/settings.h"
#include "shell/text_util.h"

#ifndef TESS_PRODUCT_VARIANT
// Used when the build does not name a product; --variant overrides it at run time.
#define TESS_PRODUCT_VARIANT 0
#endif

namespace {

#ifdef TESS_CLI_CORE_ONLY
// Built without Qt, the command line has no network, serial ports or program starts.
constexpr const char* kNotBuilt[] = {"diag", "update"};
// kNotBuilt is compared with the command word alone, so the two-word mbus scan appears only in
// this text.
constexpr const char* kNotBuiltNote =
    "not in this build (it has no Qt: no network, serial ports or starting of programs):\n"
    "  diag, update, mbus scan\n";
#endif

// The command lines come from the registered commands, so a new command shows up without a change
// here. The caller picks the stream.
void printUsage(std::ostream& out) {
  out << "usage: tesselator-cli [--variant N] [--home DIR] COMMAND ...\n"
         "  --variant N   product variant (default: the build's)\n"
         "  --home DIR    folder holding MASTER, PROJECTS, LANGUAGE and Tesselator.xml\n"
         "                (default: beside the executable)\n"
         "commands:\n";
  for (const auto& command : tess::cli::cliCommands())
    out << "  " << command.usage << "\n";
#ifdef TESS_CLI_CORE_ONLY
  out << kNotBuiltNote;
#endif
  out << "exit codes: 0 done, 1 refused (message on stderr), 2 usage\n";
}

} // namespace

// Takes the global options out of args first, then sets up folders, settings and language, and
// hands the remaining words to the command. The command's return value is the exit code.
int main(int argc, char** argv) {
  using namespace tess;
  using namespace tess::cli;
  prepareConsole();
  prepareMemory();
  CliArgs args = commandLineWords(argc, argv);
  Variant variant = TESS_PRODUCT_VARIANT;
  std::optional<fs::path> explicitHome;

  bool ok = true;
  std::string value;
  if (takeOption(args, "--variant", value, ok)) {
    const auto v = parseInteger(value);
    // Checked before variant is changed; text that is no number and a number outside the family
    // get the same message.
    if (!v || !isValidVariant(static_cast<Variant>(*v))) {
      std::cerr << "error: --variant " << value
                << " is not a product of this family (0 to 37, 1018, 2004)\n";
      return kUsage;
    }
    variant = static_cast<Variant>(*v);
  }
  // Made absolute at once, so a relative folder is tied to the current directory at start.
  if (ok && takeOption(args, "--home", value, ok)) explicitHome = fs::absolute(utf8Path(value));
  if (!ok || args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    // Asked-for help goes to stdout with exit code 0. No command or a malformed option prints the
    // same text to stderr with code 2, so it does not end up in a pipeline's data.
    printUsage(ok && !args.empty() ? std::cout : std::cerr);
    return ok && !args.empty() ? kDone : kUsage;
  }

  // Same data folder as the desktop program: beside the executable unless not writable.
#ifdef TESS_CLI_CORE_ONLY
  const fs::path userData = userDataFolder();
#else
  // Has to come before writableLocation, which builds the application name into the
  // AppDataLocation path.
  QCoreApplication::setApplicationName(QStringLiteral("Tesselator"));
  const fs::path userData =
      utf8Path(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
#endif
  const HomePaths home = chooseHome(explicitHome, executableFolder(argv[0]), userData);
  // The language table starts empty and is filled by loadLanguage below, once the command is known
  // to exist.
  CliContext context{variant, home, LanguageTable{}, std::cout, std::cerr};
  const std::string name = args[0];
  args.erase(args.begin());
  for (const auto& command : cliCommands()) {
    if (command.name != name) continue;
    // Covers setup as well as the command, so an exception from either ends with a message and
    // kRefused instead of terminating the program.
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
#ifdef TESS_CLI_CORE_ONLY
  // Tells a command this build leaves out from a mistyped one, which gets the full usage text
  // below.
  if (std::find(std::begin(kNotBuilt), std::end(kNotBuilt), name) != std::end(kNotBuilt)) {
    std::cerr << "error: this build of tesselator-cli has no '" << name
              << "' command: it was built without Qt (no network, serial ports or starting of "
                 "programs)\n";
    return kUsage;
  }
#endif
  std::cerr << "error: unknown command '" << name << "'\n";
  printUsage(std::cerr);
  return kUsage;
}
