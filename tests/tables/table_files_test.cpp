// The list files as `check` and `tables` see them: every list file of the variant read, rows
// beyond a table reported, the rows read counted when the loading stops.
#include <gtest/gtest.h>

#include "compiler/configuration_check.h"
#include "shell/config_store.h"
#include "support/test_support.h"
#include "tables/can_frames.h"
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
  const auto results = checkTableFiles(0, LanguageTable(), paths);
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
          file == ProjectFile::MBus ? mbusNetworkFailure(info.variant, LanguageTable(), dir.path())
                                    : firstTableFailure(info.variant, LanguageTable(), paths);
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
  EXPECT_EQ(firstTableFailure(4, LanguageTable(), paths),
            "The file " + path.string() +
                " cannot be read (larger than 16 MiB, which no configuration file reaches).");
}

} // namespace
} // namespace tess
