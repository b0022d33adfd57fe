#include "shell/file_util.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tess {

bool readFileBytes(const std::filesystem::path& path, std::string& out, std::string* error) {
  auto fail = [&](int fd, int code) {
    if (fd >= 0) ::close(fd);
    if (error)
      *error = code == EFBIG ? "larger than " + std::to_string(kMaxInputFileBytes >> 20) +
                                   " MiB, which no configuration file reaches"
               : code == 0 ? "not a regular file"
                           : std::strerror(code);
    errno = code == 0 ? EINVAL : code;
    return false;
  };
  // Plain system calls: the compiler reads many small files, and a stream costs more to open than
  // such a file takes to read. Non-blocking, so that a FIFO in a file's place never waits.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(-1, errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(fd, errno);
  if (S_ISDIR(info.st_mode)) return fail(fd, EISDIR);
  if (!S_ISREG(info.st_mode)) return fail(fd, 0);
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

namespace {

std::filesystem::path tempBeside(const std::filesystem::path& path) {
  static thread_local std::mt19937 rng{std::random_device{}()};
  return path.parent_path() / (path.filename().string() + ".tmp" + std::to_string(rng() % 1000000));
}

// Writes and flushes the bytes to a new temporary beside path; the reason on failure.
std::string writeTemp(const std::filesystem::path& path, std::string_view bytes,
                      std::filesystem::path& tmp) {
  tmp = tempBeside(path);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0)
    return std::string("cannot create a file beside (") + std::strerror(errno) +
           "): " + path.string();
  std::size_t done = 0;
  int code = 0;
  while (done < bytes.size() && code == 0) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      code = n < 0 ? errno : EIO;
    else
      done += static_cast<std::size_t>(n);
  }
  if (code == 0 && ::fsync(fd) != 0) code = errno;
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code == 0) return {};
  std::error_code ec;
  std::filesystem::remove(tmp, ec);
  return std::string("cannot write (") + std::strerror(code) + "): " + path.string();
}

} // namespace

bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     std::string* error) {
  return writeFilesAtomic({{path, bytes}}, error);
}

bool writeFilesAtomic(const std::vector<std::pair<std::filesystem::path, std::string_view>>& files,
                      std::string* error) {
  std::vector<std::filesystem::path> temps;
  auto fail = [&](const std::string& what) {
    std::error_code ec;
    for (const auto& t : temps)
      std::filesystem::remove(t, ec);
    if (error) *error = what;
    return false;
  };
  // A folder (or anything else) where a file goes would fail the rename half way through the set.
  for (const auto& [path, bytes] : files) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
      return fail("cannot replace (not a regular file): " + path.string());
  }
  for (const auto& [path, bytes] : files) {
    std::filesystem::path tmp;
    const std::string why = writeTemp(path, bytes, tmp);
    if (!why.empty()) return fail(why);
    temps.push_back(tmp);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::error_code ec;
    std::filesystem::rename(temps[i], files[i].first, ec);
    if (ec) {
      temps.erase(temps.begin(), temps.begin() + static_cast<std::ptrdiff_t>(i));
      return fail("cannot replace (" + ec.message() + "): " + files[i].first.string());
    }
  }
  return true;
}

} // namespace tess
