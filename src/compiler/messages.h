#pragma once
// The compiler's refusals: a configuration that does not fit the device's banks, and bank files
// that cannot be read back or written. Shared file texts are in shell/messages.h.

#include <cstddef>
#include <string>

namespace tess::msg {

std::string imageTooLarge(const std::string& image, std::size_t needed, std::size_t capacity);
std::string parGenNotWellFormedCompile(const std::string& detail, const std::string& file);
std::string tableFull(const std::string& table, std::size_t slots);
std::string notAProduct(int variant);
constexpr char kInterruptedCompile[] = "The bank files were left by an interrupted compile: ";
constexpr char kCompileAgain[] = ". Compile the configuration again.";
constexpr char kInterruptedCompileFinished[] = "An interrupted compile was finished:";
// Faults found while reading the table rows, and anything else that stops a compile.
constexpr char kErrorIn[] = "Error in ";
constexpr char kCompileStopped[] = "The compile stopped: ";
constexpr char kBanksNotWritten[] = "The bank files were not written: ";
// After a refused compile, on a line of its own.
constexpr char kNoBankFileWritten[] = "No bank file was written.";
std::string parGenAddressPart(const std::string& element, long long value);

// Table rows the device's tables cannot take. `what` names the rows, e.g. "traps in
// SNMP_Trap_Read".
std::string tableOverflow(const std::string& file, std::size_t slots, const std::string& what);
// A row's attribute: where it is, then why it was refused.
std::string rowAttributeError(const std::string& file, const std::string& section, int row,
                              const std::string& attribute, const std::string& why);
std::string doesNotFitField(long long value, long long max);
constexpr char kAttributeMissingWord[] = "missing";
std::string notFourNumbers(const std::string& text);
std::string notAnIntegerValue(const std::string& text);

// Bank files read back.
constexpr char kTheBankFile[] = "The bank file "; // then the file and what is wrong with it
std::string bankFolderMissing(const std::string& dir);
std::string bankFileMissing(const std::string& file);
std::string bankFileMisfit(std::size_t size, const std::string& expected);

// The M-Bus images.
std::string mbusTrapTableFull(std::size_t slots);
std::string tooManyMeters(std::size_t meters);
std::string meterAreaTooLarge(std::size_t bytes);
std::string networkImageTooLarge(std::size_t needed, std::size_t capacity);
std::string primaryAddressTooWide(const std::string& node, long long address);

} // namespace tess::msg
