#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every named message of the modules' messages.h is used somewhere beyond its own declaration
// (and definition): a text nobody shows any more is dead weight that drifts from the rest.
TEST(NamedMessages, EveryNameIsUsed) {
  const fs::path src = fs::path(TESS_TEST_DATA).parent_path().parent_path() / "src";
  ASSERT_TRUE(fs::is_directory(src)) << src;
  const std::regex constant(R"(constexpr char (k\w+)\[\])");
  const std::regex function(R"(^std::string (\w+)\()");
  std::map<std::string, int> expected; // name -> lines that only declare or define it
  std::string all;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(src)) {
    const fs::path& p = e.path();
    if (p.extension() != ".cpp" && p.extension() != ".h") continue;
    const std::string text = readText(p);
    all += text;
    all += '\n';
    if (p.filename() != "messages.h") continue;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (std::regex_search(line, m, constant)) expected[m[1]] = 1;
      if (std::regex_search(line, m, function)) expected[m[1]] = 2;
    }
  }
  ASSERT_GT(expected.size(), 50u);
  std::map<std::string, int> words;
  std::string word;
  for (const char c : all + ' ') {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      word += c;
    } else if (!word.empty()) {
      ++words[word];
      word.clear();
    }
  }
  for (const auto& [name, own] : expected)
    EXPECT_GT(words[name], own) << name << " is declared but never used";
}

} // namespace
