#include <gtest/gtest.h>

#include "shell/language.h"

namespace tess {
namespace {

TEST(LanguageTable, EnglishTableKeepsItsBlanks) {
  LanguageTable t;
  EXPECT_EQ(t[9], "None Configuration Opened ");
  EXPECT_EQ(t[57], " / ");
  EXPECT_EQ(t[1087], " ");
  EXPECT_EQ(t[2099], " ");
  EXPECT_EQ(t[2005], "!! [Transmit PDO] Num Sync must be between 0 and 127");
  EXPECT_EQ(t[972], "Scan && Decode");
}

} // namespace
} // namespace tess
