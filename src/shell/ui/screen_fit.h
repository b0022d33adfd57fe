#pragma once
// Windows fit the screen they open on: a window larger than the screen's free area is made as
// large as the area allows and moved inside it, so its buttons stay within reach. What does not
// shrink (a long form) scrolls inside the window.

#include <QObject>
#include <QRect>

class QWidget;

namespace tess {

// The free area of the screen a window opens on (without task bars), or the stand-in below.
QRect availableScreenArea(const QWidget* widget);
// A stand-in for every screen's free area, to lay windows out for a given screen size (tests,
// screenshots); an empty rectangle goes back to the real screens.
void setScreenAreaOverride(const QRect& area);

// Room the window system's frame takes around a window: the title bar and the borders.
inline constexpr int kFrameTop = 32;
inline constexpr int kFrameSide = 8;

// Shrinks the window to the free area (not below its minimum size) and moves it inside.
void fitToScreen(QWidget* window);

// Fits every dialog as it is shown.
class ScreenFitFilter : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace tess
