/*
 * Plays a gateway and the meters behind it, one datagram at a time. handle() deals with text
 * commands first, then, in analyzer mode, records the frame, applies a configured fault and
 * otherwise passes the frame to handleFrame. That function finds the addressed meters, updates
 * their selection and telegram position, and collects one answer from each; combine() turns these
 * into a single datagram. Meters come from parseMeterFile or straight from a caller, and their
 * telegrams carry their own addresses before the first request is answered.
 */
#include "mbus/bus_emulator.h"

#include <cctype>

#include "mbus/mbus_frames.h"
#include "mbus/messages.h"

namespace tess::mbus {
namespace {

bool isShortFrame(std::span<const std::uint8_t> f) {
  // The checksum is the low byte of C plus A: in 10 40 FE 3E 16, 0x40 + 0xFE is 0x13E, which
  // leaves 0x3E.
  return f.size() == 5 && f[0] == 0x10 && f[4] == 0x16 &&
         f[3] == static_cast<std::uint8_t>(f[1] + f[2]);
}

bool isLongFrame(std::span<const std::uint8_t> f) {
  // The length byte, sent twice, counts from the C field up to the checksum, so the whole frame is
  // 6 bytes longer. The minimum of 9 leaves room for C, A and CI (length 3) and, tested first,
  // makes the indexing below valid.
  const std::size_t n = f.size();
  return n >= 9 && f[0] == 0x68 && f[3] == 0x68 && f[1] == f[2] &&
         static_cast<std::size_t>(f[1]) + 6 == n && f[n - 1] == 0x16 &&
         f[n - 2] == checksum(f.subspan(4, n - 6));
}

bool startsWith(std::span<const std::uint8_t> b, std::string_view prefix) {
  // The size test must come first, because first() may not reach past the end of the span.
  return b.size() >= prefix.size() && isText(b.first(prefix.size()), prefix);
}

// Each nibble of the mask is a digit that must match, or 0xF for any digit.
bool idMatches(std::uint32_t id, std::uint32_t mask) {
  // Mask 0x1234FFFF accepts 0x12345678 and 0x12340000 but not 0x22345678.
  for (int i = 0; i < 8; ++i) {
    const std::uint32_t m = (mask >> (4 * i)) & 0x0F;
    if (m != 0x0F && m != ((id >> (4 * i)) & 0x0F)) return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  // isspace needs a non-negative value, hence the cast. Trimming also drops the carriage return of
  // files with CRLF line ends.
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
    s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
    s.remove_suffix(1);
  return s;
}

} // namespace

Bytes withAddresses(const Bytes& telegram, std::uint8_t primary, std::uint32_t secondary) {
  if (!isValidLongTelegram(telegram)) return telegram;
  Bytes t = telegram;
  t[5] = primary;
  // The secondary address is stored low byte first: 0x12345678 becomes 78 56 34 12 in bytes 7 to
  // 10.
  for (std::size_t i = 0; i < 4; ++i)
    t[7 + i] = static_cast<std::uint8_t>(secondary >> (8 * i));
  // The checksum covers the addresses, so it has to be computed after they are written.
  t[t.size() - 2] = checksum(std::span(t).subspan(4, t.size() - 6));
  return t;
}

// Parsing stops at the first error and returns the meters read so far with it, so a caller must
// look at error before using them.
MeterFileParse parseMeterFile(std::string_view text) {
  MeterFileParse r;
  int lineNo = 0;
  while (!text.empty()) {
    // Counted before blank and comment lines are skipped, so that the number matches the file.
    ++lineNo;
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
      line = line.substr(0, hash);
    line = trim(line);
    if (line.empty()) continue;
    const std::size_t sp = line.find_first_of(" \t");
    const std::string_view word = line.substr(0, sp);
    const std::string_view rest = sp == std::string_view::npos ? "" : trim(line.substr(sp));
    const std::string where = "line " + std::to_string(lineNo) + ": ";
    if (word == "meter") {
      const std::size_t sp2 = rest.find_first_of(" \t");
      const std::string_view a = rest.substr(0, sp2);
      const std::string_view b = sp2 == std::string_view::npos ? "" : trim(rest.substr(sp2));
      int primary = -1;
      // An empty or longer word keeps -1 and is refused below; three digits at most also rule out
      // an overflow.
      if (!a.empty() && a.size() <= 3) {
        primary = 0;
        for (char ch : a) {
          // -1000 is low enough that later characters cannot bring the value back to zero: "x12"
          // ends far below it and fails the range test.
          if (!std::isdigit(static_cast<unsigned char>(ch))) primary = -1000;
          primary = primary * 10 + (ch - '0');
        }
      }
      if (primary < 0 || primary > 250) {
        r.error = where + msg::kPrimaryRange;
        return r;
      }
      std::uint32_t secondary = 0;
      bool ok = b.size() == 8;
      for (char ch : b) {
        if (!std::isdigit(static_cast<unsigned char>(ch))) ok = false;
        // Each digit takes one nibble, so "12345678" becomes 0x12345678. A word of the wrong
        // length or with other characters also runs through here, but ok is then false and the
        // value is dropped.
        secondary = secondary << 4 | static_cast<std::uint32_t>(ch - '0');
      }
      if (!ok) {
        r.error = where + msg::kSecondaryDigits;
        return r;
      }
      EmulatedMeter m;
      m.primary = static_cast<std::uint8_t>(primary);
      m.secondary = secondary;
      r.meters.push_back(std::move(m));
    } else if (word == "telegram") {
      if (r.meters.empty()) {
        r.error = where + msg::kTelegramBeforeMeter;
        return r;
      }
      HexParse hex = parseHexBytes(rest);
      if (!hex.error.empty() || hex.bytes.empty()) {
        // The hex error names line 1 of the one line it saw.
        const std::string_view lineOne = "line 1: ";
        std::string_view why = hex.error;
        if (why.substr(0, lineOne.size()) == lineOne) why.remove_prefix(lineOne.size());
        r.error = where + (hex.error.empty() ? std::string(msg::kEmptyTelegram) : std::string(why));
        return r;
      }
      EmulatedMeter& m = r.meters.back();
      m.telegrams.push_back(withAddresses(hex.bytes, m.primary, m.secondary));
    } else {
      r.error = where + msg::kMeterOrTelegram;
      return r;
    }
  }
  // Only the end of the file shows that a meter got no telegram, so this check cannot be made
  // while reading.
  for (const EmulatedMeter& m : r.meters)
    if (m.telegrams.empty()) {
      r.error = msg::meterWithoutTelegram(m.primary);
      return r;
    }
  return r;
}

Bytes garbageAnswer(int turn) {
  // The answers repeat every three turns: turn 4 gives the same four bytes as turn 1.
  switch (turn % 3) {
  case 0: return textCommand("ERROR\r\n");
  case 1: return {0x00, 0xFF, 0x00, 0xFF};
  default: return {0xA5};
  }
}

BusEmulator::BusEmulator(std::vector<EmulatedMeter> meters) : m_meters(std::move(meters)) {
  // Meters built in code have not been through the parser. For parsed ones this writes the same
  // addresses again and changes nothing.
  for (EmulatedMeter& m : m_meters)
    for (Bytes& t : m.telegrams)
      t = withAddresses(t, m.primary, m.secondary);
}

void BusEmulator::reset(EmulatedMeter& meter) {
  meter.current = 0;
  meter.lastFcb = -1;
}

Bytes BusEmulator::answerTelegram(EmulatedMeter& meter, std::uint8_t cField) {
  if (meter.telegrams.empty()) return {};
  // Bit 5 of the C field is the frame-count bit. A toggled bit moves on to the next telegram, an
  // unchanged one repeats the last, so a master that missed an answer can ask again. With two
  // telegrams after a reset, 7B, 5B, 5B, 7B yield telegrams 0, 1, 1, 0.
  const int fcb = (cField >> 5) & 1;
  if (meter.lastFcb < 0)
    meter.current = 0;
  else if (fcb != meter.lastFcb)
    meter.current = (meter.current + 1) % meter.telegrams.size();
  meter.lastFcb = fcb;
  return meter.telegrams[meter.current];
}

// The pointers lead into m_meters and stay valid because no method adds or removes meters. Meters
// sharing a primary address are all returned, which is how a collision arises.
std::vector<EmulatedMeter*> BusEmulator::addressed(std::uint8_t address) {
  std::vector<EmulatedMeter*> out;
  for (EmulatedMeter& m : m_meters) {
    if (address == kSelectedAddress ? m.selected : m.primary == address) out.push_back(&m);
  }
  return out;
}

Bytes BusEmulator::combine(const std::vector<Bytes>& answers) {
  if (answers.empty()) return textCommand(kNoSlaveAnswer);
  if (answers.size() == 1) return answers.front();
  // Several meters talking at once: the bytes run into each other.
  Bytes garbled;
  for (const Bytes& a : answers)
    garbled.insert(garbled.end(), a.begin(), a.end());
  return garbled;
}

std::optional<Bytes> BusEmulator::handle(std::span<const std::uint8_t> d) {
  // Text commands are tested before the mode, since enabling has to work while analyzer mode is
  // off.
  if (isText(d, kEnableAnalyzerCommand)) {
    m_enabled = true;
    return textCommand(kEnableAnalyzerAnswer);
  }
  if (isText(d, kDisableAnalyzerCommand)) {
    m_enabled = false;
    return textCommand(kDisableAnalyzerAnswer);
  }
  if (startsWith(d, kSetLinePrefix)) {
    const std::size_t p = kSetLinePrefix.size();
    // After the prefix come exactly six bytes: four for the baud rate, a comma (0x2C) and the
    // parity byte. Anything else, or a disabled analyzer, gets silence and changes no setting.
    if (!m_enabled || d.size() != p + 6 || d[p + 4] != 0x2C) return std::nullopt;
    // High byte first: 00 00 09 60 is 2400 baud.
    m_baud = static_cast<std::uint32_t>(d[p] << 24 | d[p + 1] << 16 | d[p + 2] << 8 | d[p + 3]);
    m_parity = d[p + 5];
    return textCommand(kSetLineAnswer);
  }
  if (!m_enabled) return std::nullopt;
  // Recorded before any check, so malformed frames count too and the size below includes the
  // current one. With m_faultAfter at 2, the third frame is the first to meet the fault.
  m_frames.emplace_back(d.begin(), d.end());
  if (m_fault != AnalyzerFault::None && m_frames.size() > static_cast<std::size_t>(m_faultAfter)) {
    switch (m_fault) {
    case AnalyzerFault::Silent: return std::nullopt;
    case AnalyzerFault::Garbage: return garbageAnswer(m_garbageTurn++);
    case AnalyzerFault::Collide:
      // Two acknowledgements look like two meters answering one selection, whatever the emulated
      // meters are. Other frames leave the switch and are answered normally.
      if (isLongFrame(d) && d[6] == 0x52) return Bytes{kAck, kAck};
      break;
    case AnalyzerFault::None: break;
    }
  }
  // handleFrame returns nothing for broadcasts and for data that is no frame; here that becomes
  // the gateway's no-slave text, not silence.
  if (auto answer = handleFrame(d)) return answer;
  return textCommand(kNoSlaveAnswer);
}

std::optional<Bytes> BusEmulator::handleFrame(std::span<const std::uint8_t> f) {
  std::vector<Bytes> answers;
  if (isShortFrame(f)) {
    const std::uint8_t c = f[1];
    const std::uint8_t a = f[2];
    if (c == 0x40) {
      // A broadcast reaches each meter but none acknowledges it.
      if (a == kBroadcastAddress) {
        for (EmulatedMeter& m : m_meters) {
          reset(m);
          m.selected = false;
        }
        return std::nullopt;
      }
      for (EmulatedMeter* m : addressed(a)) {
        reset(*m);
        // Deselecting inside the loop is harmless because addressed() has already collected its
        // pointers.
        if (a == kSelectedAddress) m->selected = false;
        answers.push_back({kAck});
      }
    } else if ((c & 0xDF) == 0x5B && a != kBroadcastAddress) {
      // The mask 0xDF ignores the frame-count bit, so both 5B and 7B arrive here; answerTelegram
      // then evaluates that bit.
      for (EmulatedMeter* m : addressed(a))
        answers.push_back(answerTelegram(*m, c));
    }
    return combine(answers);
  }
  if (!isLongFrame(f)) return std::nullopt;
  const std::uint8_t c = f[4];
  const std::uint8_t a = f[5];
  const std::uint8_t ci = f[6];
  // 53 and 73 differ only in the frame-count bit. This reset restarts the telegram sequence but,
  // unlike the 0x40 frame above, keeps the selection.
  if (ci == 0x50 && (c == 0x53 || c == 0x73)) {
    if (a == kBroadcastAddress) {
      for (EmulatedMeter& m : m_meters)
        reset(m);
      return std::nullopt;
    }
    for (EmulatedMeter* m : addressed(a)) {
      reset(*m);
      answers.push_back({kAck});
    }
    return combine(answers);
  }
  // 17 bytes is the minimum: 7 up to the CI field, 8 of selection data, then checksum and stop
  // byte.
  if (ci == 0x52 && a == kSelectedAddress && f.size() >= 7 + 8 + 2 && (c == 0x53 || c == 0x73)) {
    // Low byte first, as in the telegrams. The last byte is widened to unsigned before the shift
    // so that it cannot run into a sign bit.
    const std::uint32_t mask =
        static_cast<std::uint32_t>(f[7] | f[8] << 8 | f[9] << 16) | std::uint32_t{f[10]} << 24;
    const std::uint16_t manufacturer = static_cast<std::uint16_t>(f[11] | f[12] << 8);
    const std::uint8_t version = f[13];
    const std::uint8_t medium = f[14];
    // The loop covers all meters, not only the selected ones, because a new selection must also
    // deselect those that no longer match.
    for (EmulatedMeter& m : m_meters) {
      bool match = idMatches(m.secondary, mask);
      // Manufacturer, version and medium are taken from the first telegram's header, and values
      // with all bits set match anything. A meter without a long enough telegram is judged by its
      // secondary address alone.
      if (!m.telegrams.empty() && m.telegrams.front().size() > 14) {
        const Bytes& t = m.telegrams.front();
        if (manufacturer != 0xFFFF && manufacturer != (t[11] | t[12] << 8)) match = false;
        if (version != 0xFF && version != t[13]) match = false;
        if (medium != 0xFF && medium != t[14]) match = false;
      }
      m.selected = match;
      if (match) answers.push_back({kAck});
    }
    return combine(answers);
  }
  // A well-formed long frame of another kind has no answers, so combine() returns the no-slave
  // text.
  return combine(answers);
}

} // namespace tess::mbus
