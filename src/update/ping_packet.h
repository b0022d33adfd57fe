#pragma once
// ICMPv4 echo messages for the presence check: building a request and reading a reply, byte by
// byte and bounds-checked (a datagram from the network may be anything).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tess {

// Bytes of data in every echo request.
inline constexpr std::size_t kEchoPayloadSize = 1024;

// The Internet checksum (ones' complement of the ones' complement sum of 16-bit words).
std::uint16_t internetChecksum(std::span<const std::uint8_t> bytes);

// Type 8, code 0, checksum, identifier, sequence number (both big-endian), then the payload: a
// pattern that depends on the sequence number.
std::vector<std::uint8_t> echoRequest(std::uint16_t identifier, std::uint16_t sequence,
                                      std::size_t payloadSize = kEchoPayloadSize);

struct EchoReply {
  std::uint16_t identifier = 0;
  std::uint16_t sequence = 0;
  std::size_t dataSize = 0;
};

// An echo reply (type 0, code 0, correct checksum) or nothing. withIpHeader: the datagram starts
// with the IPv4 header, as on a raw socket; its length field and protocol are checked too.
std::optional<EchoReply> parseEchoReply(std::span<const std::uint8_t> datagram, bool withIpHeader);

} // namespace tess
