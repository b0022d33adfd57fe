#pragma once
// The device's IPv4 address as the update dialog, the presence check, the descriptor and the
// updater command lines take it: four decimal numbers from 0 to 255 joined with ".".

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tess {

struct DeviceAddress {
  std::array<std::uint8_t, 4> octets{};
  // Dotted decimal without leading zeros ("192.168.2.205").
  std::string text() const;
  // The address as a 32-bit number, first octet in the high byte.
  std::uint32_t value() const;
  bool operator==(const DeviceAddress&) const = default;
};

// The text, trimmed, split at its first three "." characters; each part, trimmed, must be one to
// three decimal digits with a value up to 255. Anything else (signs, hexadecimal, a fifth part, an
// empty part) is refused, so what reaches a device or a file is always the canonical form.
std::optional<DeviceAddress> parseDeviceAddress(std::string_view text);
// The four parts as typed in four separate fields.
std::optional<DeviceAddress> parseDeviceAddress(const std::array<std::string, 4>& parts);

// One of the four parts alone.
bool isValidOctet(std::string_view part);

// The message shown when an address is refused.
std::string deviceAddressError(std::string_view text);

} // namespace tess
