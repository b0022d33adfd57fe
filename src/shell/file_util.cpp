#include "shell/file_util.h"

#include <algorithm>
#include <system_error>

#include "shell/text_util.h"

namespace tess {

std::filesystem::path pathIgnoringCase(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(path, ec) || !path.has_filename()) return path;
  const std::string wanted = path.filename().string();
  for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec))
    if (equalsIgnoreCase(it->path().filename().string(), wanted)) return it->path();
  return path;
}

bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     std::string* error) {
  return writeFilesAtomic({{path, bytes}}, error);
}

bool writeFilesAtomic(const std::vector<std::pair<std::filesystem::path, std::string_view>>& files,
                      std::string* error) {
  std::vector<std::filesystem::path> temps;
  auto fail = [&](const std::string& what) {
    for (const auto& t : temps)
      file_detail::removeFile(t);
    if (error) *error = what;
    return false;
  };
  // A folder (or anything else) where a file goes would fail the rename half way through the set.
  for (const auto& [path, bytes] : files) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
      return fail("cannot replace (not a regular file): " + pathText(path));
  }
  for (const auto& [path, bytes] : files) {
    std::filesystem::path tmp;
    const std::string why = file_detail::writeFlushedTemp(path, bytes, tmp);
    if (!why.empty()) return fail(why);
    temps.push_back(tmp);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string why = file_detail::replaceFile(temps[i], files[i].first);
    if (!why.empty()) {
      temps.erase(temps.begin(), temps.begin() + static_cast<std::ptrdiff_t>(i));
      return fail(why);
    }
  }
  // The renames themselves are entries of the folders: flushed once per folder.
  std::vector<std::filesystem::path> folders;
  for (const auto& [path, bytes] : files) {
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
    if (std::find(folders.begin(), folders.end(), dir) == folders.end()) folders.push_back(dir);
  }
  for (const auto& dir : folders) {
    const std::string why = file_detail::flushFolder(dir);
    if (!why.empty()) {
      if (error) *error = why;
      return false;
    }
  }
  return true;
}

} // namespace tess
