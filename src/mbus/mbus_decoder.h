// Decoder of RSP_UD telegrams (EN 13757-3 application layer). Reads untrusted bytes: every access
// is bounds-checked; a record that cannot be decoded is kept with `errata` and its text.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mbus/mbus_tables.h"
#include "mbus/mbus_types.h"

namespace tess::mbus {

inline constexpr const char* kErrorDataType = "Errore tipo di dati non analizzabili";
inline constexpr const char* kErrorNotDecodable = "Non analizabile";
inline constexpr const char* kErrorManufacturerData =
    "Errore Frame dati costruttore non analizzabili";
inline constexpr const char* kManufacturerDataText = "Manufacturer Specific Data";
inline constexpr const char* kErrorTimeInvalid = "Date and time marked invalid by the meter";
inline constexpr const char* kInvalidTimeValue = "Invalid date and time";
// A field neither in its range nor a special code (meters send 00 00 for a date never set).
inline constexpr const char* kTimeOutOfRangeValue = "No date (fields out of range)";

enum class RecordError : std::uint8_t {
  None,
  DataType,
  NotDecodable,
  ManufacturerData,
  TimeInvalid, // the meter set the "time invalid" bit
};
enum class ValueKind : std::uint8_t { None, Number, Text, Hex, TimePoint };

// One data record as positions in the frame, codes and its scaled number: everything but texts.
struct RecordInfo {
  std::uint8_t dif = 0;
  std::uint8_t vif = 0;
  std::uint8_t dataField = 0;
  std::uint8_t function = 0;
  int numDife = 0;
  int numVife = 0;
  int lvar = -1;             // LVAR byte of a variable-length record
  bool msbFirst = false;     // data bytes most significant first (CI 0x76)
  std::uint16_t difePos = 0; // offsets in the frame
  std::uint16_t vifePos = 0;
  std::uint16_t asciiPos = 0;
  std::uint16_t dataPos = 0;
  std::uint8_t asciiLen = 0; // plain-text unit length
  std::uint16_t dataLen = 0;
  std::uint64_t storage = 0;
  std::uint32_t tariff = 0;
  std::uint32_t subunit = 0;
  bool vifRead = false;            // VIF and VIFEs complete
  bool manufacturerData = false;   // 0x0F / 0x1F and the bytes after it
  int fixedCounter = 0;            // 1 or 2 for the counters of the fixed structure
  const VifEntry* entry = nullptr; // quantity; null when the VIF names no table entry
  int typeIndex = kNoTypeIndex;
  int vifeIndex = 0;
  ValueKind kind = ValueKind::None;
  bool isBcd = false;
  double number = 0; // scaled, when kind is Number
  // When decimals > 0, number is exactly the quotient mantissa / 10^decimals of whole data.
  std::int64_t mantissa = 0;
  int decimals = 0;
  RecordError error = RecordError::None;
};

struct TelegramInfo {
  bool valid = false;
  const char* error = ""; // a fixed text; empty for the errors the next fields tell
  TelegramKind kind = TelegramKind::NotAFrame;
  bool headerRead = false;     // the header of its kind was complete
  bool msbFirst = false;       // CI 0x76
  bool fixedStructure = false; // CI 0x73 / 0x77
  int errataRecord = -1;       // first record with errata (manufacturer data aside), or -1
  int applicationError = -1;   // CI 0x70: the code
  std::uint16_t applicationErrorPos = 0; // and where its bytes start in the frame
  std::uint16_t applicationErrorLen = 0;
  std::uint8_t address = 0;
  std::uint8_t ci = 0;
  std::uint32_t idNumber = 0;
  std::uint16_t manufacturer = 0;
  std::uint8_t version = 0;
  std::uint8_t medium = 0;
  std::uint8_t accessNumber = 0;
  std::uint8_t status = 0;
  std::uint16_t signature = 0;
  bool moreRecords = false;
};

// Why bytes are not a complete long frame (start, length, stop byte, checksum); null when they are.
// Unlike the scan's answer check this takes frames of any length the L field allows.
const char* longFrameError(std::span<const std::uint8_t> frame);

// Text of an application error code (CI 0x70).
std::string_view applicationErrorText(int code);

// Structural decode without texts (codes, positions, scaled numbers, indexes): what a bulk
// replay of logged telegrams needs. `records` is cleared and reused. False when not valid; the
// records read are kept even then.
bool parseTelegram(std::span<const std::uint8_t> frame, TelegramInfo& info,
                   std::vector<RecordInfo>& records);

// Decodes one answer. A frame that fails the long-telegram check gives valid = false and an error.
DecodedTelegram decodeTelegram(std::span<const std::uint8_t> frame);
// The same into an existing result, reusing its records' storage: what a replay of many telegrams
// uses, since building the texts then allocates almost nothing. Records a shorter telegram does
// not need are kept per thread (bounded) for later telegrams.
void decodeTelegramInto(std::span<const std::uint8_t> frame, DecodedTelegram& telegram);

// Header fields of a decoded telegram as the meter record (without variables).
TSlave_MBus slaveFromTelegram(const DecodedTelegram& telegram);

// Identification number text: the four bytes as a little-endian integer in hex, at least 2 digits.
std::string identificationText(std::uint32_t id);

// Number text in the default float form (up to 15 significant digits).
std::string formatNumber(double value);

} // namespace tess::mbus
