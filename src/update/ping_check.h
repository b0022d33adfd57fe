#pragma once
// The presence check of the update dialog as a state machine driven by the caller's clock: one
// echo request per attempt, an attempt lasting its slot (400 ms), done after two successful
// attempts or once 10 s have passed; the last attempt's result decides.

#include <cstdint>
#include <optional>

namespace tess {

struct PresenceTiming {
  int attemptMs = 400;
  int totalMs = 10001; // the check ends at the first slot end this long after the start
  int successesNeeded = 2;
};

enum class PresenceResult {
  Found,       // the last attempt was answered with data
  NotFound,    // no (or no usable) answer
  SendError,   // a request could not be sent: the address is unusable from here
  Unavailable, // this system does not let the program send echo requests
};

class PresenceCheck {
public:
  explicit PresenceCheck(PresenceTiming timing = {}) : m_timing(timing) {}

  const PresenceTiming& timing() const { return m_timing; }
  // Starts the check; the caller sends attempt sequence() now and calls slotEnded after
  // attemptMs.
  void start(std::int64_t nowMs);
  std::uint16_t sequence() const { return m_sequence; }
  bool running() const { return m_running; }
  std::optional<PresenceResult> result() const { return m_result; }
  int successes() const { return m_successes; }

  // A reply to attempt `sequence`. Replies to earlier attempts, and second replies, are ignored.
  void replied(std::uint16_t sequence, bool carriesData);
  // The slot of the current attempt is over: either the check ends (result() is set) or a new
  // attempt begins (sequence() is the one to send).
  void slotEnded(std::int64_t nowMs);
  void sendFailed();
  void unavailable();

private:
  void finish(PresenceResult result);

  PresenceTiming m_timing;
  bool m_running = false;
  std::int64_t m_startMs = 0;
  std::uint16_t m_sequence = 0;
  bool m_answered = false;
  bool m_lastSuccess = false;
  int m_successes = 0;
  std::optional<PresenceResult> m_result;
};

} // namespace tess
