// The commissioning report: the PDF, read back by poppler's pdftotext, holds the identity, a
// parameter's caption and value, a table row and the checksum of a bank file; the HTML is one
// well-formed XML document with its pictures inline.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <pugixml.hpp>

#include "compiler/compiler_test_util.h"
#include "report/report.h"

namespace tess::test {
namespace {

namespace fs = std::filesystem;

// Pads to eight upper-case digits, so the byte sum 0x1DD becomes "0x000001DD". The PDF text is
// searched for this exact spelling, so the format has to match the one the report prints.
std::string hex32(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", v);
  return text;
}

// The PDF's text, one line per text line, no layout.
std::string pdfText(const fs::path& pdf) {
  QProcess p;
  // The "-" makes pdftotext write to standard output, which is read below, instead of to a file.
  p.start(QStandardPaths::findExecutable("pdftotext"), {QString::fromStdString(pdf.string()), "-"});
  // waitForFinished is also false when the program never started. The failure comes back as text,
  // so the caller's searches fail and print this message.
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return "(pdftotext failed)";
  return p.readAllStandardOutput().toStdString();
}

// Gives each test its own home folder holding the project P, with just enough parameters and one
// CAN frame for the report to have something to show.
class Report : public ::testing::Test {
protected:
  void SetUp() override {
    home = m_home.path().string();
    ASSERT_EQ(runCli({"--home", home, "new", "P"}).exitCode, 0);
    project = m_home.path() / "PROJECTS" / "P";
    writeText(
        project / "ParGen.xml",
        parGenXml({{"PROFINET_NB_IN", "16"}, {"PROFINET_NB_OUT", "24"}, {"CAN_BAUDRATE", "5"}}));
    // The ampersand in the mnemonic is deliberate: the PDF must show it plain, the HTML must show
    // it escaped.
    writeText(project / "CAN_Rec_Frames.xml",
              listXml("PROFINET_to_Receive_CAN", {{"Receive_Frames",
                                                   {{{"Cob_Id", "0x181"},
                                                     {"Type", "2.0A (11 bits)"},
                                                     {"Dimension", "2"},
                                                     {"TimeOut", "100"},
                                                     {"Mnemonic", "Motor & pump"}}}}}));
    // Two of the eight columns are filled and the rest hold -1, in step with the frame's Dimension
    // of 2. The PDF test expects this row as "row 1 B1-B2".
    writeText(project / "CAN_Rec_Info.xml",
              "<Receive_Frames_Info><row B1=\"4\" B2=\"5\" B3=\"-1\" B4=\"-1\" B5=\"-1\" "
              "B6=\"-1\" B7=\"-1\" B8=\"-1\"/></Receive_Frames_Info>");
  }
  // Puts the global options before the command, so run({"report", "P"}) becomes --home <home>
  // --variant 0 report P.
  CliRun run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", home, "--variant", "0"});
    return runCli(args);
  }

  TempDir m_home;
  std::string home;
  fs::path project;
};

TEST(ReportChecksums, FollowTheirStandards) {
  const std::string check = "123456789"; // CRC-32's published check value is 0xCBF43926
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(check.data()),
                                            check.size());
  EXPECT_EQ(crc32(bytes), 0xCBF43926u);
  EXPECT_EQ(byteSum32(bytes), 0x1DDu); // 49 + 50 + ... + 57 = 477
}

TEST_F(Report, PdfHoldsIdentityParametersTablesAndBankChecksums) {
  // A missing tool skips the test rather than failing it, since it says nothing about the report.
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "pdftotext is not installed (Debian package poppler-utils; "
                    "tools/install-deps.sh installs it)";
  const fs::path pdf = m_home.path() / "report.pdf";
  const CliRun r = run({"report", "P", "--pdf", pdf.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string text = pdfText(pdf);
  // CAN_BAUDRATE is stored as 5 but looked for as "125K", so the report has to show the meaning of
  // a choice and not its stored number.
  for (const char* wanted : {"HDX00 PROFINET / CAN - Converter", "SWX00 version 1.115",
                             "Number Byte Out", "24", "Baudrate", "125K", "0x181", "Motor & pump",
                             "CAN_Rec_Info.xml row 1 B1-B2 (Cob-ID 0x181, "})
    EXPECT_NE(text.find(wanted), std::string::npos) << wanted << " in\n" << text;
  // The banks the compile command writes carry the checksums the report lists.
  ASSERT_EQ(run({"compile", "P"}).exitCode, 0);
  for (const char* bank : {"bank1.bin", "bank2.bin", "bank3.bin"}) {
    // The report was made before this compile from the same unchanged project, so both have to
    // arrive at identical bank bytes for the checksums to be found.
    const std::vector<std::uint8_t> bytes = readBytes(project / "bin" / bank);
    EXPECT_NE(text.find(hex32(crc32(bytes))), std::string::npos) << bank << " in\n" << text;
    EXPECT_NE(text.find(hex32(byteSum32(bytes))), std::string::npos) << bank;
  }
}

TEST_F(Report, HtmlIsOneWellFormedDocumentWithItsPicturesInline) {
  const fs::path html = m_home.path() / "report.html";
  const CliRun r = run({"report", "P", "--html", html.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  pugi::xml_document doc;
  // The raw text is kept beside the parsed tree because the escaped "&amp;" looked for below would
  // already be decoded in the tree.
  const std::string text = readText(html);
  const pugi::xml_parse_result parsed =
      doc.load_string(text.c_str(), pugi::parse_default | pugi::parse_doctype);
  ASSERT_TRUE(parsed) << parsed.description() << " at " << parsed.offset;
  const pugi::xpath_node_set images = doc.select_nodes("//img");
  ASSERT_EQ(images.size(), 2u);
  // rfind with position 0 can match only at the very start, so a result of 0 means the source
  // begins with the inline SVG prefix.
  for (const auto& img : images)
    EXPECT_EQ(
        std::string(img.node().attribute("src").value()).rfind("data:image/svg+xml;base64,", 0),
        0u);
  EXPECT_NE(text.find("Motor &amp; pump"), std::string::npos);
  // Exactly one output has to be chosen: naming neither, or both as in the next line, is a usage
  // error with exit code 2.
  EXPECT_EQ(run({"report", "P"}).exitCode, 2);
  EXPECT_EQ(run({"report", "P", "--pdf", "a", "--html", "b"}).exitCode, 2);
}

} // namespace
} // namespace tess::test
