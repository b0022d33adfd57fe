// A log of telegrams written as hexadecimal text, read in pieces of any size: cut line by line
// into frames with memory bounded by the longest frame, whatever the log's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mbus/mbus_frames.h"

namespace tess::mbus {

// The most bytes one line may hold: one telegram of the longest length the L field allows.
inline constexpr std::size_t kMaxLogLineBytes = kMaxLongFrame;
// The most characters of one line kept while it is read; a longer line is refused unread.
inline constexpr std::size_t kMaxLogLineChars = 16 * kMaxLogLineBytes;

struct LogPiece {
  enum class Kind {
    Frame,     // a complete, checksummed long frame
    NotAFrame, // bytes that are not one (error says why)
    BadLine,   // a line that is not hexadecimal bytes, or longer than any telegram
  };
  Kind kind = Kind::Frame;
  std::size_t line = 0;                // where the piece starts, from 1
  std::size_t offset = 0;              // of its first byte among all bytes of the log
  std::span<const std::uint8_t> bytes; // valid during the call only
  std::string error;                   // "line N: ..." for a bad line
};

class TelegramLogReader {
public:
  using Sink = std::function<void(const LogPiece&)>;
  explicit TelegramLogReader(Sink sink) : m_sink(std::move(sink)) {}

  // The next piece of the text; lines may be cut anywhere between two pieces.
  void feed(std::string_view text);
  // The end of the text: the last line and a frame still open are given out.
  void finish();
  // Bytes read so far.
  std::size_t bytesRead() const { return m_offset + m_bytes.size(); }

private:
  void endLine(std::string_view line);
  void badLine(std::string error);
  // Gives out the pieces of m_bytes; unless final, a frame that the next line may complete stays.
  void emitPieces(bool final);

  Sink m_sink;
  std::string m_partial;    // the start of a line cut between two pieces of text
  bool m_overlong = false;  // the rest of the current line is skipped
  std::size_t m_line = 1;   // of the line being read
  Bytes m_bytes;            // an open frame from earlier lines, then the line's bytes
  std::size_t m_offset = 0; // of m_bytes[0] among the log's bytes
  // Where each line's bytes begin in m_bytes, with its line number.
  std::vector<std::pair<std::size_t, std::size_t>> m_lineStarts;
  LogPiece m_piece; // reused from piece to piece
};

} // namespace tess::mbus
