/*
 * Reads and writes numbers and text inside byte records, sums bytes for checksums and grows images
 * up to a limit. Record access goes through one bounds check before a byte is touched, and a
 * failure there is an out_of_range exception. An image that would outgrow its capacity raises
 * CompileError instead, before anything is appended.
 */
#include "compiler/byte_block.h"

#include <cstring>

#include "compiler/messages.h"

namespace tess {

void throwOutsideBlock(std::size_t blockSize, std::size_t offset, std::size_t width) {
  throw std::out_of_range("write of " + std::to_string(width) + " bytes at offset " +
                          std::to_string(offset) + " leaves a record of " +
                          std::to_string(blockSize) + " bytes");
}

std::uint64_t getLe(const Bytes& block, std::size_t offset, int width) {
  requireInside(block, offset, static_cast<std::size_t>(width));
  std::uint64_t v = 0;
  // Starts at the highest byte, so the bytes 34 12 give 0x12, then 0x1234.
  for (int i = width - 1; i >= 0; --i)
    v = (v << 8) | block[offset + i];
  return v;
}

std::uint32_t getU16(const Bytes& block, std::size_t offset) {
  return static_cast<std::uint32_t>(getLe(block, offset, 2));
}
std::uint32_t getU32(const Bytes& block, std::size_t offset) {
  return static_cast<std::uint32_t>(getLe(block, offset, 4));
}

void putText(Bytes& block, std::size_t offset, std::size_t width, std::string_view text) {
  requireInside(block, offset, width);
  std::size_t out = 0;
  std::size_t i = 0;
  while (i < text.size() && out < width) {
    const auto c = static_cast<unsigned char>(text[i]);
    char32_t cp = c;
    std::size_t len = 1;
    if (c >= 0xC0 && c < 0xF8) {
      len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      // Keeps the payload bits of the lead byte: C3 A9 has len 2, so 0xC3 & 0x1F is 3, and (3 <<
      // 6) | 0x29 is 0xE9, stored as one byte.
      cp = c & (0x7F >> len);
      bool valid = i + len <= text.size();
      for (std::size_t k = 1; valid && k < len; ++k) {
        const auto cc = static_cast<unsigned char>(text[i + k]);
        valid = (cc & 0xC0) == 0x80;
        cp = (cp << 6) | (cc & 0x3F);
      }
      if (!valid) { // not UTF-8: take the byte itself
        cp = c;
        len = 1;
      }
    }
    block[offset + out++] = static_cast<std::uint8_t>(cp & 0xFF);
    i += len;
  }
}

std::uint32_t byteSum(std::span<const std::uint8_t> bytes) {
  // Eight bytes at a time into four 16-bit lanes; a lane takes at most 510 per word, so the lanes
  // are emptied every 128 words, before they can overflow.
  constexpr std::uint64_t kLow = 0x00FF00FF00FF00FFull;
  std::uint32_t sum = 0;
  std::size_t i = 0;
  while (bytes.size() - i >= 8) {
    std::uint64_t lanes = 0;
    for (int w = 0; w < 128 && bytes.size() - i >= 8; ++w, i += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + i, 8);
      lanes += (word & kLow) + ((word >> 8) & kLow);
    }
    // The lanes are added together in the end, so the byte order of the host does not change the
    // sum.
    for (int lane = 0; lane < 4; ++lane)
      sum += static_cast<std::uint32_t>((lanes >> (16 * lane)) & 0xFFFF);
  }
  for (; i < bytes.size(); ++i)
    sum += bytes[i];
  return sum;
}

void ImageBuffer::append(std::span<const std::uint8_t> bytes) {
  // Compares with the room left rather than adding sizes, which could overflow. The size never
  // exceeds the capacity, because this is the only place that adds bytes.
  if (bytes.size() > m_capacity - m_bytes.size())
    throw CompileError(msg::imageTooLarge(m_name, m_bytes.size() + bytes.size(), m_capacity));
  m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

} // namespace tess
