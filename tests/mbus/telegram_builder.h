// RSP_UD telegrams built by hand: fixed header (manufacturer "ABB" = 0x0442, version 1, medium 7
// water, access number 0x2A, status 0, signature 0) followed by the given records.
#pragma once

#include <cstdint>

#include "mbus/mbus_types.h"

namespace tess::mbus::test {

// A long frame 68 L L 68 with C = 0x08, the address, the CI field and the bytes after it, its
// checksum and stop byte.
inline Bytes buildFrame(std::uint8_t ci, const Bytes& userData, std::uint8_t address = 1) {
  const auto l = static_cast<std::uint8_t>(3 + userData.size());
  Bytes f{0x68, l, l, 0x68, 0x08, address, ci};
  f.insert(f.end(), userData.begin(), userData.end());
  std::uint8_t cs = 0;
  for (std::size_t i = 4; i < f.size(); ++i)
    cs = static_cast<std::uint8_t>(cs + f[i]);
  f.push_back(cs);
  f.push_back(0x16);
  return f;
}

inline Bytes buildTelegram(const Bytes& records, std::uint8_t address = 1,
                           std::uint32_t id = 0x12345678) {
  Bytes data;
  for (int i = 0; i < 4; ++i)
    data.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
  for (std::uint8_t b : {0x42, 0x04, 0x01, 0x07, 0x2A, 0x00, 0x00, 0x00})
    data.push_back(b);
  data.insert(data.end(), records.begin(), records.end());
  return buildFrame(0x72, data, address);
}

} // namespace tess::mbus::test
