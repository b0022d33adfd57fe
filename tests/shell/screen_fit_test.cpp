// Every dialog the main window opens keeps its buttons on the screen, on a small laptop screen
// (1366 x 768) and on a common desktop one (1920 x 1080), each less a 40-pixel task bar.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QPushButton>

#include "shell/modal_probe.h"
#include "shell/ui/keyboard_habits.h"
#include "shell/ui/main_window.h"
#include "shell/ui/screen_fit.h"
#include "support/test_support.h"

namespace tess {
namespace {

// A button a scroll area holds may be scrolled to; the others must be on the screen.
bool scrolled(const QWidget* w, const QWidget* window) {
  for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
    if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
  return false;
}

class ScreenFit : public ::testing::Test {
protected:
  void SetUp() override { installKeyboardHabits(*qApp); }
  void TearDown() override { setScreenAreaOverride(QRect()); }

  void checkButtons(QWidget* dialog, const QRect& area) {
    const QRect frame(dialog->geometry().topLeft() - QPoint(kFrameSide, kFrameTop),
                      dialog->geometry().bottomRight() + QPoint(kFrameSide, kFrameSide));
    EXPECT_TRUE(area.contains(frame.topLeft()))
        << dialog->objectName().toStdString() << " starts off the screen";
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
      if (!b->isVisibleTo(dialog) || scrolled(b, dialog)) continue;
      const QRect onScreen(b->mapTo(dialog, QPoint(0, 0)) + dialog->geometry().topLeft(),
                           b->size());
      EXPECT_TRUE(area.contains(onScreen))
          << dialog->objectName().toStdString() << "/" << b->objectName().toStdString() << " at "
          << onScreen.x() << "," << onScreen.y() << " size " << onScreen.width() << "x"
          << onScreen.height() << " is not within " << area.width() << "x" << area.height();
    }
  }

  test::TempDir dir;
  test::ScriptedMessageService messages;
  test::ScriptedFileDialogService files;
};

TEST_F(ScreenFit, EveryDialogKeepsItsButtonsOnSmallAndLargeScreens) {
  const QRect screens[] = {{0, 0, 1366, 768 - 40}, {0, 0, 1920, 1080 - 40}};
  fs::create_directories(dir.path() / "PROJECTS" / "Fit");
  for (const QRect& area : screens) {
    setScreenAreaOverride(area);
    for (Variant variant : {0, 1, 4, 8, 10, 21, 33}) {
      SCOPED_TRACE(testing::Message()
                   << "variant " << variant << " on " << area.width() << "x" << area.height() + 40);
      MainWindow window(variant, HomePaths{dir.path()}, messages, files);
      window.context().setActive({"Fit", dir.path() / "PROJECTS" / "Fit"});
      window.show();
      int opened = 0;
      for (QPushButton* b : window.findChildren<QPushButton*>()) {
        if (!b->isVisible() || !b->isEnabled() || b->objectName() == "Btn_Close") continue;
        if (!test::probeModal([b] { b->click(); },
                              [&](QWidget* dialog) { checkButtons(dialog, area); })
                 .isEmpty())
          ++opened;
      }
      EXPECT_GT(opened, 3);
    }
  }
}

// A window taller than the screen is cut to the screen and moved into it.
TEST_F(ScreenFit, ATallWindowIsShrunkAndMovedInside) {
  setScreenAreaOverride(QRect(0, 0, 1366, 728));
  QDialog dialog;
  dialog.resize(900, 1140);
  dialog.move(600, 300);
  dialog.show();
  EXPECT_EQ(dialog.height(), 728 - kFrameTop - kFrameSide);
  EXPECT_EQ(dialog.width(), 900);
  EXPECT_EQ(dialog.y(), kFrameTop);
  EXPECT_EQ(dialog.x(), 1366 - kFrameSide - 900);
}

} // namespace
} // namespace tess
