/*
 * Turns byte numbers into cell positions and back, picks the table colours and writes an area as
 * SVG text. The SVG builder takes one cell per byte, places it by the geometry and gives used
 * cells a title built from the area's ranges. Hit testing reverses the same layout, so both must
 * change together.
 */
#include "datamap/map_drawing.h"

#include <algorithm>

#include "shell/text_util.h"

namespace tess {

long long MapGeometry::cellAt(int x, int y, long long cells) const {
  // Points left of or above the cells are refused before dividing, because integer division rounds
  // towards zero and would put y -5 into row 0.
  if (x < labelWidth || y < 0 || x >= width()) return -1;
  // With the default geometry the point (100, 30) is row 2, column 56 / 18 = 3, so byte 67.
  const long long byte =
      static_cast<long long>(y / cellHeight) * perRow + (x - labelWidth) / cellWidth;
  // The last row may be partly filled; the places after its last byte count as outside.
  return byte < cells ? byte : -1;
}

const char* mapTableColour(int table) {
  // Distinct, light enough for black text, none of them red.
  static constexpr const char* kPalette[] = {"#4e79a7", "#f28e2b", "#59a14f", "#b07aa1",
                                             "#76b7b2", "#edc948", "#9c755f", "#bab0ac",
                                             "#86bcb6", "#f1ce63", "#a0cbe8", "#8cd17d"};
  constexpr int count = static_cast<int>(std::size(kPalette));
  return table < 0 ? kMapUnusedColour : kPalette[table % count];
}

std::string dataMapSvg(const MapArea& area, const MapGeometry& g) {
  const std::vector<MapCell> cells = mapCells(area);
  const long long n = static_cast<long long>(cells.size());
  const int height = std::max(g.height(n), g.cellHeight);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    std::to_string(g.width()) + "\" height=\"" + std::to_string(height) +
                    "\" font-family=\"sans-serif\" font-size=\"9\">";
  for (int r = 0; r < g.rows(n); ++r)
    svg += "<text x=\"2\" y=\"" + std::to_string(r * g.cellHeight + g.cellHeight - 3) + "\">" +
           std::to_string(static_cast<long long>(r) * g.perRow) + "</text>";
  for (long long b = 0; b < n; ++b) {
    const MapCell& c = cells[static_cast<std::size_t>(b)];
    const int x = g.labelWidth + static_cast<int>(b % g.perRow) * g.cellWidth;
    const int y = static_cast<int>(b / g.perRow) * g.cellHeight;
    svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
           std::to_string(g.cellWidth - 1) + "\" height=\"" + std::to_string(g.cellHeight - 1) +
           "\" fill=\"" + (c.overlap ? kMapOverlapColour : mapTableColour(c.table)) + "\"";
    // A byte without a source has no title, so its element is closed at once.
    if (c.source < 0) {
      svg += "/>";
      continue;
    }
    // The byte's sources as its hover text.
    std::string title = "byte " + std::to_string(b);
    // A range's end is exclusive: start 4 with length 2 names bytes 4 and 5. In an overlap several
    // ranges match, and each adds a line.
    for (const MapRange& u : area.used)
      if (u.start <= b && b < u.start + u.length) title += "\n" + u.source;
    svg += "><title>" + xmlText(title) + "</title></rect>";
  }
  return svg + "</svg>";
}

} // namespace tess
