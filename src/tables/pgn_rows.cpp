/*
 * Works out how many bytes one parameter-group row moves and whether a received row's start and
 * count cells fit their limits. The two functions share no state. A failed range comes back as a
 * message with bytes left at 0, so the message has to be tested before the count is used.
 */
#include "tables/pgn_rows.h"

#include "shell/text_util.h"
#include "tables/table_text.h"

namespace tess {

PgnCountSource pgnCountSource(PgnDirection direction, bool transport, bool startIsNumber,
                              bool countIsNumber) {
  if (direction == PgnDirection::Transmit)
    return countIsNumber ? PgnCountSource::ByteCount : PgnCountSource::WholeFrame;
  return transport || (startIsNumber && countIsNumber) ? PgnCountSource::ByteCount
                                                       : PgnCountSource::WholeFrame;
}

PgnRange pgnReceiveRange(const LanguageTable& lang, PgnTransfer transfer, int limit,
                         std::string_view startCell, std::string_view countCell,
                         const PgnRangeTexts& texts) {
  PgnRange out;
  if (transfer == PgnTransfer::MultiPacket) {
    const long long start = cellInt(startCell, -1);
    const long long count = cellInt(countCell, -1);
    // Start counts from 0 here, and a blank cell reads as -1 and fails. With limit 1785, start
    // 1780 and count 5 pass, while count 6 fails.
    if (start < 0 || start > limit) {
      out.message = lang[texts.start];
    } else if (count < 0 || start + count > limit) {
      out.message = lang[texts.startPlusCount];
      out.onCount = true;
    } else {
      out.bytes = static_cast<int>(count);
    }
    return out;
  }
  const bool noStart = trim(startCell).empty();
  const bool noCount = trim(countCell).empty();
  if (noStart && noCount) {
    out.bytes = 8; // the whole frame
    return out;
  }
  if (noStart || noCount) {
    out.message = lang[texts.bothCompiled];
    out.onCount = noCount;
    return out;
  }
  const long long start = cellInt(startCell, -1);
  const long long count = cellInt(countCell, -1);
  if (start < 1 || start > 8)
    out.message = lang[texts.singleStart];
  else if (count < 1 || count > 8)
    out.message = lang[texts.singleCount];
  else if (start + count > 8)
    out.message = lang[texts.minorOf9];
  // With a start of 1 to 8 the fault lies in the count or the sum: start 4 with count 5 gives 9
  // and marks the count cell.
  out.onCount = !out.message.empty() && start >= 1 && start <= 8;
  if (out.message.empty()) out.bytes = static_cast<int>(count);
  return out;
}

} // namespace tess
