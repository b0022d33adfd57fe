// The file module on POSIX systems.

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/file_util.h"

#include "shell/messages.h"

namespace tess {

// Reads the size seen at opening; bytes appended later are not picked up. out is untouched when
// the file is refused by the checks, but may be partly filled when a read fails.
bool readFileBytes(const std::filesystem::path& path, std::string& out, std::string* error) {
  // Code 0 stands for a file that is neither regular nor a folder, and reaches the caller as
  // EINVAL. errno is set last because close and building the message may change it.
  auto fail = [&](int fd, int code) {
    if (fd >= 0) ::close(fd);
    if (error)
      *error = code == EFBIG ? msg::tooLargeToRead(kMaxInputFileBytes)
               : code == 0   ? std::string(msg::kNotRegularFile)
                             : std::string(std::strerror(code));
    errno = code == 0 ? EINVAL : code;
    return false;
  };
  // Plain system calls: the compiler reads many small files, and a stream costs more to open than
  // such a file takes to read. Non-blocking, so that a FIFO in a file's place never waits.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(-1, errno);
  struct stat info {};
  // Asks about the open descriptor rather than the path, so the checks hold for the very file that
  // is read.
  if (::fstat(fd, &info) != 0) return fail(fd, errno);
  if (S_ISDIR(info.st_mode)) return fail(fd, EISDIR);
  if (!S_ISREG(info.st_mode)) return fail(fd, 0);
  // Checked before the resize, so an oversized file never costs its memory.
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxInputFileBytes) return fail(fd, EFBIG);
  out.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(fd, errno);
    if (n == 0) return fail(fd, EIO); // the file shrank while being read
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return true;
}

InputStream::~InputStream() {
  // Standard input is not owned and stays open for the rest of the process.
  if (m_owned && m_handle >= 0) ::close(static_cast<int>(m_handle));
}

bool InputStream::open(const std::filesystem::path& path, std::string* error) {
  if (path == "-") {
    m_handle = STDIN_FILENO;
    m_owned = false;
    return true;
  }
  // Unlike readFileBytes, this opens in blocking mode: a FIFO waits for its writer, and a read
  // waits for data instead of failing with EAGAIN.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  struct stat info {};
  // A folder opens for reading without complaint and would fail only at the first read, so it is
  // refused here.
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    if (error) *error = std::strerror(EISDIR);
    return false;
  }
  m_handle = fd;
  m_owned = true;
  return true;
}

// size must be above 0, as a result of 0 is taken for the end of the input.
std::ptrdiff_t InputStream::read(char* data, std::size_t size, std::string* error) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(m_handle), data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && error) *error = std::strerror(errno);
    return n;
  }
}

bool isReadableFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return regular;
}

bool canCreateFilesIn(const std::filesystem::path& dir) {
  const std::filesystem::path probe = dir / ".tesselator-write-probe";
  // O_TRUNC reuses a probe left by an interrupted run; O_NOFOLLOW refuses a symbolic link in its
  // place.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return false;
  // A full disk may still allow an empty file, so one byte is written as well. The results are
  // kept until the probe is closed and removed.
  const bool written = ::write(fd, "x", 1) == 1;
  const bool closed = ::close(fd) == 0;
  ::unlink(probe.c_str());
  return written && closed;
}

std::filesystem::path utf8Path(std::string_view text) { return std::filesystem::path(text); }

std::string pathText(const std::filesystem::path& path) { return path.string(); }

namespace file_detail {

std::string writeFlushedTemp(const std::filesystem::path& target, std::string_view bytes,
                             std::filesystem::path& temp) {
  // One generator per thread, so no lock is needed.
  static thread_local std::mt19937 rng{std::random_device{}()};
  temp = target;
  // Gives ".tmp0" to ".tmp999999". isTemporaryOf recognises leftovers by this form, so the two
  // must change together.
  temp += ".tmp" + std::to_string(rng() % 1000000);
  // O_EXCL makes a name already taken an error instead of overwriting another writer's temporary.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return msg::cannotCreateBeside(std::strerror(errno), target.string());
  std::size_t done = 0;
  int code = 0;
  while (done < bytes.size() && code == 0) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A short write just advances done; a write of nothing counts as EIO, or the loop might never
    // end.
    if (n <= 0)
      code = n < 0 ? errno : EIO;
    else
      done += static_cast<std::size_t>(n);
  }
  // The contents must be on the disk before the caller renames, or a crash could leave the new
  // name on an empty file.
  if (code == 0 && ::fsync(fd) != 0) code = errno;
  // close stands first in the condition so that it runs after a failure too; the earliest error
  // code is the one reported.
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code == 0) return {};
  ::unlink(temp.c_str());
  return msg::cannotWrite(std::strerror(code), target.string());
}

std::string replaceFile(const std::filesystem::path& temp, const std::filesystem::path& target) {
  // Both names lie in one folder, so the rename swaps the file in a single step.
  if (::rename(temp.c_str(), target.c_str()) == 0) return {};
  return msg::cannotReplace(std::strerror(errno), target.string());
}

std::string flushFolder(const std::filesystem::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened for reading, or a file system without folder flushes, still
  // holds the renamed files; only a failed write-back is reported.
  if (fd < 0) return {};
  int code = 0;
  if (::fsync(fd) != 0 && (errno == EIO || errno == ENOSPC || errno == EDQUOT)) code = errno;
  ::close(fd);
  if (code == 0) return {};
  return msg::cannotFlushFolder(std::strerror(code), dir.string());
}

// The result is ignored: callers use this for cleanup, where a file already gone is fine.
void removeFile(const std::filesystem::path& path) { ::unlink(path.c_str()); }

} // namespace file_detail

} // namespace tess
