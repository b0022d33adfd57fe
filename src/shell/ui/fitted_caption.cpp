#include "shell/ui/fitted_caption.h"

#include <QFontMetrics>
#include <QSize>
#include <QStringList>

namespace tess {
namespace {

constexpr int kMnemonicFlags = Qt::TextShowMnemonic | Qt::TextHideMnemonic;

} // namespace

FittedCaption fitCaption(const QFontMetrics& metrics, const QSize& box, int flags,
                         const QString& text) {
  const int measureFlags = flags & kMnemonicFlags;
  const auto lineWidth = [&](const QString& line) {
    return metrics.size(Qt::TextSingleLine | measureFlags, line).width();
  };
  const int width = box.width();
  const bool singleLine = (flags & Qt::TextSingleLine) != 0;
  FittedCaption result{text, flags, false};
  if (text.isEmpty() || width <= 0) return result;

  const QStringList paragraphs = singleLine ? QStringList{text} : text.split(QLatin1Char('\n'));
  bool allFit = true;
  for (const QString& p : paragraphs)
    allFit = allFit && lineWidth(p) <= width;
  const int maxLines =
      singleLine ? 1 : 1 + std::max(0, (box.height() - metrics.height()) / metrics.lineSpacing());
  if (allFit && paragraphs.size() <= maxLines) return result;

  // Greedy wrap at blanks, paragraph by paragraph.
  QStringList lines;
  for (const QString& p : paragraphs) {
    QString current;
    for (const QString& word : p.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const QString joined = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
      if (current.isEmpty() || lineWidth(joined) <= width) {
        current = joined;
      } else {
        lines << current;
        current = word;
      }
    }
    lines << current;
  }

  const auto elide = [&](const QString& line) {
    return metrics.elidedText(line, Qt::ElideRight, width, measureFlags);
  };
  if (lines.size() > maxLines) {
    // The last line that has room takes the rest of the text, shortened.
    const QString rest = QStringList(lines.mid(maxLines - 1)).join(QLatin1Char(' '));
    lines = lines.mid(0, maxLines - 1);
    lines << elide(rest);
    result.shortened = true;
  }
  for (QString& line : lines) {
    if (lineWidth(line) <= width) continue;
    line = elide(line); // one word wider than the box
    result.shortened = true;
  }
  result.text = lines.join(QLatin1Char('\n'));
  result.flags = flags & ~(Qt::TextWordWrap | Qt::TextWrapAnywhere | Qt::TextSingleLine);
  return result;
}

QString captionWithoutMnemonics(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

} // namespace tess
