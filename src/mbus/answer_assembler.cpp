#include "mbus/answer_assembler.h"

namespace tess::mbus {

int AnswerAssembler::gapForBaud(std::uint32_t baud) {
  const std::uint32_t b = baud ? baud : 2400;
  return static_cast<int>(33000 / b) + 20;
}

void AnswerAssembler::feed(std::span<const std::uint8_t> bytes, std::int64_t nowMs) {
  if (bytes.empty()) return;
  for (std::uint8_t b : bytes)
    if (m_buffer.size() < kMaxAnswer) m_buffer.push_back(b);
  m_lastByteMs = nowMs;
}

std::optional<std::int64_t> AnswerAssembler::dueAt() const {
  if (m_buffer.empty()) return std::nullopt;
  return m_lastByteMs + m_gapMs;
}

std::optional<Bytes> AnswerAssembler::poll(std::int64_t nowMs) {
  if (m_buffer.empty()) return std::nullopt;
  // Even a complete answer waits for the pause, so that bytes of a second meter join it and
  // show the collision; an incomplete one is given up after the pause.
  if (nowMs - m_lastByteMs < m_gapMs && m_buffer.size() < kMaxAnswer) return std::nullopt;
  Bytes answer;
  answer.swap(m_buffer);
  return answer;
}

} // namespace tess::mbus
