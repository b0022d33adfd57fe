/*
 * Tests the options window on two levels: the free functions that list language files, page them
 * and enable the connection switches, then the dialog that puts them on screen. Each dialog test
 * fills a temporary home folder, builds an AppContext over it and then a TFSoftOptions, in that
 * order. Widgets are found by object name and clicked, and the outcome is read from the widgets,
 * the context's settings or its language table. Questions go to a scripted message service and
 * update checks to a local HTTP server, so nothing waits for a person or a remote host.
 */
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>
#include <unistd.h>

#include "shell/io/version_check.h"
#include "shell/loopback_http.h"
#include "shell/soft_options.h"
#include "shell/ui/app_context.h"
#include "shell/ui/soft_options_dialog.h"
#include "support/test_support.h"

namespace tess {
namespace {

namespace fs = std::filesystem;
using test::writeText;

// Writes a real 12 by 8 bitmap, because the icon checks need a file that Qt can decode. A failed
// save ends this helper only; the calling test runs on.
void writeFlag(const fs::path& path) {
  QImage image(12, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "BMP"));
}

// After three plain files, each further entry has one trait that keeps it off the list: another
// extension, an upper-case extension, nothing before the dot, a folder, a symbolic link, no read
// permission.
TEST(CreateLangList, ListsOnlyReadablePlainLanguageFilesSorted) {
  test::TempDir dir;
  writeText(dir.path() / "italiano.lng", "");
  writeText(dir.path() / "English.lng", "");
  writeText(dir.path() / "Deutsch.lng", "");
  writeText(dir.path() / "notes.txt", "");
  writeText(dir.path() / "Shouting.LNG", "");
  writeText(dir.path() / ".lng", "");
  fs::create_directory(dir.path() / "Folder.lng");
  fs::create_symlink(dir.path() / "English.lng", dir.path() / "Link.lng");
  writeText(dir.path() / "Locked.lng", "");
  fs::permissions(dir.path() / "Locked.lng", fs::perms::none);
  const bool rootReadsAll = geteuid() == 0;

  // The order ignores case: where Locked.lng is listed it follows italiano.lng, while byte order
  // would put the capital L first.
  std::vector<std::string> expected = {"Deutsch.lng", "English.lng", "italiano.lng"};
  if (rootReadsAll) expected.push_back("Locked.lng"); // root reads every file
  EXPECT_EQ(createLangList(dir.path()), expected);
  // A folder that does not exist gives an empty list, not an exception.
  EXPECT_TRUE(createLangList(dir.path() / "missing").empty());
}

// Pages count from 1, while first is a zero-based index into the list. For 7 files and page 5
// there are two pages, so the request is cut to page 2, which starts at index 6 and holds 7 - 6 =
// 1 entry. No files still make one page, an empty one.
TEST(LanguagePage, SplitsTheListIntoPagesOfSix) {
  const struct {
    // The inputs; the fields below them are the expected results.
    int languages, page;
    int shown, pageCount, first, count;
    bool previous, next;
  } cases[] = {
      {0, 1, 1, 1, 0, 0, false, false}, {6, 1, 1, 1, 0, 6, false, false},
      {7, 1, 1, 2, 0, 6, false, true},  {7, 2, 2, 2, 6, 1, true, false},
      {7, 5, 2, 2, 6, 1, true, false},  {13, 2, 2, 3, 6, 6, true, true},
  };
  for (const auto& c : cases) {
    const LanguagePage p = languagePage(c.languages, c.page);
    SCOPED_TRACE(testing::Message() << c.languages << " files, page " << c.page);
    EXPECT_EQ(p.page, c.shown);
    EXPECT_EQ(p.pageCount, c.pageCount);
    EXPECT_EQ(p.first, c.first);
    EXPECT_EQ(p.count, c.count);
    EXPECT_EQ(p.showPrevious, c.previous);
    EXPECT_EQ(p.showNext, c.next);
  }
  // A table into which no language file was loaded already holds the English texts.
  LanguageTable lang;
  EXPECT_EQ(languagePageLabel(lang, languagePage(7, 1)), "Page 1 / 2");
}

// The update switch follows the internet switch alone. In the second row update is ticked but
// internet is off, so both controls stay disabled whatever the tick says.
TEST(ConnectionControls, UpdateSwitchNeedsInternetAndCheckNeedsBoth) {
  const struct {
    bool internet, update, updateEnabled, checkEnabled;
  } cases[] = {
      {false, false, false, false},
      {false, true, false, false},
      {true, false, true, false},
      {true, true, true, true},
  };
  for (const auto& c : cases) {
    const ConnectionControls r = connectionControls(c.internet, c.update);
    EXPECT_EQ(r.updateAtStartEnabled, c.updateEnabled);
    EXPECT_EQ(r.checkNowEnabled, c.checkEnabled);
  }
}

// Gives each test its own home folder, message script and file dialog script. Nothing is shown or
// built here, so a test can write its language files before it creates the context and the dialog.
class OptionsDialog : public testing::Test {
protected:
  void SetUp() override { fs::create_directories(home.path() / "LANGUAGE"); }
  fs::path langDir() const { return home.path() / "LANGUAGE"; }
  std::unique_ptr<AppContext> context(Variant variant = 0) {
    return std::make_unique<AppContext>(variant, HomePaths{home.path()}, messages, files);
  }
  // Reports a missing widget by name but still returns null, since the fatal ASSERT macros work
  // only in functions returning void.
  template <typename T> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // Asks isHidden rather than !isVisible: a child of a window that is not on screen is never
  // visible, but it counts as hidden only when it was itself hidden.
  int visibleSlots(QWidget& w) {
    int n = 0;
    for (int i = 1; i <= 6; ++i)
      if (!child<QToolButton>(w, QStringLiteral("Lang_%1").arg(i).toLatin1())->isHidden()) ++n;
    return n;
  }

  // These must outlive the context, which keeps using the two services. Contexts are locals of a
  // test or members of a derived fixture, so they are destroyed first.
  test::TempDir home;
  test::ScriptedMessageService messages;
  test::ScriptedFileDialogService files;
};

// One file more than a page holds, which is the smallest list that needs the page buttons. Only A
// gets a flag, so the first two slots show both icon cases.
TEST_F(OptionsDialog, SevenLanguagesMakeTwoPages) {
  // Empty files are enough, because a slot takes its caption from the file name without the
  // extension.
  for (const char* name : {"A", "B", "C", "D", "E", "F", "G"})
    writeText(langDir() / (std::string(name) + ".lng"), "");
  writeFlag(langDir() / "A.bmp");
  auto ctx = context();
  TFSoftOptions dlg(*ctx);
  dlg.formShow();

  EXPECT_EQ(visibleSlots(dlg), 6);
  EXPECT_EQ(child<QLabel>(dlg, "L_Page")->text(), "Page 1 / 2");
  EXPECT_TRUE(child<QPushButton>(dlg, "Btn_Previous")->isHidden());
  EXPECT_FALSE(child<QPushButton>(dlg, "Btn_Next")->isHidden());
  EXPECT_EQ(child<QToolButton>(dlg, "Lang_1")->text(), "A");
  EXPECT_FALSE(child<QToolButton>(dlg, "Lang_1")->icon().isNull());
  EXPECT_TRUE(child<QToolButton>(dlg, "Lang_2")->icon().isNull()); // no flag, no default

  child<QPushButton>(dlg, "Btn_Next")->click();
  EXPECT_EQ(dlg.showPage(), 2);
  EXPECT_EQ(visibleSlots(dlg), 1);
  // The six buttons are reused for each page: the entry at index 6, G, moves into the first slot
  // and the other five are hidden.
  EXPECT_EQ(child<QToolButton>(dlg, "Lang_1")->text(), "G");
  EXPECT_EQ(child<QLabel>(dlg, "L_Page")->text(), "Page 2 / 2");
  EXPECT_TRUE(child<QPushButton>(dlg, "Btn_Next")->isHidden());
  EXPECT_FALSE(child<QPushButton>(dlg, "Btn_Previous")->isHidden());

  child<QPushButton>(dlg, "Btn_Previous")->click();
  EXPECT_EQ(dlg.showPage(), 1);
}

// Deutsch has no bitmap of its own name, so its icon can only come from DefaultFlag.bmp.
TEST_F(OptionsDialog, DefaultFlagServesLanguagesWithoutOne) {
  writeText(langDir() / "Deutsch.lng", "");
  writeFlag(langDir() / "DefaultFlag.bmp");
  auto ctx = context();
  TFSoftOptions dlg(*ctx);
  dlg.formShow();
  EXPECT_FALSE(child<QToolButton>(dlg, "Lang_1")->icon().isNull());
}

// The list is empty, yet English is still named as selected: the built-in language needs no file.
TEST_F(OptionsDialog, NoLanguageFilesShowNoSlots) {
  auto ctx = context();
  TFSoftOptions dlg(*ctx);
  dlg.formShow();
  EXPECT_EQ(visibleSlots(dlg), 0);
  EXPECT_TRUE(child<QPushButton>(dlg, "Btn_Next")->isHidden());
  EXPECT_TRUE(child<QPushButton>(dlg, "Btn_Previous")->isHidden());
  EXPECT_EQ(child<QLabel>(dlg, "L_Selected_Language")->text(), "Selected Language : English");
}

// Opens the dialog with Italiano as the only language, so it sits in Lang_1. The file translates
// two texts; the number in a key is the index in the language table, so STR0053 is read back as
// lang()[53].
class LanguageChange : public OptionsDialog {
protected:
  // The base must run first, as it creates the folder the language file goes into. The file is
  // written before formShow so that the dialog finds it.
  void SetUp() override {
    OptionsDialog::SetUp();
    writeText(langDir() / "Italiano.lng", "STR0053 = Lingua\r\nSTR0063 = Conferma\r\n");
    ctx = context();
    dlg = std::make_unique<TFSoftOptions>(*ctx);
    dlg->formShow();
  }
  // Declared before the dialog, which is built on it; members are destroyed in reverse order, so
  // the dialog goes first.
  std::unique_ptr<AppContext> ctx;
  std::unique_ptr<TFSoftOptions> dlg;
};

// The answer is queued before the click because the question is asked and answered within it.
// After No there is no signal, and both the table and the dialog stay English.
TEST_F(LanguageChange, NoKeepsTheLanguage) {
  messages.answerNext(MsgAnswer::No);
  QSignalSpy changed(ctx.get(), &AppContext::languageChanged);
  child<QToolButton>(*dlg, "Lang_1")->click();
  ASSERT_EQ(messages.shown().size(), 1);
  EXPECT_EQ(messages.lastText(), "Do you want to change the Language from English to Italiano?");
  EXPECT_EQ(messages.shown()[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(ctx->lang()[53], "Language");
  EXPECT_EQ(dlg->languageInUse(), "English");
}

// No answer is queued, and the scripted service then lets the change through. The click alone
// replaces the table and the captions on screen; the settings take the new name on OK.
TEST_F(LanguageChange, YesAppliesAtOnceAndOkSavesIt) {
  QSignalSpy changed(ctx.get(), &AppContext::languageChanged);
  child<QToolButton>(*dlg, "Lang_1")->click();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(ctx->lang()[53], "Lingua");
  auto* pages = child<QTabWidget>(*dlg, "PC_Options");
  EXPECT_EQ(pages->tabText(0), "Lingua");
  EXPECT_EQ(child<QPushButton>(*dlg, "Btn_OK")->text(), "Conferma");
  EXPECT_EQ(child<QLabel>(*dlg, "L_Selected_Language")->text(), "Selected Language : Italiano");

  child<QPushButton>(*dlg, "Btn_OK")->click();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(ctx->settings().language, "Italiano");
  EXPECT_EQ(ctx->lang()[53], "Lingua");
}

// Cancel does not roll the language back: the table stays Italian for the running program while
// the setting still says English. Code that reads the setting must not assume it matches the texts
// in use.
TEST_F(LanguageChange, CancelKeepsTextsButNotTheSetting) {
  child<QToolButton>(*dlg, "Lang_1")->click();
  ASSERT_EQ(ctx->lang()[53], "Lingua");
  child<QPushButton>(*dlg, "Btn_Cancel")->click();
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
  EXPECT_EQ(ctx->settings().language, "English");
  EXPECT_EQ(ctx->lang()[53], "Lingua");
}

// Variant 15 has both the connection page and the soft settings page. The two flags are set before
// formShow, which loads the boxes from them.
TEST_F(OptionsDialog, OkStoresTheSwitchesAsChecked) {
  auto ctx = context(15);
  ctx->settings().enableInternet = true;
  ctx->settings().enableUpdate = true;
  TFSoftOptions dlg(*ctx);
  dlg.formShow();
  auto* internet = child<QCheckBox>(dlg, "CB_Enable_Internet");
  auto* update = child<QCheckBox>(dlg, "CB_Enable_Update");
  auto* check = child<QPushButton>(dlg, "Btn_Check_Update");
  EXPECT_TRUE(update->isEnabled());
  EXPECT_TRUE(check->isEnabled());

  internet->click(); // off: the update box keeps its tick but is disabled
  EXPECT_FALSE(update->isEnabled());
  EXPECT_TRUE(update->isChecked());
  EXPECT_FALSE(check->isEnabled());
  child<QCheckBox>(dlg, "CB_Enable_Jump_Field")->click();

  child<QPushButton>(dlg, "Btn_OK")->click();
  // The update flag is stored as ticked although its box was disabled, so the choice survives
  // while internet is off. updateTimerEnabled combines both flags and is therefore false. The
  // double-click box was not touched and keeps its default.
  const Settings& s = ctx->settings();
  EXPECT_FALSE(s.enableInternet);
  EXPECT_TRUE(s.enableUpdate);
  EXPECT_FALSE(s.updateTimerEnabled());
  EXPECT_TRUE(s.enableJumpFieldTables);
  EXPECT_FALSE(s.doubleClickAutoSize);
}

// Internet is off by default, so the click ticks the box; the setting stays false because only OK
// copies the boxes into it.
TEST_F(OptionsDialog, CancelKeepsTheSwitches) {
  auto ctx = context();
  TFSoftOptions dlg(*ctx);
  dlg.formShow();
  child<QCheckBox>(dlg, "CB_Enable_Internet")->click();
  child<QPushButton>(dlg, "Btn_Cancel")->click();
  EXPECT_FALSE(ctx->settings().enableInternet);
}

// The constructor alone settles the pages and the header font, so formShow is not called. The
// connection page is absent for 1018 and 2004, and only 2004 has the smaller header.
TEST_F(OptionsDialog, PagesAndHeaderFollowTheVariant) {
  const struct {
    Variant variant;
    bool connection, advance, softSettings;
    int codePoints;
  } cases[] = {
      {0, true, false, false, 24},     {4, true, true, false, 24},  {25, true, true, false, 24},
      {15, true, false, true, 24},     {34, true, false, true, 24}, {1018, false, false, false, 24},
      {2004, false, false, false, 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    auto ctx = context(c.variant);
    TFSoftOptions dlg(*ctx);
    auto* pages = child<QTabWidget>(dlg, "PC_Options");
    // A page that does not apply is hidden, not removed, so indexOf still finds it and its caption
    // can be checked for each variant.
    auto visible = [&](const char* name) {
      return pages->isTabVisible(pages->indexOf(dlg.findChild<QWidget*>(name)));
    };
    EXPECT_TRUE(visible("TS_Language"));
    EXPECT_EQ(visible("TS_Con_Options"), c.connection);
    EXPECT_EQ(visible("TS_AdvanceFunctions"), c.advance);
    EXPECT_EQ(visible("TS_Soft_Settings"), c.softSettings);
    EXPECT_EQ(child<QLabel>(dlg, "L_SW_Code")->font().pointSize(), c.codePoints);
    EXPECT_EQ(dlg.windowTitle(), "Software Options");
    EXPECT_EQ(pages->tabText(pages->indexOf(dlg.findChild<QWidget*>("TS_AdvanceFunctions"))),
              "Advanced Functions");
  }
}

// The buttons must not move under the mouse: one size whatever page or language page is shown,
// and whatever the result of an update check.
TEST_F(OptionsDialog, KeepsOneSizeAcrossPages) {
  // The long name sorts into the first page and leaves F alone on the second, so the two language
  // pages would differ in width if the layout followed its contents.
  for (const char* name : {"A", "B", "C", "D", "E", "F", "A much longer language name"})
    writeText(langDir() / (std::string(name) + ".lng"), "");
  for (Variant variant : {Variant(4), Variant(15), Variant(2004)}) {
    SCOPED_TRACE(variant);
    test::LoopbackHttp server(test::LoopbackHttp::answer(200, "VER. 9.999"));
    auto ctx = context(variant);
    ctx->settings().enableInternet = true;
    ctx->settings().enableUpdate = true;
    TFSoftOptions dlg(*ctx);
    // A proxy set on the machine would otherwise be asked to fetch the loopback address.
    dlg.versionCheck().network()->setProxy(QNetworkProxy::NoProxy);
    dlg.versionCheck().setService(server.url());
    // The window is really shown here, as geometry is final only once the layout has run.
    dlg.show();
    QApplication::processEvents();
    const QSize size = dlg.size();
    const QRect ok = child<QPushButton>(dlg, "Btn_OK")->geometry();
    // Pending layout requests are handled first; otherwise the old geometry would be compared with
    // itself.
    auto same = [&](const char* step) {
      QApplication::processEvents();
      EXPECT_EQ(dlg.size(), size) << step;
      EXPECT_EQ(child<QPushButton>(dlg, "Btn_OK")->geometry(), ok) << step;
    };
    auto* pages = child<QTabWidget>(dlg, "PC_Options");
    for (int i = 0; i < pages->count(); ++i) {
      if (!pages->isTabVisible(i)) continue;
      pages->setCurrentIndex(i);
      same(pages->widget(i)->objectName().toLatin1());
    }
    pages->setCurrentIndex(0);
    child<QPushButton>(dlg, "Btn_Next")->click();
    same("second language page");
    // Variant 2004 has no connection page and skips this step. The other two are told of version
    // 9.999, so the update link appears and must not push the buttons.
    if (pages->isTabVisible(pages->indexOf(dlg.findChild<QWidget*>("TS_Con_Options")))) {
      // The spy is connected before the click so that it cannot miss the answer; the wait is
      // limited to three seconds.
      QSignalSpy answered(&dlg.versionCheck(), &VersionCheck::finished);
      child<QPushButton>(dlg, "Btn_Check_Update")->click();
      ASSERT_TRUE(answered.wait(3000));
      same("update link shown");
    }
  }
}

// Variant 4 is one of those with the advanced page. Its button must answer with one information
// message rather than do nothing.
TEST_F(OptionsDialog, AdvanceFunctionsButtonSaysTheyAreNotInThisBuild) {
  auto ctx = context(4);
  TFSoftOptions dlg(*ctx);
  dlg.formShow();
  auto* button = child<QPushButton>(dlg, "Btn_AdvanceFunctions");
  EXPECT_EQ(button->text(), "Open Advance Functions Page");
  button->click();
  ASSERT_EQ(messages.shown().size(), 1);
  EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Information);
}

// Versions in the registry start with "1.", so 0.000 is older than any of them and must give the
// no-update text. The link ends in the hardware code of variant 7, HDX07.
TEST_F(OptionsDialog, CheckButtonShowsTheLinkOrNoUpdate) {
  const struct {
    QByteArray body;
    bool link;
  } cases[] = {{"VER. 1.116", true}, {"VER. 0.000", false}};
  for (const auto& c : cases) {
    test::LoopbackHttp server(test::LoopbackHttp::answer(200, c.body));
    auto ctx = context(7);
    ctx->settings().enableInternet = true;
    ctx->settings().enableUpdate = true;
    TFSoftOptions dlg(*ctx);
    dlg.versionCheck().network()->setProxy(QNetworkProxy::NoProxy);
    dlg.versionCheck().setService(server.url());
    QUrl opened;
    // Catches the address in a variable, so that no browser is started.
    dlg.setUrlOpener([&](const QUrl& url) { opened = url; });
    dlg.formShow();
    auto* link = child<QLabel>(dlg, "LL_Check_Update");
    EXPECT_TRUE(link->isHidden());
    QSignalSpy answered(&dlg.versionCheck(), &VersionCheck::finished);
    child<QPushButton>(dlg, "Btn_Check_Update")->click();
    ASSERT_TRUE(answered.wait(3000));
    // The label appears after either answer; only its text tells them apart.
    EXPECT_FALSE(link->isHidden());
    if (c.link) {
      EXPECT_TRUE(link->text().contains("download.html#HDX07\""));
      EXPECT_TRUE(link->text().contains(">New Version Available. Click Here for more Details</a>"));
      // Emitted by hand in place of a mouse click on the link text; the fragment must reach the
      // opener intact.
      emit link->linkActivated(QStringLiteral("https://www.tessera-automation.example/"
                                              "download.html#HDX07"));
      EXPECT_EQ(opened.fragment(), "HDX07");
    } else {
      EXPECT_EQ(link->text(), "No Update Available");
    }
  }
}

} // namespace
} // namespace tess
