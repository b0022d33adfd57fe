/*
 * Follows the update switches from the options dialog to the settings file, the timer and the
 * notice in the main window. The dialog tests click through the real dialogs and then look at the
 * file and the timer. The timer test writes the settings first, points the version check at a
 * local HTTP server and lets the timer fire. All share a temporary home folder, which is empty
 * when a test starts.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include "shell/io/version_check.h"
#include "shell/loopback_http.h"
#include "shell/ui/main_window.h"
#include "support/test_support.h"

namespace tess {
namespace {

const char* const kBothSwitchesOn =
    "<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
    "<enable_update>1</enable_update></lastinternet></Conf_Settings>";

class MainWindowOptions : public testing::Test {
protected:
  std::unique_ptr<MainWindow> make(Variant variant) {
    return std::make_unique<MainWindow>(variant, HomePaths{dir.path()}, messages, files);
  }
  // Runs the action on the next modal dialog once it is open.
  static void whenModal(std::function<void(QWidget*)> action) {
    // The click that opens a modal dialog does not return until the dialog closes. The action is
    // therefore queued before the click, and the dialog's own event loop runs it. It must end by
    // closing the dialog, or the test hangs.
    QTimer::singleShot(0, [action] {
      QWidget* modal = QApplication::activeModalWidget();
      ASSERT_NE(modal, nullptr);
      action(modal);
    });
  }
  test::TempDir dir;
  test::ScriptedMessageService messages;
  test::ScriptedFileDialogService files;
};

TEST_F(MainWindowOptions, OkWritesTheSettingsAndStartsTheTimer) {
  auto w = make(0);
  ASSERT_FALSE(w->updateTimer()->isActive());
  whenModal([](QWidget* dlg) {
    EXPECT_EQ(dlg->objectName(), "TFSoftOptions");
    dlg->findChild<QCheckBox*>("CB_Enable_Internet")->click();
    dlg->findChild<QCheckBox*>("CB_Enable_Update")->click();
    dlg->findChild<QPushButton*>("Btn_OK")->click();
  });
  w->findChild<QPushButton*>("Btn_Opz")->click();
  // The click has returned, so the dialog is closed and its effects can be checked at once.
  EXPECT_TRUE(w->updateTimer()->isActive());
  const Settings saved = readSettings(dir.path() / "Tesselator.xml");
  EXPECT_TRUE(saved.enableInternet);
  EXPECT_TRUE(saved.enableUpdate);
}

TEST_F(MainWindowOptions, CancelWritesNothing) {
  auto w = make(0);
  whenModal([](QWidget* dlg) {
    dlg->findChild<QCheckBox*>("CB_Enable_Internet")->click();
    dlg->findChild<QPushButton*>("Btn_Cancel")->click();
  });
  w->findChild<QPushButton*>("Btn_Opz")->click();
  // The file did not exist before, so even writing back unchanged settings would show.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Tesselator.xml"));
  EXPECT_FALSE(w->updateTimer()->isActive());
}

TEST_F(MainWindowOptions, InformationOpensTheAboutBox) {
  auto w = make(0);
  QString shown;
  whenModal([&shown](QWidget* dlg) {
    shown = dlg->objectName();
    dlg->close();
  });
  w->findChild<QPushButton*>("Btn_Info")->click();
  EXPECT_EQ(shown, "TFAbout");
}

TEST_F(MainWindowOptions, TimerTickShowsOrHidesTheUpdateNotice) {
  const struct {
    Variant variant;
    QByteArray body;
    const char* anchor; // nullptr: notice hidden
  } cases[] = {
      {6, "VER. 9.999", "download.html#HDX06\""},
      {2004, "VER. 9.999", "download.html#HDX00\""},
      {6, "VER. 0.000", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    test::writeText(dir.path() / "Tesselator.xml", kBothSwitchesOn);
    // The server answers a single request, so each case needs its own.
    test::LoopbackHttp server(test::LoopbackHttp::answer(200, c.body));
    auto w = make(c.variant);
    VersionCheck& check = w->versionCheck();
    // A proxy set on the machine could keep the request from reaching the loopback address.
    check.network()->setProxy(QNetworkProxy::NoProxy);
    check.setService(server.url());
    // Set up before the timer starts, so that a quick answer is not missed.
    QSignalSpy answered(&check, &VersionCheck::finished);
    // One millisecond in place of the normal wait, which would outlast the 3000 ms allowed below.
    w->updateTimer()->setInterval(1);
    w->updateTimer()->start();
    ASSERT_TRUE(answered.wait(3000));
    EXPECT_TRUE(server.request().contains("nomesw=SWX"));
    auto* notice = w->findChild<QLabel*>("LL_Update");
    // The notice shows for version 9.999 and stays hidden for 0.000, which is not newer than the
    // program.
    EXPECT_EQ(!notice->isHidden(), c.anchor != nullptr);
    if (c.anchor) {
      EXPECT_TRUE(notice->text().contains(c.anchor)) << notice->text().toStdString();
      EXPECT_TRUE(notice->text().contains("New Version Available. Click Here for more Details"));
    }
    EXPECT_TRUE(w->updateTimer()->isActive());
    // After the first check the timer goes on at 7200000 ms, two hours, whatever interval it had
    // before.
    EXPECT_EQ(w->updateTimer()->interval(), 7200000);
  }
}

} // namespace
} // namespace tess
