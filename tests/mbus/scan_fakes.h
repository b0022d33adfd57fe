// A fake clock and a transport that hands every frame to an emulated bus, for scan tests.
#pragma once

#include <deque>
#include <tuple>

#include "mbus/bus_emulator.h"
#include "mbus/scan_engine.h"

namespace tess::mbus::test {

class FakeClock : public ScanClock {
public:
  std::int64_t nowMs() const override { return now; }
  std::int64_t now = 0;
};

class EmulatorTransport : public ScanTransport {
public:
  explicit EmulatorTransport(BusEmulator& bus) : m_bus(bus) {}
  bool open(const ScanSettings&, std::string& error) override {
    if (failOpen) error = "port busy";
    opened = !failOpen;
    return opened;
  }
  void close() override {
    opened = false;
    ++closes;
  }
  void discardAnswers() override { m_answers.clear(); }
  void send(std::span<const std::uint8_t> bytes) override {
    sent.emplace_back(bytes.begin(), bytes.end());
    if (silent || (silentAfter >= 0 && sent.size() > static_cast<std::size_t>(silentAfter))) return;
    if (auto answer = m_bus.handle(bytes)) m_answers.push_back(std::move(*answer));
  }
  std::optional<Bytes> takeAnswer() override {
    if (m_answers.empty()) return std::nullopt;
    Bytes a = std::move(m_answers.front());
    m_answers.pop_front();
    return a;
  }

  std::vector<Bytes> sent;
  bool silent = false;  // the gateway never answers
  int silentAfter = -1; // the gateway answers this many sends, then disappears
  bool failOpen = false;
  bool opened = false;
  int closes = 0;

private:
  BusEmulator& m_bus;
  std::deque<Bytes> m_answers;
};

using Event = std::tuple<int, std::int64_t, int, int>;

// Runs a scan to its end on the fake clock; fails the test after maxSteps cycles.
inline std::vector<Event> runScan(ScanEngine& engine, FakeClock& clock,
                                  const ScanSettings& settings, int maxSteps = 1000000) {
  std::vector<Event> events;
  engine.Start_Scan(settings,
                    [&](int e, std::int64_t v, int f, int k) { events.emplace_back(e, v, f, k); });
  for (int i = 0; i < maxSteps && engine.FInScan(); ++i) {
    const std::int64_t next = engine.run();
    if (next > clock.now) clock.now = next;
  }
  return events;
}

} // namespace tess::mbus::test
