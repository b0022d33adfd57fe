#pragma once
// One data array drawn as rows of byte cells: hover names a cell's sources, a click or Enter
// opens the source's table, the arrow keys move between cells.

#include <QWidget>

#include "datamap/map_drawing.h"

namespace tess {

class DataMapView : public QWidget {
  Q_OBJECT
public:
  explicit DataMapView(QWidget* parent = nullptr);

  void setArea(const MapArea* area); // kept by the caller while shown
  const MapArea* area() const { return m_area; }
  const std::vector<MapCell>& cells() const { return m_cells; }
  const MapGeometry& geometry() const { return m_geometry; }
  long long current() const { return m_current; }
  void setCurrent(long long byte);
  // The text of a byte: its number and every source touching it.
  QString cellText(long long byte) const;
  QSize sizeHint() const override;

signals:
  void currentChanged(long long byte);
  void cellActivated(long long byte);

protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  const MapArea* m_area = nullptr;
  std::vector<MapCell> m_cells;
  MapGeometry m_geometry;
  long long m_current = -1;
};

} // namespace tess
