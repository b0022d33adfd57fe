#pragma once
// What `explain` shows: which source produced which bytes of a block.

#include <cstdint>
#include <string>
#include <vector>

namespace tess {

struct FieldNote {
  std::uint32_t offset = 0; // inside the record or table image
  std::uint16_t width = 0;
  std::string
      source;        // "ParGen.xml CAN_BAUDRATE (bit-rate code)", "CAN_Rec_Frames.xml row 2 Cob_Id"
  bool text = false; // a character area: shown as text
  bool secret = false;             // a pass phrase: never shown
  bool merge = false;              // a bit set into a field that an earlier note already names
  bool dotted = false;             // four octets of an IPv4 address, mask or gateway
  bool reset = false;              // a reset value: a later write over any of its bytes replaces it
  int slot = -1;                   // table slot, -1 for parameter blocks
  std::vector<std::uint8_t> bytes; // the field's bytes as its writer wrote them
};

using FieldNotes = std::vector<FieldNote>;

} // namespace tess
