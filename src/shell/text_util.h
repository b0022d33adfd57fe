#pragma once
// Small text helpers shared by the readers: trimming, case folding, numbers as the files hold them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

// Trims every character up to and including the blank (control characters too).
std::string_view trim(std::string_view text);
std::string trimmed(std::string_view text);
// ASCII upper case; other bytes unchanged.
std::string toUpper(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
bool isValidUtf8(std::string_view bytes);

// A whole integer: optional sign, then decimal digits, or hexadecimal after "$" or "0x"/"0X".
// Blanks around it are allowed. nullopt for anything else or a value outside 64 bits.
std::optional<long long> parseInteger(std::string_view text);
// parseInteger, or the fallback when the text is not a number.
long long toIntDef(std::string_view text, long long fallback);
// True when the text has the form parseInteger takes but its value needs more than 64 bits.
bool isOutOfRangeInteger(std::string_view text);
// Why parseInteger refuses the text, for a message after the quoted text: "is out of range" or
// "is not a valid integer value".
const char* integerRefusal(std::string_view text);

// Where a byte offset lies in a text, for a parser's message: "line 3, column 14" (both from 1;
// the column counts characters, not bytes).
std::string textPlace(std::string_view text, std::ptrdiff_t offset);

std::vector<std::string> split(std::string_view text, char separator);

// A JSON string literal: quotes, backslashes and control characters escaped.
std::string jsonQuote(std::string_view text);
// Text for XML character data or an attribute value: markup characters escaped, control
// characters other than tab and line feed (which XML does not allow) turned into blanks.
std::string xmlText(std::string_view text);

} // namespace tess
