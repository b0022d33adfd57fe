// Decoder of RSP_UD telegrams (EN 13757-3 application layer). Reads untrusted bytes: every access
// is bounds-checked; a record that cannot be decoded is kept with `errata` and its text.
#pragma once

#include <span>
#include <string>

#include "mbus/mbus_types.h"

namespace tess::mbus {

inline constexpr const char* kErrorDataType = "Errore tipo di dati non analizzabili";
inline constexpr const char* kErrorNotDecodable = "Non analizabile";
inline constexpr const char* kErrorManufacturerData =
    "Errore Frame dati costruttore non analizzabili";
inline constexpr const char* kManufacturerDataText = "Manufacturer Specific Data";

// Decodes one answer. A frame that fails the long-telegram check gives valid = false and an error.
DecodedTelegram decodeTelegram(std::span<const std::uint8_t> frame);

// Header fields of a decoded telegram as the meter record (without variables).
TSlave_MBus slaveFromTelegram(const DecodedTelegram& telegram);

// Identification number text: the four bytes as a little-endian integer in hex, at least 2 digits.
std::string identificationText(std::uint32_t id);

// Number text in the default float form (up to 15 significant digits).
std::string formatNumber(double value);

} // namespace tess::mbus
