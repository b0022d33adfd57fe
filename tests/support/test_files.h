#pragma once
// Temporary folders and whole-file helpers for tests; no Qt.

#include <filesystem>
#include <string>

namespace tess::test {

// A fresh temporary folder, removed with the object.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return m_path; }

private:
  std::filesystem::path m_path;
};

void writeText(const std::filesystem::path& path, const std::string& text);
std::string readText(const std::filesystem::path& path);
std::filesystem::path testData(const std::string& relative);

} // namespace tess::test
