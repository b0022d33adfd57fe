// Assembles the bytes a serial port delivers into whole answers (a lone 0xE5 or one complete
// long frame), each closed by a pause in the byte stream. Bytes that run on after a complete
// answer (several meters at once) or stop short of one are delivered as they are, to be judged
// as a collision or a bad answer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "mbus/mbus_types.h"

namespace tess::mbus {

class AnswerAssembler {
public:
  // Largest answer kept; longer runs are cut and delivered.
  static constexpr std::size_t kMaxAnswer = 2051;

  explicit AnswerAssembler(int interByteTimeoutMs = 50) : m_gapMs(interByteTimeoutMs) {}

  // Pause after which the answer is closed: three character times at the M-Bus rate plus a
  // margin for the level converter.
  static int gapForBaud(std::uint32_t baud);

  void setInterByteTimeout(int ms) { m_gapMs = ms; }
  void feed(std::span<const std::uint8_t> bytes, std::int64_t nowMs);
  // A complete answer once the line has been quiet for the inter-byte time-out.
  std::optional<Bytes> poll(std::int64_t nowMs);
  // When poll() should be called again; nothing when no bytes are pending.
  std::optional<std::int64_t> dueAt() const;
  void clear() { m_buffer.clear(); }

private:
  Bytes m_buffer;
  std::int64_t m_lastByteMs = 0;
  int m_gapMs;
};

} // namespace tess::mbus
