// Code tables of the M-Bus application layer (EN 13757-3): media, manufacturers, data fields,
// function fields, VIF and VIFE meanings, and the indexes the meter network model uses.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tess::mbus {

// How the data of a record with this VIF is shown.
enum class ValueForm : std::uint8_t {
  Number,    // value, scaled when `scaled`
  TimePoint, // date / date and time types G, F, I, J picked by data length
};

struct VifEntry {
  std::string quantity; // quantity and unit, "Energy Wh"
  int exponent = 0;     // power of ten applied when scaled
  bool scaled = false;
  bool known = true;  // false for reserved codes
  int typeIndex = -1; // type index of the network model (primary table only)
  int vifeIndex = 0;  // VIFE list index (extension tables only)
  ValueForm form = ValueForm::Number;
};

struct VifeEntry {
  std::string text; // meaning appended as " - " + text
  int index = 0;    // VIFE list index, 0 when the list has none
  bool known = true;
};

// Primary VIF table; bit 7 (extension) is ignored.
const VifEntry& primaryVif(std::uint8_t vif);
// First (0xFB) and second (0xFD) extension tables; bit 7 is ignored.
const VifEntry& extensionVifFB(std::uint8_t code);
const VifEntry& extensionVifFD(std::uint8_t code);
// Combinable (orthogonal) VIFEs, including the error codes 0x00..0x1F; bit 7 ignored.
const VifeEntry& combinableVife(std::uint8_t code);
// Extension of the combinable VIFE table that follows a VIFE 0xFC / 0x7C.
const VifeEntry& combinableVifeFC(std::uint8_t code);

// Medium (device type) text of the fixed header.
std::string_view mediumText(std::uint8_t medium);
// Three letters of a manufacturer code; a letter outside A..Z shows as '?'.
std::string manufacturerLetters(std::uint16_t code);
// Texts of the data-field and function codes: views of static text, valid for the program's
// life; inline because a decode asks for them on every record.
// Variable length (data field 13) by its LVAR byte.
std::string_view variableDataFieldText(int lvar);
// Data-field code, with the LVAR byte when the length is variable.
inline std::string_view dataFieldText(int dataField, int lvar = -1) {
  static constexpr std::array<std::string_view, 16> kText{
      "No Data",         "8 Bit Integer",   "16 Bit Integer",
      "24 Bit Integer",  "32 Bit Integer",  "32 Bit Real",
      "48 Bit Integer",  "64 Bit Integer",  "Selection for Readout",
      "2 Digit BCD",     "4 Digit BCD",     "6 Digit BCD",
      "8 Digit BCD",     "Variable Length", "12 Digit BCD",
      "Special Function"};
  if ((dataField & 0x0F) != 13 || lvar < 0)
    return kText[static_cast<std::size_t>(dataField & 0x0F)];
  return variableDataFieldText(lvar);
}
inline std::string_view functionFieldText(int function) {
  static constexpr std::array<std::string_view, 4> kText{
      "Istantaneous value", "Maximum value", "Minimum value", "Value during error state"};
  return kText[static_cast<std::size_t>(function & 3)];
}

// Data bytes of a fixed-length data-field code; -1 for variable length (13).
int dataFieldLength(int dataField);

} // namespace tess::mbus
