#pragma once
// What the command line needs from the operating system beyond the core's file module
// (cli_platform_posix.cpp, cli_platform_windows.cpp).

#include <filesystem>
#include <string>
#include <vector>

namespace tess::cli {

// The words after the program name, as UTF-8 (Windows hands them over in UTF-16).
std::vector<std::string> commandLineWords(int argc, char** argv);
// Standard output and error take UTF-8 (a Windows console is told so).
void prepareConsole();
// Large buffers go back to the system when freed, so that the files a command reads one after
// another do not pile up in a heap that never shrinks.
void prepareMemory();
// The folder holding the running executable.
std::filesystem::path executableFolder(const char* argv0);
// The per-user data folder of the configurator when no Qt says where it is.
std::filesystem::path userDataFolder();

} // namespace tess::cli
