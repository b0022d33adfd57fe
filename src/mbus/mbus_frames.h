// M-Bus link-layer frames (EN 13757-2) the scan sends, the checks on the answers, the gateway's
// analyzer text commands, and hexadecimal text of frames.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mbus/mbus_types.h"

namespace tess::mbus {

inline constexpr std::uint8_t kAck = 0xE5;
inline constexpr std::uint8_t kBroadcastAddress = 0xFF; // every meter, no answer expected
inline constexpr std::uint8_t kSelectedAddress = 0xFD;  // the meter picked by selection
inline constexpr std::size_t kMinLongTelegram = 22;     // "more than 21 bytes"
inline constexpr std::size_t kMinLongFrame = 9;         // 68 L L 68 C A CI CS 16
inline constexpr std::size_t kMaxLongFrame = 255 + 6;   // L is one byte

// Gateway analyzer exchange: commands and the exact answers (CR and LF included).
inline constexpr std::string_view kEnableAnalyzerCommand = "Brevon_Enable_Analyzer_Mode";
inline constexpr std::string_view kEnableAnalyzerAnswer = "\n\rAnalyzer_Mode Enabled!\n\r";
inline constexpr std::string_view kSetLinePrefix = "Brevon_S_M:";
inline constexpr std::string_view kSetLineAnswer = "\n\rDone!";
inline constexpr std::string_view kDisableAnalyzerCommand = "Brevon_Disable_Analyzer_Mode";
inline constexpr std::string_view kDisableAnalyzerAnswer = "\n\rAnalyzer_Mode Disabled!\n\r";
inline constexpr std::string_view kNoSlaveAnswer = "NO_SLAVE\n\r";

// Parity as the settings number it: 0 none, 1 even, 2 odd.
enum class Parity : int { None = 0, Even = 1, Odd = 2 };

// A fixed C field replaces the alternating frame-count bit.
enum class FixedCField { None, Form5X, Form7X };

// 8-bit sum of the bytes.
std::uint8_t checksum(std::span<const std::uint8_t> bytes);

Bytes sndNke(std::uint8_t address);
Bytes applicationReset(std::uint8_t address, FixedCField fixed);
// C field of REQ_UD2 for the n-th telegram (0-based) of a meter.
std::uint8_t reqUd2CField(int telegramIndex, FixedCField fixed);
Bytes reqUd2(std::uint8_t address, std::uint8_t cField);
// digits[0] is the most significant digit of the identification number; -1 is a wildcard.
Bytes secondarySelection(const std::array<int, 8>& digits, FixedCField fixed);

Bytes textCommand(std::string_view text);
// "Brevon_S_M:" + baud rate (4 bytes, big-endian) + 0x2C + parity byte (0 none, 2 even, 1 odd).
Bytes setLineCommand(std::uint32_t baudRate, Parity parity);

bool isAck(std::span<const std::uint8_t> answer);
bool isNoSlave(std::span<const std::uint8_t> answer);
bool isText(std::span<const std::uint8_t> answer, std::string_view text);
// Starts as M-Bus data does: a long frame (0x68), a short frame (0x10) or an acknowledge (0xE5),
// alone or run into others as in a collision. A gateway's text or noise does not.
bool isMBusData(std::span<const std::uint8_t> answer);
// 68 L L 68 ... CS 16, more than 21 bytes, L matching the size, checksum over C..last data byte.
bool isValidLongTelegram(std::span<const std::uint8_t> answer);

// Hex text "68 1F ..." of bytes; separator between bytes.
std::string toHex(std::span<const std::uint8_t> bytes, std::string_view separator = " ");

// Bytes written as hexadecimal pairs separated by blanks, tabs or line breaks.
struct HexParse {
  Bytes bytes;
  std::string error; // empty when every word was a byte
};
HexParse parseHexBytes(std::string_view text);

// The bytes of one line of such text appended to out, at most maxBytes of them. On BadWord,
// badWord is the first word that is not a byte; on TooMany, out holds maxBytes of the line.
enum class HexLine { Ok, BadWord, TooMany };
HexLine parseHexLine(std::string_view line, Bytes& out, std::size_t maxBytes,
                     std::string_view& badWord);

// A byte stream cut into frames: each long frame by its length field, a lone 0xE5, or a run of
// bytes that is not a frame (reported, never dropped silently).
struct FramePiece {
  std::size_t offset = 0;
  Bytes bytes;
  bool isFrame = false; // a complete, checksummed long frame
  std::string error;    // why the piece is not a frame
};
std::vector<FramePiece> splitFrames(std::span<const std::uint8_t> stream);

// The piece of stream that starts at pos, as splitFrames cuts it, without copying its bytes.
struct FrameSpan {
  std::size_t offset = 0;
  std::size_t size = 0;
  bool isFrame = false;
  std::string error; // empty for a frame
};
FrameSpan nextFramePiece(std::span<const std::uint8_t> stream, std::size_t pos);
// True when the bytes from pos on are the start of a long frame that later bytes may complete:
// "68 L L 68" with fewer bytes than L announces, or a beginning of those four bytes.
bool isOpenFrame(std::span<const std::uint8_t> stream, std::size_t pos);

} // namespace tess::mbus
