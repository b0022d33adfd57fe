/*
 * Describes the DMX default values as a one-grid list schema and checks edited cells against it.
 * The grid's row count comes from a rule that reads the project's channel number, so inserting and
 * deleting rows is switched off. The check takes its column and limits from the schema, so a new
 * range is set in makeSchema alone.
 */
#include "tables/dmx_default.h"

#include <algorithm>

#include "tables/table_text.h"

namespace tess {

namespace {

constexpr int kChannels = 512; // the device's table holds one byte per channel

ListSchema makeSchema() {
  ListSchema s;
  s.dialogName = "TFDMXDefVal";
  s.file = ProjectFile::DmxDefaultValues;
  s.root = "DMX_Default_Values";
  s.rowElement = "Row";
  s.versions = {{22, "1.002"}, {29, "1.000"}};
  s.variants = {22, 29};
  s.texts = {.caption = 941, .description = 942, .ok = 943, .cancel = 944};
  s.clientWidth = 420;
  GridDef g;
  g.objectName = "ACG_DMX_Def_Val";
  g.rowsRule = dmxChannelCount;
  g.noKey = true;
  g.insertDelete = false;
  g.numberCaptionEntry = 945;
  ColumnDef value;
  value.captionEntry = 946;
  value.attribute = "Default_Value";
  value.width = 100;
  value.optional = true;
  value.missingDefault = "0";
  value.preset = "0";
  ColumnDef mnemonic;
  mnemonic.captionEntry = 947;
  mnemonic.attribute = "Mnemonic";
  mnemonic.width = 200;
  mnemonic.optional = true;
  g.columns = {value, mnemonic};
  g.rowPrefixEntry = 948;
  setRange(g, "Default_Value", {0, 255, 949});
  s.grids = {g};
  s.check = checkDmxDefault;
  return s;
}

} // namespace

int dmxChannelCount(const TableEnv& env) {
  // A file that is missing or not well-formed gives the full 512; otherwise the number is clamped,
  // so 0 becomes 1 and 600 becomes 512.
  if (!env.parGen.exists || !env.parGen.wellFormed) return kChannels;
  // More channels than the device's table holds could never reach it.
  return static_cast<int>(
      std::clamp<long long>(env.parGen.integer("PROFINET_NB_IN", kChannels), 1, kChannels));
}

const ListSchema& dmxDefaultSchema() {
  static const ListSchema schema = makeSchema();
  return schema;
}

std::string checkDmxDefault(const CheckContext& context, const TableCells& data) {
  if (data.empty()) return {};
  const GridCells& grid = data[0];
  static const GridDef& def = dmxDefaultSchema().grids[0];
  static const int kValue = columnOf(def, "Default_Value");
  // Rows count from 1, and the first value outside 0 to 255 ends the check with its message.
  for (int r = 1; r <= grid.rowCount(); ++r)
    if (std::string m = rangeFailure(context.lang, def, kValue, grid, r); !m.empty()) return m;
  return {};
}

} // namespace tess
