#pragma once
// The table module's own texts (refusals while loading a list file, checks beyond the language
// table). Shared file texts are in shell/messages.h.

#include <cstddef>
#include <string>

namespace tess::msg {

// `where` is empty or names the section, " of <Name>" (loading) or " in <Name>" (row counts).
std::string rowHasNoAttribute(const std::string& file, std::size_t row, const std::string& where,
                              const std::string& attribute);
std::string rowNotInRange(const std::string& file, std::size_t row, const std::string& text,
                          const std::string& attribute, int max);
std::string tooManyRows(const std::string& file, std::size_t inFile, const std::string& where,
                        std::size_t capacity);
// Appended to a parse error: the rows read before the fault are kept.
std::string loadingStoppedAfter(std::size_t rows);
std::string xmlFaultDetail(const std::string& description, const std::string& place,
                           std::size_t offset);

// DeviceNet offsets: the two slaves that claim one output offset, then the device's own limits.
std::string dnetSharedOffsetDetail(int firstId, int firstByte, int secondId, int secondByte);
std::string dnetDirectionError(const std::string& direction);
std::string dnetByteWhere(int id, int byte);
std::string dnetOffsetOutside(int offset, int lastByte);
std::string dnetOnlyFirstBytes(int bytes);
std::string dnetTooManyBytes(int max);

// Modbus access rows: the request must stay inside the 16-bit address space.
constexpr char kModbusAddressSpan[] = " Address + NPoint - 1 must be between 0 and 65535";

} // namespace tess::msg
