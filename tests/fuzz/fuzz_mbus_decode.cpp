// M-Bus decoder: hex text as `mbus decode` reads it, then every piece of the byte stream, and the
// text as a log read in pieces.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mbus/mbus_decoder.h"
#include "mbus/mbus_frames.h"
#include "mbus/telegram_log.h"
#include "mbus/telegram_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tess::mbus;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const HexParse hex = parseHexBytes(text);
  // The raw bytes as a stream too: most inputs are not hex text.
  for (const std::span<const std::uint8_t> stream :
       {std::span<const std::uint8_t>(hex.bytes), std::span<const std::uint8_t>(data, size)}) {
    std::size_t covered = 0;
    for (const FramePiece& piece : splitFrames(stream)) {
      if (piece.offset != covered) __builtin_trap(); // every byte in exactly one piece
      covered += piece.bytes.size();
      const DecodedTelegram t = decodeTelegram(piece.bytes);
      (void)telegramText(t);
      (void)telegramJson(t);
    }
    if (covered != stream.size()) __builtin_trap();
  }
  // The text as a log read in pieces: the pieces' bytes follow each other without gaps, and
  // none is longer than a line may hold with the open frame before it.
  std::size_t next = 0;
  TelegramLogReader reader([&](const LogPiece& piece) {
    if (piece.offset != next || piece.bytes.size() > 2 * kMaxLogLineBytes) __builtin_trap();
    next += piece.bytes.size();
    (void)telegramJson(decodeTelegram(piece.bytes));
  });
  for (std::size_t at = 0; at < text.size(); at += 7)
    reader.feed(text.substr(at, 7));
  reader.finish();
  if (next != reader.bytesRead()) __builtin_trap();
  return 0;
}
