#include "shell/file_util.h"

#include <cstdio>
#include <sys/stat.h>
#include <fstream>
#include <random>
#include <system_error>

namespace tess {

bool readFileBytes(const std::filesystem::path& path, std::string& out) {
  // C stdio: the compiler reads many small files, and a stream costs more to open than to read.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  // Only a regular file has a size to read (a folder opens, but reports a nonsense size).
  struct stat info {};
  bool ok = ::fstat(::fileno(f), &info) == 0 && S_ISREG(info.st_mode);
  const auto size = static_cast<long long>(info.st_size);
  if (ok) {
    out.resize(static_cast<std::size_t>(size));
    ok = std::fread(out.data(), 1, out.size(), f) == out.size();
  }
  std::fclose(f);
  return ok;
}

bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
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
