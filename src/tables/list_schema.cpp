/*
 * Converts between list files and grids of text cells, steered by a schema rather than by code for
 * each table. Loading starts from emptyTable, which fixes each grid's row count and presets;
 * loadTable then reads the file and lets fillTable overwrite cells row by row. fillCells goes from
 * a parsed document to string views instead and brings its own presets. Saving runs the other way:
 * tableListFile cuts each grid at tableEnd, and saveTable writes the result with the variant's
 * version. Schema grids and table data are paired by index, so both must keep the same order.
 */
#include "tables/list_schema.h"

#include <stdexcept>

#include "tables/list_document.h"

#include <algorithm>

#include "shell/file_util.h"
#include "shell/text_util.h"
#include "tables/messages.h"
#include "tables/table_text.h"

namespace tess {

namespace {

bool contains(const std::vector<Variant>& set, Variant v) {
  return std::find(set.begin(), set.end(), v) != set.end();
}

// Loading and saving both ask this, and they must agree: a column that is written but not read
// would lose its value, and one that is read but not written would stop the next load unless it is
// optional.
bool stored(const ColumnDef& column, Variant variant) {
  return column.storedIn.empty() || contains(column.storedIn, variant);
}

// Gives one cell per column in column order. The fill functions index a row by column number and
// rely on this width.
std::vector<std::string> presetRow(const GridDef& grid) {
  std::vector<std::string> row;
  row.reserve(grid.columns.size());
  for (const ColumnDef& c : grid.columns)
    row.push_back(c.preset);
  return row;
}

} // namespace

// The column is 1-based and at() checks it: 0 wraps to a huge index and throws std::out_of_range.
// The rule runs only when the variant list has not already hidden the column.
bool GridDef::hidden(int dataColumn, const TableEnv& env) const {
  const ColumnDef& c = columns.at(static_cast<size_t>(dataColumn - 1));
  return contains(c.hiddenIn, env.variant) || (c.hiddenRule && c.hiddenRule(env));
}

bool GridDef::pageHidden(const TableEnv& env) const { return contains(pageHiddenIn, env.variant); }

// The first entry for the variant wins, then otherVersion, then the version in the variant
// registry. A variant found in none of them gives an empty text.
std::string ListSchema::version(Variant variant) const {
  for (const VersionEntry& e : versions)
    if (e.variant == variant) return e.version;
  if (!otherVersion.empty()) return otherVersion;
  const VariantInfo* info = findVariant(variant);
  return info ? info->version : std::string();
}

// Grids whose rows stand directly under the root add no name. When no grid has a section the list
// is empty, which readListFile takes as the request to read the root's own rows.
std::vector<std::string> ListSchema::sectionNames() const {
  std::vector<std::string> names;
  for (const GridDef& g : grids)
    if (!g.section.empty()) names.push_back(g.section);
  return names;
}

TableData emptyTable(const ListSchema& schema, const TableEnv& env) {
  TableData data;
  for (const GridDef& g : schema.grids) {
    GridData gd;
    // A rowsRule may compute a negative count; without the clamp the cast to size_t would turn it
    // into an enormous one.
    gd.rows.assign(static_cast<size_t>(std::max(0, g.capacity(env))), presetRow(g));
    data.push_back(std::move(gd));
  }
  return data;
}

// Returns the first match, counted from 1, so the attribute of columns[2] gives 3. Subtract 1
// before indexing the vector.
int columnOf(const GridDef& grid, std::string_view attribute) {
  for (std::size_t i = 0; i < grid.columns.size(); ++i)
    if (grid.columns[i].attribute == attribute) return static_cast<int>(i + 1);
  throw std::logic_error("grid " + grid.objectName + " has no column " + std::string(attribute));
}

void setKey(GridDef& grid, std::string_view attribute) {
  grid.keyColumn = columnOf(grid, attribute);
}

void setRange(GridDef& grid, std::string_view attribute, CellRange range) {
  grid.columns[static_cast<std::size_t>(columnOf(grid, attribute) - 1)].range = range;
}

// The limits are inclusive: with 1 to 100, "100" passes and "101" fails, and showsMax appends
// "100" to the text. A blank cell reads as -1, so it passes only where the range includes -1.
// Entry -1 is not tested here, so call this for columns that were given a range.
std::string rangeFailure(const LanguageTable& lang, const GridDef& grid, int column,
                         const GridCells& cells, int row) {
  const CellRange& range = grid.columns[static_cast<std::size_t>(column - 1)].range;
  const long long value = cellInt(cells.cell(row, column), -1);
  if (value >= range.min && value <= range.max) return {};
  std::string text = lang[range.entry];
  if (range.showsMax) text += std::to_string(range.max);
  return rowMessage(lang[grid.rowPrefixEntry], row, text, column);
}

// The first row sets the width for the whole grid: shorter rows are padded with empty views, and
// cells beyond that width are left out. Each row counts as filled, so rows within the grid do not
// fall back to the preset.
GridCells::GridCells(const GridData& data) : m_rows(data.rowCount()) {
  m_columns = data.rows.empty() ? 0 : data.rows.front().size();
  m_filled = data.rows.size();
  m_cells.reserve(m_filled * m_columns);
  for (const std::vector<std::string>& row : data.rows)
    for (std::size_t c = 0; c < m_columns; ++c)
      m_cells.emplace_back(c < row.size() ? std::string_view(row[c]) : std::string_view());
  m_preset.assign(m_columns, std::string_view());
}

// The filled count is taken from m_cells because the parameter has been moved from by then; this
// relies on m_cells being declared before m_filled. Six cells in 3 columns make 2 filled rows, and
// with 10 rows in all, rows 3 to 10 read the preset. Zero columns must not reach the division.
GridCells::GridCells(std::vector<std::string_view> cells, std::vector<std::string_view> preset,
                     std::size_t columns, int rows)
    : m_cells(std::move(cells)), m_preset(std::move(preset)), m_columns(columns),
      m_filled(columns == 0 ? 0 : m_cells.size() / columns), m_rows(rows) {}

TableCells::TableCells(const TableData& data) {
  grids.reserve(data.size());
  for (const GridData& gd : data)
    grids.emplace_back(gd);
}

// With the keys "a", "b", "", "d" the result is 3: rows 1 and 2 belong to the table and row 4 does
// not, although it has a key. Loop with r < tableEnd. With keyTrimmed a key that trims to nothing
// ends the table too.
int tableEnd(const GridDef& grid, const GridCells& cells) {
  if (grid.noKey) return cells.rowCount() + 1;
  for (int r = 1; r <= cells.rowCount(); ++r) {
    const std::string_view key = cells.cell(r, grid.keyColumn);
    if (grid.keyTrimmed ? trim(key).empty() : key.empty()) return r;
  }
  return cells.rowCount() + 1;
}

// Must follow the same rule as the overload for GridCells, or the rows seen through views would
// differ from the rows tableListFile saves.
int tableEnd(const GridDef& grid, const GridData& data) {
  if (grid.noKey) return data.rowCount() + 1;
  for (int r = 1; r <= data.rowCount(); ++r) {
    const std::string& key = data.cell(r, grid.keyColumn);
    if (grid.keyTrimmed ? trim(key).empty() : key.empty()) return r;
  }
  return data.rowCount() + 1;
}

// Stops at the first fault and returns its message. Rows and grids filled before it stay filled;
// later ones keep what they held.
std::string fillTable(const ListSchema& schema, const TableEnv& env, const ListFile& file,
                      const std::string& fileLabel, TableData& data) {
  for (size_t gi = 0; gi < schema.grids.size() && gi < data.size(); ++gi) {
    const GridDef& grid = schema.grids[gi];
    GridData& gd = data[gi];
    const ListSection* section = file.section(grid.section);
    // An absent section is not a fault: the grid keeps its presets.
    if (!section || grid.pageHidden(env)) continue;
    const size_t n = std::min(section->rows.size(), gd.rows.size());
    for (size_t i = 0; i < n; ++i) {
      const ListRow& row = section->rows[i];
      // The row is built in a copy and stored only when complete, so a row that lacks a required
      // attribute leaves its old cells untouched.
      std::vector<std::string> cells = gd.rows[i];
      for (size_t c = 0; c < grid.columns.size(); ++c) {
        const ColumnDef& col = grid.columns[c];
        if (!stored(col, env.variant)) continue;
        if (const std::string* v = row.find(col.attribute)) {
          cells[c] = *v;
        } else if (col.optional) {
          cells[c] = col.missingDefault;
        } else {
          std::string where = grid.section.empty() ? "" : " of <" + grid.section + ">";
          return msg::rowHasNoAttribute(fileLabel, i + 1, where, col.attribute);
        }
      }
      // Runs after defaults are filled in, and gets the file's own attributes too, so a rule can
      // use names that have no column.
      if (grid.adaptRow) grid.adaptRow(row, cells);
      gd.rows[i] = std::move(cells);
    }
    // More rows than the table holds are reported, never cut silently; where the configuration
    // sets the row count (channels in use), the rows past it are its choice and stay unread.
    const size_t inFile = std::max(section->rows.size(), section->rowsInFile);
    if (!grid.rowsRule && inFile > gd.rows.size()) {
      std::string where = grid.section.empty() ? "" : " in <" + grid.section + ">";
      return msg::tooManyRows(fileLabel, inFile, where, gd.rows.size());
    }
  }
  return {};
}

std::string fillTable(const ListSchema& schema, const TableEnv& env, const ListDocument& file,
                      const std::string& fileLabel, TableData& data) {
  for (size_t gi = 0; gi < schema.grids.size() && gi < data.size(); ++gi) {
    const GridDef& grid = schema.grids[gi];
    GridData& gd = data[gi];
    if (grid.pageHidden(env)) continue;
    const auto rows = file.rows(grid.section);
    const size_t n = std::min(rows.size(), gd.rows.size());
    for (size_t i = 0; i < n; ++i) {
      const ListDocument::Row& row = rows[i];
      // Cells are overwritten in place, unlike in the ListFile overload: when a required attribute
      // is missing, the cells to its left already hold the file's values.
      std::vector<std::string>& cells = gd.rows[i];
      for (size_t c = 0; c < grid.columns.size(); ++c) {
        const ColumnDef& col = grid.columns[c];
        if (!stored(col, env.variant)) continue;
        if (const std::string_view* v = row.find(col.attribute)) {
          cells[c].assign(v->data(), v->size());
        } else if (col.optional) {
          cells[c] = col.missingDefault;
        } else {
          std::string where = grid.section.empty() ? "" : " of <" + grid.section + ">";
          return msg::rowHasNoAttribute(fileLabel, i + 1, where, col.attribute);
        }
      }
      // The rule takes a ListRow of owned strings, so the row's views are copied, but only for
      // grids that have a rule.
      if (grid.adaptRow) {
        ListRow fileRow;
        for (const SimpleXmlAttribute& a : row.attributes)
          fileRow.attributes.emplace_back(std::string(a.name), std::string(a.value));
        grid.adaptRow(fileRow, cells);
      }
    }
    if (!grid.rowsRule && rows.size() > gd.rows.size()) {
      std::string where = grid.section.empty() ? "" : " in <" + grid.section + ">";
      return msg::tooManyRows(fileLabel, rows.size(), where, gd.rows.size());
    }
  }
  return {};
}

// The cells view the document's text, the schema's presets and defaults, and out.owned, so
// document and schema must outlive `out`. Even after a fault each schema grid gets its entry,
// which keeps grid indexes valid for the checks.
std::string fillCells(const ListSchema& schema, const TableEnv& env, const ListDocument& file,
                      const std::string& fileLabel, TableCells& out) {
  out.grids.clear();
  out.owned.clear();
  out.grids.reserve(schema.grids.size());
  std::string error;
  for (const GridDef& grid : schema.grids) {
    const std::size_t columns = grid.columns.size();
    const int capacity = std::max(0, grid.capacity(env));
    std::vector<std::string_view> preset;
    preset.reserve(columns);
    for (const ColumnDef& col : grid.columns)
      preset.emplace_back(col.preset);
    // After a fault the later grids keep their presets, as the dialog's loading leaves them.
    const auto rows = !error.empty() || grid.pageHidden(env) ? std::span<const ListDocument::Row>()
                                                             : file.rows(grid.section);
    const std::size_t n = std::min(rows.size(), static_cast<std::size_t>(capacity));
    std::vector<std::string_view> cells;
    cells.reserve(n * columns);
    // Where each column's attribute stands in a row (its first of that name), found once for
    // every run of rows that share a layout.
    constexpr std::ptrdiff_t kNotStored = -2, kMissing = -1;
    // Holds an attribute index from 0 up, or one of the two negative marks: kNotStored takes the
    // preset, kMissing takes the default or raises the fault.
    std::vector<std::ptrdiff_t> where(columns, kMissing);
    std::uint64_t mappedLayout = 0;
    for (std::size_t i = 0; i < n && error.empty(); ++i) {
      const ListDocument::Row& row = rows[i];
      // Layout 0 identifies no shared layout, so such a row is mapped afresh. For the layouts 5,
      // 5, 0, 7 the search runs for rows 1, 3 and 4, and row 2 reuses the first map.
      if (row.layout == 0 || row.layout != mappedLayout) {
        for (std::size_t c = 0; c < columns; ++c) {
          where[c] = stored(grid.columns[c], env.variant) ? kMissing : kNotStored;
          for (std::size_t a = 0; where[c] == kMissing && a < row.attributes.size(); ++a)
            if (row.attributes[a].name == grid.columns[c].attribute)
              where[c] = static_cast<std::ptrdiff_t>(a);
        }
        mappedLayout = row.layout;
      }
      const std::size_t first = cells.size();
      for (std::size_t c = 0; c < columns; ++c) {
        const ColumnDef& col = grid.columns[c];
        if (where[c] >= 0) {
          cells.emplace_back(row.attributes[static_cast<std::size_t>(where[c])].value);
        } else if (where[c] == kNotStored) {
          cells.emplace_back(col.preset);
        } else if (col.optional) {
          cells.emplace_back(col.missingDefault);
        } else {
          std::string where = grid.section.empty() ? "" : " of <" + grid.section + ">";
          // The fault must still leave a full row, because GridCells divides the cell count by the
          // columns to find its filled rows. With 4 columns and the third missing, two cells come
          // from the file and two from the presets. The message then ends the row loop.
          error = "The file " + fileLabel + " cannot be loaded: row " + std::to_string(i + 1) +
                  where + " has no attribute \"" + col.attribute + "\". The loading stopped there.";
          // The cells read before the fault stay; the rest of the row keeps its presets.
          for (std::size_t rest = c; rest < columns; ++rest)
            cells.emplace_back(grid.columns[rest].preset);
          break;
        }
      }
      if (error.empty() && grid.adaptRow) {
        ListRow fileRow;
        for (const SimpleXmlAttribute& a : row.attributes)
          fileRow.attributes.emplace_back(std::string(a.name), std::string(a.value));
        std::vector<std::string> adapted(cells.begin() + static_cast<std::ptrdiff_t>(first),
                                         cells.end());
        grid.adaptRow(fileRow, adapted);
        // Each rewritten text moves into the deque, whose growth at the end leaves earlier strings
        // in place, so views taken before stay valid. The rule must leave at least `columns` cells
        // in the row.
        for (std::size_t c = 0; c < columns; ++c)
          cells[first + c] = out.owned.emplace_back(std::move(adapted[c]));
      }
    }
    // Rows from n + 1 up to the capacity have no cells of their own and read the preset.
    out.grids.emplace_back(std::move(cells), std::move(preset), columns, capacity);
    if (error.empty() && !grid.rowsRule && rows.size() > static_cast<std::size_t>(capacity)) {
      std::string where = grid.section.empty() ? "" : " in <" + grid.section + ">";
      error = "The file " + fileLabel + " holds " + std::to_string(rows.size()) + " rows" + where +
              "; the table holds " + std::to_string(capacity) + ". The loading stopped after row " +
              std::to_string(capacity) + ".";
    }
  }
  return error;
}

LoadResult loadTable(const ListSchema& schema, const TableEnv& env,
                     const std::filesystem::path& path, TableData& data) {
  LoadResult result;
  // Rows past the largest page are counted for the report, not kept.
  size_t keep = 0;
  for (const GridData& gd : data)
    keep = std::max(keep, gd.rows.size());
  const ListReadResult read =
      readListFile(path, schema.sectionNames(), schema.rowElement, keep + 1);
  result.exists = read.exists;
  // A missing file is no error: `exists` stays false and the data keeps its presets.
  if (!read.exists) return result;
  // Filling runs even after a parse error, so the complete rows before the fault reach the grids.
  // The read error is then reported in preference to the fill error, which may be a mere
  // consequence of it.
  const std::string fillError = fillTable(schema, env, read.file, pathText(path), data);
  result.error = read.ok() ? fillError : read.error;
  return result;
}

// Adds a section for each grid, even when its page is hidden or has no data, so the section then
// comes out empty. Rows from the first empty key on are dropped, and columns not stored in this
// variant are left out.
ListFile tableListFile(const ListSchema& schema, const TableEnv& env, const TableData& data) {
  ListFile file;
  file.root = schema.root;
  for (size_t gi = 0; gi < schema.grids.size(); ++gi) {
    const GridDef& grid = schema.grids[gi];
    ListSection section;
    section.name = grid.section;
    if (gi < data.size() && !grid.pageHidden(env)) {
      const GridData& gd = data[gi];
      const int end = tableEnd(grid, gd);
      section.rows.reserve(static_cast<size_t>(end - 1));
      for (int r = 1; r < end; ++r) {
        ListRow row;
        row.attributes.reserve(grid.columns.size());
        for (size_t c = 0; c < grid.columns.size(); ++c)
          if (stored(grid.columns[c], env.variant))
            row.attributes.emplace_back(grid.columns[c].attribute, gd.rows[r - 1][c]);
        section.rows.push_back(std::move(row));
      }
    }
    file.sections.push_back(std::move(section));
  }
  return file;
}

// Does not run the schema's check; a caller that wants one must do so first.
bool saveTable(const ListSchema& schema, const TableEnv& env, const std::filesystem::path& path,
               const TableData& data, std::string* error) {
  return writeListFile(path, tableListFile(schema, env, data), schema.version(env.variant), error,
                       schema.rowElement);
}

// The sources are not merged: a rule wins even if it returns nothing, then the language entries,
// then the fixed texts.
std::vector<std::string> columnItems(const ColumnDef& column, const TableEnv& env,
                                     const LanguageTable& lang) {
  if (column.itemsRule) return column.itemsRule(env);
  if (!column.itemEntries.empty()) {
    std::vector<std::string> items;
    for (int e : column.itemEntries)
      items.push_back(lang[e]);
    return items;
  }
  return column.items;
}

} // namespace tess
