#pragma once
// Row tools shared by every grid: insert, delete, copy and paste. Hidden columns move with the
// visible ones; the row-number column is not part of the data and never moves.

#include <filesystem>
#include <string>
#include <vector>

#include "tables/list_schema.h"

namespace tess {

// Insert_Row: rows r..last-1 move down one (the last row's content is dropped); row r is emptied
// ("Y" in column 1 when the grid gives new rows an Enable box).
void insertRow(const GridDef& grid, GridData& data, int row);
// Delete_Row (after the user said Yes): rows below move up one; the last row is emptied.
void deleteRow(const GridDef& grid, GridData& data, int row);

// Copy_Row: the row's cells, every data column including hidden ones.
std::vector<std::string> copyRow(const GridData& data, int row);

enum class PasteVerdict {
  NoCopy,       // this grid's copy flag is off: "Error!!! Copy a valid row before Paste it"
  WrongShape,   // the clipboard holds another row shape: "Error in the Copy values!!! ..."
  AskOverwrite, // the row holds text: "Row Already used. Do you want to overwrite the values?"
  Paste,
};
PasteVerdict pasteVerdict(const GridDef& grid, const GridData& data, int row, bool copiedHere,
                          size_t clipboardEntries);
// Clipboard entry j goes into column j+1.
void pasteRow(GridData& data, int row, const std::vector<std::string>& clipboard);

// A row holds no text: every cell that is not a check box is blank or its column's preset.
bool rowIsBlank(const GridDef& grid, const GridData& data, int row);
// Rows from the end of the table on (the first row whose key cell is empty) that hold text: the
// file would not keep them. Empty for a grid without an end rule.
std::vector<int> strandedRows(const GridDef& grid, const GridData& data);
// Closes the gap: deletes the blank rows from the end of the table on that have a row with text
// below them, so those rows move up in their order. Returns the rows deleted, in order, as
// Delete_Row would be called for them.
std::vector<int> closeRowGap(const GridDef& grid, GridData& data);

// One structural edit of a grid, kept so a file matched by row position can follow it.
struct RowOp {
  enum Kind { Insert, Delete } kind;
  int row; // 1-based
};

} // namespace tess

namespace tess {

// Applies the inserts and deletes made on grid 0 of a table to a file whose rows belong to that
// grid's rows by position (the frame mapping): an insert adds a row of the follower's defaults,
// a delete removes the row; the file keeps at most `capacity` rows. A missing file is left alone.
// Returns an error text, empty when done.
std::string followRowOps(const ListSchema& follower, Variant variant,
                         const std::filesystem::path& path, const std::vector<RowOp>& ops,
                         int capacity);

} // namespace tess
