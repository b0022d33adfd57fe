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

// Where a table check failed, so a dialog can select the offending cell: the grid (page), the
// 1-based row and data column (0 when the check names no single column).
struct CheckSpot {
  int grid = 0;
  int row = 0;
  int column = 0;
};

// While one is open on a thread, rowMessage notes there the cell its message is about. The checks
// keep returning only their message; outside a scope nothing is noted.
class CheckSpotScope {
public:
  CheckSpotScope();
  ~CheckSpotScope();
  CheckSpotScope(const CheckSpotScope&) = delete;
  CheckSpotScope& operator=(const CheckSpotScope&) = delete;
  const CheckSpot& spot() const { return m_spot; }
  void note(int row, int column);
  void setGrid(int grid) { m_grid = grid; }

private:
  CheckSpot m_spot;
  int m_grid = 0;
  CheckSpotScope* m_outer;
};

// A check of several grids says which one its next rows belong to.
void setCheckSpotGrid(int grid);

// "Error row " + row + "!! ..." as the checks show it; `column` is the data column it is about.
std::string rowMessage(const std::string& prefix, int row, const std::string& text, int column = 0);

} // namespace tess
