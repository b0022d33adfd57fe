#pragma once
// Reading list files for the compiler through the shared list-file reader: a missing file is an
// empty table, a malformed one stops the compile.

#include <filesystem>
#include <string>
#include <vector>

#include "tables/list_document.h"

namespace tess {

// Reads a list file of the configuration folder. A missing file gives no sections (an empty
// table); a file that is not well-formed XML throws CompileError.
ListDocument readCompilerList(const std::filesystem::path& folder, const char* fileName,
                              const std::vector<std::string>& sections,
                              const char* rowElement = "row");

} // namespace tess
