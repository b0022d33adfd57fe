/*
 * Checks that captions fit their controls, first for the fitting function alone and then across
 * the real windows. The window tests generate an artificial language with longer words, open the
 * main window and the dialogs behind its buttons, and measure each caption against the box its
 * control leaves for it. English has to fit as it stands, while the long language may be shortened
 * if the tool tip gives the whole text. The language file has to be written before a window
 * switches to it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest/QTest>
#include <fstream>

#include "shell/language.h"
#include "shell/modal_probe.h"
#include "shell/ui/fitted_caption.h"
#include "shell/ui/keyboard_habits.h"
#include "shell/ui/main_window.h"
#include "support/test_support.h"

namespace tess {
namespace {

TEST(FitCaption, WrapsWhereThereIsRoomElseShortensAtTheEnd) {
  const QFont font(QStringLiteral("DejaVu Sans"), 9);
  const QFontMetrics fm(font);
  // Boxes are built from measured sizes rather than fixed pixels, so most cases hold whatever size
  // the font really has.
  const int line = fm.height();
  const QString words = QStringLiteral("Vorhandene Konfiguration oeffnen");
  const int wordsWidth = fm.horizontalAdvance(words);
  const int firstWord = fm.horizontalAdvance(QStringLiteral("Vorhandene Konfiguration"));
  struct Case {
    const char* name;
    QString text;
    QSize box;
    int flags;
    QStringList lines; // expected lines; empty: shortened, checked below
  };
  // The middle cases share one width, enough for the first two words. Two lines of height allow a
  // break before "oeffnen"; one line of height, or the single-line flag despite room for three,
  // forces shortening. The last text has no space to break at, so its extra height is of no use.
  const Case cases[] = {
      {"fits", words, {wordsWidth + 2, line}, Qt::AlignCenter, {words}},
      {"two lines",
       words,
       {firstWord + 4, 2 * line + 2},
       Qt::AlignCenter,
       {QStringLiteral("Vorhandene Konfiguration"), QStringLiteral("oeffnen")}},
      {"one line only", words, {firstWord + 4, line}, Qt::AlignCenter, {}},
      {"single-line flag", words, {firstWord + 4, 3 * line}, Qt::TextSingleLine, {}},
      {"one long word",
       QStringLiteral("Netzwerkkonfigurationsdatei"),
       {60, 3 * line},
       Qt::AlignLeft,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FittedCaption fitted = fitCaption(fm, c.box, c.flags, c.text);
    const QStringList lines = fitted.text.split(QLatin1Char('\n'));
    for (const QString& l : lines)
      EXPECT_LE(fm.horizontalAdvance(l), c.box.width()) << l.toStdString();
    // The first line takes the font's height and each further one a line spacing, so two lines
    // need height + lineSpacing.
    EXPECT_LE(fm.height() + (lines.size() - 1) * fm.lineSpacing(), c.box.height());
    if (!c.lines.isEmpty()) {
      EXPECT_FALSE(fitted.shortened);
      EXPECT_EQ(lines, c.lines);
      continue;
    }
    // Shortened at its end: it starts as the caption does and ends in an ellipsis.
    EXPECT_TRUE(fitted.shortened);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
    // chopped(1) removes the ellipsis when there is a single line. With several lines it drops one
    // ordinary character, and the rest must still be the start of the caption.
    EXPECT_TRUE(c.text.startsWith(lines.first().chopped(1))) << lines.first().toStdString();
  }
  // Mnemonics: "&&" is one character wide and the single "&" none.
  const QString amp = QStringLiteral("Scan && Decode");
  const int ampWidth = fm.horizontalAdvance(QStringLiteral("Scan & Decode"));
  EXPECT_FALSE(fitCaption(fm, {ampWidth + 1, line}, Qt::TextShowMnemonic, amp).shortened);
  EXPECT_EQ(captionWithoutMnemonics(QStringLiteral("&Open && close")), "Open & close");
}

// Every English text made 40 % longer, word by word, as long languages do.
std::string longText(std::string_view english) {
  const QString in = QString::fromUtf8(english.data(), static_cast<qsizetype>(english.size()));
  QString out;
  QString word;
  auto flush = [&] {
    // Rounds 40 % up: "Begin" has 5 letters, (20 + 9) / 10 gives 2 more, and the result is
    // "Beginbe". An empty word gives 9 / 10 = 0, so the loop below never takes a remainder by
    // zero.
    const qsizetype extra = (word.size() * 4 + 9) / 10;
    for (qsizetype i = 0; i < extra; ++i)
      word += word[i % word.size()].toLower();
    out += word;
    word.clear();
  };
  for (const QChar ch : in) {
    if (ch.isLetter()) {
      word += ch;
      continue;
    }
    // Anything that is not a letter ends the word and is copied unchanged, so blanks, digits, "&"
    // and punctuation keep their places.
    flush();
    out += ch;
  }
  flush();
  return out.toStdString();
}

void writeLongLanguage(const fs::path& languageDir) {
  std::ofstream out(languageDir / "Long.lng", std::ios::binary);
  for (int i = 0; i < LanguageTable::kSize; ++i) {
    const std::string_view english = englishText(i);
    // Entries without English text are left out, so the file has gaps in its numbering.
    if (!english.empty()) out << "STR" << i << " = " << longText(english) << "\r\n";
  }
}

// The caption a control shows and the box it has for it.
struct Caption {
  QString text;
  QRect box;
  bool mnemonics = false;
};

// Returns nothing for widgets that carry no caption to measure: other widget types, empty texts,
// and buttons other than push buttons, check boxes and radio buttons.
std::optional<Caption> captionOf(QWidget* w) {
  if (auto* l = qobject_cast<QLabel*>(w)) {
    if (l->text().isEmpty()) return std::nullopt;
    QString text = l->text();
    // Rich text is reduced to what the reader sees; otherwise its tags would be measured as words.
    if (l->textFormat() == Qt::RichText ||
        (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
      QTextDocument doc;
      doc.setHtml(text);
      text = doc.toPlainText();
    }
    // A label's margin is not part of contentsRect(), so it is taken off on all four sides.
    const int m = l->margin();
    return Caption{text, l->contentsRect().adjusted(m, m, -m, -m), false};
  }
  auto* b = qobject_cast<QAbstractButton*>(w);
  if (!b || b->text().isEmpty()) return std::nullopt;
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  QStyle::SubElement element;
  if (qobject_cast<QPushButton*>(b))
    element = QStyle::SE_PushButtonContents;
  else if (qobject_cast<QCheckBox*>(b))
    element = QStyle::SE_CheckBoxContents;
  else if (qobject_cast<QRadioButton*>(b))
    element = QStyle::SE_RadioButtonContents;
  else
    return std::nullopt;
  // The style knows how much of the button its frame or indicator takes, so the box is what
  // remains for the contents.
  QRect box = b->style()->subElementRect(element, &opt, b);
  // The icon shares the contents area, so its width and a gap of 4 pixels are taken from the
  // caption's room.
  if (!b->icon().isNull()) box.setLeft(box.left() + b->iconSize().width() + 4);
  return Caption{b->text(), box, true};
}

class CaptionsFit : public ::testing::Test {
protected:
  void SetUp() override { installKeyboardHabits(*qApp); }

  // Every visible caption of the window (every page of its tab widgets) either fits its control,
  // wrapped where it has room, or, when long texts are allowed to be shortened, shows its whole
  // text as tool tip.
  void check(QWidget* window, bool mayShorten) {
    // findChildren also returns nested tab widgets. Each is stepped through its pages in turn
    // while the others stay on their current page.
    const auto tabs = window->findChildren<QTabWidget*>();
    if (tabs.isEmpty()) return checkPage(window, mayShorten);
    for (QTabWidget* tab : tabs)
      for (int i = 0; i < tab->count(); ++i) {
        tab->setCurrentIndex(i);
        checkPage(window, mayShorten);
      }
  }

  void checkPage(QWidget* window, bool mayShorten) {
    window->grab(); // paints every caption
    for (QWidget* w : window->findChildren<QWidget*>()) {
      // Asks for visibility relative to the window, which leaves out the widgets on tab pages that
      // are not current; check() reaches those by switching pages.
      if (!w->isVisibleTo(window) || w->width() <= 0) continue;
      const auto caption = captionOf(w);
      if (!caption) continue;
      const QString shown =
          caption->mnemonics ? captionWithoutMnemonics(caption->text) : caption->text;
      const QFontMetrics fm(w->font());
      // The height of 100000 puts no limit on wrapping, so the result tells how tall the text gets
      // at the box's width. A single word wider than the box still shows up as too much width.
      const QRect needed =
          fm.boundingRect(QRect(0, 0, caption->box.width(), 100000), Qt::TextWordWrap, shown);
      if (needed.width() <= caption->box.width() && needed.height() <= caption->box.height())
        continue;
      const std::string where = window->objectName().toStdString() + "/" +
                                w->objectName().toStdString() + " \"" + shown.toStdString() + "\"";
      if (!mayShorten) {
        ADD_FAILURE() << where << " does not fit " << caption->box.width() << " x "
                      << caption->box.height();
        continue;
      }
      w->grab(); // painted even where a scroll area hides it
      QHelpEvent hover(QEvent::ToolTip, caption->box.center(),
                       w->mapToGlobal(caption->box.center()));
      // sendEvent delivers the hover at once, without the usual waiting time, so the tip can be
      // checked in the next statement.
      QApplication::sendEvent(w, &hover);
      EXPECT_TRUE(QToolTip::isVisible() && QToolTip::text().startsWith(shown))
          << where << " is shortened without its whole text as tool tip";
      QToolTip::hideText();
    }
  }

  // The main window and every dialog its buttons open.
  void checkEveryWindow(Variant variant, const std::string& language, bool mayShorten) {
    SCOPED_TRACE(testing::Message() << "variant " << variant << ", " << language);
    MainWindow window(variant, HomePaths{dir.path()}, messages, files);
    window.context().changeLanguage(language);
    fs::create_directories(dir.path() / "PROJECTS" / "Fit");
    // A configuration is made active before the window is shown, so the captions are checked in
    // the state with one open.
    window.context().setActive({"Fit", dir.path() / "PROJECTS" / "Fit"});
    window.setLang();
    window.show();
    check(&window, mayShorten);
    for (QPushButton* b : window.findChildren<QPushButton*>()) {
      // click() does nothing on a disabled button, so no dialog would appear for the probe.
      if (!b->isVisible() || !b->isEnabled() || b->objectName() == "Btn_Close") continue;
      // The first function opens the dialog and the second gets it for checking, under the same
      // rule on shortening as the main window.
      test::probeModal([b] { b->click(); }, [&](QWidget* dialog) { check(dialog, mayShorten); });
    }
  }

  test::TempDir dir;
  test::ScriptedMessageService messages;
  test::ScriptedFileDialogService files;
};

TEST_F(CaptionsFit, EveryWindowInEnglishAndInALongLanguage) {
  fs::create_directories(dir.path() / "LANGUAGE");
  writeLongLanguage(dir.path() / "LANGUAGE");
  for (Variant variant : {Variant(0), Variant(8), Variant(10), Variant(20), Variant(2004)}) {
    // English is the strict run: a caption that does not fit is a failure even if it has a tool
    // tip.
    checkEveryWindow(variant, "English", false);
    checkEveryWindow(variant, "Long", true);
  }
}

} // namespace
} // namespace tess
