#pragma once
// What every window gets without asking: Enter presses a focused button as Space does, the
// focus is drawn plainly, read-only fields look read-only, and captions fit their controls (a
// shortened one shows its whole text as tool tip). Installed once on the application so that
// every dialog, present or future, behaves alike.

#include <QObject>
#include <QProxyStyle>

class QApplication;

namespace tess {

// Enter/Return on a focused push or tool button clicks it (Space already does); a field that
// turns read-only or editable gets its look again; a shortened caption is shown whole on hover.
class EnterPressesButton : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Draws the keyboard focus as a solid frame in the highlight colour instead of the faint default,
// and fits every caption it draws into its box (see fitted_caption.h).
class PlainFocusStyle : public QProxyStyle {
  Q_OBJECT
public:
  using QProxyStyle::QProxyStyle;
  void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal,
                    bool enabled, const QString& text,
                    QPalette::ColorRole textRole = QPalette::NoRole) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
};

// The application-wide style sheet: read-only fields on the window colour.
QString applicationStyleSheet();

// Installs the filters (with the one that fits dialogs to the screen, screen_fit.h), the style and
// the style sheet on app.
void installKeyboardHabits(QApplication& app);

} // namespace tess
