#pragma once
// Whole-file reading and atomic writing.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tess {

// No configuration, list, settings or language file comes near this size (a full table writes
// well under 1 MiB); anything larger is refused before it is parsed.
inline constexpr std::size_t kMaxInputFileBytes = std::size_t{16} << 20;

// Reads a whole regular file of at most kMaxInputFileBytes; false when it cannot be opened or
// read, is no regular file (a folder, a FIFO: never waited on) or is larger. errno tells which
// (EFBIG for the size). When error is given it receives the reason in words.
bool readFileBytes(const std::filesystem::path& path, std::string& out,
                   std::string* error = nullptr);

// Writes a temporary file beside the target, then renames it over the target, so a crash or a
// full disk leaves the old file, never half a file. On failure returns false and sets error
// (what failed, the system's reason and the path).
bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     std::string* error = nullptr);

// Writes several files as one set: every file goes to a flushed temporary beside its target
// first; only when all are written are they renamed into place. If any write fails, the
// temporaries are removed and every target keeps its old content.
bool writeFilesAtomic(const std::vector<std::pair<std::filesystem::path, std::string_view>>& files,
                      std::string* error = nullptr);

} // namespace tess
