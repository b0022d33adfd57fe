// An emulated M-Bus segment behind a gateway in analyzer mode: the gateway's text commands and
// meters that answer SND_NKE, application reset, REQ_UD2 and secondary selection. The stand-in
// gateway program and the scan tests both talk to it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mbus/mbus_types.h"

namespace tess::mbus {

struct EmulatedMeter {
  std::uint8_t primary = 0;
  std::uint32_t secondary = 0;  // 8 BCD digits, 0x12345678 for "12345678"
  std::vector<Bytes> telegrams; // answered in turn as the frame-count bit toggles
  // Run-time state.
  std::size_t current = 0;
  int lastFcb = -1; // -1 after a reset: the next request gets telegram 0
  bool selected = false;
};

// Meter file: '#' starts a comment; "meter PRIMARY SECONDARY" starts a meter (SECONDARY is eight
// decimal digits); each following "telegram HEX..." line adds one telegram of that meter. A valid
// telegram gets the meter's addresses written into its header (and its checksum renewed).
struct MeterFileParse {
  std::vector<EmulatedMeter> meters;
  std::string error; // "line N: ..." when the file is refused
};
MeterFileParse parseMeterFile(std::string_view text);

// How a faulty gateway answers M-Bus frames in analyzer mode once it has answered a number of
// them well (its text commands it keeps answering): not at all, with data that is not M-Bus, or
// with a collision on every selection, as a bus that can never be searched would.
enum class AnalyzerFault { None, Silent, Garbage, Collide };

// The n-th answer of a gateway that answers garbage: text and bytes no M-Bus device sends.
Bytes garbageAnswer(int turn);

class BusEmulator {
public:
  explicit BusEmulator(std::vector<EmulatedMeter> meters = {});

  // From the frame after `afterFrames` frames on, the gateway answers with `fault`.
  void setFault(AnalyzerFault fault, int afterFrames = 0) {
    m_fault = fault;
    m_faultAfter = afterFrames;
  }

  // A segment reached through a serial level converter: frames are answered with no analyzer
  // mode to enter first.
  void setDirect() { m_enabled = true; }

  // The answer datagram to one received datagram; nothing when the gateway stays silent.
  std::optional<Bytes> handle(std::span<const std::uint8_t> datagram);

  bool analyzerEnabled() const { return m_enabled; }
  std::uint32_t baudRate() const { return m_baud; }
  std::uint8_t parityByte() const { return m_parity; }
  const std::vector<EmulatedMeter>& meters() const { return m_meters; }
  // Frames (not text commands) received, for tests.
  const std::vector<Bytes>& framesSeen() const { return m_frames; }

private:
  std::optional<Bytes> handleFrame(std::span<const std::uint8_t> frame);
  std::vector<EmulatedMeter*> addressed(std::uint8_t address);
  static Bytes combine(const std::vector<Bytes>& answers);
  static void reset(EmulatedMeter& meter);
  static Bytes answerTelegram(EmulatedMeter& meter, std::uint8_t cField);

  std::vector<EmulatedMeter> m_meters;
  std::vector<Bytes> m_frames;
  bool m_enabled = false;
  std::uint32_t m_baud = 0;
  std::uint8_t m_parity = 0;
  AnalyzerFault m_fault = AnalyzerFault::None;
  int m_faultAfter = 0;
  int m_garbageTurn = 0;
};

// Writes the meter's addresses into a valid telegram and renews its checksum.
Bytes withAddresses(const Bytes& telegram, std::uint8_t primary, std::uint32_t secondary);

} // namespace tess::mbus
