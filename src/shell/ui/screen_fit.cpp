/*
 * Shrinks a window to the free area of its screen and moves it inside, leaving room for the frame.
 * ScreenFitFilter applies this to each dialog whose Show event it receives, ahead of the dialog's
 * own handling of that event.
 */
#include "shell/ui/screen_fit.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace tess {

namespace {
QRect g_override;
} // namespace

QRect availableScreenArea(const QWidget* widget) {
  if (!g_override.isEmpty()) return g_override;
  const QScreen* screen =
      widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

void setScreenAreaOverride(const QRect& area) { g_override = area; }

void fitToScreen(QWidget* window) {
  const QRect area = availableScreenArea(window);
  if (area.isEmpty()) return;
  const int maxWidth = area.width() - 2 * kFrameSide;
  const int maxHeight = area.height() - kFrameTop - kFrameSide;
  // In an area 720 high the limit is 720 - 32 - 8 = 680, so a height of 800 becomes 680, unless
  // the minimum height is larger.
  const QSize wanted(std::max(window->minimumWidth(), std::min(window->width(), maxWidth)),
                     std::max(window->minimumHeight(), std::min(window->height(), maxHeight)));
  if (wanted != window->size()) window->resize(wanted);
  // The frame's top left corner inside the area; a window too large keeps its top left visible.
  QPoint pos = window->pos();
  // QRect::right is left + width - 1, hence the + 1. The left and top limits are applied last so
  // that they win when the window is too large.
  pos.setX(std::min(pos.x(), area.right() + 1 - kFrameSide - window->width()));
  pos.setY(std::min(pos.y(), area.bottom() + 1 - kFrameSide - window->height()));
  pos.setX(std::max(pos.x(), area.left() + kFrameSide));
  pos.setY(std::max(pos.y(), area.top() + kFrameTop));
  if (pos != window->pos()) window->move(pos);
}

bool ScreenFitFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow() && qobject_cast<QDialog*>(widget)) fitToScreen(widget);
  }
  return QObject::eventFilter(watched, event);
}

} // namespace tess
