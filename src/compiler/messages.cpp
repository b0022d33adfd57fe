/*
 * Builds the texts of the compiler's refusals as new strings from the values passed in. The
 * functions share no state and test no limit themselves, so a caller must first find the fault and
 * then choose the matching text. Some results are full sentences with a period, others are
 * fragments without one that the caller can place inside a longer message.
 */
#include "compiler/messages.h"

#include "shell/messages.h"

namespace tess::msg {

std::string imageTooLarge(const std::string& image, std::size_t needed, std::size_t capacity) {
  return "The image of " + image + " would need " + std::to_string(needed) +
         " bytes, more than the " + std::to_string(capacity) + " bytes it may hold.";
}

// Continues the shared text with a semicolon clause, so it reads well only while
// parGenNotWellFormed returns text without a closing period.
std::string parGenNotWellFormedCompile(const std::string& detail, const std::string& file) {
  return parGenNotWellFormed(detail) + "; correct or delete it (" + file + ").";
}

std::string tableFull(const std::string& table, std::size_t slots) {
  return "The " + table + " holds " + std::to_string(slots) +
         " entries; the configuration has more.";
}

std::string notAProduct(int variant) {
  return "Variant " + std::to_string(variant) + " is not a product of this family.";
}

std::string parGenAddressPart(const std::string& element, long long value) {
  return "ParGen.xml, element " + element + ": " + std::to_string(value) +
         " is not an address part (0 to 255).";
}

std::string tableOverflow(const std::string& file, std::size_t slots, const std::string& what) {
  return file + ": more than " + std::to_string(slots) + " " + what +
         " do not fit the device's table";
}

// An empty section drops the whole ", section" part, as for a file whose rows stand directly under
// its root. The row number is printed exactly as passed, with no shift between counting from 0 and
// from 1.
std::string rowAttributeError(const std::string& file, const std::string& section, int row,
                              const std::string& attribute, const std::string& why) {
  return file + (section.empty() ? "" : ", section " + section) + ", row " + std::to_string(row) +
         ", attribute " + attribute + ": " + why;
}

// The lower bound 0 is fixed in the text; only the upper one is passed. The value is signed, so a
// negative one shows its sign.
std::string doesNotFitField(long long value, long long max) {
  return std::to_string(value) + " does not fit its field (0 to " + std::to_string(max) + ")";
}

std::string notFourNumbers(const std::string& text) {
  return "'" + text + "' is not an address of four numbers";
}

std::string notAnIntegerValue(const std::string& text) {
  return "'" + text + "' is not a valid integer value";
}

std::string bankFolderMissing(const std::string& dir) {
  return "The bank folder " + dir + " does not exist.";
}

std::string bankFileMissing(const std::string& file) {
  return "The bank file " + file +
         " is missing: every bank of this product must be there to compare.";
}

// Starts with a space because it continues a sentence that already names the file.
std::string bankFileMisfit(std::size_t size, const std::string& expected) {
  return " holds " + std::to_string(size) + " bytes; this product writes " + expected + " there.";
}

std::string mbusTrapTableFull(std::size_t slots) {
  return "The M-Bus trap table holds " + std::to_string(slots) + " entries; the network has more.";
}

std::string tooManyMeters(std::size_t meters) {
  return "M_Bus.xml has " + std::to_string(meters) +
         " polled meters; the device takes at most 255.";
}

std::string meterAreaTooLarge(std::size_t bytes) {
  return "The meter network's data area (" + std::to_string(bytes) +
         " bytes) exceeds the device's 65535 positions.";
}

std::string networkImageTooLarge(std::size_t needed, std::size_t capacity) {
  return "The meter network image needs " + std::to_string(needed) + " bytes; its buffer holds " +
         std::to_string(capacity) + ".";
}

std::string primaryAddressTooWide(const std::string& node, long long address) {
  return node + " ID_Primary: " + std::to_string(address) + " does not fit its field (0 to 255).";
}

} // namespace tess::msg
