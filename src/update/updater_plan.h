#pragma once
// Handing an update to the external updater: which program, with which arguments, which files it
// will need, and how its end is reported. Pure functions; starting the program is the caller's.

#include <filesystem>
#include <string>
#include <vector>

#include "update/descriptor.h"

namespace tess {

// How the update dialog names the device: the hardware order code, or an OEM edition's model name.
std::string updateDeviceName(Variant variant);

// The updater program's file name: the descriptor-driven updater (its OEM editions' own), or for
// the command-line products TCP_, the model code and _Update.exe. From the build settings.
std::string updaterProgramName(Variant variant);

// Every updater name a build may start, for installing a stand-in under each.
std::vector<std::string> allUpdaterProgramNames();

// The command line of a command-line product as an argument list: the address, "2007", FW/NO,
// FR/NO, PW/NO, PR/NO, the firmware file in MASTER and the bank file (or for 7, 14 and 24 the bin
// folder, ending in a separator). Empty for a descriptor-style product.
std::vector<std::string> updaterArguments(const UpdateInputs& inputs);

// SNMP_MapType as the update reads it for 16, 17, 18, 19, 30, 37 and 1018: 30 and 1018 always 1;
// a configuration without a readable ParGen.xml 1; else the element (0 when missing or not a
// number). 0 for every other product.
int updateMapType(Variant variant, const std::filesystem::path& configFolder);

// A file the updater will read: a firmware image in MASTER or a bank image of the configuration.
struct UpdateFile {
  std::filesystem::path path;
  bool firmware = false;
};

// The files the update will write, each once, in the order the updater takes them.
std::vector<UpdateFile> updateFiles(const UpdateInputs& inputs);
// Those that are not there (a bank must be a regular file; a firmware image too).
std::vector<UpdateFile> missingUpdateFiles(const std::vector<UpdateFile>& files);

// What the user is told before the updater starts when files are missing: firmware files may be
// fetched by the updater itself (the user may go on); missing banks stop the update.
std::string missingFirmwareQuestion(const std::vector<UpdateFile>& missing);
std::string missingBanksMessage(const std::vector<UpdateFile>& missing);
// The same for the dialog, which does not start an update that would fail on a missing image:
// each image with its full path and the two ways out (copy it there, or untick the box).
std::string missingFirmwareMessage(const std::vector<UpdateFile>& missing,
                                   const std::string& firmwareCaption);

// Everything needed to start the update, or why it must not start.
struct UpdatePlan {
  std::string refusal;          // non-empty: the update must not start (the message says why)
  std::string firmwareQuestion; // non-empty: firmware files are missing; ask before going on
  std::vector<UpdateFile> missingFirmware; // the firmware images that are not there
  std::filesystem::path program;
  std::vector<std::string> arguments;
  std::filesystem::path workingDirectory;
  std::filesystem::path descriptorPath; // empty for the command-line products
  std::string descriptorText;
};

// Checks the files the update needs, finds the updater program in the first of the folders that
// holds it, and prepares the descriptor (to be written into the home folder, where the updater
// runs) or the argument list.
UpdatePlan planUpdate(const UpdateInputs& inputs, const std::filesystem::path& homeFolder,
                      const std::vector<std::filesystem::path>& updaterFolders);

// How an updater run ended.
struct UpdaterOutcome {
  bool started = false;
  bool finished = false; // false: still running when the wait ran out
  int exitCode = -1;     // -1 for a crash
  int waitedSeconds = 150;
  std::string startError; // why it could not be started
  std::string output;     // what it printed, if anything
};

// Empty when the updater ended with exit code 0; else the message that says what went wrong.
std::string updaterFailure(const std::string& program, const UpdaterOutcome& outcome);
// The message after a successful run: the updater's name and the last lines it printed.
std::string updaterSuccess(const std::string& program, const UpdaterOutcome& outcome);

} // namespace tess
