#include "shell/ui/keyboard_habits.h"

#include "shell/ui/fitted_caption.h"
#include "shell/ui/screen_fit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>
#include <QToolTip>
#include <QWidget>

namespace tess {

bool EnterPressesButton::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ReadOnlyChange && watched->isWidgetType()) {
    // The style sheet picks read-only fields by property: apply it again when that changes.
    auto* widget = static_cast<QWidget*>(watched);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
    return false;
  }
  if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    const QString full = widget->property(kFullCaptionProperty).toString();
    if (full.isEmpty()) return false;
    // The whole caption first, then any hint of the control's own.
    const QString own = widget->toolTip();
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                       own.isEmpty() ? full : full + QStringLiteral("\n\n") + own, widget);
    return true;
  }
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  auto* button = qobject_cast<QAbstractButton*>(watched);
  if (!button || !button->hasFocus() || !button->isEnabled()) return false;
  // Check boxes and radio buttons keep Enter for the dialog's default button.
  if (!qobject_cast<QPushButton*>(button) && !qobject_cast<QToolButton*>(button)) return false;
  if (!key->isAutoRepeat()) button->animateClick();
  return true;
}

namespace {

void drawFocusFrame(const QStyleOption* option, QPainter* painter, const QRect& rect) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  QPen pen(option->palette.color(QPalette::Highlight));
  pen.setWidth(2);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(rect.adjusted(1, 1, -1, -1));
  painter->restore();
}

} // namespace

void PlainFocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
  if (element == PE_FrameFocusRect) {
    drawFocusFrame(option, painter, option->rect);
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void PlainFocusStyle::drawControl(ControlElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
  QProxyStyle::drawControl(element, option, painter, widget);
  // Buttons draw their own faint focus hint; add the plain frame inside their bevel.
  if ((element == CE_PushButtonBevel) && (option->state & State_HasFocus))
    drawFocusFrame(option, painter, option->rect.adjusted(1, 1, -1, -1));
}

void PlainFocusStyle::drawItemText(QPainter* painter, const QRect& rect, int flags,
                                   const QPalette& pal, bool enabled, const QString& text,
                                   QPalette::ColorRole textRole) const {
  const FittedCaption fitted = fitCaption(painter->fontMetrics(), rect.size(), flags, text);
  // Captions of labels, buttons and group boxes remember their whole text while shortened; other
  // controls draw several texts and have their own tips.
  auto* widget = dynamic_cast<QWidget*>(painter->device());
  if (widget && (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
                 qobject_cast<QGroupBox*>(widget))) {
    const bool mnemonics = (flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic)) != 0;
    const QString full =
        fitted.shortened ? (mnemonics ? captionWithoutMnemonics(text) : text) : QString();
    if (widget->property(kFullCaptionProperty).toString() != full)
      widget->setProperty(kFullCaptionProperty, full.isEmpty() ? QVariant() : QVariant(full));
  }
  QProxyStyle::drawItemText(painter, rect, fitted.flags, pal, enabled, fitted.text, textRole);
}

QString applicationStyleSheet() {
  return QStringLiteral("QLineEdit[readOnly=\"true\"], QAbstractSpinBox[readOnly=\"true\"],"
                        " QPlainTextEdit[readOnly=\"true\"], QTextEdit[readOnly=\"true\"]"
                        " { background-color: palette(window); color: palette(text); }");
}

void installKeyboardHabits(QApplication& app) {
  static EnterPressesButton filter;
  app.installEventFilter(&filter);
  static ScreenFitFilter fit;
  app.installEventFilter(&fit);
  if (!qobject_cast<PlainFocusStyle*>(QApplication::style()))
    QApplication::setStyle(new PlainFocusStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
  QString sheet = app.styleSheet();
  if (!sheet.contains(applicationStyleSheet())) app.setStyleSheet(sheet + applicationStyleSheet());
}

} // namespace tess
