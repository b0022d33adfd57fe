/*
 * Checks that ListDocument yields the same rows, texts and error wording as readListFile, the
 * dialogs' reader. The tests write small XML files to a temporary folder, or parse a string
 * directly, then ask for rows by section name and for attributes by name. Where both readers run
 * on one file, readListFile's result is the expected value.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"
#include "tables/list_document.h"
#include "tables/list_file.h"

namespace tess {
namespace {

// find() gives a null pointer for an absent attribute; the marker text keeps that apart from one
// that is present but empty.
std::string value(const ListDocument::Row& row, const char* name) {
  const std::string_view* v = row.find(name);
  return v ? std::string(*v) : std::string("<missing>");
}

// The plain form and a file that needs the full parser (a reference in a value) read alike, and
// alike to the dialogs' reader.
TEST(ListDocument, ReadsRowsAsTheDialogsReaderDoes) {
  for (const char* amp : {"&", "&amp;"}) {
    // A bare & would be malformed XML, so the plain pass writes a+b and only the second pass
    // carries a reference.
    const bool plain = std::string(amp) == "&";
    const std::string mnemonic = plain ? "a+b" : std::string("a") + amp + "b";
    const std::string xml = "<Root>\n  <Read>\n"
                            "    <row Slave_ID=\"1\" Mnemonic=\"" +
                            mnemonic +
                            "\"/>\n"
                            "    <row Slave_ID=\"2\" Mnemonic=\"x\"/>\n"
                            "    <other Slave_ID=\"9\"/>\n"
                            "  </Read>\n  <Read><row Slave_ID=\"7\"/></Read>\n"
                            "  <Write>\n    <row Mnemonic=\"w\" Slave_ID=\"3\"/>\n  </Write>\n"
                            "</Root>\n<!--SW_VERSION = 1.000-->\n";
    test::TempDir dir;
    test::writeText(dir.path() / "t.xml", xml);
    const ListDocument d = ListDocument::read(dir.path() / "t.xml", {"Read", "Write", "Gone"});
    const ListReadResult r = readListFile(dir.path() / "t.xml", {"Read", "Write", "Gone"});
    ASSERT_TRUE(d.ok()) << d.error;
    ASSERT_TRUE(r.ok());
    for (const char* section : {"Read", "Write", "Gone"}) {
      const auto rows = d.rows(section);
      const ListSection* expected = r.file.section(section);
      // Asserted, because the loop below indexes both lists with the same i.
      ASSERT_EQ(rows.size(), expected->rows.size()) << section;
      for (std::size_t i = 0; i < rows.size(); ++i)
        for (const auto& [name, text] : expected->rows[i].attributes)
          EXPECT_EQ(value(rows[i], name.c_str()), text) << section << " row " << i;
    }
    EXPECT_EQ(value(d.rows("Read")[0], "Mnemonic"), plain ? "a+b" : "a&b");
    EXPECT_EQ(value(d.rows("Write")[0], "Slave_ID"), "3"); // another order of the same names
    EXPECT_EQ(value(d.rows("Read")[1], "Enable"), "<missing>");
  }
}

TEST(ListDocument, FirstOfRepeatedNamesWins) {
  const ListDocument d = ListDocument::parse(
      "<R><row A=\"1\" B=\"2\"/><row B=\"5\" A=\"3\" A=\"4\"/><row B=\"6\" A=\"7\" A=\"8\"/></R>",
      "r.xml", {});
  ASSERT_TRUE(d.ok());
  // No section names were given to parse(), so the empty name stands for the rows directly under
  // the root.
  const auto rows = d.rows("");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(value(rows[0], "A"), "1");
  EXPECT_EQ(value(rows[1], "A"), "3");
  EXPECT_EQ(value(rows[2], "A"), "7");
}

TEST(ListDocument, MissingMalformedAndUnreadableFiles) {
  test::TempDir dir;
  EXPECT_FALSE(ListDocument::read(dir.path() / "none.xml", {}).exists);
  test::writeText(dir.path() / "bad.xml", "<R>\n<row A=\"1\"/>\n<row A=\"2\"\n</R>");
  const ListDocument bad = ListDocument::read(dir.path() / "bad.xml", {});
  EXPECT_TRUE(bad.exists);
  EXPECT_NE(bad.error.find("bad.xml is not well-formed XML"), std::string::npos) << bad.error;
  EXPECT_NE(bad.error.find("line 4"), std::string::npos) << bad.error;
  EXPECT_EQ(bad.error, readListFile(dir.path() / "bad.xml", {}).error); // worded alike
  // A folder exists under that name but cannot be read as a file, so exists is true while ok() is
  // false.
  std::filesystem::create_directory(dir.path() / "folder.xml");
  const ListDocument folder = ListDocument::read(dir.path() / "folder.xml", {});
  EXPECT_TRUE(folder.exists);
  EXPECT_FALSE(folder.ok());
}

} // namespace
} // namespace tess
