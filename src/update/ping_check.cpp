#include "update/ping_check.h"

namespace tess {

void PresenceCheck::start(std::int64_t nowMs) {
  m_running = true;
  m_result.reset();
  m_startMs = nowMs;
  ++m_sequence;
  m_answered = false;
  m_lastSuccess = false;
  m_successes = 0;
}

void PresenceCheck::replied(std::uint16_t sequence, bool carriesData) {
  if (!m_running || sequence != m_sequence || m_answered) return;
  m_answered = true;
  m_lastSuccess = carriesData;
  if (!carriesData) return;
  if (++m_successes >= m_timing.successesNeeded) finish(PresenceResult::Found);
}

void PresenceCheck::slotEnded(std::int64_t nowMs) {
  if (!m_running) return;
  if (!m_answered) m_lastSuccess = false;
  if (nowMs - m_startMs >= m_timing.totalMs) {
    finish(m_lastSuccess ? PresenceResult::Found : PresenceResult::NotFound);
    return;
  }
  ++m_sequence;
  m_answered = false;
}

void PresenceCheck::sendFailed() {
  if (m_running) finish(PresenceResult::SendError);
}

void PresenceCheck::unavailable() { finish(PresenceResult::Unavailable); }

void PresenceCheck::finish(PresenceResult result) {
  m_running = false;
  m_result = result;
}

} // namespace tess
