#pragma once
// Paints a data-array area as rows of byte cells with QPainter: the window's view and the
// report's PDF picture draw through here.

#include <QImage>
#include <QPainter>

#include "datamap/map_drawing.h"

namespace tess {

// Paints the cells (with the row labels) from the painter's origin; `selected` gets a frame.
void paintMapCells(QPainter& painter, const std::vector<MapCell>& cells, const MapGeometry& g,
                   long long selected = -1);
// The area as a picture, `scale` times the geometry's pixels.
QImage mapPicture(const MapArea& area, const MapGeometry& g = {}, int scale = 2);

} // namespace tess
