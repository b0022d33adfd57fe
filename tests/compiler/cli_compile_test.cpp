// The compile and explain commands of tesselator-cli.

#include <gtest/gtest.h>

#include "compiler_test_util.h"

namespace tess::test {
namespace {

namespace fs = std::filesystem;

class CompileCli : public ::testing::Test {
protected:
  void SetUp() override {
    home = m_home.path().string();
    ASSERT_EQ(runCli({"--home", home, "new", "P"}).exitCode, 0);
    project = m_home.path() / "PROJECTS" / "P";
  }
  CliRun run(Variant variant, std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", home, "--variant", std::to_string(variant)});
    return runCli(args);
  }

  TempDir m_home;
  std::string home;
  fs::path project;
};

TEST_F(CompileCli, CompileWritesTheBanksAndListsThem) {
  const CliRun r = run(9, {"compile", "P"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("bank.bin\t2048 bytes"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("bank_K64.bin\t2048 bytes"), std::string::npos) << r.out;
  EXPECT_EQ(fs::file_size(project / "bin" / "bank_K64.bin"), 2048u);
}

TEST_F(CompileCli, ABadRowIsRefusedAndNothingIsWritten) {
  writeText(
      project / "CAN_Rec_Frames.xml",
      listXml("PROFINET_to_Receive_CAN",
              {{"Receive_Frames", {{{"Cob_Id", "1"}, {"TimeOut", "0"}, {"Dimension", "z"}}}}}));
  const CliRun r = run(0, {"compile", "P"});
  EXPECT_EQ(r.exitCode, 1);
  // The dialogs' reader refuses the row first, as `check` does.
  EXPECT_NE(r.err.find("CAN_Rec_Frames.xml cannot be loaded: row 1 of <Receive_Frames> has no "
                       "attribute \"Type\""),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::is_empty(project / "bin"));
}

TEST_F(CompileCli, ExplainWritesNothingAndNamesTheSources) {
  writeText(project / "ParGen.xml", parGenXml({{"CAN_BAUDRATE", "3"}}));
  const CliRun r = run(0, {"explain", "P"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("0       4     62500 (0x0000F424)  <- ParGen.xml CAN_BAUDRATE"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(fs::is_empty(project / "bin"));
  EXPECT_EQ(run(0, {"explain"}).exitCode, 2);
  const CliRun json = run(0, {"explain", "P", "--json"});
  EXPECT_EQ(json.exitCode, 0) << json.err;
  EXPECT_EQ(
      json.out.rfind("{\"banks\": [{\"file\": \"bank1.bin\", \"size\": 2048, \"fields\": [", 0), 0u)
      << json.out.substr(0, 200);
  // 62500 = 0xF424 at offset 0.
  EXPECT_NE(json.out.find("{\"offset\": 0, \"width\": 4, \"bytes\": \"24F40000\", \"source\": "
                          "\"ParGen.xml CAN_BAUDRATE"),
            std::string::npos)
      << json.out.substr(0, 400);
  EXPECT_EQ(run(0, {"compile", "Nope"}).exitCode, 1);
}

} // namespace
} // namespace tess::test
