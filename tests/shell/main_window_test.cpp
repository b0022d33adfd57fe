/*
 * Drives the main window through its buttons and shortcuts and checks what the user would see:
 * where buttons stand, which configuration is open, which steps are enabled and which messages
 * appear. A test prepares its temporary home folder with projects, settings or language files,
 * then makes a window on it, since the window reads its settings when it is made. Messages go to a
 * scripted service that records them, so no message box blocks a test.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "shell/ui/main_window.h"
#include "shell/ui/new_project_dialog.h"
#include "shell/ui/open_conf_dialog.h"
#include "support/test_support.h"

namespace tess {
namespace {

class MainWindowTest : public ::testing::Test {
protected:
  std::unique_ptr<MainWindow> make(Variant variant) {
    return std::make_unique<MainWindow>(variant, HomePaths{dir.path()}, messages, files);
  }
  // Runs code once the next modal dialog is open.
  static void whenModal(std::function<void(QWidget*)> action) {
    // Must be called before the click or key that opens the dialog, because that call blocks until
    // the dialog closes. The timer then fires inside the dialog's event loop, and the action has
    // to close the dialog to let the test go on.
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

// Row 1 starts at y 112 and each further row 44 lower, so y 332 gives 220 / 44 + 1 = 6. The
// division rounds down, so a button a few pixels too low still counts for its row.
int rowOf(const QPushButton* b) { return (b->y() - 112) / 44 + 1; }

TEST_F(MainWindowTest, ButtonsStandOnTheirRows) {
  struct Case {
    Variant variant;
    std::vector<std::pair<const char*, std::pair<int, int>>> buttons; // name → (row, column)
    int height;
  };
  // The height is the top of the last row plus 152. For variant 0 Btn_CreateBin stands on row 6,
  // at 112 + 5 * 44 = 332. Only some buttons are listed for each variant; gaps such as row 2 of
  // variant 0 are not checked.
  const Case cases[] = {
      {2004, {{"Btn_Open", {1, 0}}, {"Btn_Prm_Gen", {2, 0}}, {"Btn_CreateBin", {3, 0}}}, 200 + 152},
      {0,
       {{"Btn_New", {1, 0}},
        {"Btn_Open", {1, 1}},
        {"Btn_CAN_Rec_Info", {3, 1}},
        {"Btn_CAN_Send_Frame", {4, 0}},
        {"Btn_PROFINET_XML", {5, 0}},
        {"Btn_CreateBin", {6, 0}}},
       332 + 152},
      {33,
       {{"Btn_NodeGuard_CANopen", {6, 0}},
        {"Btn_SNMP_MIB", {9, 0}},
        {"Btn_CANopen_EDS", {9, 1}},
        {"Btn_CreateBin", {10, 0}}},
       508 + 152},
      {10, {{"Btn_MBus", {3, 0}}, {"Btn_CreateBin", {5, 0}}}, 288 + 152},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    auto w = make(c.variant);
    for (const auto& [name, pos] : c.buttons) {
      auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
      ASSERT_NE(b, nullptr) << name;
      EXPECT_EQ(rowOf(b), pos.first) << name;
      // The second column follows from the first: 80 plus the width of 170 plus a gap of 8 makes
      // 258.
      EXPECT_EQ(b->x(), pos.second == 0 ? 80 : 258) << name;
      EXPECT_EQ(b->size(), QSize(170, 36));
    }
    EXPECT_EQ(w->height(), c.height);
    EXPECT_EQ(w->width(), 694);
  }
  // Null and not just hidden: a variant without a step has no such button at all, so code that
  // looks one up must expect null.
  EXPECT_EQ(make(2004)->findChild<QPushButton*>("Btn_New"), nullptr);
  // Kept in a variable because the button found in it is used in later statements and dies with
  // its window.
  auto w10 = make(10);
  auto* scan = w10->findChild<QPushButton*>("Btn_ScanDecode");
  ASSERT_NE(scan, nullptr);
  EXPECT_EQ(scan->geometry(), QRect(516, 70, 166, 36));
  EXPECT_EQ(scan->text(), "Scan && Decode");
  EXPECT_EQ(make(0)->findChild<QPushButton*>("Btn_ScanDecode"), nullptr);
}

TEST_F(MainWindowTest, StepWithoutConfigurationIsRefused) {
  auto w = make(0);
  w->findChild<QPushButton*>("Btn_Prm_Gen")->click();
  // Exactly one message, so the refused step neither stays silent nor complains twice.
  ASSERT_EQ(messages.shown().size(), 1);
  EXPECT_EQ(messages.shown()[0].text, "Error! Project not Valid");
  EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
  EXPECT_EQ(w->findChild<QLabel*>("L_Name_Conf")->text(), "None Configuration Opened ");
}

TEST_F(MainWindowTest, NewThenOpenThenRemembered) {
  auto w = make(0);
  whenModal([](QWidget* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>("E_New_Proj");
    QTest::keyClicks(edit, "Plant");
    QTest::keyClick(edit, Qt::Key_Return); // Enter does what OK does
  });
  w->findChild<QPushButton*>("Btn_New")->click();
  // No message means that the name was accepted; a refused one would have been recorded here.
  EXPECT_TRUE(messages.shown().isEmpty());
  EXPECT_EQ(w->findChild<QLabel*>("L_Name_Conf")->text(),
            "Opened Configuration of the Converter : ");
  EXPECT_EQ(w->findChild<QLabel*>("L_Name_Conf_L2")->text(), "Plant");
  // Creating a configuration also makes its bin subfolder.
  EXPECT_TRUE(fs::is_directory(dir.path() / "PROJECTS" / "Plant" / "bin"));

  // A second one, then Open preselects the active one.
  fs::create_directories(dir.path() / "PROJECTS" / "Other");
  // Made behind the window's back, so the Open dialog must read the folder when it opens and not
  // rely on an earlier list.
  QString preselected;
  whenModal([&preselected](QWidget* dialog) {
    auto* list = dialog->findChild<QListWidget*>("ListBox1");
    preselected = list->currentItem()->text();
    // Picked by its text, so the test does not depend on the order of the list.
    list->setCurrentRow(list->row(list->findItems("Other", Qt::MatchExactly).first()));
    dialog->findChild<QPushButton*>("Btn_OK")->click();
  });
  w->findChild<QPushButton*>("Btn_Open")->click();
  EXPECT_EQ(preselected, "Plant");
  EXPECT_EQ(w->context().active().name, "Other");
  EXPECT_EQ(w->context().filePath(ProjectFile::CanRecFrames),
            dir.path() / "PROJECTS" / "Other" / "CAN_Rec_Frames.xml");
  w->close();
  // The second window shares only the home folder with the first, so the name must have been saved
  // there by now.
  auto again = make(0);
  EXPECT_EQ(again->context().active().name, "Other");
}

TEST_F(MainWindowTest, NewRefusesExistingNameAndStaysOpen) {
  fs::create_directories(dir.path() / "PROJECTS" / "Plant");
  auto w = make(0);
  whenModal([](QWidget* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>("E_New_Proj");
    // Differs from the existing folder only in case. It has to be refused even where the file
    // system would allow both names side by side.
    QTest::keyClicks(edit, "plant");
    dialog->findChild<QPushButton*>("Btn_OK")->click();
    // A refused name leaves the dialog open for another try, so Cancel is needed to end it.
    EXPECT_TRUE(dialog->isVisible());
    dialog->findChild<QPushButton*>("Btn_Cancel")->click();
  });
  w->findChild<QPushButton*>("Btn_New")->click();
  ASSERT_EQ(messages.shown().size(), 1);
  EXPECT_EQ(messages.shown()[0].text,
            "Error! Name project is not valid because directory already exists");
  EXPECT_FALSE(w->context().active().isActive());
}

TEST_F(MainWindowTest, OpenWithNoConfigurationsLeavesNoneActive) {
  auto w = make(0);
  // There is no project folder at all here, so OK is pressed with nothing to choose.
  whenModal([](QWidget* dialog) { dialog->findChild<QPushButton*>("Btn_OK")->click(); });
  w->findChild<QPushButton*>("Btn_Open")->click();
  EXPECT_FALSE(w->context().active().isActive());
  EXPECT_EQ(w->findChild<QLabel*>("L_Name_Conf_L2")->text(),
            "Use Step1 to open or create new configuration");
}

TEST_F(MainWindowTest, SnmpStepsOfVariant21FollowParGen) {
  fs::create_directories(dir.path() / "PROJECTS" / "M");
  // Naming M as the last project makes the window open it at the start, without going through the
  // dialog.
  test::writeText(
      dir.path() / "Tesselator.xml",
      "<Conf_Settings><lastproj><projectname>M</projectname></lastproj></Conf_Settings>");
  auto w = make(21);
  w->show();
  auto* trap = w->findChild<QPushButton*>("Btn_SNMP_Trap");
  // ParGen.xml does not exist yet, and a missing file counts as the setting not being made.
  EXPECT_FALSE(trap->isEnabled());
  // Greyed out, it says what it waits for.
  EXPECT_EQ(trap->toolTip(), "Available when Set Communication has SNMP Map \"Variable\".");
  test::writeText(dir.path() / "PROJECTS" / "M" / "ParGen.xml",
                  "<Par_Gen><SNMP_MAP>Variable</SNMP_MAP></Par_Gen>");
  // The file was written past the window, so the window is asked to read it again.
  w->updateSnmpSteps();
  EXPECT_TRUE(w->findChild<QPushButton*>("Btn_SNMP_MIB")->isEnabled());
  // The hint goes away with its reason; an enabled button must not keep it.
  EXPECT_EQ(trap->toolTip(), "");
}

TEST_F(MainWindowTest, CtrlNAndCtrlOOpenNewAndOpen) {
  fs::create_directories(dir.path() / "PROJECTS" / "A"); // Open lists it
  auto w = make(0);
  w->show();
  const struct {
    QKeySequence::StandardKey key;
    const char* dialog;
  } cases[] = {{QKeySequence::New, "TFNew_Project"}, {QKeySequence::Open, "TFOpenConf"}};
  for (const auto& c : cases) {
    QString opened;
    whenModal([&](QWidget* modal) {
      opened = modal->objectName();
      // Ends the dialog, so that the key sequence below can return and the next case can start.
      qobject_cast<QDialog*>(modal)->reject();
    });
    const QKeySequence keys(c.key);
    QApplication::setActiveWindow(w.get()); // the keys belong to the active window
    QTest::keySequence(w.get(), keys);
    EXPECT_EQ(opened, c.dialog) << keys.toString().toStdString();
  }
}

TEST_F(MainWindowTest, UpdateTimerRunsOnlyWithBothSwitches) {
  test::writeText(dir.path() / "Tesselator.xml",
                  "<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                  "</lastinternet></Conf_Settings>");
  // Only the internet switch is set here; the missing update switch counts as off.
  EXPECT_FALSE(make(0)->updateTimer()->isActive());
  test::writeText(dir.path() / "Tesselator.xml",
                  "<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                  "<enable_update>1</enable_update></lastinternet></Conf_Settings>");
  auto w = make(0);
  EXPECT_TRUE(w->updateTimer()->isActive());
  // The first check comes one minute after the start, in milliseconds.
  EXPECT_EQ(w->updateTimer()->interval(), 60000);
}

TEST_F(MainWindowTest, LanguageChangeReachesTheWindow) {
  // Entries 17 and 9 are the New button and the line shown while no configuration is open.
  test::writeText(dir.path() / "LANGUAGE" / "Test.lng", "STR0017 = Nuova\nSTR0009 = Nessuna\n");
  auto w = make(0);
  // The window already exists, so its texts must be set anew and not only when it is built.
  w->context().changeLanguage("Test");
  EXPECT_EQ(w->findChild<QPushButton*>("Btn_New")->text(), "Nuova");
  EXPECT_EQ(w->findChild<QLabel*>("L_Name_Conf")->text(), "Nessuna");
  // The file replaces just two entries, so the title of the New dialog stays English.
  EXPECT_EQ(w->newProjectDialog()->windowTitle(), "Create New Configuration");
}

} // namespace
} // namespace tess
