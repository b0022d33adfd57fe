#pragma once
// Shared pieces of the description-file generators: the result type, CR LF line joining, the 8-bit
// (Windows-1252) code page of the GSD, EDS and MIB files, and hexadecimal formatting.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

class Configuration;
class LanguageTable;

// A generated file: its exact bytes, or the message that stopped it (then nothing is written).
struct DescribeResult {
  std::string bytes;
  std::string error;
  bool ok() const { return error.empty(); }
  static DescribeResult failure(std::string message) { return {{}, std::move(message)}; }
};

// What a description step refuses before it writes: whatever the configuration's checks refuse
// (the same rule as `check` and the compile), in the given language (English when null).
std::string describeRefusal(const Configuration& config, const LanguageTable* lang);

// Every line followed by CR LF, as a text file of lines is saved.
std::string joinCrLf(const std::vector<std::string>& lines);

// UTF-8 text in the Windows-1252 code page; nullopt when the text is not valid UTF-8 or holds a
// character that code page cannot write.
std::optional<std::string> toWindows1252(std::string_view utf8);

// The lines as 8-bit text with CR LF line ends. Lines are UTF-8; a line that holds a control
// character other than tab, or one the code page cannot write, stops with a message naming it.
DescribeResult eightBitFile(const std::vector<std::string>& lines);

// Checks a text that goes between double quotes on one line of an 8-bit file: no double quote, no
// line break or other control character, and only characters of the code page. Returns the
// message naming `what` (empty = fine).
std::string checkQuotedText(std::string_view text, const std::string& what);

// A local date and time, to the minute.
struct LocalDateTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0;
};
LocalDateTime localNow();

// Upper-case hexadecimal digits, at least `width` of them.
std::string hexUpper(unsigned long long value, int width);

} // namespace tess
