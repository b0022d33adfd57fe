// A log of hexadecimal telegrams cut into frames line by line, fed whole and a byte at a time.
#include <gtest/gtest.h>

#include "mbus/telegram_log.h"
#include "telegram_builder.h"

namespace tess::mbus {
namespace {

// Takes the half-open byte range [from, to), so hexOf(t, 0, 10) and hexOf(t, 10, 24) split a
// 24-byte telegram with no byte lost or repeated. from must not pass to, because the difference is
// unsigned.
std::string hexOf(const Bytes& b, std::size_t from, std::size_t to) {
  return toHex(std::span(b).subspan(from, to - from));
}

// "F|N|B line offset size error" per piece.
std::vector<std::string> pieces(const std::string& text, std::size_t pieceSize) {
  std::vector<std::string> out;
  // The callback appends to out, so out is declared before the reader and outlives it.
  TelegramLogReader reader([&](const LogPiece& p) {
    const char kind = p.kind == LogPiece::Kind::Frame       ? 'F'
                      : p.kind == LogPiece::Kind::NotAFrame ? 'N'
                                                            : 'B';
    out.push_back(std::string(1, kind) + " " + std::to_string(p.line) + " " +
                  std::to_string(p.offset) + " " + std::to_string(p.bytes.size()) +
                  (p.error.empty() ? "" : " " + p.error));
  });
  // substr shortens the last piece to what is left. pieceSize must be above 0, or i would never
  // move.
  for (std::size_t i = 0; i < text.size(); i += pieceSize)
    reader.feed(std::string_view(text).substr(i, pieceSize));
  // The text may end without a line feed; a frame cut off there can be called truncated only once
  // the reader knows that nothing more will come.
  reader.finish();
  return out;
}

TEST(TelegramLogReader, CutsLinesIntoFramesWhateverPiecesTheTextComesIn) {
  // The 18 bytes counted by L, four header bytes, the checksum and the stop byte make 24.
  const Bytes t = test::buildTelegram({0x01, 0x13, 0x05}); // 24 bytes, L = 0x12
  const std::string tel = toHex(t);
  const std::string overlong = "line 1: longer than any M-Bus telegram (more than 261 bytes)";
  std::string maxBytes, tooManyBytes;
  // The space after each 00 keeps the byte appended below a word of its own, which makes 262 bytes
  // instead of 261.
  for (std::size_t i = 0; i < kMaxLogLineBytes; ++i)
    maxBytes += "00 ";
  tooManyBytes = maxBytes + "00";
  const std::string maxChars(kMaxLogLineChars, ' ');
  // The offset counts bytes taken from the log, not characters. A refused line adds none: the
  // frame after an overlong first line is still at 0, the one after ten bytes and a bad line at
  // 10.
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> expected;
  } cases[] = {
      {"one per line", tel + "\n" + tel + "\n", {"F 1 0 24", "F 2 24 24"}},
      {"a telegram over two lines", hexOf(t, 0, 10) + "\n" + hexOf(t, 10, 24) + "\n", {"F 1 0 24"}},
      {"mark, CR LF, an acknowledge",
       "\xEF\xBB\xBF" + tel + "\r\nE5\r\n",
       {"F 1 0 24", "N 2 24 1 acknowledge 0xE5, not a telegram"}},
      {"an acknowledge before a frame the next line ends",
       "E5 " + hexOf(t, 0, 2) + "\n" + hexOf(t, 2, 24) + "\n",
       {"N 1 0 1 acknowledge 0xE5, not a telegram", "F 1 1 24"}},
      {"the most bytes a line may hold",
       maxBytes + "\n" + tel,
       {"N 1 0 261 bytes that are not a long frame", "F 2 261 24"}},
      {"one byte more", tooManyBytes + "\n" + tel, {"B 1 0 0 " + overlong, "F 2 0 24"}},
      {"the most characters a line may hold", maxChars + "\n" + tel, {"F 2 0 24"}},
      {"one character more", maxChars + " \n" + tel, {"B 1 0 0 " + overlong, "F 2 0 24"}},
      {"a word that is no byte",
       "68 ZZ\n" + tel + "\n",
       {"B 1 0 0 line 1: \"ZZ\" is not a hexadecimal byte", "F 2 0 24"}},
      {"a frame cut off by the end",
       hexOf(t, 0, 10),
       {"N 1 0 10 truncated frame: 24 bytes announced, 10 present"}},
      {"a frame cut off by a bad line",
       hexOf(t, 0, 10) + "\nZZ\n" + tel,
       {"N 1 0 10 truncated frame: 24 bytes announced, 10 present",
        "B 2 10 0 line 2: \"ZZ\" is not a hexadecimal byte", "F 3 10 24"}},
      {"blank lines only", "\n \r\n\t\n", {}},
  };
  for (const auto& c : cases) {
    // One more than the size feeds the whole text as a single piece.
    EXPECT_EQ(pieces(c.text, c.text.size() + 1), c.expected) << c.what;
    EXPECT_EQ(pieces(c.text, 1), c.expected) << c.what << ", a byte at a time";
  }
}

} // namespace
} // namespace tess::mbus
