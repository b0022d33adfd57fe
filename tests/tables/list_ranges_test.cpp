// The number ranges of the list tables, walked as the table they are: every ranged column of every
// grid, for every product that uses the dialog, at both ends and one beyond each.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "shell/language.h"
#include "tables/list_schema.h"
#include "tables/table_registry.h"
#include "tables/table_text.h"

namespace tess {
namespace {

// A cell every check accepts, by attribute; the type list differs by table.
std::string validCell(const ListSchema& schema, const std::string& attribute) {
  // One value per attribute name serves every table that has a column of that name, so a value
  // changed here must still pass the checks of all of them. Built once and shared by the calls.
  static const std::map<std::string, std::string> kCells = {{"Cob_Id", "256"},
                                                            {"Dimension", "8"},
                                                            {"TimeOut", "100"},
                                                            {"Timer_Send", "100"},
                                                            {"Send_Type", "On Timer"},
                                                            {"RTR", "N"},
                                                            {"DP", "0"},
                                                            {"PGN", "61444"},
                                                            {"SA", "0"},
                                                            {"TP", "N"},
                                                            {"FP", "N"},
                                                            {"TP_Start", "1"},
                                                            {"TP_NByte", "4"},
                                                            {"Priority", "6"},
                                                            {"On_Timer", "N"},
                                                            {"OnRequest", "N"},
                                                            {"On_Request", "N"},
                                                            {"On_Data_Change", "N"},
                                                            {"Index", "0x2000"},
                                                            {"SubIndex", "1"},
                                                            {"NByte", "1"},
                                                            {"Device_ID", "5"},
                                                            {"Poll_Time", "100"},
                                                            {"On_Change", "N"},
                                                            {"COB-ID", "0x181"},
                                                            {"ADD_ID", "N"},
                                                            {"Send_Time", "100"},
                                                            {"EnableSync", "N"},
                                                            {"NumSync", "0"},
                                                            {"NodeID", "5"},
                                                            {"GuardTime", "100"},
                                                            {"LifeTimeFactor", "3"},
                                                            {"ID", "5"},
                                                            {"NB_IN", "8"},
                                                            {"NB_OUT", "8"},
                                                            {"Default_Value", "0"},
                                                            {"Enable", "Y"},
                                                            {"IP_Address", "192.168.0.20"},
                                                            {"Port", "502"},
                                                            {"Slave_ID", "1"},
                                                            {"Address", "100"},
                                                            {"NPoint", "2"},
                                                            {"PollTime", "100"},
                                                            {"MaxError", "3"},
                                                            {"Position", "0"},
                                                            {"Bit", "0"},
                                                            {"Swap", "N"},
                                                            {"Swap_Word", "N"},
                                                            {"Format_SNMP", "Byte"},
                                                            {"Force_F16", "N"},
                                                            {"OnChange", "Y"},
                                                            {"Enable_ReStart", "Y"},
                                                            {"Community_Name", "public"},
                                                            {"NumBits", "16"},
                                                            {"Description", "value"},
                                                            {"Conversion", "None"},
                                                            {"On_Command", "N"},
                                                            {"Time", "1000"},
                                                            {"Mnemonic", "m"}};
  // Decided before the map is consulted, because no single Type passes everywhere: the two CAN
  // frame tables take a frame format, the trap table a data type, and the remaining tables get a
  // Modbus register kind.
  if (attribute == "Type")
    return schema.file == ProjectFile::CanRecFrames || schema.file == ProjectFile::CanSendFrames
               ? "2.0A (11 bits)"
           : schema.file == ProjectFile::SnmpTrap ? "Int"
                                                  : "Holding Register";
  // rfind with position 0 is a prefix test. Address_B followed by anything gives 0, while plain
  // Address does not match and gets 100 from the map.
  if (attribute.rfind("Address_B", 0) == 0) return "0";
  const auto it = kCells.find(attribute);
  // An attribute without an entry is left empty. If a check refuses that, the test stops at its
  // first assertion and shows the check's message, which tells which value to add above.
  return it == kCells.end() ? std::string() : it->second;
}

// Three valid rows in every grid (every row where the grid has no end).
TableData validTable(const ListSchema& schema, const TableEnv& env) {
  // emptyTable sizes the grids for this product, so the row counts used below come from its result
  // and not from a constant.
  TableData data = emptyTable(schema, env);
  for (std::size_t g = 0; g < schema.grids.size(); ++g) {
    const GridDef& grid = schema.grids[g];
    // A grid with a key ends at its first row with an empty key. Three filled rows keep row 2, the
    // one the test alters, inside the table with a good row on either side; the minimum covers
    // grids with fewer than three rows.
    const int rows = grid.noKey ? data[g].rowCount() : std::min(3, data[g].rowCount());
    // Rows and columns count from 1 in cell() but from 0 in grid.columns, hence c - 1. The number
    // added to a description is 100 * g + r: row 2 of the first grid gets value2 and row 2 of the
    // second gets value102, so pages stay distinct for up to 100 rows each.
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= grid.columnCount(); ++c)
        // Trap descriptions must differ from row to row, across both pages.
        data[g].cell(r, c) =
            validCell(schema, grid.columns[c - 1].attribute) +
            (grid.columns[c - 1].attribute == "Description" ? std::to_string(100 * g + r)
                                                            : std::string());
  }
  return data;
}

// Changes one cell at a time in a table known to pass and compares the check's answer with the
// range message of that column. The expected text is built from the schema and the language table,
// so a new ranged column is covered without touching the test, provided validCell knows a good
// value for it.
TEST(ListRanges, EveryRangedColumnHoldsAtBothEnds) {
  const LanguageTable lang;
  // Counts the ranged columns visited. Without the lower bound at the end, a registry or schema
  // that lost its ranges would let the loops run empty and the test pass.
  int ranged = 0;
  for (const ListSchema* schema : tableSchemas()) {
    // A schema may come without a check function; there is nothing to call then.
    if (!schema->check) continue;
    for (Variant variant : schema->variants) {
      TableEnv env;
      env.variant = variant;
      const std::string where = schema->dialogName + " in variant " + std::to_string(variant);
      // The unaltered table has to pass first. Otherwise a message seen later could come from
      // another cell than the probed one, so a failure here ends the whole test.
      ASSERT_EQ(schema->check(CheckContext{lang, env}, validTable(*schema, env)), "") << where;
      for (std::size_t g = 0; g < schema->grids.size(); ++g) {
        const GridDef& grid = schema->grids[g];
        // Pages this product does not show are left out, as the user could not enter a value
        // there.
        if (grid.pageHidden(env)) continue;
        for (int c = 1; c <= grid.columnCount(); ++c) {
          // entry is the number of the range's text in the language table; a negative one marks a
          // column without a range.
          const CellRange& range = grid.columns[c - 1].range;
          if (range.entry < 0) continue;
          // The expected message is the grid's row prefix, the row number 2 and the range's text,
          // followed by the upper limit only when showsMax is set.
          ++ranged;
          // Row 2, so that the message shows the row it is about.
          const std::string own = lang[grid.rowPrefixEntry] + "2" + lang[range.entry] +
                                  (range.showsMax ? std::to_string(range.max) : std::string());
          // A range of 0 to 255, for example, gives the probes 0 and 255, which are inside, and -1
          // and 256, which are not.
          const struct {
            long long value;
            bool inside;
          } probes[] = {
              {range.min, true}, {range.max, true}, {range.min - 1, false}, {range.max + 1, false}};
          for (const auto& probe : probes) {
            // Each probe starts from a fresh table, so the bad value of the previous one cannot
            // cause the message.
            TableData data = validTable(*schema, env);
            data[g].cell(2, c) = std::to_string(probe.value);
            const std::string message = schema->check(CheckContext{lang, env}, data);
            const std::string what = where + ", " + grid.objectName + "." +
                                     grid.columns[c - 1].attribute + " = " +
                                     std::to_string(probe.value);
            // An inside value only has to avoid this column's range message. The check may still
            // object for another reason, for instance because the value clashes with a different
            // cell, so an empty answer is not demanded. An outside value must give exactly this
            // message.
            if (probe.inside)
              EXPECT_NE(message, own) << what;
            else
              EXPECT_EQ(message, own) << what;
          }
        }
      }
    }
  }
  // CAN frames, J1939, NMEA 2000, SDO server and client, PDO, node guarding, DeviceNet, DMX and
  // Modbus columns, each counted once per product that uses its table.
  EXPECT_GT(ranged, 100);
}

} // namespace
} // namespace tess
