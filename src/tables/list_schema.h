#pragma once
// List-file schemas as data: one row per column (caption entry, editor kind, attribute, width,
// hidden rule, default when missing), one entry per grid (section, capacity, key column) and one
// per file (root, row element, version list, check). One reader and one writer serve every table.

#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "params/par_gen_file.h"
#include "shell/language.h"
#include "shell/variant_registry.h"
#include "tables/list_file.h"

namespace tess {

class ListDocument;

enum class EditorKind { Text, List, EditableList, CheckBox };

// What a rule may look at besides the cells: the product and the general parameters.
struct TableEnv {
  Variant variant = 0;
  ParGenFile parGen;
};

struct GridData;
struct RowOp;
class GridCells;

// The number range the OK check holds a cell to, read as the grid reads numbers (a blank cell
// reads as -1), and the language entry of its message; entry -1: no range of its own.
struct CellRange {
  long long min = 0;
  long long max = 0;
  int entry = -1;
  bool showsMax = false; // the message ends with the top ("... between 1 and " + max)
};

struct ColumnDef {
  int captionEntry = -1; // column header
  EditorKind editor = EditorKind::Text;
  std::string attribute;
  int width = 80;     // pixels
  int maxLength = 0;  // text and editable list; 0 = no limit
  int hintEntry = -1; // header hint, -1 none
  // Drop-down items: fixed texts as stored in the file, or language entries, or computed.
  std::vector<std::string> items;
  std::vector<int> itemEntries;
  std::vector<std::string> (*itemsRule)(const TableEnv&) = nullptr;
  // Loading: a missing attribute gives this default when `optional`, else stops the loading.
  bool optional = false;
  std::string missingDefault;
  std::string preset; // cell text before loading ("Y" for an Enable box)
  // Hidden in these variants, or when the rule says so. Hidden cells are kept and saved.
  std::vector<Variant> hiddenIn;
  bool (*hiddenRule)(const TableEnv&) = nullptr;
  // The file holds the attribute only in these variants (empty: always).
  std::vector<Variant> storedIn;
  // Shown only: the grid offers no editor and no check box for it.
  bool readOnly = false;
  CellRange range; // set with setRange
};

struct GridDef {
  std::string objectName;                     // "sga", "ACG_Modbus_Read"
  std::string section;                        // section element; empty: rows under the root
  int pageCaptionEntry = -1;                  // tab caption when the dialog has two grids
  int rows = 0;                               // capacity: data rows 1..rows
  int (*rowsRule)(const TableEnv&) = nullptr; // capacity computed from the environment
  int keyColumn = 1; // data column (1-based) whose empty cell ends the table: set by setKey
  bool keyTrimmed = false;
  bool noKey = false;             // every row is saved (restart, DMX)
  int numberCaptionEntry = -1;    // header of the fixed column 0
  int rowPrefixEntry = -1;        // "Error row " text that heads the check's row messages
  std::vector<ColumnDef> columns; // data columns 1..n
  // Row tools offered on this grid.
  bool insertDelete = true;
  bool copyPaste = false;
  bool csvExport = false;
  bool firstEnableOnInsert = false; // new rows get "Y" in column 1
  // The page is not shown, not loaded and saved as an empty section in these variants.
  std::vector<Variant> pageHiddenIn;
  // Text of the fixed column 0 for a row; default the row number (1-based).
  std::string (*rowLabel)(const GridData& data, int row) = nullptr;
  // A rule for files of an older layout: adjusts a loaded row's cells from the file's attributes.
  void (*adaptRow)(const ListRow& fileRow, std::vector<std::string>& cells) = nullptr;

  int columnCount() const { return static_cast<int>(columns.size()); }
  int capacity(const TableEnv& env) const { return rowsRule ? rowsRule(env) : rows; }
  bool hidden(int dataColumn, const TableEnv& env) const; // dataColumn 1-based
  bool pageHidden(const TableEnv& env) const;
};

// The cells of one grid: capacity rows of columnCount texts (data columns only).
struct GridData {
  std::vector<std::vector<std::string>> rows;
  std::string& cell(int row, int column) { return rows[row - 1][column - 1]; } // 1-based
  const std::string& cell(int row, int column) const { return rows[row - 1][column - 1]; }
  int rowCount() const { return static_cast<int>(rows.size()); }
};
using TableData = std::vector<GridData>;

// The cells of one grid as the checks read them: capacity rows of columnCount texts, viewed in a
// dialog's GridData or straight in the bytes of a list file (rows past the file's hold the
// presets), so a whole configuration is checked without copying a cell.
class GridCells {
public:
  GridCells() = default;
  GridCells(const GridData& data); // views of its texts; the data must outlive the cells
  std::string_view cell(int row, int column) const { // 1-based
    const auto r = static_cast<std::size_t>(row - 1);
    const auto c = static_cast<std::size_t>(column - 1);
    return r < m_filled ? m_cells[r * m_columns + c] : m_preset[c];
  }
  int rowCount() const { return m_rows; }

  // `cells` holds the first rows (columns each), `preset` the cells of every later row.
  GridCells(std::vector<std::string_view> cells, std::vector<std::string_view> preset,
            std::size_t columns, int rows);

private:
  std::vector<std::string_view> m_cells; // m_filled rows of m_columns
  std::vector<std::string_view> m_preset;
  std::size_t m_columns = 0;
  std::size_t m_filled = 0;
  int m_rows = 0;
};

// The grids of a table as the checks read them.
struct TableCells {
  TableCells() = default;
  TableCells(const TableData& data); // views of its texts; the data must outlive the cells
  std::vector<GridCells> grids;
  std::deque<std::string> owned; // cells a rule rewrote while loading (stable addresses)
  std::size_t size() const { return grids.size(); }
  bool empty() const { return grids.empty(); }
  const GridCells& operator[](std::size_t grid) const { return grids[grid]; }
};

struct CheckContext {
  const LanguageTable& lang;
  const TableEnv& env;
};

// Language entries of a dialog's own controls.
struct DialogTexts {
  int caption = -1;     // window caption
  int description = -1; // L_SW_Desc
  int ok = -1;
  int cancel = -1;
  int insertRow = -1;
  int deleteRow = -1;
  int deleteQuestion = -1; // "Are you sure to delete the Row number "
  int copyRow = -1;
  int pasteRow = -1;
  int exportCsv = -1;
};

// A button that sets one column of every row of the visible grid ("Select All", "Clear All").
struct FillButton {
  const char* objectName;
  int captionEntry;
  int column; // data column, 1-based
  const char* value;
};

struct VersionEntry {
  Variant variant;
  const char* version;
};

struct ListSchema {
  std::string dialogName; // "TFCAN_Rec_Frames"
  ProjectFile file;
  std::string root;
  std::string rowElement = "row";
  std::vector<GridDef> grids;
  std::vector<VersionEntry> versions;
  std::string otherVersion;      // for a variant the list does not name
  std::vector<Variant> variants; // products that use the dialog
  DialogTexts texts;
  std::vector<FillButton> fillButtons;
  int clientWidth = 700;
  // The dialog's OK check: the first failure message, empty when every row passes.
  std::string (*check)(const CheckContext&, const TableCells&) = nullptr;
  // A file whose rows belong one to one, by position, to the rows of grid 0 (the frame mapping).
  bool hasFollower = false;
  ProjectFile follower = ProjectFile::ParGen;
  // How a follower of another shape than a list-file table (nested per row) follows the edits.
  std::string (*followRows)(Variant variant, const std::filesystem::path& path,
                            const std::vector<RowOp>& ops, int capacity) = nullptr;

  std::string version(Variant variant) const;
  std::vector<std::string> sectionNames() const;
};

// The table with every data cell empty, or preset where the column says so.
TableData emptyTable(const ListSchema& schema, const TableEnv& env);

// The data column (1-based) of an attribute. Checks and readers resolve the columns they read
// once per schema by name, so a column added to a grid moves no reader; a name the grid does not
// have is a fault of the program (std::logic_error).
int columnOf(const GridDef& grid, std::string_view attribute);
// Names the grid's key column (by default its first): call after the columns are set.
void setKey(GridDef& grid, std::string_view attribute);

// Sets the range of a column, by attribute, after the columns are set.
void setRange(GridDef& grid, std::string_view attribute, CellRange range);
// The row message of a cell outside its column's range; empty when the cell is within it.
std::string rangeFailure(const LanguageTable& lang, const GridDef& grid, int column,
                         const GridCells& cells, int row);

// Index (1-based) of the first row whose key cell is empty; rowCount+1 when there is none.
int tableEnd(const GridDef& grid, const GridData& data);
int tableEnd(const GridDef& grid, const GridCells& cells);

struct LoadResult {
  bool exists = false;
  std::string error; // not empty: the loading stopped; the rows read until then stay
  bool ok() const { return error.empty(); }
};

// FormShow's loading: fills `data` (from emptyTable) from the file. A missing file leaves it.
LoadResult loadTable(const ListSchema& schema, const TableEnv& env,
                     const std::filesystem::path& path, TableData& data);
// The same on a file already read.
std::string fillTable(const ListSchema& schema, const TableEnv& env, const ListFile& file,
                      const std::string& fileLabel, TableData& data);

// The same on a document read for lookups (the compiler's reading of the file).
std::string fillTable(const ListSchema& schema, const TableEnv& env, const ListDocument& file,
                      const std::string& fileLabel, TableData& data);
// The same as cells viewing the document's bytes (the configuration checks): the table as the
// dialog would fill it from the file, without copying a cell.
std::string fillCells(const ListSchema& schema, const TableEnv& env, const ListDocument& file,
                      const std::string& fileLabel, TableCells& cells);
// The rows as the OK handler saves them: up to the end of each table, every attribute.
ListFile tableListFile(const ListSchema& schema, const TableEnv& env, const TableData& data);
bool saveTable(const ListSchema& schema, const TableEnv& env, const std::filesystem::path& path,
               const TableData& data, std::string* error = nullptr);

// The drop-down items of a column, texts resolved.
std::vector<std::string> columnItems(const ColumnDef& column, const TableEnv& env,
                                     const LanguageTable& lang);

} // namespace tess
