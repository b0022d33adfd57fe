#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <shellapi.h>

#include <cstdlib>

#include "cli/cli_platform.h"
#include "shell/file_util.h"

namespace tess::cli {

std::vector<std::string> commandLineWords(int argc, char** argv) {
  // argv holds the words in the 8-bit code page, which loses every letter outside it.
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> words;
  for (int i = 1; i < count; ++i)
    words.push_back(pathText(std::filesystem::path(wide[i])));
  ::LocalFree(wide);
  return words;
}

void prepareConsole() { ::SetConsoleOutputCP(CP_UTF8); }

void prepareMemory() {}

std::filesystem::path executableFolder(const char* argv0) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::filesystem::absolute(utf8Path(argv0)).parent_path();
    if (n < buffer.size()) {
      buffer.resize(n);
      return std::filesystem::path(buffer).parent_path();
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::filesystem::path userDataFolder() {
  if (const wchar_t* data = ::_wgetenv(L"APPDATA"); data && *data)
    return std::filesystem::path(data) / L"Tesselator";
  return {};
}

} // namespace tess::cli
