#include <cstdlib>

#include "cli/cli_platform.h"

namespace tess::cli {

std::vector<std::string> commandLineWords(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void prepareConsole() {}

std::filesystem::path executableFolder(const char* argv0) {
  return std::filesystem::absolute(std::filesystem::path(argv0)).parent_path();
}

std::filesystem::path userDataFolder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
    return std::filesystem::path(data) / "Tesselator";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "Tesselator";
  return {};
}

} // namespace tess::cli
