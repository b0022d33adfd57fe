// descriptor, update.

#ifndef TESS_CLI_CORE_ONLY
#include <QCoreApplication>
#endif
#include <memory>
#include <ostream>
#include <system_error>

#include "cli/cli_registry.h"
#include "compiler/compiler.h"
#include "compiler/messages.h"
#include "shell/file_util.h"
#ifndef TESS_CLI_CORE_ONLY
#include "update/io/updater_run.h"
#endif
#include "update/sent_banks.h"
#include "update/updater_plan.h"

namespace tess::cli {
namespace {

// Each command hands its own usage text to parseUpdateArgs, which parses the same options for
// both.
const char* const kDescriptorUsage =
    "usage: descriptor NAME --ip A.B.C.D [--no-firmware] [--no-read-firmware] "
    "[--no-configuration] [--no-read-configuration]\n";
const char* const kUpdateUsage =
    "usage: update NAME --ip A.B.C.D [--no-firmware] [--no-read-firmware] "
    "[--no-configuration] [--no-read-configuration]\n";

// The configuration, the address and the four boxes from the command line; the exit code when
// they are not usable.
struct UpdateArgs {
  // Filled by openConfiguration.
  ActiveConfiguration active;
  // Complete only when parseUpdateArgs returned kDone; after an early return the boxes may be set
  // while address and folders are not.
  UpdateInputs inputs;
};

// Takes args by value because the options are removed from it as they are read; what is left must
// be the configuration name alone. Returns kDone or the exit code the command should pass on, with
// the message already printed.
int parseUpdateArgs(CliContext& c, CliArgs args, const char* usage, UpdateArgs& out) {
  bool ok = true;
  std::string ip;
  const bool haveIp = takeOption(args, "--ip", ip, ok);
  UpdateBoxes& b = out.inputs.boxes;
  // The boxes are on by default and the flags switch them off: without any flag all four are true.
  b.firmware = !takeFlag(args, "--no-firmware");
  b.readFirmware = !takeFlag(args, "--no-read-firmware");
  b.configuration = !takeFlag(args, "--no-configuration");
  b.readConfiguration = !takeFlag(args, "--no-read-configuration");
  // Tested after all options were taken, so an unknown option is still in args, makes its size
  // differ from 1 and leads to the usage text.
  if (!ok || !haveIp || args.size() != 1) {
    c.err << usage;
    return kUsage;
  }
  // A malformed address is kRefused and not kUsage: the command line had the right form, only the
  // value was bad.
  const auto address = parseDeviceAddress(ip);
  if (!address) {
    c.err << "error: " << deviceAddressError(ip) << "\n";
    return kRefused;
  }
  if (!openConfiguration(c, args[0], out.active)) return kRefused;
  settleBanks(c, out.active);
  out.inputs.variant = c.variant;
  out.inputs.address = *address;
  out.inputs.mapType = updateMapType(c.variant, out.active.path);
  out.inputs.masterFolder = c.home.master();
  out.inputs.configFolder = out.active.path;
  return kDone;
}

#ifndef TESS_CLI_CORE_ONLY
// The updaters are installed beside the program; the home folder is tried next.
std::vector<fs::path> updaterFolders(const CliContext& c) {
  std::vector<fs::path> folders;
  std::error_code ec;
  // This link exists on Linux. Elsewhere, or when it cannot be read, ec is set, no exception is
  // thrown and only the home folder is searched.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) folders.push_back(self.parent_path());
  // Skips the home folder when it is the program's own folder, so the same place is not searched
  // twice.
  if (folders.empty() || folders.front() != c.home.home) folders.push_back(c.home.home);
  return folders;
}

#endif

// The descriptor or argument list goes to stdout and the warnings to stderr, so the output can be
// redirected unmixed. Missing files do not change the exit code.
int runDescriptor(CliContext& c, const CliArgs& args) {
  UpdateArgs u;
  if (const int code = parseUpdateArgs(c, args, kDescriptorUsage, u); code != kDone) return code;
  if (isDescriptorStyle(c.variant)) {
    c.out << descriptorXml(buildDescriptor(u.inputs));
  } else {
    // The program, then one argument per line: nothing is quoted or joined.
    c.out << updaterProgramName(c.variant) << "\n";
    for (const std::string& a : updaterArguments(u.inputs))
      c.out << a << "\n";
  }
  for (const UpdateFile& f : missingUpdateFiles(updateFiles(u.inputs)))
    c.err << "warning: " << (f.firmware ? "firmware" : "bank")
          << " file missing: " << pathText(f.path) << "\n";
  return kDone;
}

#ifndef TESS_CLI_CORE_ONLY
// The order matters: compile, write the banks to bin, plan, run the updater, keep the banks. Each
// step returns kRefused on failure, so the updater does not start with banks of a configuration
// that failed to compile.
int runUpdate(CliContext& c, const CliArgs& args) {
  UpdateArgs u;
  if (const int code = parseUpdateArgs(c, args, kUpdateUsage, u); code != kDone) return code;
  const CompileResult result = compileConfiguration(c.variant, u.active.path);
  if (!result.ok()) {
    c.err << "error: " << result.error << "\n" << msg::kNoBankFileWritten << "\n";
    return kRefused;
  }
  const std::string error = writeBanks(result.output, u.active.path / "bin");
  if (!error.empty()) {
    c.err << "error: " << error << "\n";
    return kRefused;
  }
  for (const std::string& remark : result.output.remarks)
    c.out << "Note: " << remark << "\n";
  const UpdatePlan plan = planUpdate(u.inputs, c.home.home, updaterFolders(c));
  if (!plan.refusal.empty()) {
    c.err << "error: " << plan.refusal << "\n";
    return kRefused;
  }
  // Nobody to ask here: the updater may fetch missing firmware itself, as the dialog allows.
  if (!plan.firmwareQuestion.empty())
    for (const UpdateFile& f : missingUpdateFiles(updateFiles(u.inputs)))
      if (f.firmware)
        c.err << "warning: firmware file missing, left to the updater: " << pathText(f.path)
              << "\n";
  std::unique_ptr<QCoreApplication> app;
  // An existing application is reused. A new one is held by app until the function returns, so it
  // is alive during executeUpdate.
  if (!QCoreApplication::instance()) {
    static int argc = 1;
    static char name[] = "tesselator-cli";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  if (!plan.descriptorPath.empty())
    c.out << "Descriptor: " << pathText(plan.descriptorPath) << "\n";
  c.out << "Updater: " << pathText(plan.program) << "\n";
  // Flushed before the updater starts, so these lines are visible while it runs and come before
  // its result.
  c.out.flush();
  const UpdateReport report = executeUpdate(plan);
  if (!report.ok) {
    c.err << "error: " << report.message << "\n";
    return kRefused;
  }
  c.out << report.message << "\n";
  // Kept for the next diff against what the device holds; the update itself is done either way.
  const std::string kept = keepUpdateBanks(u.inputs, plan.program.filename().string());
  // Failing to keep the banks is only a warning, because the device has been updated by now.
  if (!kept.empty()) c.err << "warning: " << kept << "\n";
  return kDone;
}

#endif

// Registered in each build, as it prints the plan without starting anything.
const CliRegistrar kDescriptor({"descriptor",
                                "descriptor NAME --ip A.B.C.D [--no-firmware ...]   the update "
                                "descriptor or updater arguments",
                                runDescriptor});
#ifndef TESS_CLI_CORE_ONLY
// Left out with TESS_CLI_CORE_ONLY; main.cpp lists the name in kNotBuilt to answer for it.
const CliRegistrar kUpdate({"update",
                            "update NAME --ip A.B.C.D [...] compile, write the descriptor, start "
                            "the updater",
                            runUpdate});

#endif

} // namespace
} // namespace tess::cli
