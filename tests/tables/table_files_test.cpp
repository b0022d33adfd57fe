// The list files as `check` and `tables` see them: every list file of the variant read, rows
// beyond a table reported, the rows read counted when the loading stops.
#include <gtest/gtest.h>

#include "compiler/configuration_check.h"
#include "shell/config_store.h"
#include "shell/configuration.h"
#include "shell/xml_budget.h"
#include "support/test_support.h"
#include "tables/can_frames.h"
#include "tables/list_file.h"
#include "tables/table_registry.h"

namespace tess {
namespace {

std::string canRows(int count, bool cutShort) {
  std::string xml = "<PROFINET_to_Receive_CAN><Receive_Frames>";
  for (int r = 1; r <= count; ++r)
    xml += "<row Cob_Id=\"" + std::to_string(r) +
           "\" Type=\"2.0A (11 bits)\" Dimension=\"8\" TimeOut=\"0\" Mnemonic=\"\"/>";
  if (cutShort) return xml + "<row Cob_Id=\"9";
  return xml + "</Receive_Frames></PROFINET_to_Receive_CAN>";
}

TEST(TableFiles, RowsBeyondTheTableAreReportedNotDropped) {
  test::TempDir dir;
  const auto path = dir.path() / "CAN_Rec_Frames.xml";
  test::writeText(path, canRows(501, false));
  TableEnv env;
  TableData data = emptyTable(canRecFramesSchema(), env);
  const LoadResult load = loadTable(canRecFramesSchema(), env, path, data);
  EXPECT_EQ(load.error, "The file " + path.string() +
                            " holds 501 rows in <Receive_Frames>; the table holds 500. The "
                            "loading stopped after row 500.");
  EXPECT_EQ(data[0].cell(500, 1), "500");
}

TEST(TableFiles, TheRowsReadCountWhenTheLoadingStops) {
  test::TempDir dir;
  ActiveConfiguration active{"c", dir.path()};
  const auto paths = projectFilePaths(0, active);
  test::writeText(paths.at(ProjectFile::CanRecFrames), canRows(250, true));
  const auto results = checkTableFiles(loadConfiguration(0, dir.path()), LanguageTable());
  ASSERT_FALSE(results.empty());
  EXPECT_NE(results[0].message.find("stopped after 250 complete rows"), std::string::npos)
      << results[0].message;
  EXPECT_EQ(results[0].rows, 250);
}

// A truncated list file fails the check of every variant that uses it, whether or not its table
// has a schema of its own here.
TEST(TableFiles, ATruncatedListFileFailsTheCheckOfEveryVariantThatUsesIt) {
  for (const VariantInfo& info : allVariants()) {
    for (ProjectFile file : projectFiles(info.variant)) {
      if (file == ProjectFile::ParGen) continue;
      test::TempDir dir;
      ActiveConfiguration active{"c", dir.path()};
      const auto paths = projectFilePaths(info.variant, active);
      test::writeText(paths.at(file), "<Root><row a=\"1\"/><row a=");
      // M_Bus.xml is the network editor's file, checked with the rest of the configuration.
      const std::string message =
          file == ProjectFile::MBus
              ? mbusNetworkFailure(info.variant, LanguageTable(), dir.path())
              : firstTableFailure(loadConfiguration(info.variant, dir.path()), LanguageTable());
      if (file == ProjectFile::SnmpTrap && message.empty()) continue; // not a file it edits
      EXPECT_NE(message.find("is not well-formed XML"), std::string::npos)
          << info.variant << " " << projectFileName(file) << ": " << message;
    }
  }
}

TEST(TableFiles, AListFileLargerThanAnyConfigurationIsRefusedNamingTheLimit) {
  test::TempDir dir;
  ActiveConfiguration active{"c", dir.path()};
  const auto paths = projectFilePaths(4, active);
  const auto path = paths.at(ProjectFile::ModbusSetAccess);
  test::writeText(path, "<a/>");
  std::filesystem::resize_file(path, std::size_t{17} << 20);
  EXPECT_EQ(firstTableFailure(loadConfiguration(4, dir.path()), LanguageTable()),
            "The file " + path.string() +
                " cannot be read (larger than 16 MiB, which no configuration file reaches).");
}

// A file far longer than its table is counted to the end for the report, but only the rows the
// table holds are kept in memory.
TEST(TableFiles, AnOverlongFileIsCountedWhileOnlyTheTableIsKept) {
  test::TempDir dir;
  const auto path = dir.path() / "CAN_Rec_Frames.xml";
  test::writeText(path, canRows(5000, false));
  const ListReadResult read = readListFile(path, {"Receive_Frames"}, "row", 3);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.file.sections[0].rows.size(), 3u);
  EXPECT_EQ(read.file.sections[0].rowsInFile, 5000u);
  EXPECT_EQ(read.file.sections[0].rows[2].value("Cob_Id"), "3");
  TableEnv env;
  TableData data = emptyTable(canRecFramesSchema(), env);
  const LoadResult load = loadTable(canRecFramesSchema(), env, path, data);
  EXPECT_NE(load.error.find(" holds 5000 rows in <Receive_Frames>; the table holds 500."),
            std::string::npos)
      << load.error;
}

std::string repeated(const std::string& head, const std::string& unit, std::size_t bytes,
                     const std::string& tail) {
  std::string xml = head;
  while (xml.size() + unit.size() + tail.size() <= bytes)
    xml += unit;
  return xml + tail;
}

// Markup far denser than any configuration file's is refused before a document is built for it;
// files of real rows pass at any size the file limit allows.
TEST(TableFiles, MarkupTooDenseForItsSizeIsRefusedBeforeParsing) {
  const std::size_t mib = std::size_t{1} << 20;
  const std::string rows = "<PROFINET_to_Receive_CAN><Receive_Frames>";
  const std::string end = "</Receive_Frames></PROFINET_to_Receive_CAN>";
  const std::string realRow =
      "\n<row Cob_Id=\"0x123\" Type=\"2.0A (11 bits)\" Dimension=\"8\" TimeOut=\"0\" "
      "Mnemonic=\"Motor speed\"/>";
  struct Case {
    const char* what;
    std::string xml;
    bool refused;
  };
  const Case cases[] = {
      {"empty rows", repeated(rows, "<row/>", 8 * mib, end), true},
      {"one-letter attributes", repeated("<r><row ", "a=\"\" ", 8 * mib, "/></r>"), true},
      {"text runs", repeated("<r>", "<a>x</a>", 8 * mib, "</r>"), true},
      // A quote in a comment must not hide the elements after it from the count.
      {"quote in a comment", repeated("<r><!--\"-->", "<a/>", 8 * mib, "</r>"), true},
      {"small file of empty rows", repeated(rows, "<row/>", 64 * 1024, end), false},
      {"real rows", repeated(rows, realRow, 15 * mib, end), false},
  };
  for (const Case& c : cases) {
    const std::string refusal = xmlDensityRefusal(c.xml, "F.xml");
    EXPECT_EQ(!refusal.empty(), c.refused) << c.what << ": " << refusal;
    if (c.refused) {
      EXPECT_EQ(refusal.rfind("The file F.xml is not read: its ", 0), 0u) << refusal;
      const ListReadResult read = readListBytes(c.xml, "F.xml", {"Receive_Frames"});
      EXPECT_EQ(read.error, refusal) << c.what;
    }
  }
}

// The markup count runs sixteen bytes at a time with one-byte counters: lengths around a block,
// counters full (255 blocks of matches and beyond) and matches in the tail must all count.
TEST(TableFiles, MarkupIsCountedExactlyAtEveryLength) {
  const std::size_t lengths[] = {
      0, 1, 15, 16, 17, 31, 32, 33, 255 * 16 - 1, 255 * 16, 255 * 16 + 1, 2 * 255 * 16 + 7, 100003};
  for (std::size_t n : lengths) {
    const std::string all(n, '<');
    EXPECT_EQ(countByte(all, '<'), n) << n;
    EXPECT_EQ(countByte(all, '='), 0u) << n;
    std::string every3rd(n, 'a');
    std::size_t expected = 0;
    for (std::size_t i = 0; i < n; i += 3, ++expected)
      every3rd[i] = '=';
    EXPECT_EQ(countByte(every3rd, '='), expected) << n;
    // Bytes above 127 are not mistaken for the wanted one.
    EXPECT_EQ(countByte(std::string(n, '\xBC'), '<'), 0u) << n;
  }
}

} // namespace
} // namespace tess
