/*
 * Runs the command line in-process against temporary home folders and compares exit codes and
 * exact output, then starts real programs through startProgram. The command line tests cover the
 * product information as JSON, creating and listing projects, and the dump of the language table.
 * The program tests tell apart a program that never started, one that ended with its own exit code
 * and one still running when the wait was over.
 */
#include <gtest/gtest.h>

#include <QStandardPaths>

#include "shell/io/start_program.h"
#include "support/test_support.h"

namespace tess {
namespace {

TEST(Cli, InfoJsonOfTheOemEditionB) {
  test::TempDir home;
  const auto r =
      test::runCli({"--home", home.path().string(), "--variant", "2004", "info", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\"software_code\": \"X91\""), std::string::npos);
  EXPECT_NE(r.out.find("\"document_code\": null"), std::string::npos);
  // The array is matched as one string, so the order of the steps and their grouping count as well
  // as their names.
  EXPECT_NE(r.out.find("\"steps\": [[\"Open Configuration\"], [\"Set Communication\"], "
                       "[\"Update Device\"]]"),
            std::string::npos);
  EXPECT_NE(r.out.find("\"second_group\": null"), std::string::npos);
  EXPECT_NE(r.out.find("\"vendor_link\": false"), std::string::npos);
  EXPECT_NE(r.out.find("\"files\": [\"ParGen.xml\", \"SNMP_Trap.xml\", \"ModbusM_SetAccess.xml\"]"),
            std::string::npos);
}

TEST(Cli, NewListAndRefusals) {
  test::TempDir home;
  const std::string h = home.path().string();
  // The first two refusals below depend on this project being there already.
  EXPECT_EQ(test::runCli({"--home", h, "new", "Plant"}).exitCode, 0);
  // Each refusal names the rule the name breaks.
  const struct {
    const char* name;
    const char* err;
  } refused[] = {
      {"PLANT", "Error! Name project is not valid because directory already exists (PROJECTS "
                "already holds Plant, which differs only in letter case)\n"},
      {"Plant", "Error! Name project is not valid because directory already exists (PROJECTS "
                "already holds Plant)\n"},
      {"", "Error! Name Project is not valid (the name is empty)\n"},
      {"..", "Error! Name project is not valid (\".\" and \"..\" name no folder of their own)\n"},
      {"a/b", "Error! Name project is not valid (a name may not contain \"/\" or \"\\\")\n"},
      {"a\tb", "Error! Name project is not valid (a name may not contain control characters)\n"},
  };
  for (const auto& c : refused) {
    const auto r = test::runCli({"--home", h, "new", c.name});
    EXPECT_EQ(r.exitCode, 1) << c.name;
    // The whole message is compared, including its line end, so a change of wording has to be made
    // here too.
    EXPECT_EQ(r.err, c.err) << c.name;
  }
  // Shows that none of the refused names left a folder behind.
  EXPECT_EQ(test::runCli({"--home", h, "list"}).out, "Plant\n");
  // Exit code 2 marks a call that cannot be carried out as written: an unaccepted variant, an
  // unknown command or a missing argument. A well-formed call with a refused name gives 1.
  EXPECT_EQ(test::runCli({"--home", h, "--variant", "38", "info"}).exitCode, 2);
  EXPECT_EQ(test::runCli({"--home", h, "frobnicate"}).exitCode, 2);
  EXPECT_EQ(test::runCli({"--home", h, "new"}).exitCode, 2);
}

TEST(Cli, LangDumpWritesEveryEntryOnItsOwnLine) {
  test::TempDir home;
  // The language file replaces only entry 3 and puts a real tab into it. The settings file written
  // next selects this language by its name without the extension.
  test::writeText(home.path() / "LANGUAGE" / "Two.lng", "STR0003 = a\tb\n");
  test::writeText(home.path() / "Tesselator.xml",
                  "<Conf_Settings><lastlang><language>Two</language></lastlang></Conf_Settings>");
  const auto r = test::runCli({"--home", home.path().string(), "lang", "dump"});
  ASSERT_EQ(r.exitCode, 0);
  size_t lines = 0;
  for (char c : r.out)
    lines += c == '\n';
  // One line per entry holds only because control characters are escaped: the tab in entry 3 has
  // to come out as the two characters "\t".
  EXPECT_EQ(lines, 2100u);
  EXPECT_EQ(r.out.substr(0, 8), "0\tBegin\n");
  EXPECT_NE(r.out.find("\n3\ta\\tb\n"), std::string::npos);
  // Entry 9 is not in Two.lng, so the built-in English text shows through, with its trailing blank
  // intact.
  EXPECT_NE(r.out.find("\n9\tNone Configuration Opened \n"), std::string::npos);
}

TEST(StartProgram, ReportsAProgramThatCannotStart) {
  const ProgramResult r =
      startProgram(QStringLiteral("/nonexistent/Ethernet_Update.exe"), {}, true);
  EXPECT_FALSE(r.started);
  EXPECT_FALSE(r.error.isEmpty());
}

TEST(StartProgram, WaitsForTheProgramWithItsArguments) {
  const QString sh = QStandardPaths::findExecutable(QStringLiteral("sh"));
  ASSERT_FALSE(sh.isEmpty());
  // The argument reaches the program as one word: no shell parses it.
  const ProgramResult r = startProgram(
      sh, {QStringLiteral("-c"), QStringLiteral("exit 7"), QStringLiteral("; rm x")}, false, 10000);
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 7);
  // The limit of 100 runs out long before the two seconds of sleep. The result then says started
  // but not finished, so callers have to look at finished before they use exitCode.
  const ProgramResult slow =
      startProgram(sh, {QStringLiteral("-c"), QStringLiteral("sleep 2")}, false, 100);
  EXPECT_TRUE(slow.started);
  EXPECT_FALSE(slow.finished);
}

} // namespace
} // namespace tess
