/*
 * Shows one array as byte cells and turns mouse and keyboard input into a current byte. setArea()
 * computes the cells once, and painting, hit testing and texts then use them. Clicks and movement
 * keys share setCurrent(), which limits the byte and reports a change, while activation is a
 * separate signal. The area is not copied, so it must stay alive and unchanged until another one
 * or null is set.
 */
#include "datamap/ui/data_map_view.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "datamap/io/map_painter.h"

namespace tess {

DataMapView::DataMapView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  // Qt no longer clears the background with this set, so paintEvent() must fill the whole widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void DataMapView::setArea(const MapArea* area) {
  m_area = area;
  m_cells = area ? mapCells(*area) : std::vector<MapCell>();
  // No signal is sent for this reset; the owner has to update what it shows for the current byte.
  m_current = m_cells.empty() ? -1 : 0;
  resize(sizeHint()); // in a scroll area the view keeps the size it is given
  updateGeometry();
  update();
}

void DataMapView::setCurrent(long long byte) {
  const long long n = static_cast<long long>(m_cells.size());
  // Without cells the upper limit would be -1, below the lower one, which std::clamp does not
  // allow.
  if (n == 0) return;
  byte = std::clamp(byte, 0LL, n - 1);
  if (byte == m_current) return;
  m_current = byte;
  update();
  emit currentChanged(byte);
}

QString DataMapView::cellText(long long byte) const {
  if (!m_area || byte < 0 || byte >= static_cast<long long>(m_cells.size())) return {};
  QString text = tr("byte %1").arg(byte);
  const MapCell& c = m_cells[static_cast<std::size_t>(byte)];
  if (c.overlap) text += tr(" (overlap)");
  if (c.sources == 0) return text + tr(": unused");
  for (const MapRange& u : m_area->used)
    if (u.start <= byte && byte < u.start + u.length)
      text += QLatin1Char('\n') + QString::fromStdString(u.source);
  return text;
}

QSize DataMapView::sizeHint() const {
  return {
      m_geometry.width() + 2,
      std::max(m_geometry.height(static_cast<long long>(m_cells.size())), m_geometry.cellHeight) +
          2};
}

void DataMapView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Base));
  // The frame is drawn while the view has the focus, which is why event() asks for a repaint on
  // focus changes.
  paintMapCells(p, m_cells, m_geometry, hasFocus() ? m_current : -1);
}

bool DataMapView::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(e);
    const long long byte =
        m_geometry.cellAt(help->pos().x(), help->pos().y(), static_cast<long long>(m_cells.size()));
    if (byte >= 0)
      QToolTip::showText(help->globalPos(), cellText(byte), this);
    else
      QToolTip::hideText();
    // The event counts as handled even over the labels, where an older tip is hidden.
    return true;
  }
  if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) update();
  return QWidget::event(e);
}

void DataMapView::mousePressEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  const long long byte = m_geometry.cellAt(at.x(), at.y(), static_cast<long long>(m_cells.size()));
  if (byte < 0 || e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  setFocus(Qt::MouseFocusReason);
  setCurrent(byte);
  // Sent even if the byte was already current, so a second click on the same cell activates it
  // again.
  emit cellActivated(byte);
}

void DataMapView::keyPressEvent(QKeyEvent* e) {
  const long long row = m_geometry.perRow;
  // Targets may lie outside the array, since setCurrent() clamps them: Up from byte 5 gives -27
  // and ends at 0.
  switch (e->key()) {
  case Qt::Key_Left: setCurrent(m_current - 1); break;
  case Qt::Key_Right: setCurrent(m_current + 1); break;
  case Qt::Key_Up: setCurrent(m_current - row); break;
  case Qt::Key_Down: setCurrent(m_current + row); break;
  // A page is eight rows, 256 bytes with the default geometry.
  case Qt::Key_PageUp: setCurrent(m_current - 8 * row); break;
  case Qt::Key_PageDown: setCurrent(m_current + 8 * row); break;
  case Qt::Key_Home: setCurrent(0); break;
  case Qt::Key_End: setCurrent(static_cast<long long>(m_cells.size()) - 1); break;
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Space:
    // An empty view has -1 as its current byte and activates nothing.
    if (m_current >= 0) emit cellActivated(m_current);
    break;
  // Other keys go to the base class, which lets them travel on to the parent, so Escape can still
  // close the dialog.
  default: QWidget::keyPressEvent(e); return;
  }
}

} // namespace tess
