#include "tables/list_schema.h"

#include <stdexcept>

#include "tables/list_document.h"

#include <algorithm>

#include "shell/file_util.h"
#include "shell/text_util.h"
#include "tables/messages.h"

namespace tess {

namespace {

bool contains(const std::vector<Variant>& set, Variant v) {
  return std::find(set.begin(), set.end(), v) != set.end();
}

bool stored(const ColumnDef& column, Variant variant) {
  return column.storedIn.empty() || contains(column.storedIn, variant);
}

std::vector<std::string> presetRow(const GridDef& grid) {
  std::vector<std::string> row;
  row.reserve(grid.columns.size());
  for (const ColumnDef& c : grid.columns)
    row.push_back(c.preset);
  return row;
}

} // namespace

bool GridDef::hidden(int dataColumn, const TableEnv& env) const {
  const ColumnDef& c = columns.at(static_cast<size_t>(dataColumn - 1));
  return contains(c.hiddenIn, env.variant) || (c.hiddenRule && c.hiddenRule(env));
}

bool GridDef::pageHidden(const TableEnv& env) const { return contains(pageHiddenIn, env.variant); }

std::string ListSchema::version(Variant variant) const {
  for (const VersionEntry& e : versions)
    if (e.variant == variant) return e.version;
  if (!otherVersion.empty()) return otherVersion;
  const VariantInfo* info = findVariant(variant);
  return info ? info->version : std::string();
}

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
    gd.rows.assign(static_cast<size_t>(std::max(0, g.capacity(env))), presetRow(g));
    data.push_back(std::move(gd));
  }
  return data;
}

int columnOf(const GridDef& grid, std::string_view attribute) {
  for (std::size_t i = 0; i < grid.columns.size(); ++i)
    if (grid.columns[i].attribute == attribute) return static_cast<int>(i + 1);
  throw std::logic_error("grid " + grid.objectName + " has no column " + std::string(attribute));
}

void setKey(GridDef& grid, std::string_view attribute) {
  grid.keyColumn = columnOf(grid, attribute);
}

int tableEnd(const GridDef& grid, const GridData& data) {
  if (grid.noKey) return data.rowCount() + 1;
  for (int r = 1; r <= data.rowCount(); ++r) {
    const std::string& key = data.cell(r, grid.keyColumn);
    if (grid.keyTrimmed ? trim(key).empty() : key.empty()) return r;
  }
  return data.rowCount() + 1;
}

std::string fillTable(const ListSchema& schema, const TableEnv& env, const ListFile& file,
                      const std::string& fileLabel, TableData& data) {
  for (size_t gi = 0; gi < schema.grids.size() && gi < data.size(); ++gi) {
    const GridDef& grid = schema.grids[gi];
    GridData& gd = data[gi];
    const ListSection* section = file.section(grid.section);
    if (!section || grid.pageHidden(env)) continue;
    const size_t n = std::min(section->rows.size(), gd.rows.size());
    for (size_t i = 0; i < n; ++i) {
      const ListRow& row = section->rows[i];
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
  if (!read.exists) return result;
  const std::string fillError = fillTable(schema, env, read.file, pathText(path), data);
  result.error = read.ok() ? fillError : read.error;
  return result;
}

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

bool saveTable(const ListSchema& schema, const TableEnv& env, const std::filesystem::path& path,
               const TableData& data, std::string* error) {
  return writeListFile(path, tableListFile(schema, env, data), schema.version(env.variant), error,
                       schema.rowElement);
}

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
