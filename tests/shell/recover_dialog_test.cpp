// "Recover from bank files..." in the Open Configuration dialog: a folder, then a name as for a
// new configuration, then what the banks did not hold; a refused folder writes nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "compiler/compiler.h"
#include "shell/configuration.h"
#include "shell/file_util.h"
#include "shell/ui/app_context.h"
#include "shell/ui/open_conf_dialog.h"
#include "support/test_files.h"
#include "support/test_support.h"

namespace tess {
namespace {

namespace fs = std::filesystem;

TEST(RecoverDialog, RecoversIntoANamedConfigurationOrSaysWhyNot) {
  test::TempDir dir;
  test::ScriptedMessageService messages;
  test::ScriptedFileDialogService files;
  fs::create_directories(dir.path() / "PROJECTS");
  AppContext context(4, HomePaths{dir.path()}, messages, files);
  // Banks of a variant-4 configuration with one Modbus read row.
  const Configuration config = configurationFromFiles(
      4, "c",
      {{ProjectFile::ModbusSetAccess,
        "<EtherNetIP_to_Modbus><Modbus_Read><row Enable=\"Y\" Slave_ID=\"3\" Type=\"Coil Status\" "
        "Address=\"10\" NPoint=\"8\" PollTime=\"100\" MaxError=\"2\" Position=\"0\" Bit=\"0\" "
        "Swap=\"N\" Swap_Word=\"N\" Mnemonic=\"door\"/></Modbus_Read><Modbus_Write/>"
        "</EtherNetIP_to_Modbus>"}});
  const CompileResult compiled = compileConfiguration(config);
  ASSERT_TRUE(compiled.ok()) << compiled.error;
  const fs::path banks = dir.path() / "banks";
  ASSERT_EQ(writeBanks(compiled.output, banks), "");

  OpenConfDialog dialog(context);
  EXPECT_EQ(dialog.recoverButton()->text(), QStringLiteral("Recover from bank files..."));
  EXPECT_TRUE(dialog.recoverButton()->focusPolicy() & Qt::TabFocus);

  // A folder that is not a bank set: the message names the missing file, nothing is asked.
  const fs::path empty = dir.path() / "empty";
  fs::create_directories(empty);
  files.answerNext(QString::fromStdString(pathText(empty)));
  QTest::mouseClick(dialog.recoverButton(), Qt::LeftButton);
  ASSERT_EQ(messages.shown().size(), 1);
  EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
  EXPECT_TRUE(messages.lastText().contains(QStringLiteral("bank.bin")));
  EXPECT_TRUE(messages.lastText().contains(QStringLiteral("missing")));
  EXPECT_EQ(dialog.result(), 0);

  // The bank folder: the name is typed into the New dialog, then the report is shown.
  files.answerNext(QString::fromStdString(pathText(banks)));
  QTimer::singleShot(0, [] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->objectName(), QStringLiteral("TFNew_Project"));
    QTest::keyClicks(modal->findChild<QLineEdit*>(QStringLiteral("E_New_Proj")), "fromBanks");
    QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
  });
  QTest::mouseClick(dialog.recoverButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.chosenName(), QStringLiteral("fromBanks"));
  const fs::path made = dir.path() / "PROJECTS" / "fromBanks";
  EXPECT_NE(test::readText(made / "ModbusM_SetAccess.xml").find("NPoint=\"8\""), std::string::npos);
  EXPECT_TRUE(messages.lastText().contains(QStringLiteral("Not in the banks")));
  EXPECT_TRUE(messages.lastText().contains(QStringLiteral("Mnemonic")));
  EXPECT_FALSE(messages.lastText().contains(QStringLiteral("Not recovered")));
}

} // namespace
} // namespace tess
