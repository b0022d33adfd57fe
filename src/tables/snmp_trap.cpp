/*
 * Describes the two-page SNMP trap table and checks its rows. The check turns the grid cells of
 * each page into plain TrapRow values, tests them one by one and returns the first message, or an
 * empty text when all pass. The rules work on plain rows, so the M-Bus list can share the name,
 * timer, address and duplicate tests without a grid. The variant rules decide both which columns
 * are hidden and which tests apply, so a change to one of them affects the dialog and the check
 * together.
 */
#include "tables/snmp_trap.h"

#include <algorithm>

#include "shell/text_util.h"
#include "shell/variant_sets.h"
#include "tables/table_text.h"

namespace tess {

namespace {

bool isOneOf(Variant v, std::initializer_list<Variant> set) {
  return std::find(set.begin(), set.end(), v) != set.end();
}

// Language entries of the messages of one page of TFSNMP_Trap_Access.
struct PageTexts {
  int community, type, time, position, bit, stringBit, bits, bytes, description, ip, conversion;
};
constexpr PageTexts kReadTexts{1076, 1061, 1062, 1063, 1064, 1065, 1066, 1067, 1077, 1068, 1085};
// An entry of -1 marks a column the write page does not have; checkPageRow tests for it and skips
// the timer and address rules. The values follow the member order of PageTexts.
constexpr PageTexts kWriteTexts{1078, 1069, -1, 1070, 1071, 1072, 1073, 1074, 1079, -1, 1086};
constexpr int kPrefix = 1060;
constexpr int kDuplicates = 1080;
constexpr int kMBusPrefix = 1933;
constexpr int kMBusDuplicates = 1938;

constexpr int kPositions = 1024; // the Position list holds "0".."1023"

// Every range here starts at 0, so a blank cell (read as -1) is outside it.
bool inRange(std::string_view cell, int low, int high) {
  const std::int32_t v = cellInt(cell, -1);
  return v >= low && v <= high;
}

bool timeOk(const TrapRow& row) {
  // With the timer off the Time cell is not looked at, so it may be blank or hold anything. With
  // it on, a blank reads as -1 and fails.
  if (!trapRowEnabled(row.onTimer)) return true;
  const std::int32_t t = cellInt(row.time, -1);
  return t >= 1 && t <= 1000000000;
}

// One enabled row of a TFSNMP_Trap_Access page; the description is collected by the caller.
std::string checkPageRow(const LanguageTable& lang, const PageTexts& t, const TrapRow& row,
                         int number, bool conversionShown) {
  auto fail = [&](int entry) { return rowMessage(lang[kPrefix], number, lang[entry]); };
  if (!isAlnumName(row.community, false)) return fail(t.community);
  if (trim(row.type).empty()) return fail(t.type);
  // Whatever is not "Int", in any letter case, is handled as a string by the rules below.
  const bool isInt = toUpper(trim(row.type)) == "INT";
  if (t.time >= 0 && !timeOk(row)) return fail(t.time);
  // A position or start bit outside its list cannot be carried by the device's record.
  if (!inRange(row.position, 0, kPositions - 1)) return fail(t.position);
  if (!inRange(row.bit, 0, 7)) return fail(t.bit);
  // A string has to start at bit 0; only an Int may start within a byte.
  if (!isInt && cellInt(row.bit, -1) != 0) return fail(t.stringBit);
  // One cell serves both types with different limits: 1 to 64 for an Int, 1 to 16 for a string. A
  // value of 32 therefore passes for an Int and fails for a string.
  const std::int32_t n = cellInt(row.numBits, -1);
  if (isInt && (n < 1 || n > 64)) return fail(t.bits);
  if (!isInt && (n < 1 || n > 16)) return fail(t.bytes);
  if (!isAlnumName(row.description, true)) return fail(t.description);
  if (t.ip >= 0 && !splitIpAddress(row.ipAddress).valid) return fail(t.ip);
  // Asked for only while the column is shown, since the user could not fill in a hidden one.
  if (conversionShown && trim(row.conversion).empty()) return fail(t.conversion);
  return {};
}

// Takes its own copy because sorting changes the order; equal texts then stand side by side. The
// comparison is exact, so "Pump" and "pump" count as different.
bool allDifferent(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return std::adjacent_find(texts.begin(), texts.end()) == texts.end();
}

} // namespace

bool trapRowEnabled(std::string_view enable) { return equalsIgnoreCase(trim(enable), "Y"); }

std::string checkTrapAccessRows(const LanguageTable& lang, const std::vector<TrapRow>& read,
                                const std::vector<TrapRow>& write, bool conversionShown) {
  std::vector<std::string> descriptions;
  for (int page = 0; page < 2; ++page) {
    const std::vector<TrapRow>& rows = page == 0 ? read : write;
    const PageTexts& texts = page == 0 ? kReadTexts : kWriteTexts;
    setCheckSpotGrid(page);
    for (size_t i = 0; i < rows.size(); ++i) {
      // Skipped rows still advance the index, so a message names the place in the table: with row
      // 1 disabled, a fault in the next row is reported for row 2. Their descriptions also stay
      // out of the duplicate test.
      if (!trapRowEnabled(rows[i].enable)) continue;
      std::string message =
          checkPageRow(lang, texts, rows[i], static_cast<int>(i + 1), conversionShown);
      if (!message.empty()) return message;
      descriptions.push_back(rows[i].description);
    }
  }
  // One list covers both pages, so a description used on the read page may not return on the write
  // page.
  return allDifferent(std::move(descriptions)) ? std::string() : lang[kDuplicates];
}

std::string checkMBusTrapRows(const LanguageTable& lang, const std::vector<TrapRow>& rows) {
  std::vector<std::string> descriptions;
  // There is no enable test here: each row given is checked and its description joins the
  // duplicate test.
  for (size_t i = 0; i < rows.size(); ++i) {
    const TrapRow& row = rows[i];
    auto fail = [&](int entry) {
      return rowMessage(lang[kMBusPrefix], static_cast<int>(i + 1), lang[entry]);
    };
    if (!isAlnumName(row.community, false)) return fail(1934);
    if (!timeOk(row)) return fail(1935);
    if (!isAlnumName(row.description, true)) return fail(1936);
    if (!splitIpAddress(row.ipAddress).valid) return fail(1937);
    descriptions.push_back(row.description);
  }
  return allDifferent(std::move(descriptions)) ? std::string() : lang[kMBusDuplicates];
}

int trapMappingMode(const ParGenFile& parGen) {
  // Mode 1 is the value trapConversionShown takes as the dynamic map, so without a readable file
  // the conversions stay visible, whereas a file lacking the entry gives 0 and hides them.
  if (!parGen.exists || !parGen.wellFormed) return 1;
  return static_cast<int>(parGen.integer("SNMP_MapType", 0));
}

bool trapOnCommandShown(Variant variant) { return isOneOf(variant, {15, 16, 17, 32, 34, 37}); }

bool trapConversionShown(const TableEnv& env) {
  const Variant v = env.variant;
  // Where ParGen.xml chooses the map, only the dynamic map has conversions.
  if (vset::kChoosesMapType.has(v))
    return vset::kTrapConversion.has(v) && trapMappingMode(env.parGen) == 1;
  return vset::kTrapConversion.has(v);
}

bool trapWritePageShown(Variant variant) { return variant != 21; }

namespace {

// Column positions (1-based) of the cells the checks read; 0 where the page has none.
struct TrapColumns {
  int enable, community, type, onTimer, time, position, bit, numBits, description, ip, conversion;
};

ColumnDef column(int caption, int hint, const char* attribute, int width,
                 EditorKind editor = EditorKind::Text) {
  ColumnDef c;
  c.captionEntry = caption;
  c.hintEntry = hint;
  c.attribute = attribute;
  c.width = width;
  c.editor = editor;
  c.optional = true; // every attribute of the file is optional
  return c;
}

ColumnDef box(int caption, int hint, const char* attribute, const char* missing) {
  ColumnDef c = column(caption, hint, attribute, 80, EditorKind::CheckBox);
  c.missingDefault = missing;
  return c;
}

ColumnDef enableBox(int caption, int hint) {
  ColumnDef c = box(caption, hint, "Enable", "Y");
  c.preset = "Y";
  return c;
}

ColumnDef community(int caption, int hint) {
  ColumnDef c = column(caption, hint, "Community_Name", 130, EditorKind::EditableList);
  c.items = {"Public", "Private"};
  c.maxLength = 15;
  return c;
}

ColumnDef typeList(int caption, int hint) {
  ColumnDef c = column(caption, hint, "Type", 70, EditorKind::List);
  c.items = {"Int", "String"};
  return c;
}

std::vector<std::string> numberItems(int count) {
  std::vector<std::string> items;
  items.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    items.push_back(std::to_string(i));
  return items;
}

ColumnDef positionList(int caption, int hint) {
  ColumnDef c = column(caption, hint, "Position", 70, EditorKind::List);
  // Built from the same constant as the range test in checkPageRow, so the list offers exactly the
  // positions the check accepts.
  c.items = numberItems(kPositions);
  return c;
}

ColumnDef bitList(int caption, int hint) {
  ColumnDef c = column(caption, hint, "Bit", 70, EditorKind::List);
  // Gives "0" to "7", the start bits checkPageRow accepts.
  c.items = numberItems(8);
  return c;
}

ColumnDef description(int caption, int hint) {
  ColumnDef c = column(caption, hint, "Description", 120);
  c.maxLength = 15;
  return c;
}

ColumnDef conversion(int caption, int hint) {
  ColumnDef c = column(caption, hint, "Conversion", 110, EditorKind::List);
  c.items = {"None",         "Float",      "Float * 10",  "Float * 100",
             "Float * 1000", "Float / 10", "Float / 100", "Float / 1000",
             "Int * 10",     "Int * 100",  "Int * 1000"};
  c.missingDefault = "None";
  // The same function supplies the conversionShown argument of the row checks, which keeps a
  // hidden column from being demanded.
  c.hiddenRule = [](const TableEnv& env) { return !trapConversionShown(env); };
  return c;
}

// Numbers the enabled rows only: with Y, N, Y in column 1 the labels are 1, empty and 2. Check
// messages use the table position instead, so the third row is row 3 there.
std::string enabledNumber(const GridData& data, int row) {
  if (!trapRowEnabled(data.cell(row, 1))) return {};
  int n = 0;
  for (int r = 1; r <= row; ++r)
    if (trapRowEnabled(data.cell(r, 1))) ++n;
  return std::to_string(n);
}

GridDef readGrid() {
  GridDef g;
  g.objectName = "ACG_SNMP_Read";
  g.section = "SNMP_Trap_Read";
  g.pageCaptionEntry = 1008;
  g.rows = 256;
  g.keyTrimmed = true;
  g.numberCaptionEntry = 1016;
  g.copyPaste = true;
  g.rowLabel = enabledNumber;
  ColumnDef onCommand = box(1021, 1043, "On_Command", "N");
  onCommand.hiddenRule = [](const TableEnv& env) { return !trapOnCommandShown(env.variant); };
  // Enable has to stay first because enabledNumber reads column 1 directly. The checks find their
  // columns by attribute name, so the others may change places.
  g.columns = {enableBox(1017, 1039),
               community(1018, 1040),
               typeList(1019, 1041),
               box(1020, 1042, "On_Change", "N"),
               onCommand,
               box(1022, 1044, "On_Timer", "N"),
               column(1023, 1045, "Time", 80),
               positionList(1024, 1046),
               bitList(1025, 1047),
               column(1026, 1048, "NumBits", 110),
               description(1027, 1049),
               column(1028, 1050, "IP_Address", 110),
               conversion(1081, 1083),
               column(1029, 1051, "Mnemonic", 160)};
  setKey(g, "Community_Name");
  return g;
}

GridDef writeGrid() {
  GridDef g;
  g.objectName = "ACG_SNMP_Write";
  g.section = "SNMP_Trap_Write";
  g.pageCaptionEntry = 1009;
  g.rows = 256;
  g.keyTrimmed = true;
  g.numberCaptionEntry = 1030;
  g.copyPaste = true;
  g.rowLabel = enabledNumber;
  // States the same rule as trapWritePageShown, which the check uses; the two have to change
  // together.
  g.pageHiddenIn = {21};
  g.columns = {
      enableBox(1031, 1052),    community(1032, 1053),  typeList(1033, 1054),
      positionList(1034, 1055), bitList(1035, 1056),    column(1036, 1057, "NumBits", 110),
      description(1037, 1058),  conversion(1082, 1084), column(1038, 1059, "Mnemonic", 160)};
  setKey(g, "Community_Name");
  return g;
}

ListSchema makeSchema() {
  ListSchema s;
  s.dialogName = "TFSNMP_Trap_Access";
  s.file = ProjectFile::SnmpTrap;
  s.root = "SNMP_Trap";
  s.versions = {{15, "1.202"}, {16, "1.103"}, {17, "1.200"},  {18, "1.700"}, {19, "1.505"},
                {20, "1.200"}, {21, "1.202"}, {30, "1.002"},  {32, "1.001"}, {33, "1.001"},
                {34, "1.000"}, {35, "1.000"}, {1018, "1.700"}};
  s.otherVersion = "1.202";
  s.variants = {15, 16, 17, 18, 19, 20, 21, 30, 32, 33, 34, 35, 37, 1018};
  s.texts = {.caption = 1000,
             .description = 1001,
             .ok = 1002,
             .cancel = 1003,
             .insertRow = 1005,
             .deleteRow = 1004,
             .deleteQuestion = 1075,
             .copyRow = 1006,
             .pasteRow = 1007};
  s.clientWidth = 1200;
  // The order is fixed: index 0 is the read page and index 1 the write page for trapRows,
  // checkSnmpTrap and the message texts.
  s.grids = {readGrid(), writeGrid()};
  s.check = checkSnmpTrap;
  return s;
}

TrapRow rowAt(const GridCells& data, int r, const TrapColumns& c) {
  auto cell = [&](int column) {
    // Column 0 stands for a cell the page lacks and yields an empty text. An empty On_Timer then
    // counts as off.
    return column > 0 ? std::string(data.cell(r, column)) : std::string();
  };
  return {cell(c.enable),      cell(c.community), cell(c.type),      cell(c.onTimer),
          cell(c.time),        cell(c.position),  cell(c.bit),       cell(c.numBits),
          cell(c.description), cell(c.ip),        cell(c.conversion)};
}

} // namespace

const ListSchema& snmpTrapSchema() {
  static const ListSchema schema = makeSchema();
  return schema;
}

// The columns of a page by attribute; 0 for those the write page does not have.
TrapColumns trapColumns(const GridDef& grid) {
  const auto optional = [&](const char* attribute) {
    for (const ColumnDef& c : grid.columns)
      if (c.attribute == attribute) return columnOf(grid, attribute);
    return 0;
  };
  // The values are matched to TrapColumns by position and are all plain integers, so a swapped
  // pair would compile and read the wrong cells.
  return {columnOf(grid, "Enable"),
          columnOf(grid, "Community_Name"),
          columnOf(grid, "Type"),
          optional("On_Timer"),
          optional("Time"),
          columnOf(grid, "Position"),
          columnOf(grid, "Bit"),
          columnOf(grid, "NumBits"),
          columnOf(grid, "Description"),
          optional("IP_Address"),
          columnOf(grid, "Conversion")};
}

std::vector<TrapRow> trapRows(const GridDef& grid, const GridCells& data) {
  // Worked out once, on the first call, and kept, as the schema itself is built once and does not
  // change.
  static const TrapColumns kRead = trapColumns(snmpTrapSchema().grids[0]),
                           kWrite = trapColumns(snmpTrapSchema().grids[1]);
  const TrapColumns& c = grid.objectName == snmpTrapSchema().grids[1].objectName ? kWrite : kRead;
  std::vector<TrapRow> rows;
  const int end = tableEnd(grid, data);
  // The end is the first row past the table, so an end of 4 means three rows.
  rows.reserve(static_cast<size_t>(end - 1));
  for (int r = 1; r < end; ++r)
    rows.push_back(rowAt(data, r, c));
  return rows;
}

std::string checkSnmpTrap(const CheckContext& context, const TableCells& data) {
  const ListSchema& s = snmpTrapSchema();
  // Both pages are indexed below, so fewer than two grids leave nothing to check.
  if (data.size() < 2) return {};
  const std::vector<TrapRow> read = trapRows(s.grids[0], data[0]);
  // Where the write page is hidden an empty list takes its place, so rows left in that page can
  // neither fail nor clash with a read description.
  const std::vector<TrapRow> write = trapWritePageShown(context.env.variant)
                                         ? trapRows(s.grids[1], data[1])
                                         : std::vector<TrapRow>();
  return checkTrapAccessRows(context.lang, read, write, trapConversionShown(context.env));
}

} // namespace tess
