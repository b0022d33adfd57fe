#include "mbus/messages.h"

namespace tess::msg {

std::string notAHexByte(const std::string& word) {
  return "\"" + word + "\" is not a hexadecimal byte";
}

std::string truncatedFrame(std::size_t announced, std::size_t present) {
  return "truncated frame: " + std::to_string(announced) + " bytes announced, " +
         std::to_string(present) + " present";
}

std::string overlongLogLine(std::size_t maxBytes) {
  return "longer than any M-Bus telegram (more than " + std::to_string(maxBytes) + " bytes)";
}

std::string scanStoppedAfter(long long count, const std::string& unit) {
  return "the scan stopped after " + std::to_string(count) + " " + unit + " without finishing";
}

std::string notAnIpv4Address(const std::string& text) {
  return "\"" + text + "\" is not an IPv4 address";
}

std::string cannotOpenPort(const std::string& port, const std::string& why) {
  return "cannot open " + port + ": " + why;
}

std::string cannotReadFile(const std::string& file, const std::string& why) {
  return "cannot read " + file + " (" + why + ")";
}

std::string mbusNotWellFormed(const std::string& description, const std::string& place) {
  return "M_Bus.xml is not well-formed XML: " + description + " at " + place + ".";
}

std::string parGenCannotBeRead(const std::string& why, const std::string& file) {
  return "ParGen.xml cannot be read (" + why + "): " + file;
}

std::string reservedPrimaryAddress(const std::string& node, long long address) {
  return "Warning: M_Bus.xml " + node + " is polled at primary address " + std::to_string(address) +
         "; M-Bus reserves 251 to 253 (253 selects by secondary address) and uses 254 and 255 for "
         "broadcasts, so the meter may not answer there.";
}

std::string meterWithoutTelegram(int primary) {
  return "meter " + std::to_string(primary) + " has no telegram";
}

} // namespace tess::msg
