/*
 * Edits grids whose number of rows stays fixed, so inserting and deleting shift cell contents and
 * never resize the grid. Row numbers are 1-based throughout, with row r stored at index r - 1. Gap
 * closing is built on the blank test and the delete, and reports its deletions so that they can be
 * replayed. The replay applies such edits, in the order they were made, to a file whose rows match
 * the grid by position.
 */
#include "tables/row_tools.h"

#include "shell/file_util.h"
#include "shell/messages.h"
#include "shell/text_util.h"

namespace tess {

namespace {

std::vector<std::string> blankRow(const GridDef& grid) {
  std::vector<std::string> row(grid.columns.size());
  // A string, not the literal: GCC 12 reports a false overlap (-Wrestrict) for the literal here.
  if (grid.firstEnableOnInsert && !row.empty()) row[0] = std::string("Y");
  return row;
}

} // namespace

void insertRow(const GridDef& grid, GridData& data, int row) {
  if (row < 1 || row > data.rowCount()) return;
  // Runs from the bottom up so that each row is copied before it is overwritten; going down would
  // repeat one row to the end.
  for (int k = data.rowCount() - 1; k >= row; --k)
    data.rows[k] = data.rows[k - 1];
  data.rows[row - 1] = blankRow(grid);
}

void deleteRow(const GridDef& grid, GridData& data, int row) {
  if (row < 1 || row > data.rowCount()) return;
  for (int k = row; k < data.rowCount(); ++k)
    data.rows[k - 1] = data.rows[k];
  // After the shift the last row still duplicates the one above it. It is cleared without the "Y"
  // that an inserted row may get.
  data.rows.back().assign(grid.columns.size(), std::string());
}

bool rowIsBlank(const GridDef& grid, const GridData& data, int row) {
  for (size_t c = 0; c < grid.columns.size(); ++c) {
    const ColumnDef& def = grid.columns[c];
    // A check box carries a state rather than text, so a ticked box alone does not make a row
    // count as used.
    if (def.editor == EditorKind::CheckBox) continue;
    const std::string& cell = data.rows[static_cast<size_t>(row - 1)][c];
    if (!trim(cell).empty() && cell != def.preset) return false;
  }
  return true;
}

std::vector<int> strandedRows(const GridDef& grid, const GridData& data) {
  std::vector<int> rows;
  if (grid.noKey) return rows;
  for (int r = tableEnd(grid, data); r <= data.rowCount(); ++r)
    if (!rowIsBlank(grid, data, r)) rows.push_back(r);
  return rows;
}

std::vector<int> closeRowGap(const GridDef& grid, GridData& data) {
  std::vector<int> deleted;
  if (grid.noKey) return deleted;
  const std::vector<int> stranded = strandedRows(grid, data);
  if (stranded.empty()) return deleted;
  int last = stranded.back();
  // A deletion pulls the next row into r, so r stays put and the last text row moves up by one.
  // With the end at 3, rows 3 and 4 blank and text in 5, row 3 is deleted twice and the result is
  // {3, 3}.
  for (int r = tableEnd(grid, data); r < last;) {
    if (!rowIsBlank(grid, data, r)) {
      ++r;
      continue;
    }
    deleteRow(grid, data, r);
    deleted.push_back(r);
    --last;
  }
  return deleted;
}

std::vector<std::string> copyRow(const GridData& data, int row) {
  if (row < 1 || row > data.rowCount()) return {};
  return data.rows[row - 1];
}

PasteVerdict pasteVerdict(const GridDef& grid, const GridData& data, int row, bool copiedHere,
                          size_t clipboardEntries) {
  if (!copiedHere) return PasteVerdict::NoCopy;
  if (grid.columns.size() != clipboardEntries) return PasteVerdict::WrongShape;
  if (row >= 1 && row <= data.rowCount())
    for (size_t c = 0; c < grid.columns.size(); ++c)
      if (grid.columns[c].editor != EditorKind::CheckBox && !trim(data.rows[row - 1][c]).empty())
        return PasteVerdict::AskOverwrite;
  return PasteVerdict::Paste;
}

void pasteRow(GridData& data, int row, const std::vector<std::string>& clipboard) {
  if (row < 1 || row > data.rowCount()) return;
  auto& cells = data.rows[row - 1];
  for (size_t j = 0; j < clipboard.size() && j < cells.size(); ++j)
    cells[j] = clipboard[j];
}

} // namespace tess

namespace tess {

std::string followRowOps(const ListSchema& follower, Variant variant,
                         const std::filesystem::path& path, const std::vector<RowOp>& ops,
                         int capacity) {
  if (ops.empty() || follower.grids.empty()) return {};
  ListReadResult read = readListFile(path, follower.sectionNames(), follower.rowElement);
  if (!read.exists) return {};
  if (!read.ok()) return read.error;
  ListFile file = std::move(read.file);
  file.root = follower.root;
  if (file.sections.empty()) file.sections.emplace_back();
  auto& rows = file.sections[0].rows;
  ListRow fresh;
  for (const ColumnDef& c : follower.grids[0].columns)
    fresh.attributes.emplace_back(c.attribute, c.missingDefault);
  for (const RowOp& op : ops) {
    const size_t at = static_cast<size_t>(op.row - 1);
    if (op.row < 1) continue;
    if (op.kind == RowOp::Insert) {
      if (at <= rows.size()) rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), fresh);
    } else if (at < rows.size()) {
      rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // Trimmed after each edit, as the grid drops its last row on each insert. With capacity 3 and
    // rows A, B, C, inserting at 1 and then deleting 1 leaves A, B; trimming only at the end would
    // bring C back.
    if (capacity >= 0 && rows.size() > static_cast<size_t>(capacity))
      rows.resize(static_cast<size_t>(capacity));
  }
  std::string error;
  if (!writeListFile(path, file, follower.version(variant), &error, follower.rowElement))
    return error.empty() ? msg::fileCannotBeWritten(pathText(path)) : error;
  return {};
}

} // namespace tess
