// Generated MIB modules checked by libsmi's smilint, the public SMIv2 checker, for several SNMP
// agent products and access tables.
//
// smilint runs at level 3: every syntax and semantic error of the module (levels 1 to 3). Level 4
// asks for conformance groups and level 5 and above for style (Integer32 for INTEGER, a module
// name ending in "-MIB", unused imports, descriptions, reverse-mappable notification numbers).
// Those lines are kept as they are because the managers and the device rely on them, so those
// levels are not asked. smilint exits 0 even on errors: any output fails.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <filesystem>

#include "describe/mib.h"
#include "support/test_support.h"

namespace tess {
namespace {

// Where the build unpacked the SMI base modules (SNMPv2-SMI, SNMPv2-TC, RFC1155-SMI).
const std::filesystem::path kBaseModules = TESS_SMI_MODULES;

struct Lint {
  bool ran = false;
  std::string output;
};

Lint smilint(const std::filesystem::path& mib) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("SMIPATH", QString::fromStdString(kBaseModules.string()));
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStandardPaths::findExecutable("smilint"),
          {"-l", "3", "-s", QString::fromStdString(mib.string())});
  Lint lint;
  lint.ran = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit;
  lint.output = p.readAll().toStdString();
  return lint;
}

class MibSmilint : public ::testing::Test {
protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable("smilint").isEmpty())
      GTEST_SKIP() << "smilint is not installed (Debian package smitools; tools/install-deps.sh "
                      "installs it)";
    ASSERT_TRUE(std::filesystem::exists(kBaseModules / "SNMPv2-SMI.mib"))
        << "the SMI base modules are missing in " << kBaseModules
        << "; configuring the build unpacks them with npm (cmake/SmiBaseModules.cmake)";
  }

  // The module as the product writes it for an access table of these rows.
  std::string lintTable(Variant variant, const std::string& readRows,
                        const std::string& writeRows) {
    test::TempDir dir;
    test::writeText(dir.path() / "SNMP_Trap.xml", "<SNMP_Trap><SNMP_Trap_Read>" + readRows +
                                                      "</SNMP_Trap_Read><SNMP_Trap_Write>" +
                                                      writeRows + "</SNMP_Trap_Write></SNMP_Trap>");
    const DescribeResult r = generateMib(variant, dir.path(), m_lang);
    if (!r.ok()) return "not generated: " + r.error;
    return lintBytes(r.bytes);
  }

  std::string lintBytes(const std::string& bytes) {
    test::TempDir dir;
    test::writeText(dir.path() / "GATEWAY.mib", bytes);
    const Lint lint = smilint(dir.path() / "GATEWAY.mib");
    return lint.ran ? lint.output : "smilint did not run: " + lint.output;
  }

  LanguageTable m_lang;
};

std::string row(const char* type, const std::string& description) {
  return std::string("<row Enable=\"Y\" Community_Name=\"public\" Type=\"") + type +
         "\" Position=\"0\" Bit=\"0\" NumBits=\"8\" Description=\"" + description +
         "\" IP_Address=\"192.168.1.2\" Conversion=\"None\"/>";
}

std::string rows(int count, const char* type, const std::string& prefix) {
  std::string out;
  for (int i = 1; i <= count; ++i)
    out += row(type, prefix + std::to_string(i));
  return out;
}

TEST_F(MibSmilint, GeneratedModulesHaveNoErrors) {
  const struct {
    const char* name;
    Variant variant;
    std::string read, write;
  } cases[] = {
      {"no access table rows", 15, "", ""},
      {"read and write objects, named and unnamed", 16,
       row("Int", "boilerTemp1") + row("String", "") + row("INT", "level") + row("String", "z9"),
       row("String", "setPoint") + row("Int", "bufferinval9")},
      {"meter network product without write objects", 21, rows(3, "String", "meter"),
       rows(2, "Int", "ignored")},
      {"full tables", 33, row("Int", "") + rows(255, "Int", "in"), rows(256, "String", "out")},
      {"long names", 1018, row("Int", "a" + std::string(63, '0')) + row("Int", "abcdefghijklmno"),
       row("String", "writeValue15xyz")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lintTable(c.variant, c.read, c.write), "") << c.name;
}

// A module with an error is reported, so a silent smilint means a clean module.
TEST_F(MibSmilint, ReportsAnInvalidModule) {
  MibObjects objects;
  objects.read.push_back({"temp", true});
  const DescribeResult r = mibFile(objects, mibIdentity());
  ASSERT_TRUE(r.ok()) << r.error;
  std::string broken = r.bytes;
  const std::string notification = "NOTIFICATION-TYPE OBJECTS { temp }";
  const size_t at = broken.find(notification);
  ASSERT_NE(at, std::string::npos);
  broken.replace(at, notification.size(), "NOTIFICATION-TYPE SYNTAX INTEGER MAX-ACCESS read-only");
  EXPECT_NE(lintBytes(broken).find("syntax error"), std::string::npos);
}

} // namespace
} // namespace tess
