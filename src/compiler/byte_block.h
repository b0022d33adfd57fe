#pragma once
// Byte records and image buffers. Every number is written little-endian at a named offset; a write
// that would leave its record throws, so nothing is ever written past a buffer.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace tess {

using Bytes = std::vector<std::uint8_t>;

// Failure of a compile: the message names the file, row and attribute, or the image that
// overflowed.
class CompileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Throws std::out_of_range for a write or read of width bytes at offset that leaves the block.
[[noreturn]] void throwOutsideBlock(std::size_t blockSize, std::size_t offset, std::size_t width);

// Throws std::out_of_range unless the width bytes at offset lie inside the block.
inline void requireInside(const Bytes& block, std::size_t offset, std::size_t width) {
  if (offset > block.size() || width > block.size() - offset)
    throwOutsideBlock(block.size(), offset, width);
}

// Little-endian writers and readers. Throw std::out_of_range when offset + width passes the end.
// The writers are inline: tables write thousands of fields per compile.
inline void putLe(Bytes& block, std::size_t offset, int width, std::uint64_t value) {
  const auto w = static_cast<std::size_t>(width);
  requireInside(block, offset, w);
  for (std::size_t i = 0; i < w; ++i)
    block[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
inline void putU8(Bytes& block, std::size_t offset, std::uint64_t value) {
  putLe(block, offset, 1, value);
}
inline void putU16(Bytes& block, std::size_t offset, std::uint64_t value) {
  putLe(block, offset, 2, value);
}
inline void putU32(Bytes& block, std::size_t offset, std::uint64_t value) {
  putLe(block, offset, 4, value);
}
std::uint64_t getLe(const Bytes& block, std::size_t offset, int width);
std::uint32_t getU16(const Bytes& block, std::size_t offset);
std::uint32_t getU32(const Bytes& block, std::size_t offset);
// Copies text one byte per character (the low 8 bits of each UTF-8 decoded code point) into the
// area [offset, offset + width); a longer text is cut at the area's end. No terminator.
void putText(Bytes& block, std::size_t offset, std::size_t width, std::string_view text);

// Sum of the bytes modulo 2^32: the checksum of a parameter block.
std::uint32_t byteSum(std::span<const std::uint8_t> bytes);

// An image under construction: a byte array that may not grow past its capacity.
class ImageBuffer {
public:
  ImageBuffer(std::string name, std::size_t capacity)
      : m_name(std::move(name)), m_capacity(capacity) {}
  // Appends; throws CompileError naming the image when the bytes do not fit.
  void append(std::span<const std::uint8_t> bytes);
  std::size_t size() const { return m_bytes.size(); }
  std::size_t capacity() const { return m_capacity; }
  const Bytes& bytes() const { return m_bytes; }
  Bytes take() { return std::move(m_bytes); }
  const std::string& name() const { return m_name; }

private:
  std::string m_name;
  std::size_t m_capacity;
  Bytes m_bytes;
};

} // namespace tess
