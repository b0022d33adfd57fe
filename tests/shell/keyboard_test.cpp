#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <set>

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

  const HomePaths chosen = chooseHome(std::nullopt, beside, user);
  EXPECT_EQ(chosen.home, beside);
  EXPECT_FALSE(chosen.userDataFallback);
  EXPECT_FALSE(fs::exists(beside / ".tesselator-write-probe"));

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
  AppContext ctx(0, HomePaths{dir.path(), true}, messages, files);
  TFAbout about(ctx);
  about.show();
  auto* note = about.findChild<QLabel*>("L_Data_Folder");
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->isVisible());
  EXPECT_TRUE(note->text().contains(QString::fromStdString(dir.path().string())));

  AppContext plain(0, HomePaths{dir.path()}, messages, files);
  TFAbout usual(plain);
  usual.show();
  EXPECT_FALSE(usual.findChild<QLabel*>("L_Data_Folder")->isVisible());
}

class KeyboardWalk : public ::testing::Test {
protected:
  void SetUp() override { installKeyboardHabits(*qApp); }
  // The widgets Tab visits from the current focus until it comes round again.
  static std::vector<QWidget*> tabCycle(QWidget* window) {
    std::vector<QWidget*> seen;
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

// Hangs offscreen on the modal Open dialog: to be looked into before it runs in CI.
TEST_F(KeyboardWalk, DISABLED_MainWindowByTabAndEnterOnly) {
  for (Variant variant : {Variant(0), Variant(10), Variant(2004)}) {
    SCOPED_TRACE(variant);
    MainWindow window(variant, HomePaths{dir.path()}, messages, files);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Tab);
    const auto cycle = tabCycle(&window);
    const std::set<QWidget*> reached(cycle.begin(), cycle.end());
    QPushButton* open = nullptr;
    for (QPushButton* b : window.findChildren<QPushButton*>()) {
      if (!b->isVisibleTo(&window) || !b->isEnabled()) continue;
      EXPECT_TRUE(reached.count(b)) << b->objectName().toStdString() << " not reached by Tab";
      if (b->objectName() == "Btn_Open") open = b;
    }
    ASSERT_NE(open, nullptr);
    // Walk to the Open button with Tab, press Enter: its dialog opens; Escape closes it.
    while (QApplication::focusWidget() != open)
      QTest::keyClick(&window, Qt::Key_Tab);
    QString opened;
    QTimer::singleShot(50, [&opened] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      opened = modal->objectName();
      QTest::keyClick(modal, Qt::Key_Escape);
    });
    QTest::keyClick(open, Qt::Key_Return);
    QTest::qWait(400);
    EXPECT_FALSE(opened.isEmpty()) << "Enter on the focused Open button opened nothing";
  }
}

TEST_F(KeyboardWalk, VendorLinkIsReachedAndOpenedByKeyboard) {
  AppContext ctx(0, HomePaths{dir.path()}, messages, files);
  TFAbout about(ctx);
  QList<QUrl> opened;
  about.setUrlOpener([&](const QUrl& url) { opened.push_back(url); });
  about.show();
  QApplication::setActiveWindow(&about);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
  auto* link = about.findChild<QLabel*>("Label4");
  for (int i = 0; i < 10 && QApplication::focusWidget() != link; ++i)
    QTest::keyClick(&about, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), link);
  QTest::keyClick(link, Qt::Key_Return);
  EXPECT_EQ(opened.size(), 1);
}

} // namespace
} // namespace tess
