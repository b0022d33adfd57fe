/*
 * Settles where the program's folders are and maps configuration names to folders under PROJECTS.
 * chooseHome yields the HomePaths that the other functions take, and ensureFolders must run before
 * createConfiguration, which makes just one level below PROJECTS. An ActiveConfiguration comes
 * from restoreConfiguration or createConfiguration and gives the file paths their folder.
 */
#include "shell/config_store.h"

#include <string_view>

#include "shell/file_util.h"
#include "shell/messages.h"
#include "shell/text_util.h"

namespace tess {

// Stops at the first folder that fails; those made before it stay.
bool HomePaths::ensureFolders(std::string* error) const {
  for (const fs::path& dir : {master(), projects(), language()}) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
      if (error) *error = msg::cannotCreateFolder(pathText(dir), ec.message());
      return false;
    }
  }
  return true;
}

// A folder created by this test remains, even when the answer is false.
bool folderWritable(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) return false;
  return canCreateFilesIn(dir);
}

HomePaths chooseHome(const std::optional<fs::path>& explicitHome, const fs::path& besideExecutable,
                     const fs::path& userDataFolder) {
  if (explicitHome) return HomePaths{*explicitHome};
  // The folder beside the executable is also the answer when it cannot be written and there is no
  // user data folder; the failure then shows up in ensureFolders.
  if (folderWritable(besideExecutable) || userDataFolder.empty())
    return HomePaths{besideExecutable};
  return HomePaths{userDataFolder, true};
}

fs::path projectFilePath(const ActiveConfiguration& active, ProjectFile file) {
  // Without this an inactive configuration would give a bare file name, relative to the current
  // directory.
  if (!active.isActive()) return {};
  return active.path / projectFileName(file);
}

// Every file of the variant gets an entry, with an empty path when no configuration is active.
std::map<ProjectFile, fs::path> projectFilePaths(Variant variant,
                                                 const ActiveConfiguration& active) {
  std::map<ProjectFile, fs::path> paths;
  for (ProjectFile f : projectFiles(variant))
    paths[f] = projectFilePath(active, f);
  return paths;
}

ActiveConfiguration restoreConfiguration(const HomePaths& home, const std::string& name) {
  if (name.empty()) return {};
  // A name "a/b" gives the parent PROJECTS/a and is refused below. "." and ".." have PROJECTS
  // itself as parent, so they are compared by name.
  const fs::path dir = home.projects() / utf8Path(name);
  std::error_code ec;
  // Only a plain sub-folder of PROJECTS: the settings file is outside input.
  if (dir.parent_path() != home.projects() || name == "." || name == "..") return {};
  if (!fs::is_directory(dir, ec)) return {};
  return {name, dir};
}

namespace {

// The rule a name breaks that would leave PROJECTS; empty when it keeps inside.
std::string leavesProjects(const std::string& name) {
  if (name == "." || name == "..") return msg::kDotNamesNoFolder;
  for (char c : name) {
    // Where char is signed, the UTF-8 bytes of "é" are negative and would pass for control
    // characters.
    const auto b = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\') return msg::kNameHasSlash;
    if (b < 0x20 || b == 0x7F) return msg::kNameHasControl;
#ifdef _WIN32
    // Reserved in Windows names; "A:B" would even name a stream of the file A.
    if (std::string_view("<>:\"|?*").find(c) != std::string_view::npos)
      return msg::kNameHasReserved;
#endif
  }
  return {};
}

} // namespace

std::string createConfiguration(const HomePaths& home, const std::string& name,
                                const LanguageTable& lang, ActiveConfiguration* created,
                                std::string* rule) {
  // The returned text comes from the language table, while the exact reason goes to rule.
  const auto refuse = [&](int entry, const std::string& why) {
    if (rule) *rule = why;
    return lang[entry];
  };
  if (name.empty()) return refuse(45, msg::kNameEmpty);
  if (const std::string why = leavesProjects(name); !why.empty()) return refuse(43, why);
  std::error_code ec;
  const fs::path dir = home.projects() / utf8Path(name);
  // Also catches a plain file of that name, which listConfigurations leaves out.
  if (fs::exists(dir, ec)) return refuse(44, msg::projectsHolds(pathText(dir.filename())));
  for (const std::string& existing : listConfigurations(home))
    if (equalsIgnoreCase(existing, name)) return refuse(44, msg::projectsHoldsOtherCase(existing));
  // create_directory returns false without an error when the folder already exists, for instance
  // made since the check above; hence the two texts.
  if (!fs::create_directory(dir, ec) || ec)
    return refuse(43, msg::kFolderCannotBeCreated +
                          (ec ? ec.message() : std::string(msg::kFolderExistsAlready)));
  fs::create_directories(dir / "bin", ec);
  if (ec) return refuse(43, msg::kBinFolderCannotBeCreated + ec.message());
  if (created) *created = {name, dir};
  return {};
}

std::vector<std::string> listConfigurations(const HomePaths& home) {
  std::vector<std::string> names;
  std::error_code ec;
  // A missing PROJECTS gives an empty list, and an error midway keeps the names found so far.
  for (fs::directory_iterator it(home.projects(), ec), end; !ec && it != end; it.increment(ec)) {
    // A separate error code, so one unreadable entry is skipped without ending the loop.
    std::error_code dec;
    if (it->is_directory(dec)) names.push_back(pathText(it->path().filename()));
  }
  return names;
}

int searchOpenConf(const std::vector<std::string>& names, const std::string& activeName) {
  const std::string wanted = toUpper(activeName);
  for (size_t i = 0; i < names.size(); ++i)
    if (toUpper(names[i]) == wanted) return static_cast<int>(i);
  return -1;
}

} // namespace tess
