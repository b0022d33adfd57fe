#pragma once
// Where everything lives: the home folder holding MASTER, PROJECTS, LANGUAGE and Tesselator.xml,
// the configurations under PROJECTS and the paths of their files.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/language.h"
#include "shell/variant_registry.h"

namespace tess {

namespace fs = std::filesystem;

struct HomePaths {
  fs::path home;
  // True when the folder beside the executable was not writable and the user's data folder
  // stands in for it.
  bool userDataFallback = false;
  fs::path master() const { return home / "MASTER"; }
  fs::path projects() const { return home / "PROJECTS"; }
  fs::path language() const { return home / "LANGUAGE"; }
  fs::path settingsFile() const { return home / "Tesselator.xml"; }
  // Creates MASTER, PROJECTS and LANGUAGE when missing, in that order.
  bool ensureFolders(std::string* error = nullptr) const;
};

// Where the program keeps its data: an explicit folder always wins; else the folder beside the
// executable when it can be written (or created); else the user's data folder.
HomePaths chooseHome(const std::optional<fs::path>& explicitHome, const fs::path& besideExecutable,
                     const fs::path& userDataFolder);
// True when a file can be created in dir (dir itself is created when missing).
bool folderWritable(const fs::path& dir);

// The active configuration: a name and its folder. An empty name means none is active.
struct ActiveConfiguration {
  std::string name;
  fs::path path;
  bool isActive() const { return !path.empty(); }
};

// Set_Files: ParGen.xml, SNMP_Trap.xml and the files of the variant's family.
std::map<ProjectFile, fs::path> projectFilePaths(Variant variant,
                                                 const ActiveConfiguration& active);
fs::path projectFilePath(const ActiveConfiguration& active, ProjectFile file);

// The configuration named in the settings, when its folder still exists; else none.
ActiveConfiguration restoreConfiguration(const HomePaths& home, const std::string& name);

// Checks a new configuration name and creates PROJECTS/name and PROJECTS/name/bin. Returns the
// message to show (empty when created). A name that would leave PROJECTS (separators, "." or "..",
// control characters) is refused like one the file system refuses; an existing folder whose name
// differs only in letter case counts as existing, so configurations stay portable. rule, when
// given, receives which rule refused the name, in words.
std::string createConfiguration(const HomePaths& home, const std::string& name,
                                const LanguageTable& lang, ActiveConfiguration* created,
                                std::string* rule = nullptr);

// Load_Existing_Configuration: every sub-folder of PROJECTS in the order the file system gives.
std::vector<std::string> listConfigurations(const HomePaths& home);
// Search_Open_Conf: the first name equal to the active one ignoring case, or -1.
int searchOpenConf(const std::vector<std::string>& names, const std::string& activeName);

} // namespace tess
