#include "update/diag_device.h"

namespace tess::diag {
namespace {

bool validPoll(int poll) { return poll >= 1 && poll <= kPollCount; }

} // namespace

DiagDevice::DiagDevice(std::vector<int> pollSlaves)
    : m_slaves(std::move(pollSlaves)), m_disabled(kPollCount, false), m_errors(kPollCount, 0) {
  if (m_slaves.size() > static_cast<std::size_t>(kPollCount)) m_slaves.resize(kPollCount);
}

bool DiagDevice::disabled(int poll) const {
  return validPoll(poll) && m_disabled[static_cast<std::size_t>(poll - 1)];
}

void DiagDevice::setDisabled(int poll, bool disabled) {
  if (validPoll(poll)) m_disabled[static_cast<std::size_t>(poll - 1)] = disabled;
}

std::uint32_t DiagDevice::errors(int poll) const {
  return validPoll(poll) ? m_errors[static_cast<std::size_t>(poll - 1)] : 0;
}

void DiagDevice::setErrors(int poll, std::uint32_t count) {
  if (validPoll(poll)) m_errors[static_cast<std::size_t>(poll - 1)] = count;
}

std::optional<Bytes> DiagDevice::handle(std::span<const std::uint8_t> request) {
  if (request.empty()) return std::nullopt;
  switch (request[0]) {
  case kReadStatus: {
    Bytes reply(1 + kStatusBytes, 0);
    reply[0] = kReadStatus;
    for (std::size_t i = 0; i < m_disabled.size(); ++i)
      if (m_disabled[i]) reply[1 + i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    return reply;
  }
  case kWriteStatus:
    if (request.size() != 2 + kStatusBytes) return std::nullopt;
    for (std::size_t i = 0; i < m_disabled.size(); ++i)
      m_disabled[i] = (request[1 + i / 8] >> (i % 8)) & 1u;
    return std::nullopt;
  case kReadErrors: {
    Bytes reply(1 + 4 * kPollCount, 0);
    reply[0] = kReadErrors;
    for (std::size_t i = 0; i < m_errors.size(); ++i)
      for (std::size_t b = 0; b < 4; ++b)
        reply[1 + 4 * i + b] = static_cast<std::uint8_t>(m_errors[i] >> (8 * b));
    return reply;
  }
  case kWriteTransparent:
    if (request.size() != 2) return std::nullopt;
    m_transparent = request[1] == 1;
    return std::nullopt;
  case kReadTransparent: return Bytes{kReadTransparent, static_cast<std::uint8_t>(m_transparent)};
  case kSlavePolls: {
    if (request.size() != 3 || request[1] < 1 || request[1] > 247) return std::nullopt;
    for (std::size_t i = 0; i < m_slaves.size(); ++i)
      if (m_slaves[i] == request[1]) m_disabled[i] = request[2] != 0;
    return std::nullopt;
  }
  case kOnePoll:
    // The number counts the device's polls from 0.
    if (request.size() != 3) return std::nullopt;
    m_disabled[request[1]] = request[2] != 0;
    return std::nullopt;
  default: return std::nullopt;
  }
}

} // namespace tess::diag
