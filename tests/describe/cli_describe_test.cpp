// The gsdml, gsd, eds and mib commands of tesselator-cli.

#include <gtest/gtest.h>

#include "describe/gsdml.h"
#include "support/test_support.h"

namespace tess {
namespace {

namespace fs = std::filesystem;

// Runs the four describe commands through runCli against a fresh configuration P in a temporary
// home. SetUp creates the configuration with the new command, and run puts the home and the
// product variant in front of a command's arguments. One test checks the files that are written,
// the other a table of refusals with their exit codes and messages.
class DescribeCli : public ::testing::Test {
protected:
  void SetUp() override {
    home = m_home.path().string();
    ASSERT_EQ(test::runCli({"--home", home, "new", "P"}).exitCode, 0);
    project = m_home.path() / "PROJECTS" / "P";
  }
  test::CliRun run(Variant variant, std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", home, "--variant", std::to_string(variant)});
    return test::runCli(args);
  }

  test::TempDir m_home;
  std::string home;
  fs::path project;
};

TEST_F(DescribeCli, WritesEachFileAndReplacesAnExistingOne) {
  test::writeText(project / "ParGen.xml",
                  "<Par_Gen><PROFIBUS_SLAVE_NB_IN>8</PROFIBUS_SLAVE_NB_IN></Par_Gen>");
  const fs::path out = m_home.path() / "out";
  fs::create_directories(out);

  EXPECT_EQ(run(4, {"gsdml", "P", out.string(), "--user-part", "x"}).exitCode, 0);
  int gsdml = 0;
  // gsdml takes a folder and makes the file name itself, so the test counts names that start with
  // the fixed part, "_x" and a dash, and leaves the rest of the name open.
  for (const auto& e : fs::directory_iterator(out))
    if (e.path().filename().string().rfind(gsdmlFixedPart1(4) + "_x-", 0) == 0) ++gsdml;
  EXPECT_EQ(gsdml, 1);

  // The target has no extension; the command adds .gsd, as the next line reads slave.gsd.
  EXPECT_EQ(run(23, {"gsd", "P", (out / "slave").string()}).exitCode, 0);
  EXPECT_NE(test::readText(out / "slave.gsd").find("Max_Output_Len=8\r\n"), std::string::npos);

  test::writeText(out / "dev.eds", "old");
  EXPECT_EQ(run(8, {"eds", "P", (out / "dev.eds").string()}).exitCode, 0);
  // rfind with position 0 matches only at the start, so the old content must be gone from there.
  EXPECT_EQ(test::readText(out / "dev.eds").rfind("[FileInfo]\r\n", 0), 0u);

  EXPECT_EQ(run(15, {"mib", "P", (out / "a.mib").string()}).exitCode, 0);
  EXPECT_EQ(test::readText(out / "a.mib").rfind("GATEWAY DEFINITIONS ::= BEGIN\r\n", 0), 0u);
}

// The message is a fragment to find in the error output, not the full text.
struct RefusalCase {
  Variant variant;
  std::vector<std::string> args;
  int exitCode;
  const char* message;
};

TEST_F(DescribeCli, RefusesWhatTheProductOrConfigurationCannotGive) {
  const std::string out = (m_home.path() / "x").string();
  // Exit code 1 stands for a product or configuration that cannot give the file, 2 for wrong
  // arguments.
  const RefusalCase cases[] = {
      {36, {"gsdml", "P", home}, 1, "no PROFINET GSDML description"},
      {23, {"gsd", "P", out}, 1, "Error! Please set the Set Communication Parameter"},
      {0, {"eds", "P", out}, 1, "has no EDS File step"},
      {0, {"mib", "P", out}, 1, "has no SNMP MIB step"},
      {15, {"mib", "Nope", out}, 1, "no configuration named"},
      {15, {"mib", "P"}, 2, "usage: mib NAME FILE"},
      {0, {"gsdml", "P", home, "--user-part"}, 2, "usage: gsdml"},
      // An empty folder or file is no name for the current folder.
      {0, {"gsdml", "P", ""}, 2, "usage: gsdml"},
      {3, {"gsd", "P", ""}, 2, "usage: gsd NAME FILE"},
      {8, {"eds", "P", ""}, 2, "usage: eds NAME FILE"},
      {15, {"mib", "P", ""}, 2, "usage: mib NAME FILE"},
  };
  for (const RefusalCase& c : cases) {
    const test::CliRun r = run(c.variant, c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(out));
}

} // namespace
} // namespace tess
