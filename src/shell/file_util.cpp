#include "shell/file_util.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

namespace tess {

bool readFileBytes(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  if (size < 0) return false;
  in.seekg(0, std::ios::beg);
  out.resize(static_cast<size_t>(size));
  if (size > 0 && !in.read(out.data(), size)) return false;
  return true;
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
