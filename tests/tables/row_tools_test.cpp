// Insert, delete, copy and paste rules; CSV export.

#include <gtest/gtest.h>

#include "tables/csv_export.h"
#include "tables/row_tools.h"

namespace tess {
namespace {

// A small grid: key column 2, column 1 an Enable box, column 3 hidden in variant 7.
GridDef smallGrid() {
  GridDef g;
  g.rows = 3;
  g.keyColumn = 2;
  g.keyTrimmed = true;
  ColumnDef enable;
  enable.attribute = "Enable";
  enable.editor = EditorKind::CheckBox;
  ColumnDef id;
  id.attribute = "ID";
  ColumnDef secret;
  secret.attribute = "Hidden";
  secret.hiddenIn = {7};
  ColumnDef note;
  note.attribute = "Mnemonic";
  g.columns = {enable, id, secret, note};
  return g;
}

// Builds the grid data directly from literal rows; each row must have as many cells as the grid
// has columns, since nothing is padded here.
GridData rowsOf(std::vector<std::vector<std::string>> rows) {
  GridData d;
  d.rows = std::move(rows);
  return d;
}

// Row numbers count from 1. Inserting at row 2 pushes row 3 out of the fixed three rows, and h2
// must travel with its row although column 3 can be hidden.
TEST(RowTools, InsertMovesRowsDownWithHiddenCellsAndDropsTheLast) {
  const GridDef g = smallGrid();
  GridData d = rowsOf({{"Y", "1", "h1", "a"}, {"Y", "2", "h2", "b"}, {"N", "3", "h3", "c"}});
  insertRow(g, d, 2);
  EXPECT_EQ(d.rows, (std::vector<std::vector<std::string>>{
                        {"Y", "1", "h1", "a"}, {"", "", "", ""}, {"Y", "2", "h2", "b"}}));
  GridDef withEnable = g;
  // With this flag the new row starts with its Enable box ticked; the other cells stay empty.
  withEnable.firstEnableOnInsert = true;
  insertRow(withEnable, d, 1);
  EXPECT_EQ(d.rows[0], (std::vector<std::string>{"Y", "", "", ""}));
}

TEST(RowTools, DeleteMovesRowsUpAndDeletingTheLastOnlyEmptiesIt) {
  const GridDef g = smallGrid();
  GridData d = rowsOf({{"Y", "1", "h1", "a"}, {"Y", "2", "h2", "b"}, {"N", "3", "h3", "c"}});
  deleteRow(g, d, 1);
  EXPECT_EQ(d.rows, (std::vector<std::vector<std::string>>{
                        {"Y", "2", "h2", "b"}, {"N", "3", "h3", "c"}, {"", "", "", ""}}));
  deleteRow(g, d, 3);
  EXPECT_EQ(d.rows[1], (std::vector<std::string>{"N", "3", "h3", "c"}));
  EXPECT_EQ(d.rows[2], (std::vector<std::string>{"", "", "", ""}));
}

TEST(RowTools, PasteVerdicts) {
  const GridDef g = smallGrid();
  // Row 1 holds a tick and a blank, which do not count as content; the 2 in row 2 does, so pasting
  // there must ask first.
  const GridData d = rowsOf({{"Y", "", " ", ""}, {"Y", "2", "", ""}, {"", "", "", ""}});
  const struct {
    int row;
    bool copiedHere;
    size_t entries;
    PasteVerdict expected;
  } cases[] = {
      {1, false, 4, PasteVerdict::NoCopy},      // copied on the other page
      {1, true, 5, PasteVerdict::WrongShape},   // another row shape
      {2, true, 4, PasteVerdict::AskOverwrite}, // row holds text
      {1, true, 4, PasteVerdict::Paste},        // only a ticked box and blanks
      {3, true, 4, PasteVerdict::Paste},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pasteVerdict(g, d, c.row, c.copiedHere, c.entries), c.expected) << c.row;
  GridData target = d;
  // Pasting goes to a copy, so d still holds the original row to compare with.
  pasteRow(target, 3, copyRow(d, 2));
  EXPECT_EQ(target.rows[2], d.rows[1]);
}

// The third row has text but no key, so the export stops before it. A semicolon, quote or line
// break puts a cell in quotes, and inner quotes are doubled. Lines end in CR LF, but a break
// inside a cell stays a plain LF.
TEST(CsvExport, HeaderVisibleColumnsOnlyEndOfTableAndQuotedCells) {
  const GridDef g = smallGrid();
  const GridData d = rowsOf({{"Y", "1", "h", "pump;left"},
                             {"N", "2", "h", "say \"hi\"\nnow"},
                             {"Y", "", "h", "after the end"}});
  TableEnv e;
  e.variant = 7;
  // One flag per column, from index 0, while hidden() counts columns from 1. Variant 7 hides the
  // third, which drops its header as well.
  std::vector<bool> hidden;
  for (int c = 1; c <= g.columnCount(); ++c)
    hidden.push_back(g.hidden(c, e));
  EXPECT_EQ(csvText(g, d, {"Enable", "Slave ID", "Secret", "Mnemonic"}, hidden),
            "Enable;Slave ID;Mnemonic;\r\n"
            "Y;1;\"pump;left\";\r\n"
            "N;2;\"say \"\"hi\"\"\nnow\";\r\n");
}

TEST(CsvExport, WritesEightBitText) {
  // The degree sign becomes B0 and the euro sign 80; the Chinese character has no place in
  // Windows-1252 and becomes a question mark.
  EXPECT_EQ(toWindows1252("N\xC2\xB0 \xE2\x82\xAC \xE4\xB8\xAD"), "N\xB0 \x80 ?");
}

} // namespace
} // namespace tess
