/*
 * Defines the J1939 receive and transmit tables as list schemas and checks their rows before they
 * are accepted. Each schema is built on first use and then shared by the check of its direction,
 * which finds columns by attribute name and takes the simple limits from it. What a single range
 * can't express is coded in the checks: limits that hold only when a box is ticked, and the byte
 * total of the whole table. Transmit rows from older files are first brought to the present
 * columns by adaptTransmitRow.
 */
#include "tables/j1939_tables.h"

#include "shell/text_util.h"
#include "tables/field_columns.h"
#include "tables/pgn_rows.h"
#include "tables/table_text.h"

namespace tess {

namespace {

using namespace columns;

// Both schemas copy these lists when they are first asked for, so that must not happen while
// static objects of other files are still being constructed.
const std::vector<Variant> kJ1939Variants = {6, 14, 32};
const std::vector<VersionEntry> kJ1939Versions = {{6, "1.209"}, {14, "1.100"}, {32, "1.001"}};

// Both ends belong to the range.
bool inRange(long long v, long long lo, long long hi) { return v >= lo && v <= hi; }

// The data page list offers "0" and "1"; the compiler shifts the number into the identifier, so
// anything else (a hand-edited file) would corrupt the priority bits.
constexpr long long kDataPageMax = 1;

// Older transmit files name one send type in T_Type instead of the three boxes, and may leave
// the byte count empty.
void adaptTransmitRow(const ListRow& fileRow, std::vector<std::string>& cells) {
  // Cells are 0-based; the schema exists before any row is read.
  static const GridDef& grid = j1939TransmitSchema().grids[0];
  // columnOf counts columns from 1, hence the minus one for the index into cells.
  static const std::size_t kCount = static_cast<std::size_t>(columnOf(grid, "TP_NByte") - 1),
                           kOnRequest = static_cast<std::size_t>(columnOf(grid, "On_Request") - 1),
                           kOnChange =
                               static_cast<std::size_t>(columnOf(grid, "On_Data_Change") - 1),
                           kOnTimer = static_cast<std::size_t>(columnOf(grid, "On_Timer") - 1);
  // The schema's default of "8" covers a missing attribute; this covers one that is present but
  // blank.
  if (trim(cells[kCount]).empty()) cells[kCount] = "8";
  // When T_Type is present it overrides whatever the row's own boxes say. Case does not matter:
  // "On Timer" gives On_Request N, On_Data_Change N and On_Timer Y.
  if (const std::string* type = fileRow.find("T_Type")) {
    const std::string up = toUpper(*type);
    cells[kOnRequest] = "N";
    cells[kOnChange] = up == "ON DATA CHANGE" ? "Y" : "N";
    cells[kOnTimer] = up == "ON TIMER" ? "Y" : "N";
  }
}

ListSchema makeReceiveSchema() {
  ListSchema s;
  s.dialogName = "TFReceiveJ1939";
  s.file = ProjectFile::J1939RecFrames;
  s.root = "Receive_J1939";
  s.versions = kJ1939Versions;
  s.variants = kJ1939Variants;
  s.texts = {.caption = 583,
             .description = 584,
             .ok = 585,
             .cancel = 586,
             .insertRow = 588,
             .deleteRow = 587,
             .deleteQuestion = 605};
  s.clientWidth = 980;
  GridDef g;
  g.objectName = "sga";
  g.rows = 62;
  g.numberCaptionEntry = 589;
  g.columns = {list(590, "DP", 70, {"0", "1"}),
               optionalText(591, "PGN", 80),
               optionalText(592, "SA", 100),
               check(593, "TP", true, 110),
               optionalText(594, "TP_Start", 70),
               optionalText(595, "TP_NByte", 70),
               check(596, "Delete", true, 80),
               check(2000, "OnRequest", true, 80),
               optionalText(2001, "OnReq_Time", 70, "1000"),
               optionalText(597, "Mnemonic", 180)};
  setKey(g, "PGN");
  // list() has no parameter for optional, so it is set here by position; a column added before DP
  // must move this index too.
  g.columns[0].optional = true;
  g.rowPrefixEntry = 598;
  // TP_Start and TP_NByte get no range here, because what they may hold depends on the TP box;
  // checkJ1939Receive tests them through pgnReceiveRange.
  setRange(g, "DP", {0, kDataPageMax, 599});
  setRange(g, "PGN", {0, 0xFFFF, 600});
  setRange(g, "SA", {0, 255, 601});
  s.grids = {g};
  s.check = checkJ1939Receive;
  return s;
}

ListSchema makeTransmitSchema() {
  ListSchema s;
  s.dialogName = "TFTransmitJ1939";
  s.file = ProjectFile::J1939SendFrames;
  s.root = "Receive_J1939"; // the transmit file shares the receive file's root
  s.versions = kJ1939Versions;
  s.variants = kJ1939Variants;
  s.texts = {.caption = 606,
             .description = 607,
             .ok = 608,
             .cancel = 609,
             .insertRow = 611,
             .deleteRow = 610,
             .deleteQuestion = 631};
  s.clientWidth = 960;
  GridDef g;
  g.objectName = "sga";
  g.rows = 62;
  g.numberCaptionEntry = 612;
  g.columns = {optionalText(613, "Priority", 60),      list(614, "DP", 70, {"0", "1"}),
               optionalText(615, "PGN", 80),           optionalText(616, "SA", 100),
               optionalText(618, "TP_NByte", 70, "8"), check(619, "On_Request", true, 70),
               check(617, "On_Data_Change", true, 90), check(632, "On_Timer", true, 70),
               optionalText(620, "SendTimer", 80),     optionalText(621, "Mnemonic", 180)};
  setKey(g, "PGN");
  // DP is the second column here, not the first as in the receive table.
  g.columns[1].optional = true;
  g.rowPrefixEntry = 622;
  setRange(g, "Priority", {0, 7, 623});
  setRange(g, "DP", {0, kDataPageMax, 624});
  // One bit wider than the receive table's limit: 131071 against 65535.
  setRange(g, "PGN", {0, 0x1FFFF, 625});
  setRange(g, "SA", {0, 255, 626});
  // Limits one row only; the sum over the rows is held to the same 1438 in checkJ1939Transmit.
  setRange(g, "TP_NByte", {1, kJ1939MaxBytes, 627, true});
  g.adaptRow = adaptTransmitRow;
  s.grids = {g};
  s.check = checkJ1939Transmit;
  return s;
}

// The number is appended from the constant, so the message stays right when the limit changes.
std::string bytesTotal(const LanguageTable& lang, int entry) {
  return lang[entry] + std::to_string(kJ1939MaxBytes);
}

} // namespace

// The schema is built once and lives until the program ends, so the checks may keep references
// into its grids.
const ListSchema& j1939ReceiveSchema() {
  static const ListSchema schema = makeReceiveSchema();
  return schema;
}

const ListSchema& j1939TransmitSchema() {
  static const ListSchema schema = makeTransmitSchema();
  return schema;
}

// Stops at the first failure, going row by row and, within a row, from the plain ranges to the
// transfer bytes, the total and the request time.
std::string checkJ1939Receive(const CheckContext& context, const TableCells& data) {
  if (data.empty()) return {};
  const LanguageTable& lang = context.lang;
  const GridCells& d = data[0];
  static const GridDef& grid = j1939ReceiveSchema().grids[0];
  static const int kDp = columnOf(grid, "DP"), kPgn = columnOf(grid, "PGN"),
                   kSa = columnOf(grid, "SA"), kTp = columnOf(grid, "TP"),
                   kStart = columnOf(grid, "TP_Start"), kCount = columnOf(grid, "TP_NByte"),
                   kOnRequest = columnOf(grid, "OnRequest"),
                   kRequestTime = columnOf(grid, "OnReq_Time");
  const std::string& prefix = lang[grid.rowPrefixEntry];
  const PgnRangeTexts texts{602, 603, 633, 634, 635, 636};
  // The end is exclusive: the rows from it onwards are neither checked nor counted.
  const int end = tableEnd(grid, d);
  long long total = 0;
  for (int r = 1; r < end; ++r) {
    for (int column : {kDp, kPgn, kSa})
      if (std::string m = rangeFailure(lang, grid, column, d, r); !m.empty()) return m;
    const PgnTransfer transfer =
        ticked(d.cell(r, kTp)) ? PgnTransfer::MultiPacket : PgnTransfer::SingleFrame;
    // The TP box chooses the rule by which start and count are judged; the result also says how
    // many bytes the row takes.
    const PgnRange range =
        pgnReceiveRange(lang, transfer, 1785, d.cell(r, kStart), d.cell(r, kCount), texts);
    // onCount tells which of the two cells is at fault, so that the message points to that column.
    if (!range.message.empty())
      return rowMessage(prefix, r, range.message, range.onCount ? kCount : kStart);
    // Added only once the range has passed. Rows of 1400 and 38 bytes reach 1438 and still pass;
    // one more byte fails. That message names no row, since the sum belongs to the whole table.
    total += range.bytes;
    if (total > kJ1939MaxBytes) return bytesTotal(lang, 604);
    // The request time matters only with OnRequest ticked, so an unticked row may hold anything
    // there. The fallback of -1 lies below the minimum and therefore fails.
    if (ticked(d.cell(r, kOnRequest)) &&
        !inRange(cellInt(d.cell(r, kRequestTime), -1), kJ1939MinRequestTime, 10000000))
      return rowMessage(prefix, r, lang[2002], kRequestTime);
  }
  return {};
}

std::string checkJ1939Transmit(const CheckContext& context, const TableCells& data) {
  if (data.empty()) return {};
  const LanguageTable& lang = context.lang;
  const GridCells& d = data[0];
  static const GridDef& grid = j1939TransmitSchema().grids[0];
  static const int kPriority = columnOf(grid, "Priority"), kDp = columnOf(grid, "DP"),
                   kPgn = columnOf(grid, "PGN"), kSa = columnOf(grid, "SA"),
                   kCount = columnOf(grid, "TP_NByte"), kOnTimer = columnOf(grid, "On_Timer"),
                   kSendTimer = columnOf(grid, "SendTimer");
  const std::string& prefix = lang[grid.rowPrefixEntry];
  const int end = tableEnd(grid, d);
  long long total = 0;
  for (int r = 1; r < end; ++r) {
    // The order of the columns decides which message comes first when several cells of a row are
    // wrong; the count is tested before it enters the sum.
    for (int column : {kPriority, kDp, kPgn, kSa, kCount})
      if (std::string m = rangeFailure(lang, grid, column, d, r); !m.empty()) return m;
    const long long count = cellInt(d.cell(r, kCount), -1);
    total += count;
    if (total > kJ1939MaxBytes) return bytesTotal(lang, 628);
    // A send period is demanded only of rows with On_Timer ticked, and 1 and 65535 are both
    // accepted.
    if (ticked(d.cell(r, kOnTimer)) && !inRange(cellInt(d.cell(r, kSendTimer), -1), 1, 65535))
      return rowMessage(prefix, r, lang[630], kSendTimer);
  }
  return {};
}

} // namespace tess
