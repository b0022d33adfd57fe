#pragma once
// The byte range of one received J1939 or NMEA 2000 parameter group, as both receive checks
// count it: a multi-packet group takes N° Byte from Start Byte on, a single frame either all of
// its 8 bytes (both cells empty) or a part of them.

#include <string>
#include <string_view>

#include "shell/language.h"

namespace tess {

enum class PgnTransfer { MultiPacket, SingleFrame };

// Message entries of the range rules ("!! ..." texts, no row prefix).
struct PgnRangeTexts {
  int start = -1;          // "!! Start Byte must be between 0 and 1785"
  int startPlusCount = -1; // "!! Start Byte plus Number Bytes must be between 0 and 1785"
  int bothCompiled = -1;
  int singleStart = -1;
  int singleCount = -1;
  int minorOf9 = -1;
};

struct PgnRange {
  std::string message;  // the rule's text when the row fails, else empty
  int bytes = 0;        // bytes the row takes when it passes
  bool onCount = false; // the message is about the count cell rather than the start cell
};

enum class PgnDirection { Receive, Transmit };
// Where the bytes a parameter-group row moves come from: its TP_NByte, or the 8 bytes of one
// frame. The banks' data sizes, the description files' sums and the receive check's totals all
// follow this rule. A receive row counts TP_NByte with transport (TP; TP or FP in NMEA 2000) or
// when TP_Start and TP_NByte both hold numbers; a transmit row whenever TP_NByte holds a number.
enum class PgnCountSource { ByteCount, WholeFrame };
PgnCountSource pgnCountSource(PgnDirection direction, bool transport, bool startIsNumber,
                              bool countIsNumber);
constexpr long long kPgnFrameBytes = 8;

// `limit` is the last byte a multi-packet group may reach (1785 by transport protocol, 223 by
// fast packet).
PgnRange pgnReceiveRange(const LanguageTable& lang, PgnTransfer transfer, int limit,
                         std::string_view startCell, std::string_view countCell,
                         const PgnRangeTexts& texts);

} // namespace tess
