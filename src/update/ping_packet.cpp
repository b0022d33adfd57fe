#include "update/ping_packet.h"

namespace tess {

std::uint16_t internetChecksum(std::span<const std::uint8_t> bytes) {
  std::uint32_t sum = 0;
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2)
    sum += (std::uint32_t{bytes[i]} << 8) | bytes[i + 1];
  if (i < bytes.size()) sum += std::uint32_t{bytes[i]} << 8;
  while (sum >> 16)
    sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

std::vector<std::uint8_t> echoRequest(std::uint16_t identifier, std::uint16_t sequence,
                                      std::size_t payloadSize) {
  std::vector<std::uint8_t> m(8 + payloadSize, 0);
  m[0] = 8;
  m[4] = static_cast<std::uint8_t>(identifier >> 8);
  m[5] = static_cast<std::uint8_t>(identifier);
  m[6] = static_cast<std::uint8_t>(sequence >> 8);
  m[7] = static_cast<std::uint8_t>(sequence);
  for (std::size_t i = 0; i < payloadSize; ++i)
    m[8 + i] = static_cast<std::uint8_t>(i + sequence);
  const std::uint16_t sum = internetChecksum(m);
  m[2] = static_cast<std::uint8_t>(sum >> 8);
  m[3] = static_cast<std::uint8_t>(sum);
  return m;
}

std::optional<EchoReply> parseEchoReply(std::span<const std::uint8_t> d, bool withIpHeader) {
  if (withIpHeader) {
    if (d.size() < 20 || (d[0] >> 4) != 4) return std::nullopt;
    const std::size_t headerLength = std::size_t{d[0] & 0x0Fu} * 4;
    const std::size_t totalLength = (std::size_t{d[2]} << 8) | d[3];
    if (headerLength < 20 || d[9] != 1 || totalLength < headerLength || totalLength > d.size())
      return std::nullopt;
    d = d.subspan(headerLength, totalLength - headerLength);
  }
  if (d.size() < 8 || d[0] != 0 || d[1] != 0) return std::nullopt;
  if (internetChecksum(d) != 0) return std::nullopt;
  EchoReply reply;
  reply.identifier = static_cast<std::uint16_t>((d[4] << 8) | d[5]);
  reply.sequence = static_cast<std::uint16_t>((d[6] << 8) | d[7]);
  reply.dataSize = d.size() - 8;
  return reply;
}

} // namespace tess
