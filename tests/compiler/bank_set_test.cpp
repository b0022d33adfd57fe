// The bank set under a kill at any instant of its replacement: the next run finds either the old
// set or the new one, whole, and no leftover file.
#include <gtest/gtest.h>

#include <set>

#include "compiler_test_util.h"
#include "shell/file_util.h"

namespace tess::test {
namespace {

struct Killed {};
int gKillAt = -1;
int gReached = 0;

void killAtStep(int step) {
  gReached = step + 1;
  if (step == gKillAt) throw Killed{};
}

struct FaultPoint {
  explicit FaultPoint(int step) {
    gKillAt = step;
    gReached = 0;
    file_detail::fileSetFaultPoint = killAtStep;
  }
  ~FaultPoint() { file_detail::fileSetFaultPoint = nullptr; }
};

const char* const kFiles[] = {"bank1.bin", "bank2.bin", "bank3.bin", "bank4.bin"};

CompileOutput bankSet(const std::string& tag) {
  CompileOutput out;
  for (const char* file : kFiles) {
    const std::string text = tag + " " + file;
    out.banks.push_back({file, Bytes(text.begin(), text.end()), {}});
  }
  return out;
}

std::set<std::string> folderEntries(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.insert(e.path().filename().string());
  return names;
}

const std::set<std::string> kSetOnly(std::begin(kFiles), std::end(kFiles));

// Steps: one per temporary, the journal, one per rename, the folder flush.
TEST(BankSet, AKillAtEveryStepLeavesTheOldOrTheNewSetWholeAfterRecovery) {
  const int n = static_cast<int>(std::size(kFiles));
  int step = 0;
  for (;; ++step) {
    TempDir dir;
    const auto bin = dir.path() / "bin";
    ASSERT_EQ(writeBanks(bankSet("old"), bin), "");
    bool killed = false;
    {
      FaultPoint fault(step);
      try {
        writeBanks(bankSet("new"), bin);
      } catch (const Killed&) {
        killed = true;
      }
    }
    if (!killed) break;
    // Once every temporary is flushed and the journal written, the new set is the one to finish.
    const std::string expected = step < n ? "old" : "new";
    const BankSetRecovery r = recoverBankSet(bin);
    EXPECT_EQ(r.error, "") << step;
    EXPECT_EQ(!r.note.empty(), step >= n && step < 2 * n) << step << ": " << r.note;
    EXPECT_EQ(folderEntries(bin), kSetOnly) << step;
    for (const char* file : kFiles)
      EXPECT_EQ(readText(bin / file), expected + " " + file) << step << " " << file;
    // A second recovery finds nothing to do.
    const BankSetRecovery again = recoverBankSet(bin);
    EXPECT_EQ(again.error + again.note, "") << step;
  }
  EXPECT_EQ(step, 2 * n + 2);
}

// A compile after the kill settles the set first and leaves only its own files.
TEST(BankSet, TheNextCompileRemovesWhatAKilledOneLeft) {
  for (const int step : {1, 5}) {
    TempDir dir;
    const auto bin = dir.path() / "bin";
    ASSERT_EQ(writeBanks(bankSet("old"), bin), "");
    {
      FaultPoint fault(step);
      EXPECT_THROW(writeBanks(bankSet("new"), bin), Killed);
    }
    EXPECT_GT(folderEntries(bin).size(), kSetOnly.size()) << step;
    ASSERT_EQ(writeBanks(bankSet("third"), bin), "") << step;
    EXPECT_EQ(folderEntries(bin), kSetOnly) << step;
    EXPECT_EQ(readText(bin / "bank2.bin"), "third bank2.bin");
  }
}

// When the journal cannot be followed, no file of the set may survive beside a newer one.
TEST(BankSet, AnInterruptedSetThatCannotBeFinishedIsRemovedNotMixed) {
  struct Case {
    const char* name;
    void (*damage)(const std::filesystem::path& bin);
  } cases[] = {
      {"TemporaryLost",
       [](const std::filesystem::path& bin) {
         for (const auto& e : std::filesystem::directory_iterator(bin))
           if (e.path().filename().string().rfind("bank4.bin.tmp", 0) == 0)
             std::filesystem::remove(e.path());
       }},
      {"TemporaryChanged",
       [](const std::filesystem::path& bin) {
         for (const auto& e : std::filesystem::directory_iterator(bin))
           if (e.path().filename().string().rfind("bank4.bin.tmp", 0) == 0)
             writeText(e.path(), "new bank4.bix");
       }},
      {"JournalNamesAFileOutsideTheSet",
       [](const std::filesystem::path& bin) {
         writeText(bin / kBankJournal, "tesselator file set 1\n../x\t../x.tmp1\t1\t0\n");
       }},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const auto bin = dir.path() / "bin";
    writeText(dir.path() / "x", "outside");
    ASSERT_EQ(writeBanks(bankSet("old"), bin), "");
    {
      FaultPoint fault(6); // bank1 and bank2 renamed, bank3 and bank4 still old
      EXPECT_THROW(writeBanks(bankSet("new"), bin), Killed);
    }
    c.damage(bin);
    const BankSetRecovery r = recoverBankSet(bin);
    EXPECT_NE(r.error.find("could not be finished"), std::string::npos) << c.name << r.error;
    EXPECT_EQ(r.note, "") << c.name;
    EXPECT_TRUE(folderEntries(bin).empty()) << c.name;
    EXPECT_EQ(readText(dir.path() / "x"), "outside") << c.name;
  }
}

} // namespace
} // namespace tess::test
