#include "update/updater_address.h"

#include "shell/text_util.h"

namespace tess {
namespace {

std::optional<std::uint8_t> parseOctet(std::string_view part) {
  part = trim(part);
  if (part.empty() || part.size() > 3) return std::nullopt;
  unsigned value = 0;
  for (const char c : part) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

} // namespace

std::string DeviceAddress::text() const {
  std::string out;
  for (std::size_t i = 0; i < octets.size(); ++i) {
    if (i) out += '.';
    out += std::to_string(octets[i]);
  }
  return out;
}

std::uint32_t DeviceAddress::value() const {
  return (std::uint32_t{octets[0]} << 24) | (std::uint32_t{octets[1]} << 16) |
         (std::uint32_t{octets[2]} << 8) | std::uint32_t{octets[3]};
}

std::optional<DeviceAddress> parseDeviceAddress(std::string_view text) {
  text = trim(text);
  std::array<std::string, 4> parts;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    parts[i] = std::string(text.substr(0, dot));
    text.remove_prefix(dot + 1);
  }
  parts[3] = std::string(text);
  return parseDeviceAddress(parts);
}

std::optional<DeviceAddress> parseDeviceAddress(const std::array<std::string, 4>& parts) {
  DeviceAddress address;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto octet = parseOctet(parts[i]);
    if (!octet) return std::nullopt;
    address.octets[i] = *octet;
  }
  return address;
}

bool isValidOctet(std::string_view part) { return parseOctet(part).has_value(); }

std::string deviceAddressError(std::string_view text) {
  return "\"" + std::string(text) +
         "\" is not a device address: it must be four numbers from 0 to 255 separated by "
         "\".\" (for example 192.168.2.205).";
}

} // namespace tess
