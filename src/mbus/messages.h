#pragma once
// The M-Bus module's own texts: telegrams typed or logged as hex, the scan through the gateway, the
// meter network file and the stand-in bus. The decoder's record texts are in mbus_decoder.h.

#include <cstddef>
#include <string>

namespace tess::msg {

// Hex text and the frames cut from it.
std::string notAHexByte(const std::string& word);
std::string truncatedFrame(std::size_t announced, std::size_t present);
constexpr char kNoStopByte[] = "frame without stop byte 0x16";
constexpr char kFrameTooShort[] = "frame too short for a telegram";
constexpr char kChecksumError[] = "checksum error";
constexpr char kAckNotTelegram[] = "acknowledge 0xE5, not a telegram";
constexpr char kNotLongFrame[] = "bytes that are not a long frame";
std::string overlongLogLine(std::size_t maxBytes);

// The scan.
constexpr char kGatewaySilent[] = "the gateway is not answering";
constexpr char kGatewayNotMbus[] = "the gateway answers with data that is not M-Bus";
constexpr char kAnalyzerNotEnabled[] = "the gateway did not enable its analyzer mode";
constexpr char kLineNotSet[] = "the gateway did not set the M-Bus line";
std::string scanStoppedAfter(long long count, const std::string& unit);
std::string notAnIpv4Address(const std::string& text);
std::string cannotOpenPort(const std::string& port, const std::string& why);

// Scan results saved into M_Bus.xml.
constexpr char kExistingFileUnreadable[] = "the existing file cannot be read: ";
std::string cannotReadFile(const std::string& file, const std::string& why);

// The meter network file and the output size it writes into ParGen.xml.
constexpr char kAttributeOutOfRange[] = "is out of range.";
constexpr char kAttributeNotInteger[] = "is not an integer.";
constexpr char kAttributeMissing[] = " is missing.";
std::string mbusNotWellFormed(const std::string& description, const std::string& place);
std::string parGenCannotBeRead(const std::string& why, const std::string& file);
std::string reservedPrimaryAddress(const std::string& node, long long address);

// The stand-in bus's script.
constexpr char kPrimaryRange[] = "the primary address must be 0 to 250";
constexpr char kSecondaryDigits[] = "the secondary address must be eight decimal digits";
constexpr char kTelegramBeforeMeter[] = "a telegram before the first meter";
constexpr char kEmptyTelegram[] = "empty telegram";
constexpr char kMeterOrTelegram[] = "expected \"meter\" or \"telegram\"";
std::string meterWithoutTelegram(int primary);

// Telegrams the decoder refuses (the record texts are in mbus_decoder.h).
constexpr char kFixedStructureTooShort[] = "fixed data structure too short";
constexpr char kAnswerTooShort[] = "answer too short for a long frame";
constexpr char kNotLongFrameHead[] = "not a long frame (start bytes or length fields)";
constexpr char kLengthMismatch[] =
    "wrong length: the length field does not match the bytes received";
constexpr char kNoStopByteShort[] = "no stop byte 0x16";
constexpr char kLongHeaderTooShort[] = "wrong length: too short for the 12-byte data header";
constexpr char kShortHeaderTooShort[] = "wrong length: too short for the 4-byte data header";

// Captions of the network editor the language table has no entry for.
constexpr char kListByType[] = "By Type";
constexpr char kListByPosition[] = "By Position";
constexpr char kConvertToFloat[] = "Convert to Float";
constexpr char kPostOperation[] = "Post Operation";

} // namespace tess::msg
