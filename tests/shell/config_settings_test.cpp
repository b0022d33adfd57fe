/*
 * Covers the stored side of the shell: reading and writing the settings file, creating, listing
 * and restoring configurations, and deciding from a ParGen file whether the SNMP steps are
 * enabled. Settings go from XML to a struct and back, and unreadable input falls back to the
 * defaults. Configurations are folders below the home's projects folder, so that folder structure
 * has to exist before one is created. The tests work on temporary folders and compare messages
 * through the language table.
 */
#include <gtest/gtest.h>

#include "shell/config_store.h"
#include "shell/settings.h"
#include "shell/snmp_steps.h"
#include "support/test_support.h"

namespace tess {
namespace {

TEST(Settings, MissingFileOrElementsGiveDefaults) {
  const Settings s = readSettings("/nonexistent/Tesselator.xml");
  EXPECT_EQ(s, Settings{});
  EXPECT_EQ(s.ipAddress, "192.168.2.205");
  EXPECT_EQ(s.language, "English");
  // A file cut off in the middle gives the defaults as a whole, not the part read so far.
  EXPECT_EQ(parseSettings("<Conf_Settings><lastproj>"), Settings{}); // not well-formed
}

TEST(Settings, SwitchesAreOnOnlyForExactlyOne) {
  const Settings s = parseSettings(
      "<Conf_Settings><lastproj><projectname>Plant</projectname></lastproj>"
      "<lastinternet><enable_internet>1</enable_internet><enable_update>true</enable_update>"
      "<enable_jump_field_tables> 1</enable_jump_field_tables></lastinternet></Conf_Settings>");
  EXPECT_EQ(s.projectName, "Plant");
  EXPECT_TRUE(s.enableInternet);
  // Neither "true" nor a 1 with a blank before it switches anything on; the text has to be "1" and
  // nothing else.
  EXPECT_FALSE(s.enableUpdate);
  EXPECT_FALSE(s.enableJumpFieldTables);
  EXPECT_FALSE(s.doubleClickAutoSize);
  EXPECT_EQ(s.ipAddress, "192.168.2.205");
  // The internet switch is on here and the update switch is off, so the first alone does not
  // enable the timer.
  EXPECT_FALSE(s.updateTimerEnabled());
}

TEST(Settings, WrittenInOrderAndReadBack) {
  Settings s;
  // The name holds "<", ">" and "&", so the round trip works only if they are escaped on writing
  // and decoded on reading.
  s.projectName = "Plant <A> & B";
  s.ipAddress = "10.0.0.7";
  s.language = "Italiano";
  s.enableInternet = s.enableUpdate = s.doubleClickAutoSize = true;
  const std::string xml = settingsXml(s);
  const char* order[] = {"<Conf_Settings>", "<lastproj>", "<projectname>", "<lastipadd>",
                         "<ipaddress>", "<lastlang>", "<language>", "<lastinternet>",
                         "<enable_internet>1<", "<enable_update>1<",
                         "<enable_jump_field_tables>0<", "<Double_Click_Auto_Size>1<"};
  size_t pos = 0;
  for (const char* tag : order) {
    // Each search starts at the previous hit, so a tag that exists but comes too early is not
    // found and the test fails.
    const size_t at = xml.find(tag, pos);
    ASSERT_NE(at, std::string::npos) << tag;
    pos = at;
  }
  EXPECT_EQ(parseSettings(xml), s);

  test::TempDir dir;
  test::writeText(dir.path() / "Tesselator.xml",
                  "<Conf_Settings><old>kept?</old></Conf_Settings>");
  ASSERT_TRUE(saveSettings(dir.path() / "Tesselator.xml", s));
  EXPECT_EQ(readSettings(dir.path() / "Tesselator.xml"), s);
  // Saving replaces the file as a whole: elements it held before are not merged into the new one.
  EXPECT_EQ(test::readText(dir.path() / "Tesselator.xml").find("<old>"), std::string::npos);
}

class NewConfiguration : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(home.ensureFolders()); }
  test::TempDir dir;
  // Initialised from dir, so it has to be declared after it; members are built in the order of
  // their declaration.
  HomePaths home{dir.path()};
  LanguageTable lang;
};

TEST_F(NewConfiguration, CreatesFolderWithBin) {
  ActiveConfiguration created;
  EXPECT_EQ(createConfiguration(home, "Plant A", lang, &created), "");
  EXPECT_EQ(created.name, "Plant A");
  EXPECT_TRUE(fs::is_directory(home.projects() / "Plant A" / "bin"));
  EXPECT_EQ(fs::path(created.path), home.projects() / "Plant A");
}

TEST_F(NewConfiguration, RefusesWithTheRightMessage) {
  fs::create_directories(home.projects() / "Existing");
  const struct {
    const char* name;
    // Index of the expected message in the language table: 45 for an empty name, 44 for one
    // already taken in any letter case, 43 for one that cannot be a plain folder name.
    int entry;
  } cases[] = {
      {"", 45},          {"Existing", 44},  {"EXISTING", 44}, {"..", 43},
      {".", 43},         {"a/b", 43},       {"..\\up", 43},   {"tab\there", 43},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ActiveConfiguration created;
    // Compares with the table entry, not a fixed text, so a change of wording does not break this
    // test.
    EXPECT_EQ(createConfiguration(home, c.name, lang, &created), lang[c.entry]);
    EXPECT_FALSE(created.isActive());
  }
  // A name that climbed out of the projects folder would have left "up" beside it.
  EXPECT_FALSE(fs::exists(dir.path() / "up"));
}

TEST_F(NewConfiguration, OpenPreselectsIgnoringCase) {
  const std::vector<std::string> names = {"alpha", "Plant", "PLANT"};
  // Both "Plant" and "PLANT" match when case is ignored; the first one wins, which is index 1. No
  // match gives -1.
  EXPECT_EQ(searchOpenConf(names, "plant"), 1);
  EXPECT_EQ(searchOpenConf(names, "beta"), -1);
  EXPECT_TRUE(listConfigurations(home).empty());
  fs::create_directories(home.projects() / "One");
  // Only folders count as configurations, so this plain file must not be listed.
  test::writeText(home.projects() / "file.txt", "not a configuration");
  EXPECT_EQ(listConfigurations(home), std::vector<std::string>{"One"});
}

TEST_F(NewConfiguration, RestoreNeedsAnExistingPlainFolder) {
  fs::create_directories(home.projects() / "Kept");
  EXPECT_TRUE(restoreConfiguration(home, "Kept").isActive());
  EXPECT_FALSE(restoreConfiguration(home, "Gone").isActive());
  // ".." does exist as a folder, so a mere check for existence would accept it; the name itself
  // has to be refused.
  EXPECT_FALSE(restoreConfiguration(home, "..").isActive());
  EXPECT_FALSE(restoreConfiguration(home, "").isActive());
}

TEST(SnmpSteps, FollowParGen) {
  test::TempDir dir;
  const fs::path none = dir.path() / "missing.xml";
  const fs::path withType = dir.path() / "a.xml";
  const fs::path withoutType = dir.path() / "b.xml";
  const fs::path variable = dir.path() / "c.xml";
  const fs::path broken = dir.path() / "d.xml";
  test::writeText(withType, "<Par_Gen><SNMP_MapType>1</SNMP_MapType></Par_Gen>");
  test::writeText(withoutType, "<Par_Gen><Other>1</Other></Par_Gen>");
  test::writeText(variable, "<Par_Gen><SNMP_MAP> variable </SNMP_MAP></Par_Gen>");
  test::writeText(broken, "<Par_Gen><SNMP_MAP>");
  // For variant 18 a missing or broken file leaves the steps enabled. The case with 19 shows what
  // turns them off: a readable file without SNMP_MapType.
  EXPECT_EQ(snmpStepsEnabled(18, none), true);
  EXPECT_EQ(snmpStepsEnabled(18, withType), true);
  EXPECT_EQ(snmpStepsEnabled(19, withoutType), false);
  EXPECT_EQ(snmpStepsEnabled(18, broken), true);
  // Variant 30 keeps its steps even with the file that turned them off for 19.
  EXPECT_EQ(snmpStepsEnabled(30, withoutType), true);
  // Variant 21 works the other way round: off without a file, and on when SNMP_MAP says
  // "variable", with the blanks around the word ignored. SNMP_MapType does not help it.
  EXPECT_EQ(snmpStepsEnabled(21, none), false);
  EXPECT_EQ(snmpStepsEnabled(21, variable), true);
  EXPECT_EQ(snmpStepsEnabled(21, withType), false);
  // nullopt differs from false: for variant 0 there is no answer at all, whatever the file holds.
  EXPECT_EQ(snmpStepsEnabled(0, withType), std::nullopt);
}

} // namespace
} // namespace tess
