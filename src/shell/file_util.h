#pragma once
// Whole-file reading and atomic writing.

#include <filesystem>
#include <string>
#include <string_view>

namespace tess {

// Reads a whole file; false when it cannot be opened or read.
bool readFileBytes(const std::filesystem::path& path, std::string& out);

// Writes a temporary file beside the target, then renames it over the target, so a crash or a
// full disk leaves the old file, never half a file. On failure returns false and sets error.
bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     std::string* error = nullptr);

} // namespace tess
