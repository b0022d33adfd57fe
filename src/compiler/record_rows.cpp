/*
 * Builds the note of one field from the bytes already in the block, so the field must be written
 * first.
 */
#include "compiler/record_rows.h"

namespace tess {

FieldNote fieldNote(const Bytes& block, std::size_t at, std::size_t width, std::string source) {
  FieldNote n;
  n.offset = static_cast<std::uint32_t>(at);
  n.width = static_cast<std::uint16_t>(width);
  n.source = std::move(source);
  // Compares width with the room left, as at + width could wrap; a field outside the block gets no
  // bytes.
  if (at <= block.size() && width <= block.size() - at)
    n.bytes.assign(block.begin() + static_cast<std::ptrdiff_t>(at),
                   block.begin() + static_cast<std::ptrdiff_t>(at + width));
  return n;
}

} // namespace tess
