/*
 * Defines the tables of received and sent NMEA 2000 frames for variants 7 and 28 and checks their
 * cells. Each schema is built on first use and carries its own check function, which takes its
 * grid and column numbers from that same schema. Both checks go row by row, test the row's ranges,
 * add its bytes to a running total that may not exceed kNmeaMaxBytes, and return the first
 * failure's message or an empty string. The receive check derives the bytes from the start and
 * count cells, the send check takes the count cell itself.
 */
#include "tables/nmea_tables.h"

#include "tables/field_columns.h"
#include "tables/pgn_rows.h"
#include "tables/table_text.h"

namespace tess {

namespace {

using namespace columns;

const std::vector<Variant> kNmeaVariants = {7, 28};
const std::vector<VersionEntry> kNmeaVersions = {{7, "1.004"}, {28, "1.002"}};

bool inRange(long long v, long long lo, long long hi) { return v >= lo && v <= hi; }

ListSchema makeReceiveSchema() {
  ListSchema s;
  s.dialogName = "TFReceiveNMEA";
  s.file = ProjectFile::NmeaRecFrames;
  s.root = "Receive_NMEA_2000";
  s.versions = kNmeaVersions;
  s.variants = kNmeaVariants;
  s.texts = {.caption = 197,
             .description = 198,
             .ok = 199,
             .cancel = 200,
             .insertRow = 202,
             .deleteRow = 201,
             .deleteQuestion = 220};
  s.clientWidth = 860;
  GridDef g;
  g.objectName = "sga";
  g.rows = 62;
  g.numberCaptionEntry = 203;
  g.columns = {optionalText(204, "PGN", 80),      optionalText(205, "SA", 100),
               check(206, "TP", true, 110),       check(207, "FP", true, 80),
               optionalText(208, "TP_Start", 70), optionalText(209, "TP_NByte", 70),
               check(210, "Delete", true, 80),    optionalText(211, "Mnemonic", 180)};
  setKey(g, "PGN");
  g.rowPrefixEntry = 212;
  setRange(g, "PGN", {0, 0x1FFFF, 213});
  setRange(g, "SA", {0, 255, 214});
  s.grids = {g};
  s.check = checkNmeaReceive;
  return s;
}

ListSchema makeTransmitSchema() {
  ListSchema s;
  s.dialogName = "TFTransmitNMEA";
  s.file = ProjectFile::NmeaSendFrames;
  s.root = "Receive_NMEA_2000"; // both files share the root
  s.versions = kNmeaVersions;
  s.variants = kNmeaVariants;
  s.texts = {.caption = 221,
             .description = 222,
             .ok = 223,
             .cancel = 224,
             .insertRow = 226,
             .deleteRow = 225,
             .deleteQuestion = 246};
  s.clientWidth = 940;
  GridDef g;
  g.objectName = "sga";
  g.rows = 62;
  g.numberCaptionEntry = 227;
  g.columns = {optionalText(228, "Priority", 60),      optionalText(229, "PGN", 80),
               optionalText(230, "SA", 100),           check(232, "FP", true, 80),
               optionalText(233, "TP_NByte", 70),      check(231, "On_Request", true, 70),
               check(234, "On_Data_Change", true, 90), check(641, "On_Timer", true, 70),
               optionalText(235, "SendTimer", 80),     optionalText(236, "Mnemonic", 180)};
  setKey(g, "PGN");
  g.rowPrefixEntry = 237;
  setRange(g, "Priority", {0, 7, 238});
  setRange(g, "PGN", {0, 0x1FFFF, 239});
  setRange(g, "SA", {0, 255, 240});
  setRange(g, "TP_NByte", {0, kNmeaMaxBytes, 241, true});
  s.grids = {g};
  s.check = checkNmeaTransmit;
  return s;
}

// The total concerns the whole table, so the message ends with the limit and has no row prefix.
std::string bytesTotal(const LanguageTable& lang, int entry) {
  return lang[entry] + std::to_string(kNmeaMaxBytes);
}

} // namespace

const ListSchema& nmeaReceiveSchema() {
  static const ListSchema schema = makeReceiveSchema();
  return schema;
}

const ListSchema& nmeaTransmitSchema() {
  static const ListSchema schema = makeTransmitSchema();
  return schema;
}

std::string checkNmeaReceive(const CheckContext& context, const TableCells& data) {
  if (data.empty()) return {};
  const LanguageTable& lang = context.lang;
  const GridCells& d = data[0];
  static const GridDef& grid = nmeaReceiveSchema().grids[0];
  // Columns are looked up by attribute name, once for the whole run, so the schema's column order
  // can change without touching this check. The grid reference stays valid because the schema is a
  // static object.
  static const int kPgn = columnOf(grid, "PGN"), kSa = columnOf(grid, "SA"),
                   kTp = columnOf(grid, "TP"), kFp = columnOf(grid, "FP"),
                   kStart = columnOf(grid, "TP_Start"), kCount = columnOf(grid, "TP_NByte");
  const std::string& prefix = lang[grid.rowPrefixEntry];
  const int end = tableEnd(grid, d);
  long long total = 0;
  for (int r = 1; r < end; ++r) {
    for (int column : {kPgn, kSa})
      if (std::string m = rangeFailure(lang, grid, column, d, r); !m.empty()) return m;
    // The largest frame depends on the transfer: 1785 bytes for the transport protocol (255
    // packets of 7), 223 for fast packet (6 + 31 * 7) and 8 for a single frame. The two
    // multi-packet cases fill the first two message entries and the single frame the last four,
    // with -1 in the slots left over.
    PgnRange range;
    // Transport protocol wins over fast packet when both are ticked.
    if (ticked(d.cell(r, kTp)))
      range = pgnReceiveRange(lang, PgnTransfer::MultiPacket, 1785, d.cell(r, kStart),
                              d.cell(r, kCount), {215, 216, -1, -1, -1, -1});
    else if (ticked(d.cell(r, kFp)))
      range = pgnReceiveRange(lang, PgnTransfer::MultiPacket, 223, d.cell(r, kStart),
                              d.cell(r, kCount), {217, 218, -1, -1, -1, -1});
    else
      range = pgnReceiveRange(lang, PgnTransfer::SingleFrame, 8, d.cell(r, kStart),
                              d.cell(r, kCount), {-1, -1, 637, 638, 639, 640});
    // onCount tells which of the two cells is at fault, so the message points to the right column.
    if (!range.message.empty())
      return rowMessage(prefix, r, range.message, range.onCount ? kCount : kStart);
    total += range.bytes;
    // Tested after each row, so the first row that takes the sum over the limit ends the check; a
    // sum equal to kNmeaMaxBytes passes.
    if (total > kNmeaMaxBytes) return bytesTotal(lang, 219);
  }
  return {};
}

std::string checkNmeaTransmit(const CheckContext& context, const TableCells& data) {
  if (data.empty()) return {};
  const LanguageTable& lang = context.lang;
  const GridCells& d = data[0];
  static const GridDef& grid = nmeaTransmitSchema().grids[0];
  static const int kPriority = columnOf(grid, "Priority"), kPgn = columnOf(grid, "PGN"),
                   kSa = columnOf(grid, "SA"), kCount = columnOf(grid, "TP_NByte"),
                   kOnTimer = columnOf(grid, "On_Timer"), kSendTimer = columnOf(grid, "SendTimer");
  const int end = tableEnd(grid, d);
  long long total = 0;
  for (int r = 1; r < end; ++r) {
    for (int column : {kPriority, kPgn, kSa, kCount})
      if (std::string m = rangeFailure(lang, grid, column, d, r); !m.empty()) return m;
    const long long count = cellInt(d.cell(r, kCount), -1);
    total += count;
    // The total is tested before this row's timer, so when both are wrong the total is reported.
    if (total > kNmeaMaxBytes) return bytesTotal(lang, 243);
    // SendTimer counts only with On_Timer ticked. A blank cell reads as -1 and fails the 1 to
    // 65535 test, so a row sent on a timer needs a value there.
    if (ticked(d.cell(r, kOnTimer)) && !inRange(cellInt(d.cell(r, kSendTimer), -1), 1, 65535))
      return rowMessage(lang[grid.rowPrefixEntry], r, lang[245], kSendTimer);
  }
  return {};
}

} // namespace tess
