/*
 * Checks which folder holds the program's data, and that the windows can be used without a mouse.
 * The folder tests call chooseHome directly and then look at the note in the About box. The
 * keyboard tests share a fixture with a temporary home and scripted services; they show a window,
 * wait until it is active and only then send keys, because focus counts in the active window
 * alone. Dialogs that block their caller go through test::probeModal, which takes one action to
 * open the dialog and one to run on it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <set>

#include "shell/modal_probe.h"
#include "shell/ui/about_dialog.h"
#include "shell/ui/app_context.h"
#include "shell/ui/keyboard_habits.h"
#include "shell/ui/main_window.h"
#include "support/test_support.h"

namespace tess {
namespace {

TEST(DataFolder, BesideTheExecutableUnlessNotWritable) {
  test::TempDir dir;
  const fs::path beside = dir.path() / "bin";
  const fs::path user = dir.path() / "user";
  fs::create_directories(beside);

  // Without an explicit folder, the one beside the program wins as long as files can be made in
  // it. The user folder is only the second choice.
  const HomePaths chosen = chooseHome(std::nullopt, beside, user);
  EXPECT_EQ(chosen.home, beside);
  EXPECT_FALSE(chosen.userDataFallback);
  // Trying whether the folder is writable must leave no file behind.
  EXPECT_FALSE(fs::exists(beside / ".tesselator-write-probe"));

  // The folder "mine" does not exist yet and is still taken as given. An explicit choice never
  // counts as a fallback, so the flag stays false.
  const HomePaths given = chooseHome(dir.path() / "mine", beside, user);
  EXPECT_EQ(given.home, dir.path() / "mine");
  EXPECT_FALSE(given.userDataFallback);

  // A folder that cannot be made (its parent is a file) fails as a read-only one does, even as
  // root.
  test::writeText(dir.path() / "file", "x");
  const fs::path blocked = dir.path() / "file" / "bin";
  const HomePaths fallback = chooseHome(std::nullopt, blocked, user);
  EXPECT_EQ(fallback.home, user);
  EXPECT_TRUE(fallback.userDataFallback);
  // --home still wins over a read-only program folder.
  EXPECT_EQ(chooseHome(dir.path() / "mine", blocked, user).home, dir.path() / "mine");
}

TEST(DataFolder, AboutSaysWhereTheDataIs) {
  test::TempDir dir;
  test::ScriptedMessageService messages;
  test::ScriptedFileDialogService files;
  // Both contexts use the same folder and differ only in this flag, so the flag alone decides
  // whether the note shows.
  AppContext ctx(0, HomePaths{dir.path(), true}, messages, files);
  TFAbout about(ctx);
  about.show();
  auto* note = about.findChild<QLabel*>("L_Data_Folder");
  ASSERT_NE(note, nullptr);
  // A child is visible only once its window is shown, which is why show() comes before this check.
  EXPECT_TRUE(note->isVisible());
  EXPECT_TRUE(note->text().contains(QString::fromStdString(dir.path().string())));

  AppContext plain(0, HomePaths{dir.path()}, messages, files);
  TFAbout usual(plain);
  usual.show();
  // The label exists in both cases and is merely hidden here, so looking it up still finds it.
  EXPECT_FALSE(usual.findChild<QLabel*>("L_Data_Folder")->isVisible());
}

class KeyboardWalk : public ::testing::Test {
protected:
  // Runs before each test but on the one application object, so installKeyboardHabits must bear
  // being called more than once in a run.
  void SetUp() override { installKeyboardHabits(*qApp); }
  // The widgets Tab visits from the current focus until it comes round again.
  static std::vector<QWidget*> tabCycle(QWidget* window) {
    std::vector<QWidget*> seen;
    // The limit ends the walk if focus gets caught in a loop that never passes the first widget
    // again. With three widgets A, B, C the loop records all three, and the third Tab brings A
    // back, which stops it.
    for (int i = 0; i < 200; ++i) {
      QWidget* focus = QApplication::focusWidget();
      if (!focus || (!seen.empty() && focus == seen.front())) break;
      seen.push_back(focus);
      QTest::keyClick(window->window(), Qt::Key_Tab);
    }
    return seen;
  }
  test::TempDir dir;
  test::ScriptedMessageService messages;
  test::ScriptedFileDialogService files;
};

TEST_F(KeyboardWalk, MainWindowByTabAndEnterOnly) {
  for (Variant variant : {Variant(0), Variant(10), Variant(2004)}) {
    SCOPED_TRACE(variant);
    MainWindow window(variant, HomePaths{dir.path()}, messages, files);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Gives some widget the focus first, as tabCycle stops at once and returns nothing when there
    // is none.
    QTest::keyClick(&window, Qt::Key_Tab);
    const auto cycle = tabCycle(&window);
    const std::set<QWidget*> reached(cycle.begin(), cycle.end());
    QPushButton* open = nullptr;
    for (QPushButton* b : window.findChildren<QPushButton*>()) {
      // Hidden and disabled buttons cannot take the focus, so they are not expected in the cycle.
      // Which buttons those are differs between the variants.
      if (!b->isVisibleTo(&window) || !b->isEnabled()) continue;
      EXPECT_TRUE(reached.count(b)) << b->objectName().toStdString() << " not reached by Tab";
      if (b->objectName() == "Btn_Open") open = b;
    }
    ASSERT_NE(open, nullptr);
    // Walk to the Open button with Tab, press Enter: its dialog opens; Escape closes it.
    for (int i = 0; i < 50 && QApplication::focusWidget() != open; ++i)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The walk gives up after 50 keys, so a button out of reach ends here as a failure and not as
    // an endless loop.
    ASSERT_EQ(QApplication::focusWidget(), open);
    bool closedByEscape = false;
    const QString opened = test::probeModal(
        [open] {
          QTest::keyClick(open, Qt::Key_Return);
          QTest::qWait(300); // the click is animated: the dialog opens after it
        },
        [&closedByEscape](QWidget* dialog) {
          QTest::keyClick(dialog, Qt::Key_Escape);
          // Read while the callback still has the dialog at hand; after probeModal returns only
          // the flag is used.
          closedByEscape = !dialog->isVisible();
        });
    EXPECT_EQ(opened, "TFOpenConf") << "Enter on the focused Open button";
    EXPECT_TRUE(closedByEscape);
  }
}

// Enter presses the focused button, a step button as a dialog's own; Escape is Cancel.
TEST_F(KeyboardWalk, EnterPressesTheFocusedButtonAndEscapeCancels) {
  MainWindow window(0, HomePaths{dir.path()}, messages, files);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QPushButton* step = window.findChild<QPushButton*>("Btn_Prm_Gen");
  step->setFocus();
  // No configuration is active: the step answers with its message.
  QTest::keyClick(step, Qt::Key_Enter, Qt::KeypadModifier);
  // The key press only starts an animated click, so the message comes a little later and has to be
  // polled for.
  QTRY_COMPARE(messages.lastText(), QStringLiteral("Error! Project not Valid"));

  // In the New dialog, Cancel has the focus while OK is the default: Enter must press Cancel.
  int result = -1;
  const QString opened =
      test::probeModal([&] { window.findChild<QPushButton*>("Btn_New")->click(); },
                       [&result](QWidget* dialog) {
                         auto* cancel = dialog->findChild<QPushButton*>("Btn_Cancel");
                         ASSERT_NE(cancel, nullptr);
                         // Connected before the key is sent, so that the result cannot be missed.
                         QObject::connect(static_cast<QDialog*>(dialog), &QDialog::finished,
                                          [&result](int r) { result = r; });
                         cancel->setFocus();
                         QTest::keyClick(cancel, Qt::Key_Return);
                         // Keeps events running until the animated click on Cancel has closed the
                         // dialog.
                         QTRY_VERIFY(!dialog->isVisible());
                       });
  EXPECT_EQ(opened, "TFNew_Project");
  // Rejected is 0 and Accepted is 1, so the starting value of -1 shows a dialog that never
  // finished.
  EXPECT_EQ(result, QDialog::Rejected);

  // Escape closes a dialog as Cancel does.
  result = -1;
  test::probeModal([&] { window.findChild<QPushButton*>("Btn_Opz")->click(); },
                   [&result](QWidget* dialog) {
                     QObject::connect(static_cast<QDialog*>(dialog), &QDialog::finished,
                                      [&result](int r) { result = r; });
                     QTest::keyClick(dialog, Qt::Key_Escape);
                   });
  EXPECT_EQ(result, QDialog::Rejected);
}

TEST_F(KeyboardWalk, VendorLinkIsReachedAndOpenedByKeyboard) {
  AppContext ctx(0, HomePaths{dir.path()}, messages, files);
  TFAbout about(ctx);
  QList<QUrl> opened;
  // Catches the address in a list, so the test starts no browser.
  about.setUrlOpener([&](const QUrl& url) { opened.push_back(url); });
  about.show();
  QApplication::setActiveWindow(&about);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
  auto* link = about.findChild<QLabel*>("Label4");
  for (int i = 0; i < 10 && QApplication::focusWidget() != link; ++i)
    QTest::keyClick(&about, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), link);
  QTest::keyClick(link, Qt::Key_Return);
  // Exactly one: a key press handled twice on its way would open the link twice.
  EXPECT_EQ(opened.size(), 1);
}

} // namespace
} // namespace tess
