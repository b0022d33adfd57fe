/*
 * Builds the schemas of the receive and send frame tables and checks their cells. Each schema
 * carries the address of its check, and that check goes back to the same schema for column
 * positions and ranges. Both checks share checkFrames, which walks the rows from the top and
 * returns the first failure as text; an empty string means the table passes.
 */
#include "tables/can_frames.h"

#include <cstdint>

#include "shell/text_util.h"
#include "tables/table_text.h"

namespace tess {

namespace {

// makeInfoSchema in can_info.cpp repeats these four variants and their versions in literals of its
// own, so a change here has to be carried over there to keep frames and mapping in step.
const std::vector<Variant> kCanVariants = {0, 15, 27, 34};
const std::vector<VersionEntry> kCanVersions = {
    {0, "1.115"}, {15, "1.202"}, {27, "1.000"}, {34, "1.000"}};

ColumnDef text(int caption, const char* attribute, int width) {
  ColumnDef c;
  c.captionEntry = caption;
  c.attribute = attribute;
  c.width = width;
  return c;
}

ColumnDef list(int caption, const char* attribute, int width, std::vector<std::string> items) {
  ColumnDef c = text(caption, attribute, width);
  c.editor = EditorKind::List;
  c.items = std::move(items);
  return c;
}

// Message entries of one frame table.
struct FrameTexts {
  // Language entries for a blank type, an identifier above 0x7FF and one above 0x1FFFFFFF. The
  // callers fill the struct by position, so the field order matters.
  int type, cob11, cob29;
  const char* timeAttribute; // TimeOut or Timer_Send
};

// Within a row the order is type, identifier, length, time. The type comes first because it
// decides which identifier limit applies.
std::string checkFrames(const CheckContext& ctx, const GridDef& grid, const GridCells& data,
                        const FrameTexts& t) {
  const LanguageTable& lang = ctx.lang;
  const int kCobId = columnOf(grid, "Cob_Id"), kType = columnOf(grid, "Type"),
            kDimension = columnOf(grid, "Dimension"), kTime = columnOf(grid, t.timeAttribute);
  const int end = tableEnd(grid, data);
  for (int r = 1; r < end; ++r) {
    const std::string type = trimmed(data.cell(r, kType));
    if (type.empty()) return rowMessage(lang[grid.rowPrefixEntry], r, lang[t.type], kType);
    // Text that is no number becomes INT32_MIN, which as unsigned is 0x80000000 and so exceeds
    // both limits below. Negative input fails the same way: -1 turns into 0xFFFFFFFF. One
    // upper-bound test therefore covers unreadable, negative and too large identifiers.
    const auto cob = static_cast<std::uint32_t>(cellInt(data.cell(r, kCobId), INT32_MIN));
    // The literal is kCanType11 in upper case and has to follow it if that text changes. Any other
    // non-empty type is held to the 29-bit limit.
    if (toUpper(type) == "2.0A (11 BITS)") {
      if (cob > 0x7FFu) return rowMessage(lang[grid.rowPrefixEntry], r, lang[t.cob11], kCobId);
    } else if (cob > 0x1FFFFFFFu) {
      return rowMessage(lang[grid.rowPrefixEntry], r, lang[t.cob29], kCobId);
    }
    // The time is checked whatever Send_Type says, so a send row set to "On Data Change" still
    // needs a Timer_Send within range.
    for (int column : {kDimension, kTime})
      if (std::string m = rangeFailure(lang, grid, column, data, r); !m.empty()) return m;
  }
  return {};
}

ListSchema makeRecSchema() {
  ListSchema s;
  s.dialogName = "TFCAN_Rec_Frames";
  s.file = ProjectFile::CanRecFrames;
  s.root = "PROFINET_to_Receive_CAN";
  s.versions = kCanVersions;
  s.variants = kCanVariants;
  s.texts = {.caption = 296,
             .description = 297,
             .ok = 298,
             .cancel = 299,
             .insertRow = 301,
             .deleteRow = 300,
             .deleteQuestion = 314};
  s.clientWidth = 640;
  GridDef g;
  g.objectName = "sga";
  g.section = "Receive_Frames";
  g.rows = 500;
  g.numberCaptionEntry = 302;
  g.columns = {text(303, "Cob_Id", 90), list(304, "Type", 120, {kCanType11, kCanType29}),
               text(305, "Dimension", 80), text(306, "TimeOut", 80), text(307, "Mnemonic", 200)};
  g.rowPrefixEntry = 308;
  setRange(g, "Dimension", {1, 8, 312});
  setRange(g, "TimeOut", {0, 10000000, 313});
  s.grids = {g};
  // Only the function's address is stored here. The check itself calls canRecFramesSchema(), so
  // running it while the schema is being built would re-enter the initialisation of that static.
  s.check = checkCanRecFrames;
  s.hasFollower = true;
  s.follower = ProjectFile::CanRecInfo;
  return s;
}

ListSchema makeSendSchema() {
  ListSchema s;
  s.dialogName = "TFCAN_Send_Frame";
  s.file = ProjectFile::CanSendFrames;
  s.root = "PROFINET_to_Send_CAN";
  s.versions = kCanVersions;
  s.variants = kCanVariants;
  s.texts = {.caption = 315,
             .description = 316,
             .ok = 317,
             .cancel = 318,
             .insertRow = 320,
             .deleteRow = 319,
             .deleteQuestion = 334};
  s.clientWidth = 820;
  GridDef g;
  g.objectName = "sga";
  g.section = "Send_Frames";
  g.rows = 500;
  g.numberCaptionEntry = 321;
  ColumnDef rtr = text(1860, "RTR", 50);
  rtr.editor = EditorKind::CheckBox;
  rtr.optional = true; // older files have no RTR
  rtr.missingDefault = "N";
  g.columns = {text(322, "Cob_Id", 90),
               list(323, "Type", 120, {kCanType11, kCanType29}),
               text(324, "Dimension", 80),
               rtr,
               list(325, "Send_Type", 120, {"On Data Change", "On Timer"}),
               text(326, "Timer_Send", 80),
               text(327, "Mnemonic", 200)};
  g.rowPrefixEntry = 328;
  setRange(g, "Dimension", {0, 8, 332}); // a remote request may carry no data
  setRange(g, "Timer_Send", {0, 10000000, 333});
  s.grids = {g};
  s.check = checkCanSendFrames;
  s.hasFollower = true;
  s.follower = ProjectFile::CanSendInfo;
  return s;
}

} // namespace

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const ListSchema& canRecFramesSchema() {
  static const ListSchema schema = makeRecSchema();
  return schema;
}

const ListSchema& canSendFramesSchema() {
  static const ListSchema schema = makeSendSchema();
  return schema;
}

std::string checkCanRecFrames(const CheckContext& context, const TableCells& data) {
  if (data.empty()) return {};
  return checkFrames(context, canRecFramesSchema().grids[0], data[0], {309, 310, 311, "TimeOut"});
}

std::string checkCanSendFrames(const CheckContext& context, const TableCells& data) {
  if (data.empty()) return {};
  return checkFrames(context, canSendFramesSchema().grids[0], data[0],
                     {329, 330, 331, "Timer_Send"});
}

} // namespace tess
