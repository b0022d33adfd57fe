#pragma once
// Shared cell rules of the table dialogs: numbers as the grids hold them, dotted addresses, names.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tess {

// A cell read as the platform's 32-bit string-to-integer conversion does: decimal within 32 bits,
// or "$"/"0x" hexadecimal up to 8 digits (wrapping to negative above 0x7FFFFFFF); else `fallback`.
std::int32_t cellInt(std::string_view text, std::int32_t fallback = -1);

// Split_IP_Address: four fields separated by "." (the fourth is the rest of the text), each an
// integer 0..255. A bad field leaves its byte 0; the others keep their values.
struct IpSplit {
  std::array<std::uint8_t, 4> bytes{};
  bool valid = false;
};
IpSplit splitIpAddress(std::string_view text);

// Is_Alnum_Name: every character an ASCII letter or digit; with `lowerFirst` the first character
// must also be a lower-case letter. An empty text passes.
bool isAlnumName(std::string_view text, bool lowerFirst);

// "Error row " + row + "!! ..." as the checks show it.
std::string rowMessage(const std::string& prefix, int row, const std::string& text);

} // namespace tess
