#pragma once
// The run-time diagnostics exchange of the Modbus master gateways: one UDP datagram per command,
// byte 0 the command code. Requests are built and replies parsed here, without sockets; the
// transport and the dialog only move and show the bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "params/par_gen_file.h"
#include "shell/language.h"
#include "tables/modbus_access.h"

namespace tess::diag {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint16_t kDiagPort = 5000; // on the device and on this side
inline constexpr int kPollCount = 1024;          // rows of the poll grids; slots of the device
inline constexpr int kStatusBytes = kPollCount / 8;

enum Command : std::uint8_t {
  kReadStatus = 0xB0,
  kWriteStatus = 0xB1,
  kReadErrors = 0xB2,
  kWriteTransparent = 0xB3,
  kReadTransparent = 0xB4,
  kSlavePolls = 0xB5,
  kOnePoll = 0xB6,
};

// The kind of reply the last read request asked for: none, 0 (status), 2 (errors), 4 (transparent
// mode), 5 or 6 (other commands, whose replies are never shown).
enum class ReplyKind { None, Status, Errors, Transparent, SlavePolls, OnePoll };

Bytes readStatusRequest();
// Bit (n-1) mod 8 of byte 1 + (n-1) div 8 is set when poll n is to be disabled; polls beyond the
// vector stay enabled; byte 129 is 0.
Bytes writeStatusRequest(const std::vector<bool>& disabled);
Bytes readErrorsRequest();
Bytes writeTransparentRequest(bool enable);
Bytes readTransparentRequest();
// Slave ID 1 to 247, poll number 0 to 255: the caller checks the range first (checkB5, checkB6).
Bytes slavePollsRequest(int slaveId, bool enable);
Bytes onePollRequest(int pollNumber, bool enable);

// The expected reply kind once a request with this code has been sent; the write requests of
// pages 1 and 3 leave it as it was.
ReplyKind expectedAfter(std::uint8_t command, ReplyKind current);

// Status of the polls the reply carries bits for, poll 1 first (at most kPollCount).
struct StatusReply {
  std::vector<bool> disabled;
};
// One counter per whole 32-bit little-endian group, poll 1 first (at most kPollCount).
struct ErrorsReply {
  std::vector<std::uint32_t> counters;
};
struct TransparentReply {
  bool enabled = false;
};
using Reply = std::variant<std::monostate, StatusReply, ErrorsReply, TransparentReply>;

// A datagram as the dialog takes it: monostate when it is empty, its first byte is not the code of
// the expected kind, a transparent-mode reply is shorter than two bytes, or it is malformed: a
// status reply with more than 128 status bytes, an error reply with more than 1024 counters.
Reply parseReply(std::span<const std::uint8_t> datagram, ReplyKind expected);

// "B0" for 0xB0.
std::string commandName(std::uint8_t command);
// What a read that got no valid reply in time is told: "no reply from DEVICE to B0" when nothing
// came, else how many datagrams came that are not a reply to it
// ("3 datagrams that are not a reply to B0 arrived, and no reply from DEVICE").
std::string noReplyText(std::uint8_t command, int strayDatagrams, std::string_view device);

// The grid texts of a poll's state.
inline constexpr std::string_view kEnableText = "Enable";
inline constexpr std::string_view kDisableText = "Disable";

// The range checks of the two single commands: the value, or the dialog's message (853, 854).
struct CheckedNumber {
  int value = 0;
  std::string error; // empty: passed
};
CheckedNumber checkB5(const LanguageTable& lang, std::string_view slaveIdText);
CheckedNumber checkB6(const LanguageTable& lang, std::string_view pollNumberText);

// The Description text of a poll: "Read" or "Write", then "; label = value" for Slave_ID, Type,
// Address, NPoint and Mnemonic, ending with "; ".
std::string pollDescription(const LanguageTable& lang, const ModbusPoll& poll);
// The descriptions of the device's polls (enabled entries of ModbusM_SetAccess.xml, read ones
// first), poll 1 first, at most kPollCount.
std::vector<std::string> pollDescriptions(const LanguageTable& lang, const ModbusPollList& list);
// The slave ID of each of the device's polls; -1 where it is not a number 0 to 255.
std::vector<int> pollSlaveIds(const ModbusPollList& list);

// The address the dialog offers: PROFINET_IP1 to PROFINET_IP4 joined with "." when ParGen.xml
// exists (192, 168, 0 and 5 for a missing element), else "192.168.0.5".
std::string defaultDeviceAddress(const ParGenFile& parGen);

// A poll list for the Write Status command of the command line: one "N STATE" per line (N 1 to
// 1024, STATE "on", "off", "Enable" or "Disable", any case), "#" starts a comment, blank lines are
// skipped; polls not listed are enabled. The text printed by a status read is such a list.
struct StatusList {
  std::vector<bool> disabled; // kPollCount entries
  std::string error;          // "line K: ..." when a line is not understood
};
StatusList parseStatusList(std::string_view text);

// Four decimal numbers 0 to 255 separated by "." (blanks around the text allowed).
std::optional<std::array<std::uint8_t, 4>> parseIpv4(std::string_view text);

} // namespace tess::diag
