/*
 * Joins file names, row numbers, limits and offsets into the English texts of the table module.
 * The functions share no state and check nothing: each returns a new string made only from its
 * arguments. Some return a whole sentence, others a piece with its own leading space or line
 * break, meant to be attached to another text, so the spacing at the joints is part of the
 * wording.
 */
#include "tables/messages.h"

namespace tess::msg {

std::string rowHasNoAttribute(const std::string& file, std::size_t row, const std::string& where,
                              const std::string& attribute) {
  // `where` follows the row number directly and must bring its own leading space: row 3 with " of
  // Modbus_Read" gives "row 3 of Modbus_Read has no attribute".
  return "The file " + file + " cannot be loaded: row " + std::to_string(row) + where +
         " has no attribute \"" + attribute + "\". The loading stopped there.";
}

std::string rowNotInRange(const std::string& file, std::size_t row, const std::string& text,
                          const std::string& attribute, int max) {
  return "The file " + file + " cannot be loaded: row " + std::to_string(row) + " holds \"" + text +
         "\" in \"" + attribute + "\", not a number from 0 to " + std::to_string(max) +
         ". The loading stopped there.";
}

std::string tooManyRows(const std::string& file, std::size_t inFile, const std::string& where,
                        std::size_t capacity) {
  // `capacity` appears twice because it is both the limit and the number of the last row taken.
  return "The file " + file + " holds " + std::to_string(inFile) + " rows" + where +
         "; the table holds " + std::to_string(capacity) + ". The loading stopped after row " +
         std::to_string(capacity) + ".";
}

std::string loadingStoppedAfter(std::size_t rows) {
  // Only 1 takes the singular; 0 gives "0 complete rows."
  return " The loading stopped after " + std::to_string(rows) + " complete row" +
         (rows == 1 ? "" : "s") + ".";
}

std::string xmlFaultDetail(const std::string& description, const std::string& place,
                           std::size_t offset) {
  return description + " at " + place + ", byte " + std::to_string(offset);
}

std::string dnetSharedOffsetDetail(int firstId, int firstByte, int secondId, int secondByte) {
  return "\n\r(First ID = " + std::to_string(firstId) + " Byte = " + std::to_string(firstByte) +
         ", Second ID = " + std::to_string(secondId) + " Byte = " + std::to_string(secondByte) +
         ")";
}

std::string dnetDirectionError(const std::string& direction) {
  return "Error in " + direction + "! ";
}

std::string dnetByteWhere(int id, int byte) {
  return " (ID = " + std::to_string(id) + " Byte = " + std::to_string(byte) + ")";
}

std::string dnetOffsetOutside(int offset, int lastByte) {
  return "The offset " + std::to_string(offset) +
         " is outside the PROFINET array, the last byte is " + std::to_string(lastByte);
}

std::string dnetOnlyFirstBytes(int bytes) {
  return "Only the first " + std::to_string(bytes) +
         " bytes of a slave can be passed, use None for the others";
}

std::string dnetTooManyBytes(int max) {
  return "Too many bytes are passed, the max number is " + std::to_string(max);
}

} // namespace tess::msg
