#pragma once
// How the data-array map is drawn: rows of byte cells, one colour per source table, red where
// two sources fill one byte. The window, the PDF picture and the SVG picture use these same
// measures and colours.

#include <string>
#include <vector>

#include "datamap/data_map.h"

namespace tess {

struct MapGeometry {
  int perRow = 32;     // byte cells per row
  int cellWidth = 18;  // pixels
  int cellHeight = 14; // pixels
  int labelWidth = 44; // the first byte's number at the left of each row
  int rows(long long cells) const { return static_cast<int>((cells + perRow - 1) / perRow); }
  int width() const { return labelWidth + perRow * cellWidth; }
  int height(long long cells) const { return rows(cells) * cellHeight; }
  // The byte under a point, -1 outside the cells.
  long long cellAt(int x, int y, long long cells) const;
};

// "#rrggbb" of a source table (the palette repeats after twelve tables).
const char* mapTableColour(int table);
inline constexpr const char* kMapUnusedColour = "#eeeeee";
inline constexpr const char* kMapOverlapColour = "#d62728";
inline constexpr const char* kMapGridColour = "#ffffff";

// The area as an SVG picture, each used cell titled with its sources.
std::string dataMapSvg(const MapArea& area, const MapGeometry& geometry = {});

} // namespace tess
