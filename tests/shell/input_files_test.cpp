// Outside files that are not what they should be: a FIFO, a file far too large, text that is not
// UTF-8.
#include <gtest/gtest.h>

#include <chrono>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "shell/file_util.h"
#include "shell/text_util.h"
#include "support/test_support.h"

namespace tess {
namespace {

#ifndef _WIN32 // a pipe on Windows: file_module_test.cpp
TEST(InputFiles, AFifoIsRefusedWithoutWaitingForAWriter) {
  test::TempDir dir;
  const auto fifo = dir.path() / "ParGen.xml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  std::string bytes, why;
  EXPECT_FALSE(readFileBytes(fifo, bytes, &why));
  EXPECT_EQ(why, "not a regular file");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}
#endif

TEST(InputFiles, AFileLargerThanTheLimitIsRefusedBeforeItIsRead) {
  test::TempDir dir;
  const auto big = dir.path() / "CAN_Rec_Frames.xml";
  test::writeText(big, "<a/>");
  std::filesystem::resize_file(big, kMaxInputFileBytes + 1);
  std::string bytes, why;
  EXPECT_FALSE(readFileBytes(big, bytes, &why));
  EXPECT_EQ(why, "larger than 16 MiB, which no configuration file reaches");
  EXPECT_TRUE(bytes.empty());
  std::filesystem::resize_file(big, kMaxInputFileBytes);
  EXPECT_TRUE(readFileBytes(big, bytes));
  EXPECT_EQ(bytes.size(), kMaxInputFileBytes);
}

TEST(InputFiles, JsonTextStaysValidUtf8) {
  EXPECT_EQ(jsonQuote("Pr\xC3\xBC"
                      "fung"),
            "\"Pr\xC3\xBC"
            "fung\""); // UTF-8 kept
  EXPECT_EQ(jsonQuote("Pr\xFC"
                      "fung"),
            "\"Pr\\u00fcfung\"");                                    // 8-bit byte
  EXPECT_EQ(jsonQuote("\xE2\x82"), "\"\\u00e2\\u0082\"");            // cut sequence
  EXPECT_EQ(jsonQuote("\xC0\xAF"), "\"\\u00c0\\u00af\"");            // overlong
  EXPECT_EQ(jsonQuote("\xED\xA0\x80"), "\"\\u00ed\\u00a0\\u0080\""); // surrogate
  EXPECT_EQ(jsonQuote("a\"\\\n"), "\"a\\\"\\\\\\n\"");
}

} // namespace
} // namespace tess
