#pragma once
// Captions that fit their control: a text too wide for its box wraps at blanks when the box has
// room for more lines, else its end gives way to an ellipsis. Never cut at both ends, as a
// centred text wider than its box would be.

#include <QString>

class QFontMetrics;
class QSize;
class QWidget;

namespace tess {

struct FittedCaption {
  QString text;           // what to draw; lines separated by '\n'
  int flags = 0;          // the drawing flags to use with it
  bool shortened = false; // part of the text is hidden behind an ellipsis
};

// Fits text (drawn with the Qt::TextFlag and alignment flags given) into a box of that size.
FittedCaption fitCaption(const QFontMetrics& metrics, const QSize& box, int flags,
                         const QString& text);

// The dynamic property where a widget's caption is kept while it is shown shortened; the
// application's event filter shows it as the tool tip.
inline constexpr char kFullCaptionProperty[] = "tessFullCaption";

// A caption as read: mnemonic ampersands removed, "&&" shown as one "&".
QString captionWithoutMnemonics(const QString& text);

} // namespace tess
