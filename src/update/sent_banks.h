#pragma once
// The banks of the last successful update, kept beside the configuration (bin/sent) with a small
// manifest, so that the next update can be compared with what the device holds.

#include <filesystem>
#include <string>
#include <vector>

namespace tess {

inline constexpr const char* kSentFolder = "sent";
inline constexpr const char* kSentManifest = "sent.xml";
inline constexpr const char* kNoEarlierUpdate = "No earlier update of this configuration is known";

struct SentManifest {
  std::string time;               // UTC, "2026-12-15T07:30:00Z"
  std::string device;             // the device's address
  std::string updater;            // the updater program's file name
  std::vector<std::string> files; // the bank files handed to it, in order
};

// PROJECTS/NAME/bin/sent.
std::filesystem::path sentBanksFolder(const std::filesystem::path& configFolder);

// Keeps copies of the bank files handed to an updater that ended in success, replacing the
// earlier ones as one set (a kill at any instant leaves the old set or the new one). Returns the
// error, empty when kept. files are full paths; only their names are kept.
std::string keepSentBanks(const std::filesystem::path& configFolder,
                          const std::vector<std::filesystem::path>& files, SentManifest manifest);

struct SentBanks {
  bool known = false; // an earlier update was kept
  std::string error;  // the kept banks cannot be used (why)
  std::filesystem::path folder;
  SentManifest manifest;
};
// The manifest of the last update kept (after finishing or undoing an interrupted keep).
SentBanks readSentBanks(const std::filesystem::path& configFolder);

// The present time in UTC as the manifest writes it.
std::string utcTimeText();

} // namespace tess

#include "update/descriptor.h"

namespace tess {

// After an update of these inputs ended in success: keeps the banks it handed over (none when
// Configuration was not ticked, and then the earlier record stays).
std::string keepUpdateBanks(const UpdateInputs& inputs, const std::string& updaterName);

} // namespace tess
