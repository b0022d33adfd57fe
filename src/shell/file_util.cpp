#include "shell/file_util.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tess {

bool readFileBytes(const std::filesystem::path& path, std::string& out) {
  // Plain system calls: the compiler reads many small files, and a stream or a C file costs more
  // to open than such a file takes to read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Only a regular file has a size to read (a folder opens, but reports a nonsense size).
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (ok) {
    out.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (ok && done < out.size()) {
      const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = false; // an error, or the file shrank while being read
        break;
      }
      done += static_cast<std::size_t>(n);
    }
  }
  const int savedErrno = errno;
  ::close(fd);
  errno = savedErrno;
  return ok;
}

bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     std::string* error) {
  namespace fs = std::filesystem;
  static thread_local std::mt19937 rng{std::random_device{}()};
  const fs::path tmp =
      path.parent_path() / (path.filename().string() + ".tmp" + std::to_string(rng() % 1000000));
  auto fail = [&](const std::string& what) {
    std::error_code ec;
    fs::remove(tmp, ec);
    if (error) *error = what + ": " + path.string();
    return false;
  };
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return fail("cannot create a file beside");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) return fail("cannot write");
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) return fail("cannot replace (" + ec.message() + ")");
  return true;
}

} // namespace tess
