/*
 * Draws an array's byte cells in three passes: row labels, cell fills, then the frame of the
 * selected byte, so the frame lies on top of the fills. The picture function works the cells out
 * from the area, sizes an image by the same geometry and runs the same passes through a scaled
 * painter.
 */
#include "datamap/io/map_painter.h"

#include <array>

namespace tess {

void paintMapCells(QPainter& p, const std::vector<MapCell>& cells, const MapGeometry& g,
                   long long selected) {
  // Colours parsed once; a repaint of 1440 cells must stay far below a frame.
  static const std::array<QColor, 12> palette = [] {
    std::array<QColor, 12> c;
    for (int i = 0; i < 12; ++i)
      c[static_cast<std::size_t>(i)] = QColor(QString::fromLatin1(mapTableColour(i)));
    return c;
  }();
  static const QColor unused(QString::fromLatin1(kMapUnusedColour));
  static const QColor overlap(QString::fromLatin1(kMapOverlapColour));
  const long long n = static_cast<long long>(cells.size());
  p.setPen(Qt::black);
  QFont font = p.font();
  font.setPixelSize(std::max(7, g.cellHeight - 5));
  p.setFont(font);
  for (int r = 0; r < g.rows(n); ++r)
    p.drawText(QRect(0, r * g.cellHeight, g.labelWidth - 4, g.cellHeight),
               Qt::AlignRight | Qt::AlignVCenter,
               QString::number(static_cast<long long>(r) * g.perRow));
  p.setPen(Qt::NoPen);
  for (long long b = 0; b < n; ++b) {
    const MapCell& c = cells[static_cast<std::size_t>(b)];
    // An overlap hides the table's colour. The test for a negative table comes before the
    // remainder, which would otherwise give a negative index; table 12 takes the colour of table
    // 0.
    const QColor& colour = c.overlap     ? overlap
                           : c.table < 0 ? unused
                                         : palette[static_cast<std::size_t>(c.table % 12)];
    // The missing pixel leaves a line of background between cells. With the default geometry byte
    // 33 lies at x 44 + 18 = 62, y 14.
    p.fillRect(g.labelWidth + static_cast<int>(b % g.perRow) * g.cellWidth,
               static_cast<int>(b / g.perRow) * g.cellHeight, g.cellWidth - 1, g.cellHeight - 1,
               colour);
  }
  if (selected >= 0 && selected < n) {
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(g.labelWidth + static_cast<int>(selected % g.perRow) * g.cellWidth,
               static_cast<int>(selected / g.perRow) * g.cellHeight, g.cellWidth - 1,
               g.cellHeight - 1);
  }
}

QImage mapPicture(const MapArea& area, const MapGeometry& g, int scale) {
  const std::vector<MapCell> cells = mapCells(area);
  // An empty area still gets one row, since a painter cannot draw on an image of height 0.
  const int h = std::max(g.height(static_cast<long long>(cells.size())), g.cellHeight);
  QImage image(g.width() * scale, h * scale, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.scale(scale, scale);
  paintMapCells(p, cells, g);
  return image;
}

} // namespace tess
