// Text and JSON forms of decoded telegrams, for the command line and logs.
#pragma once

#include <string>

#include "mbus/mbus_types.h"

namespace tess::mbus {

// Header line and one line per record.
std::string telegramText(const DecodedTelegram& telegram);
// One JSON object on one line (no line break at the end).
std::string telegramJson(const DecodedTelegram& telegram);
// A JSON string literal.
std::string jsonQuote(const std::string& text);

} // namespace tess::mbus
