#pragma once
// Export_CSV: the header captions and the rows up to the end of the table, visible columns only,
// every cell followed by ";". A cell holding ";", a double quote or a line break is quoted (quotes
// doubled) so it cannot shift the columns after it.

#include <string>
#include <vector>

#include "tables/list_schema.h"

namespace tess {

// Lines end with CR LF. `captions` and `hidden` run over the data columns (column 1 first).
std::string csvText(const GridDef& grid, const GridData& data,
                    const std::vector<std::string>& captions, const std::vector<bool>& hidden);
// One cell as the export writes it (without the ";").
std::string csvCell(const std::string& text);
// UTF-8 to 8-bit Windows-1252 text; characters it lacks become "?".
std::string toWindows1252(const std::string& utf8);

} // namespace tess
