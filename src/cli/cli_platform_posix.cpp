#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "cli/cli_platform.h"

namespace tess::cli {

std::vector<std::string> commandLineWords(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void prepareConsole() {}

void prepareMemory() {
#if defined(__GLIBC__)
  // A fixed threshold: glibc would otherwise raise it once the first large buffer is freed, and
  // keep the later ones of a file's size in its heap.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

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
