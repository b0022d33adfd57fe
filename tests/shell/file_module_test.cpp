// The file module on the platform at hand: names in any script, refusals, sets replaced whole.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "shell/config_store.h"
#include "shell/file_util.h"
#include "shell/language.h"
#include "support/test_files.h"

#ifdef _WIN32
#include <chrono>
#include <windows.h>
#endif

namespace tess {
namespace {

namespace fs = std::filesystem;

// What a folder holds besides the given names (left-over temporaries, probes).
std::vector<std::string> strayFiles(const fs::path& dir, const std::vector<std::string>& expected) {
  // The iterator stays in the top folder and returns entries in no fixed order. A folder counts by
  // its name like a file, and callers only ask whether the result is empty.
  std::vector<std::string> stray;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = pathText(entry.path().filename());
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) stray.push_back(name);
  }
  return stray;
}

// Each name goes through the whole round trip: create the configuration, write a file into its
// folder, read it back, look it up again. All four stay in one home folder, so the listing at the
// end must show them side by side.
TEST(FileModule, NamesInAnyScriptAreWrittenReadAndListed) {
  // Latin letters with accents, Greek and Cyrillic together (no 8-bit code page has all), CJK.
  const std::string names[] = {"Plant A",
                               "Gr\xC3\xB6\xC3\x9F"
                               "e",
                               "\xCE\xA9\xCE\xBC\xCE\xAD_\xD0\x94\xD0\xBE\xD0\xBC",
                               "\xE8\xA8\xAD\xE5\xAE\x9A"};
  test::TempDir dir;
  const HomePaths home{dir.path()};
  ASSERT_TRUE(home.ensureFolders());
  LanguageTable lang;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // The conversion must lose nothing in either direction, since the same UTF-8 text later has to
    // match a folder name read from disk.
    EXPECT_EQ(pathText(utf8Path(name)), name);
    ActiveConfiguration created;
    ASSERT_EQ(createConfiguration(home, name, lang, &created), "");
    const fs::path file = created.path / utf8Path(name + ".xml");
    std::string error;
    ASSERT_TRUE(writeFileAtomic(file, "<" + name + "/>\r\n", &error)) << error;
    std::string back;
    ASSERT_TRUE(readFileBytes(file, back, &error)) << error;
    EXPECT_EQ(back, "<" + name + "/>\r\n"); // no line-end translation
    EXPECT_TRUE(isReadableFile(file));
    // Looking the name up again must lead to the very folder that creation reported.
    EXPECT_EQ(restoreConfiguration(home, name).path, created.path);
  }
  // The order of the listing is not part of the promise, so both sides are sorted before they are
  // compared.
  std::vector<std::string> listed = listConfigurations(home);
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> expected(std::begin(names), std::end(names));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
}

TEST(FileModule, ReadingRefusesWhatIsNoFileWithTheReason) {
  test::TempDir dir;
  const struct {
    fs::path path;
    int code;
  } cases[] = {{dir.path() / "missing.xml", ENOENT}, {dir.path(), EISDIR}};
  for (const auto& c : cases) {
    SCOPED_TRACE(pathText(c.path));
    std::string bytes = "old", why;
    // Cleared for each case, so that the ENOENT of the first cannot be mistaken for the code of
    // the second.
    errno = 0;
    EXPECT_FALSE(readFileBytes(c.path, bytes, &why));
    EXPECT_EQ(errno, c.code);
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(isReadableFile(c.path));
  }
}

TEST(FileModule, ASetIsReplacedWholeOrNotAtAll) {
  test::TempDir dir;
  const fs::path bank1 = dir.path() / "bank1.bin";
  const fs::path bank2 = dir.path() / "bank2.bin";
  test::writeText(bank1, "old 1");
  test::writeText(bank2, "old 2");
  std::string error;
  ASSERT_TRUE(writeFilesAtomic({{bank1, "new 1"}, {bank2, "new 2"}}, &error)) << error;
  EXPECT_EQ(test::readText(bank1), "new 1");
  EXPECT_EQ(test::readText(bank2), "new 2");
  EXPECT_TRUE(strayFiles(dir.path(), {"bank1.bin", "bank2.bin"}).empty());

  // A folder where the third file goes: nothing is replaced, no temporary stays behind.
  fs::create_directory(dir.path() / "bank3.bin");
  // The first two targets could be replaced without trouble. A writer that finished one file after
  // the other would have put "newer 1" in place before it met the folder.
  EXPECT_FALSE(writeFilesAtomic(
      {{bank1, "newer 1"}, {bank2, "newer 2"}, {dir.path() / "bank3.bin", "3"}}, &error));
  EXPECT_NE(error.find("bank3.bin"), std::string::npos) << error;
  EXPECT_EQ(test::readText(bank1), "new 1");
  EXPECT_EQ(test::readText(bank2), "new 2");
  // The folder bank3.bin is itself an entry here, so it belongs to the expected names.
  EXPECT_TRUE(strayFiles(dir.path(), {"bank1.bin", "bank2.bin", "bank3.bin"}).empty());

  // A missing folder: the reason names the file.
  EXPECT_FALSE(writeFileAtomic(dir.path() / "no-such-folder" / "x.bin", "x", &error));
  EXPECT_NE(error.find("x.bin"), std::string::npos) << error;
}

TEST(FileModule, AProbeTellsWhetherAFolderTakesNewFilesAndLeavesNothing) {
  test::TempDir dir;
  EXPECT_TRUE(canCreateFilesIn(dir.path()));
  // With no expected names every entry counts as stray, so the probe must have removed its own
  // file.
  EXPECT_TRUE(strayFiles(dir.path(), {}).empty());
  EXPECT_FALSE(canCreateFilesIn(dir.path() / "missing"));
}

#ifdef _WIN32
TEST(FileModule, APipeIsRefusedWithoutWaitingForAWriter) {
  // The process id keeps two test runs on one machine from asking for the same pipe.
  const std::wstring name =
      L"\\\\.\\pipe\\tess-file-module-" + std::to_wstring(::GetCurrentProcessId());
  // The test holds the writing end and never writes, so a reader that waited for data would wait
  // for good.
  const HANDLE pipe =
      ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  const auto start = std::chrono::steady_clock::now();
  std::string bytes, why;
  EXPECT_FALSE(readFileBytes(fs::path(name), bytes, &why));
  EXPECT_EQ(why, "not a regular file");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  ::CloseHandle(pipe);
}
#endif

} // namespace
} // namespace tess
