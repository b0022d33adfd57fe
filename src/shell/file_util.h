#pragma once
// Whole-file reading and atomic writing: the one place where the core touches files through the
// operating system (file_util_posix.cpp, file_util_windows.cpp; the common part in file_util.cpp).

#include <cstddef>
#include <cstdint>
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
// read, is no regular file (a folder, a FIFO or pipe: never waited on) or is larger. errno tells
// which (EFBIG for the size, ENOENT when it is missing). When error is given it receives the
// reason in words.
bool readFileBytes(const std::filesystem::path& path, std::string& out,
                   std::string* error = nullptr);

// A log, a pipe or standard input read piece by piece, for inputs of any size (no limit: the
// reader keeps only the piece in hand).
class InputStream {
public:
  InputStream() = default;
  ~InputStream();
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  // Opens path; "-" is standard input. False with the reason when it cannot be opened or is a
  // folder.
  bool open(const std::filesystem::path& path, std::string* error = nullptr);
  // Up to size bytes, as soon as some have arrived (a pipe's writer is not waited for beyond
  // that); 0 at the end, -1 on a failure (reason in error).
  std::ptrdiff_t read(char* data, std::size_t size, std::string* error = nullptr);

private:
  std::intptr_t m_handle = -1;
  bool m_owned = false;
};

// Writes a temporary file beside the target, flushes it to the disk, then renames it over the
// target and flushes the folder (where the system has such a flush), so a crash, a power cut or a
// full disk leaves the old file or the new one, never half a file or an empty one. On failure
// returns false and sets error (what failed, the system's reason and the path).
bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     std::string* error = nullptr);

// Writes several files as one set: every file goes to a flushed temporary beside its target
// first; only when all are written are they renamed into place. If any write fails, the
// temporaries are removed and every target keeps its old content.
bool writeFilesAtomic(const std::vector<std::pair<std::filesystem::path, std::string_view>>& files,
                      std::string* error = nullptr);

// A set of files in one folder replaced as one unit, even when the process is killed at any
// instant: every new file goes to a flushed temporary first; then a journal naming each file, its
// temporary, its size and its hash is written (itself atomically); then the temporaries are
// renamed over the files and the journal is removed. A journal left behind means the renames were
// cut short: recoverFileSet finishes them from the temporaries it names.
struct FileSetEntry {
  std::string name; // a plain file name inside the folder
  std::string_view bytes;
};
bool replaceFileSet(const std::filesystem::path& dir, const std::string& journalName,
                    const std::vector<FileSetEntry>& files, std::string* error = nullptr);

struct FileSetRecovery {
  std::string error;                  // the set could not be made whole (what was done instead)
  std::vector<std::string> completed; // files whose interrupted replacement was finished
  int temporariesRemoved = 0;         // leftovers of writes that never reached the journal
};
// Run before anything reads the set. knownNames are every name the set may hold (temporaries of
// them and of the journal are leftovers). When the journal's temporaries are intact the
// replacement is finished; when it cannot be finished (a temporary lost or changed), the files
// the journal names are removed, so that old and new files are never found side by side, and
// error says so.
FileSetRecovery recoverFileSet(const std::filesystem::path& dir, const std::string& journalName,
                               const std::vector<std::string>& knownNames);

// A 64-bit FNV-1a hash: enough to tell a torn or foreign file from the one the journal names.
std::uint64_t contentHash(std::string_view bytes);

// True when path is a regular file this process can open for reading (nothing is read).
bool isReadableFile(const std::filesystem::path& path);

// True when a new file can be created in the existing folder dir (tried with a probe file that
// is removed again): permission bits alone miss read-only mounts and access lists.
bool canCreateFilesIn(const std::filesystem::path& dir);

// Names, command-line words and messages are UTF-8 text on every platform; a path on Windows is
// UTF-16. These convert between the two (on POSIX the bytes pass unchanged).
std::filesystem::path utf8Path(std::string_view text);

// The file as the folder spells it: a name that differs only in letter case is found where the
// file system tells case apart (the firmware images are named both "simX01.sim" and
// "SimX04.sim"). The path itself when it exists or nothing matches.
std::filesystem::path pathIgnoringCase(const std::filesystem::path& path);
std::string pathText(const std::filesystem::path& path);

namespace file_detail {
// What a platform provides to the common part. Each returns the reason on failure, empty when done.
std::string writeFlushedTemp(const std::filesystem::path& target, std::string_view bytes,
                             std::filesystem::path& temp);
std::string replaceFile(const std::filesystem::path& temp, const std::filesystem::path& target);
std::string flushFolder(const std::filesystem::path& dir);
void removeFile(const std::filesystem::path& path);
// Test hook: called at each step of replaceFileSet (after each temporary, after the journal,
// after each rename, before the journal is removed) with the step's number; a test throws from it
// to stand for a kill at that instant.
extern void (*fileSetFaultPoint)(int step);
} // namespace file_detail

} // namespace tess
