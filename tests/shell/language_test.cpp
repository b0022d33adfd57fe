/*
 * Checks the numbered table of interface texts and the language files laid over it. A table starts
 * out in English; applyLanguageFile takes the raw bytes of a file, works out their encoding and
 * replaces the entries its STR lines name. loadLanguage does the same for a file picked by name
 * from a folder, but starts from English again each time. Applied lines stay in a table, so the
 * line and encoding cases each begin with a new one.
 */
#include <gtest/gtest.h>

#include "shell/language.h"
#include "support/test_support.h"

namespace tess {
namespace {

TEST(LanguageTable, EnglishTableKeepsItsBlanksAndFillers) {
  LanguageTable t;
  EXPECT_EQ(t[0], "Begin");
  EXPECT_EQ(t[9], "None Configuration Opened ");
  EXPECT_EQ(t[11], "Opened Configuration of the Converter : ");
  EXPECT_EQ(t[57], " / ");
  EXPECT_EQ(t[203], "N\xC2\xB0");
  EXPECT_EQ(t[1087], " ");
  EXPECT_EQ(t[2099], " ");
  EXPECT_EQ(t[2005], "!! [Transmit PDO] Num Sync must be between 0 and 127");
  // In a button text Qt shows "&&" as a single ampersand, while a lone one would mark a shortcut
  // letter.
  EXPECT_EQ(t[972], "Scan && Decode");
  EXPECT_EQ(t[1934],
            "!! Community Name is not correct (allowed characters are \"a\"..\"z\", \"A\"..\"Z\" "
            "and \"0\"..\"9\")");
  // Numbers just outside 0 to 2099 give an empty text, so a caller need not check the range first.
  EXPECT_EQ(t[-1], "");
  EXPECT_EQ(t[2100], "");
}

// The table's own layout: every filler block holds one blank and the entries bordering it are
// real texts, so a text moved to another number shows up at a block's edge.
TEST(LanguageTable, FillerBlocksHoldOneBlankBetweenRealTexts) {
  struct Block {
    int first, last;
  };
  const Block blocks[] = {{1087, 1099}, {1104, 1199}, {1243, 1299}, {1305, 1399},
                          {1407, 1499}, {1511, 1599}, {1609, 1699}, {1716, 1799},
                          {1861, 1899}, {1939, 1999}, {2006, 2099}};
  LanguageTable t;
  for (const Block& b : blocks) {
    for (int i = b.first; i <= b.last; ++i)
      EXPECT_EQ(t[i], " ") << i;
    // For the block 1087 to 1099 this looks at entry 1086, and the check below at 1100.
    EXPECT_NE(t[b.first - 1], " ") << b.first - 1;
    // The last block ends with the table, so no entry follows it that could be checked.
    if (b.last + 1 < LanguageTable::kSize) {
      EXPECT_NE(t[b.last + 1], " ") << b.last + 1;
    }
  }
}

struct LineCase {
  const char* line;
  int index;
  const char* expected; // text of the entry afterwards
};

TEST(LanguageFile, LineRules) {
  // The number ends one character before the equals sign: "STR12=" leaves "1", while "STR0012  ="
  // loses only a blank. Text between two pilcrows keeps its outer blanks and drops what follows.
  // Where the number lies off the table, the case looks at the nearest entry, 2099 or 0, which
  // must be unchanged.
  const LineCase cases[] = {
      {"STR0009 = Keine Konfiguration", 9, "Keine Konfiguration"},
      {"STR12=Text", 1, "Text"},         // the character before "=" is dropped
      {"STR12=Text", 12, "Information"}, // and entry 12 stays English
      {"STR0012  =  Text  /#/ note", 12, "Text"},
      {"STR0013 = \xC2\xB6 a \xC2\xB6 b", 13, " a "},
      {"STR0009 = \xC2\xB6None \xC2\xB6", 9, "None "},
      {"   STR0014 = indented", 14, "indented"},
      {"STR2100 = out of range", 2099, " "},
      {"STR-1 = negative", 0, "Begin"},
      {"STR--9223372036854775808 = lowest", 0, "Begin"},
      {"STR0015 = ", 15, "Project not valid"}, // empty text changes nothing
      {"STR0015 = /#/ only a comment", 15, "Project not valid"},
      {"str0016 = lower case", 16, "New Version Available. Click Here for more Details"},
      {"STR00X7 = not a number", 17, "New Configuration"},
      {"STR0018 no equals sign", 18, "Open Configuration"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    LanguageTable t;
    t.applyLanguageFile(c.line);
    EXPECT_EQ(t[c.index], c.expected);
  }
}

TEST(LanguageFile, LaterLinesWinAndOtherEntriesStayEnglish) {
  LanguageTable t;
  // Mixes both kinds of line end, and adds two lines without an STR number that must be passed
  // over.
  t.applyLanguageFile("heading\r\nSTR0005 = first\r\n; comment\r\nSTR0005 = second\n");
  EXPECT_EQ(t[5], "second");
  EXPECT_EQ(t[6], "Step 6");
}

TEST(LanguageFile, EncodingsByByteOrderMark) {
  // "STR0001 = Grüße" in UTF-16 LE and BE, UTF-8 with and without BOM, and Windows-1252.
  const std::string expected = "Gr\xC3\xBC\xC3\x9F"
                               "e";
  auto utf16 = [](const std::u16string& s, bool be) {
    std::string out = be ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : s) {
      // For U+00FC hi is 00 and lo is FC, so big-endian writes 00 FC and little-endian FC 00.
      const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
      out += be ? hi : lo;
      out += be ? lo : hi;
    }
    return out;
  };
  // The last input has no mark and its bytes FC DF are not valid UTF-8, which is what tells it
  // from the one before.
  const std::string inputs[] = {
      utf16(u"STR0001 = Grüße", false),
      utf16(u"STR0001 = Grüße", true),
      "\xEF\xBB\xBFSTR0001 = Gr\xC3\xBC\xC3\x9F"
      "e",
      "STR0001 = Gr\xC3\xBC\xC3\x9F"
      "e",
      "STR0001 = Gr\xFC\xDF"
      "e",
  };
  for (const auto& bytes : inputs) {
    LanguageTable t;
    t.applyLanguageFile(bytes);
    EXPECT_EQ(t[1], expected);
  }
  EXPECT_EQ(decodeTextFile("\x80"), "\xE2\x82\xAC"); // the euro sign of Windows-1252
}

TEST(LoadLanguage, FallsBackToEnglishAndKeepsInsideTheFolder) {
  test::TempDir dir;
  test::writeText(dir.path() / "Italiano.lng", "STR0000 = Inizio\n");
  test::writeText(dir.path() / "English.lng", "STR0001 = Step one\n");
  // This file really exists, so the refusal of "../Outside" below cannot come from a missing file.
  test::writeText(dir.path().parent_path() / "Outside.lng", "STR0000 = Outside\n");
  LanguageTable t;
  EXPECT_EQ(loadLanguage(t, dir.path(), "Italiano"), "Italiano");
  EXPECT_EQ(t[0], "Inizio");
  // Switching rebuilds from English: nothing of the previous language stays.
  EXPECT_EQ(loadLanguage(t, dir.path(), "Deleted"), "English");
  EXPECT_EQ(t[0], "Begin");
  // This text stands only in English.lng, so the fallback reads that file too and does not stop at
  // the built-in table.
  EXPECT_EQ(t[1], "Step one");
  EXPECT_EQ(loadLanguage(t, dir.path(), "../Outside"), "English");
  EXPECT_EQ(t[0], "Begin");
}

} // namespace
} // namespace tess
