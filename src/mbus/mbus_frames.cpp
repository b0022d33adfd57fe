#include "mbus/mbus_frames.h"

#include <algorithm>
#include <array>

#include "mbus/messages.h"

namespace tess::mbus {
namespace {

std::uint8_t resetCField(FixedCField fixed) { return fixed == FixedCField::Form5X ? 0x53 : 0x73; }

Bytes longFrame(std::uint8_t c, std::uint8_t a, std::uint8_t ci,
                std::span<const std::uint8_t> data) {
  const auto l = static_cast<std::uint8_t>(3 + data.size());
  Bytes f;
  f.reserve(data.size() + 9);
  for (std::uint8_t b : {std::uint8_t{0x68}, l, l, std::uint8_t{0x68}, c, a, ci})
    f.push_back(b);
  for (std::uint8_t b : data)
    f.push_back(b);
  f.push_back(checksum(std::span(f).subspan(4)));
  f.push_back(0x16);
  return f;
}

constexpr int hexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

} // namespace

std::uint8_t checksum(std::span<const std::uint8_t> bytes) {
  std::uint8_t sum = 0;
  for (std::uint8_t b : bytes)
    sum = static_cast<std::uint8_t>(sum + b);
  return sum;
}

Bytes sndNke(std::uint8_t address) {
  const std::uint8_t c = 0x40;
  return {0x10, c, address, static_cast<std::uint8_t>(c + address), 0x16};
}

Bytes applicationReset(std::uint8_t address, FixedCField fixed) {
  return longFrame(resetCField(fixed), address, 0x50, {});
}

std::uint8_t reqUd2CField(int telegramIndex, FixedCField fixed) {
  switch (fixed) {
  case FixedCField::Form5X: return 0x5B;
  case FixedCField::Form7X: return 0x7B;
  case FixedCField::None: break;
  }
  return telegramIndex % 2 == 0 ? 0x7B : 0x5B;
}

Bytes reqUd2(std::uint8_t address, std::uint8_t cField) {
  return {0x10, cField, address, static_cast<std::uint8_t>(cField + address), 0x16};
}

Bytes secondarySelection(const std::array<int, 8>& digits, FixedCField fixed) {
  auto nibble = [&](std::size_t i) -> std::uint8_t {
    const int d = digits[i];
    return d >= 0 && d <= 9 ? static_cast<std::uint8_t>(d) : 0x0F;
  };
  auto pair = [&](std::size_t hi) {
    return static_cast<std::uint8_t>(nibble(hi) << 4 | nibble(hi + 1));
  };
  // ID0 holds the least significant digits 7 and 8, ID3 the digits 1 and 2.
  const std::array<std::uint8_t, 8> data{pair(6), pair(4), pair(2), pair(0),
                                         0xFF,    0xFF,    0xFF,    0xFF};
  return longFrame(resetCField(fixed), kSelectedAddress, 0x52, data);
}

Bytes textCommand(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes setLineCommand(std::uint32_t baudRate, Parity parity) {
  Bytes b = textCommand(kSetLinePrefix);
  b.push_back(static_cast<std::uint8_t>(baudRate >> 24));
  b.push_back(static_cast<std::uint8_t>(baudRate >> 16));
  b.push_back(static_cast<std::uint8_t>(baudRate >> 8));
  b.push_back(static_cast<std::uint8_t>(baudRate));
  b.push_back(0x2C);
  // The gateway numbers odd and even the other way round from the settings.
  std::uint8_t p = 0;
  if (parity == Parity::Even) p = 2;
  if (parity == Parity::Odd) p = 1;
  b.push_back(p);
  return b;
}

bool isAck(std::span<const std::uint8_t> answer) { return answer.size() == 1 && answer[0] == kAck; }

bool isText(std::span<const std::uint8_t> answer, std::string_view text) {
  if (answer.size() != text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (answer[i] != static_cast<std::uint8_t>(text[i])) return false;
  return true;
}

bool isNoSlave(std::span<const std::uint8_t> answer) { return isText(answer, kNoSlaveAnswer); }

bool isMBusData(std::span<const std::uint8_t> answer) {
  return !answer.empty() && (answer[0] == 0x68 || answer[0] == 0x10 || answer[0] == kAck);
}

bool isValidLongTelegram(std::span<const std::uint8_t> a) {
  const std::size_t n = a.size();
  if (n < kMinLongTelegram) return false;
  if (a[0] != 0x68 || a[3] != 0x68 || a[1] != a[2] || a[n - 1] != 0x16) return false;
  if (static_cast<std::size_t>(a[1]) + 6 != n) return false;
  return a[n - 2] == checksum(a.subspan(4, n - 6));
}

std::string toHex(std::span<const std::uint8_t> bytes, std::string_view separator) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(bytes.size() * (2 + separator.size()));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) s += separator;
    s += kDigits[bytes[i] >> 4];
    s += kDigits[bytes[i] & 0x0F];
  }
  return s;
}

namespace {

// Per character: its hex value, kBlank (as isspace() in the C locale) or kOther.
constexpr std::uint8_t kBlank = 16, kOther = 17;
constexpr auto kHexClass = [] {
  std::array<std::uint8_t, 256> t{};
  t.fill(kOther);
  for (int c = 0; c < 256; ++c) {
    const int digit = hexDigit(static_cast<char>(c));
    if (digit >= 0) t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(digit);
  }
  for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'})
    t[static_cast<unsigned char>(c)] = kBlank;
  return t;
}();

bool startsFrameAt(std::span<const std::uint8_t> s, std::size_t p) {
  return p + 3 < s.size() && s[p] == 0x68 && s[p + 1] == s[p + 2] && s[p + 3] == 0x68;
}

} // namespace

HexParse parseHexBytes(std::string_view text) {
  auto cls = [&](std::size_t k) { return kHexClass[static_cast<unsigned char>(text[k])]; };
  HexParse r;
  // Each byte takes two digits and, but for the last, a blank.
  r.bytes.resize((text.size() + 1) / 3);
  std::uint8_t* out = r.bytes.data();
  const std::size_t n = text.size();
  // A UTF-8 byte-order mark, as some editors write it, is no byte of the log.
  std::size_t i = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  int line = 1;
  while (i < n) {
    const std::uint8_t c = cls(i);
    if (c == kBlank) {
      if (text[i] == '\n') ++line;
      ++i;
      continue;
    }
    // The usual word: two hex digits, then a blank or the end.
    if (c < 16 && i + 1 < n) {
      const std::uint8_t lo = cls(i + 1);
      if (lo < 16 && (i + 2 == n || cls(i + 2) == kBlank)) {
        *out++ = static_cast<std::uint8_t>(c << 4 | lo);
        i += 2;
        continue;
      }
    }
    std::size_t j = i;
    while (j < n && cls(j) != kBlank)
      ++j;
    const std::string_view word = text.substr(i, j - i);
    r.error =
        "line " + std::to_string(line) + ": " + msg::notAHexByte(std::string(word.substr(0, 16)));
    r.bytes.resize(static_cast<std::size_t>(out - r.bytes.data()));
    return r;
  }
  r.bytes.resize(static_cast<std::size_t>(out - r.bytes.data()));
  return r;
}

HexLine parseHexLine(std::string_view text, Bytes& bytes, std::size_t maxBytes,
                     std::string_view& badWord) {
  auto cls = [&](std::size_t k) { return kHexClass[static_cast<unsigned char>(text[k])]; };
  const std::size_t n = text.size();
  const std::size_t first = bytes.size();
  // Each byte takes two digits and, but for the last, a blank: room for all, up to the limit.
  bytes.resize(first + std::min((n + 1) / 3, maxBytes));
  std::uint8_t* const begin = bytes.data() + first;
  std::uint8_t* const end = bytes.data() + bytes.size();
  std::uint8_t* out = begin;
  std::size_t i = 0;
  auto done = [&](HexLine result) {
    bytes.resize(first + static_cast<std::size_t>(out - begin));
    return result;
  };
  while (i < n) {
    // The usual "XX " at once.
    if (i + 3 <= n && out != end) {
      const std::uint8_t hi = cls(i), lo = cls(i + 1);
      if ((hi | lo) < 16 && cls(i + 2) == kBlank) {
        *out++ = static_cast<std::uint8_t>(hi << 4 | lo);
        i += 3;
        continue;
      }
    }
    const std::uint8_t c = cls(i);
    if (c == kBlank) {
      ++i;
      continue;
    }
    if (c < 16 && i + 1 < n) {
      const std::uint8_t lo = cls(i + 1);
      if (lo < 16 && (i + 2 == n || cls(i + 2) == kBlank)) {
        if (out == end) return done(HexLine::TooMany);
        *out++ = static_cast<std::uint8_t>(c << 4 | lo);
        i += 2;
        continue;
      }
    }
    std::size_t j = i;
    while (j < n && cls(j) != kBlank)
      ++j;
    badWord = text.substr(i, j - i);
    return done(HexLine::BadWord);
  }
  return done(HexLine::Ok);
}

FrameSpan nextFramePiece(std::span<const std::uint8_t> s, std::size_t pos) {
  FrameSpan piece;
  piece.offset = pos;
  if (startsFrameAt(s, pos)) {
    const std::size_t total = static_cast<std::size_t>(s[pos + 1]) + 6;
    if (pos + total > s.size()) {
      piece.error = msg::truncatedFrame(total, s.size() - pos);
    } else {
      piece.size = total;
      if (s[pos + total - 1] != 0x16)
        piece.error = msg::kNoStopByte;
      else if (total < kMinLongFrame)
        piece.error = msg::kFrameTooShort;
      else if (s[pos + total - 2] != checksum(s.subspan(pos + 4, total - 6)))
        piece.error = msg::kChecksumError;
      else
        piece.isFrame = true;
    }
    if (!piece.isFrame) {
      // A bad frame start may hide a good frame inside the bytes it announced: skip only to
      // the next possible frame start, and report the bytes skipped.
      std::size_t end = pos + 1;
      while (end < s.size() && !startsFrameAt(s, end))
        ++end;
      piece.size = end - pos;
    }
    return piece;
  }
  std::size_t end = pos + 1;
  while (end < s.size() && !startsFrameAt(s, end))
    ++end;
  piece.size = end - pos;
  piece.error = piece.size == 1 && s[pos] == kAck ? msg::kAckNotTelegram : msg::kNotLongFrame;
  return piece;
}

bool isOpenFrame(std::span<const std::uint8_t> s, std::size_t pos) {
  const std::size_t left = s.size() - pos;
  if (left == 0 || s[pos] != 0x68) return false;
  if (left < 4) return left < 3 || s[pos + 1] == s[pos + 2];
  return startsFrameAt(s, pos) && static_cast<std::size_t>(s[pos + 1]) + 6 > left;
}

std::vector<FramePiece> splitFrames(std::span<const std::uint8_t> s) {
  std::vector<FramePiece> pieces;
  std::size_t pos = 0;
  while (pos < s.size()) {
    FrameSpan span = nextFramePiece(s, pos);
    FramePiece piece;
    piece.offset = span.offset;
    piece.isFrame = span.isFrame;
    piece.error = std::move(span.error);
    piece.bytes.assign(s.begin() + static_cast<std::ptrdiff_t>(pos),
                       s.begin() + static_cast<std::ptrdiff_t>(pos + span.size));
    pos += span.size;
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

} // namespace tess::mbus
