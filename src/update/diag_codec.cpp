#include "update/diag_codec.h"

#include <algorithm>

#include "shell/text_util.h"
#include "update/messages.h"

namespace tess::diag {
namespace {

Bytes threeBytes(std::uint8_t code, int value, bool enable) {
  return {code, static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(enable ? 0 : 1)};
}

CheckedNumber checkRange(std::string_view text, int low, int high, const std::string& message) {
  const auto value = parseInteger(text);
  if (!value || *value < low || *value > high) return {0, message};
  return {static_cast<int>(*value), {}};
}

} // namespace

Bytes readStatusRequest() { return {kReadStatus}; }

Bytes writeStatusRequest(const std::vector<bool>& disabled) {
  Bytes b(2 + kStatusBytes, 0);
  b[0] = kWriteStatus;
  const std::size_t polls = std::min<std::size_t>(disabled.size(), kPollCount);
  for (std::size_t i = 0; i < polls; ++i)
    if (disabled[i]) b[1 + i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
  return b;
}

Bytes readErrorsRequest() { return {kReadErrors}; }

Bytes writeTransparentRequest(bool enable) {
  return {kWriteTransparent, static_cast<std::uint8_t>(enable ? 1 : 0)};
}

Bytes readTransparentRequest() { return {kReadTransparent}; }

Bytes slavePollsRequest(int slaveId, bool enable) {
  return threeBytes(kSlavePolls, slaveId, enable);
}

Bytes onePollRequest(int pollNumber, bool enable) {
  return threeBytes(kOnePoll, pollNumber, enable);
}

ReplyKind expectedAfter(std::uint8_t command, ReplyKind current) {
  switch (command) {
  case kReadStatus: return ReplyKind::Status;
  case kReadErrors: return ReplyKind::Errors;
  case kReadTransparent: return ReplyKind::Transparent;
  case kSlavePolls: return ReplyKind::SlavePolls;
  case kOnePoll: return ReplyKind::OnePoll;
  default: return current;
  }
}

Reply parseReply(std::span<const std::uint8_t> datagram, ReplyKind expected) {
  if (datagram.empty()) return {};
  const std::uint8_t code = datagram[0];
  const auto body = datagram.subspan(1);
  // The device has 1024 polls: a reply that carries more is not the device's, and changes nothing.
  if (expected == ReplyKind::Status && code == kReadStatus && body.size() <= kStatusBytes) {
    StatusReply r;
    const std::size_t polls = body.size() * 8;
    r.disabled.resize(polls);
    for (std::size_t i = 0; i < polls; ++i)
      r.disabled[i] = (body[i / 8] >> (i % 8)) & 1u;
    return r;
  }
  if (expected == ReplyKind::Errors && code == kReadErrors && body.size() / 4 <= kPollCount) {
    ErrorsReply r;
    const std::size_t counters = body.size() / 4;
    r.counters.resize(counters);
    for (std::size_t i = 0; i < counters; ++i) {
      const auto* p = &body[i * 4];
      r.counters[i] = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                      static_cast<std::uint32_t>(p[2]) << 16 |
                      static_cast<std::uint32_t>(p[3]) << 24;
    }
    return r;
  }
  if (expected == ReplyKind::Transparent && code == kReadTransparent && body.size() >= 1)
    return TransparentReply{body[0] == 1};
  return {};
}

std::string commandName(std::uint8_t command) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[command >> 4], kDigits[command & 0x0F]};
}

std::string noReplyText(std::uint8_t command, int strayDatagrams, std::string_view device) {
  const std::string name = commandName(command);
  if (strayDatagrams <= 0) return "no reply from " + std::string(device) + " to " + name;
  return std::to_string(strayDatagrams) +
         (strayDatagrams == 1 ? " datagram that is not a reply to "
                              : " datagrams that are not a reply to ") +
         name + " arrived, and no reply from " + std::string(device);
}

CheckedNumber checkB5(const LanguageTable& lang, std::string_view slaveIdText) {
  return checkRange(slaveIdText, 1, 247, lang[853]);
}

CheckedNumber checkB6(const LanguageTable& lang, std::string_view pollNumberText) {
  return checkRange(pollNumberText, 0, 255, lang[854]);
}

namespace {

std::vector<ModbusPoll> numberedPolls(const ModbusPollList& list) {
  std::vector<ModbusPoll> polls = devicePolls(list);
  if (polls.size() > static_cast<std::size_t>(kPollCount)) polls.resize(kPollCount);
  return polls;
}

} // namespace

std::string pollDescription(const LanguageTable& lang, const ModbusPoll& poll) {
  static constexpr int kReadLabels[] = {256, 257, 258, 259, 264};
  static constexpr int kWriteLabels[] = {266, 267, 268, 269, 275};
  const std::string* values[] = {&poll.slaveId, &poll.type, &poll.address, &poll.nPoint,
                                 &poll.mnemonic};
  std::string text = lang[poll.write ? 850 : 849];
  for (int i = 0; i < 5; ++i) {
    text += "; ";
    text += lang[poll.write ? kWriteLabels[i] : kReadLabels[i]];
    text += " = ";
    text += *values[i];
  }
  text += "; ";
  return text;
}

std::vector<std::string> pollDescriptions(const LanguageTable& lang, const ModbusPollList& list) {
  std::vector<std::string> texts;
  for (const ModbusPoll& poll : numberedPolls(list))
    texts.push_back(pollDescription(lang, poll));
  return texts;
}

std::vector<int> pollSlaveIds(const ModbusPollList& list) {
  std::vector<int> ids;
  for (const ModbusPoll& poll : numberedPolls(list)) {
    const auto value = parseInteger(poll.slaveId);
    ids.push_back(value && *value >= 0 && *value <= 255 ? static_cast<int>(*value) : -1);
  }
  return ids;
}

std::string defaultDeviceAddress(const ParGenFile& parGen) {
  if (!parGen.exists) return "192.168.0.5";
  static constexpr const char* kKeys[] = {"PROFINET_IP1", "PROFINET_IP2", "PROFINET_IP3",
                                          "PROFINET_IP4"};
  static constexpr const char* kDefaults[] = {"192", "168", "0", "5"};
  std::string address;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) address += '.';
    address += parGen.text(kKeys[i]).value_or(kDefaults[i]);
  }
  return address;
}

StatusList parseStatusList(std::string_view text) {
  StatusList list;
  list.disabled.assign(kPollCount, false);
  int lineNumber = 0;
  for (const std::string& rawLine : split(text, '\n')) {
    ++lineNumber;
    std::string_view line = rawLine;
    line = line.substr(0, std::min(line.size(), line.find('#')));
    line = trim(line);
    if (line.empty()) continue;
    std::size_t gap = 0;
    while (gap < line.size() && line[gap] != ' ' && line[gap] != '\t')
      ++gap;
    const auto number = parseInteger(line.substr(0, gap));
    const std::string_view state = trim(line.substr(gap));
    auto fail = [&](const std::string& why) {
      list.error = "line " + std::to_string(lineNumber) + ": " + why;
      return list;
    };
    if (!number || *number < 1 || *number > kPollCount)
      return fail(msg::pollNumberRange(kPollCount));
    bool disabled = false;
    if (equalsIgnoreCase(state, "off") || equalsIgnoreCase(state, kDisableText))
      disabled = true;
    else if (!equalsIgnoreCase(state, "on") && !equalsIgnoreCase(state, kEnableText))
      return fail(msg::kPollStateWords);
    list.disabled[static_cast<std::size_t>(*number - 1)] = disabled;
  }
  return list;
}

std::optional<std::array<std::uint8_t, 4>> parseIpv4(std::string_view text) {
  text = trim(text);
  std::array<std::uint8_t, 4> octets{};
  std::size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (at >= text.size() || text[at] != '.') return std::nullopt;
      ++at;
    }
    int value = 0;
    std::size_t digits = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
      value = value * 10 + (text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return std::nullopt;
    octets[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
  }
  if (at != text.size()) return std::nullopt;
  return octets;
}

} // namespace tess::diag
