#include "support/test_files.h"

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>

namespace tess::test {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  m_path = std::filesystem::temp_directory_path() /
           ("tess-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

void writeText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::filesystem::path testData(const std::string& relative) {
  return std::filesystem::path(TESS_TEST_DATA) / relative;
}

} // namespace tess::test
