// M-Bus decoder: hex text as `mbus decode` reads it, then every piece of the byte stream.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mbus/mbus_decoder.h"
#include "mbus/mbus_frames.h"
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
  return 0;
}
