#pragma once
// Seeded configurations with values where the rules are: parameters at their bounds and one
// beyond, text that is no number, list rows of every column's choices. Many are refused by the
// checks; tests that need valid ones keep those that compile.

#include <random>
#include <string>

#include "compiler_test_util.h"
#include "params/par_gen_descriptors.h"
#include "params/par_gen_lists.h"
#include "tables/table_registry.h"

namespace tess::test {

// Values chosen where the rules are: each bound and one beyond it, the default, and text that is
// no number.
inline std::string pick(std::mt19937& random, const std::vector<std::string>& choices) {
  return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random)];
}

inline std::string parameterValue(std::mt19937& random, const ParamDescriptor& d) {
  std::vector<std::string> choices = {d.def, d.def, d.def, "-1", "abc", ""};
  if (d.range.present && !d.range.maxFrom)
    for (long long v : {d.range.min, d.range.max, d.range.min - 1, d.range.max + 1})
      choices.push_back(std::to_string(v));
  if (d.list != ParamList::None) choices.push_back(std::to_string(listSize(d.list)));
  if (d.maxLength > 0) choices.push_back(std::string(static_cast<size_t>(d.maxLength) + 1, 'a'));
  return pick(random, choices);
}

inline std::string randomParGen(std::mt19937& random, Variant variant) {
  Elements elements;
  for (const ParamDescriptor* d : descriptorsFor(variant))
    if (d->hasKey() && std::uniform_int_distribution<int>(0, 5)(random) == 0)
      elements.emplace_back(d->element, parameterValue(random, *d));
  return parGenXml(elements);
}

inline std::string cellValue(std::mt19937& random, const ColumnDef& column) {
  std::vector<std::string> choices = {"0", "1", "2", "8", "100", "-1", "255", "256", "65535", "x"};
  for (const std::string& item : column.items)
    choices.push_back(item);
  if (column.editor == EditorKind::CheckBox) choices = {"Y", "N", "Y"};
  return pick(random, choices);
}

inline std::string randomList(std::mt19937& random, const ListSchema& schema) {
  std::vector<ListSectionText> sections;
  for (const GridDef& grid : schema.grids) {
    ListSectionText section{grid.section, {}};
    const int rows = std::uniform_int_distribution<int>(0, 4)(random);
    for (int r = 0; r < rows; ++r) {
      Elements row;
      for (const ColumnDef& column : grid.columns)
        row.emplace_back(column.attribute, cellValue(random, column));
      section.rows.push_back(std::move(row));
    }
    sections.push_back(std::move(section));
  }
  return listXml(schema.root, sections, schema.rowElement);
}

} // namespace tess::test
