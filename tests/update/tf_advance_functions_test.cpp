// The Advance Functions dialog offscreen against the stand-in gateway on loopback.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QUdpSocket>

#include "shell/ui/app_context.h"
#include "shell/ui/soft_options_dialog.h"
#include "support/test_support.h"
#include "tables/ui/table_grid.h"
#include "tables/ui/table_model.h"
#include "update/io/diag_sim_server.h"
#include "update/io/diag_transport.h"
#include "update/ui/tf_advance_functions.h"

namespace tess {

void installAdvanceFunctions(TFSoftOptions& options, AppContext& context);

namespace {

namespace fs = std::filesystem;
using diag::DiagSimServer;

bool waitFor(const std::function<bool()>& done, int ms = 3000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

const char* const kAccessTable =
    "<EtherNetIP_to_Modbus><!--SW_VERSION = 1.817-->"
    "<Modbus_Read>"
    "<row Enable=\"Y\" Slave_ID=\"3\" Type=\"Holding Register\" Address=\"10\" NPoint=\"4\" "
    "Mnemonic=\"Level\"/>"
    "<row Enable=\"Y\" Slave_ID=\"5\" Type=\"Input Status\" Address=\"0\" NPoint=\"16\" "
    "Mnemonic=\"Doors\"/>"
    "</Modbus_Read>"
    "<Modbus_Write>"
    "<row Enable=\"Y\" Slave_ID=\"3\" Type=\"Holding Register\" Address=\"20\" NPoint=\"1\" "
    "Mnemonic=\"Set\"/>"
    "</Modbus_Write></EtherNetIP_to_Modbus>";

class AdvanceFunctions : public testing::Test {
protected:
  void SetUp() override {
    const fs::path folder = home.path() / "PROJECTS" / "plant";
    fs::create_directories(folder);
    test::writeText(folder / "ModbusM_SetAccess.xml", kAccessTable);
    test::writeText(folder / "ParGen.xml",
                    "<Par_Gen><PROFINET_IP1>127</PROFINET_IP1><PROFINET_IP2>0</PROFINET_IP2>"
                    "<PROFINET_IP3>0</PROFINET_IP3><PROFINET_IP4>1</PROFINET_IP4></Par_Gen>");
    ctx = std::make_unique<AppContext>(4, HomePaths{home.path()}, messages, files);
    ctx->setActive({"plant", folder});
    ASSERT_TRUE(sim.listen(QHostAddress::LocalHost, 0));
    dlg = std::make_unique<TFAdvanceFunctions>(*ctx);
    dlg->setLocalPort(0);
    dlg->setDevicePort(sim.port());
    dlg->setReplyTimeoutMs(200);
    dlg->show();
  }
  void TearDown() override {
    if (dlg) dlg->reject();
  }

  template <typename T> T* child(const char* name) {
    T* c = dlg->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  void click(const char* name) { child<QPushButton>(name)->click(); }
  std::string statusCell(int row, int column) const { return dlg->statusGrid().cell(row, column); }
  QString statusLine() { return child<QLabel>("L_Status")->text(); }

  test::TempDir home;
  test::ScriptedMessageService messages;
  test::ScriptedFileDialogService files;
  std::unique_ptr<AppContext> ctx;
  DiagSimServer sim{{3, 5, 3}};
  std::unique_ptr<TFAdvanceFunctions> dlg;
};

TEST_F(AdvanceFunctions, ShowingOffersTheConfiguredAddressAndDescribesEveryPoll) {
  EXPECT_EQ(child<QLineEdit>("E_IP_Address")->text(), "127.0.0.1");
  EXPECT_EQ(dlg->windowTitle(), "Advance Functions");
  auto* pages = child<QTabWidget>("PC_Advance");
  ASSERT_EQ(pages->count(), 4);
  EXPECT_EQ(pages->tabText(0), "Enable/Disable Modbus Polls (B0/B1)");
  EXPECT_EQ(pages->tabText(3), "Other Commands (B5/B6)");
  const auto& grid = dlg->statusGrid();
  ASSERT_EQ(grid.rowCount(), 1024);
  EXPECT_EQ(grid.cell(1, 3),
            "Read; Slave ID = 3; Type = Holding Register; Address = 10; NPoint = 4; "
            "Mnemonic = Level; ");
  EXPECT_EQ(grid.cell(3, 3),
            "Write; Slave ID = 3; Type = Holding Register; Address = 20; NPoint = 1; "
            "Mnemonic = Set; ");
  EXPECT_EQ(grid.cell(4, 3), "");
  EXPECT_EQ(dlg->errorsGrid().cell(2, 2), grid.cell(2, 3));
  for (int row : {1, 500, 1024})
    EXPECT_EQ(grid.cell(row, 2), "Enable");
  EXPECT_EQ(grid.cell(1, 1), "");
  // Only the Write Status column is edited by the user.
  auto* model = child<TableGrid>("ASG_Polls")->tableModel();
  EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_TRUE(model->flags(model->index(0, 2)) & Qt::ItemIsEditable);
  EXPECT_FALSE(model->flags(model->index(0, 3)) & Qt::ItemIsEditable);
}

TEST_F(AdvanceFunctions, ReadStatusFillsTheReadColumnAndCopyStatusCopiesIt) {
  sim.device().setDisabled(1, true);
  sim.device().setDisabled(16, true);
  click("Btn_Read_Status");
  ASSERT_TRUE(waitFor([&] { return statusCell(1, 1) == "Disable"; })) << statusLine().toStdString();
  EXPECT_EQ(statusCell(2, 1), "Enable");
  EXPECT_EQ(statusCell(16, 1), "Disable");
  EXPECT_EQ(statusCell(1024, 1), "Enable");
  EXPECT_EQ(statusCell(1, 2), "Enable");
  click("Btn_Copy_Status");
  EXPECT_EQ(statusCell(1, 2), "Disable");
  EXPECT_EQ(statusCell(16, 2), "Disable");
  EXPECT_EQ(statusCell(2, 2), "Enable");
}

TEST_F(AdvanceFunctions, WriteStatusSendsTheWriteColumn) {
  auto* model = child<TableGrid>("ASG_Polls")->tableModel();
  ASSERT_TRUE(model->setData(model->index(4, 2), QStringLiteral("Disable"), Qt::EditRole));
  ASSERT_TRUE(model->setData(model->index(1023, 2), QStringLiteral("Disable"), Qt::EditRole));
  sim.device().setDisabled(7, true); // the write replaces the whole status
  click("Btn_Write_Status");
  ASSERT_TRUE(waitFor([&] { return sim.device().disabled(5); }));
  EXPECT_TRUE(sim.device().disabled(1024));
  EXPECT_FALSE(sim.device().disabled(7));
  EXPECT_FALSE(sim.device().disabled(4));
}

TEST_F(AdvanceFunctions, ReadErrorsShowsUnsignedCounters) {
  sim.device().setErrors(2, 77);
  sim.device().setErrors(1024, 4294967295u);
  click("Btn_Read_Errors");
  ASSERT_TRUE(waitFor([&] { return dlg->errorsGrid().cell(2, 1) == "77"; }));
  EXPECT_EQ(dlg->errorsGrid().cell(1, 1), "0");
  EXPECT_EQ(dlg->errorsGrid().cell(1024, 1), "4294967295");
}

TEST_F(AdvanceFunctions, TransparentModeIsWrittenAndReadBack) {
  auto* label = child<QLabel>("L_Transparent_Status");
  EXPECT_EQ(label->text(), "--");
  child<QComboBox>("CB_Transparent")->setCurrentIndex(0); // Enable
  click("Btn_Write_Transparent");
  ASSERT_TRUE(waitFor([&] { return sim.device().transparent(); }));
  click("Btn_Read_Transparent");
  ASSERT_TRUE(waitFor([&] { return label->text() == "Transparent Mode Enable"; }));
  child<QComboBox>("CB_Transparent")->setCurrentIndex(1); // Disable
  click("Btn_Write_Transparent");
  ASSERT_TRUE(waitFor([&] { return !sim.device().transparent(); }));
  click("Btn_Read_Transparent");
  ASSERT_TRUE(waitFor([&] { return label->text() == "Transparent Mode Disable"; }));
}

TEST_F(AdvanceFunctions, SlaveAndPollCommandsCheckTheirRangeBeforeSending) {
  QSignalSpy exchanged(&sim, &DiagSimServer::exchanged);
  child<QLineEdit>("E_Slave_ID")->setText(QStringLiteral("248"));
  click("Btn_Write_B5");
  ASSERT_EQ(messages.shown().size(), 1);
  EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
  EXPECT_EQ(messages.lastText(), "Error !! Command B5 - Slave ID must be between 1 and 247");
  child<QLineEdit>("E_Number_Poll")->setText(QStringLiteral("256"));
  click("Btn_Write_B6");
  ASSERT_EQ(messages.shown().size(), 2);
  EXPECT_EQ(messages.lastText(), "Error !! Command B6 - Number Poll must be between 0 and 255");
  waitFor([] { return false; }, 100);
  EXPECT_EQ(exchanged.count(), 0);

  child<QLineEdit>("E_Slave_ID")->setText(QStringLiteral("3"));
  child<QComboBox>("CB_B5")->setCurrentIndex(1); // Disable
  click("Btn_Write_B5");
  ASSERT_TRUE(waitFor([&] { return sim.device().disabled(1); }));
  EXPECT_TRUE(sim.device().disabled(3));
  EXPECT_FALSE(sim.device().disabled(2));

  child<QLineEdit>("E_Number_Poll")->setText(QStringLiteral("1"));
  child<QComboBox>("CB_B6")->setCurrentIndex(1);
  click("Btn_Write_B6");
  ASSERT_TRUE(waitFor([&] { return sim.device().disabled(2); }));
  EXPECT_EQ(messages.shown().size(), 2);
}

TEST_F(AdvanceFunctions, SilenceShowsNoReplyAndLeavesTheGrids) {
  sim.device().setDisabled(1, true);
  click("Btn_Read_Status");
  ASSERT_TRUE(waitFor([&] { return statusCell(1, 1) == "Disable"; }));
  sim.setMode(DiagSimServer::Mode::Silent);
  sim.device().setDisabled(1, false);
  click("Btn_Read_Status");
  ASSERT_TRUE(waitFor([&] { return statusLine().contains(QStringLiteral("no reply")); }));
  EXPECT_EQ(statusLine(), QStringLiteral("B0: no reply from 127.0.0.1:%1").arg(sim.port()));
  EXPECT_EQ(statusCell(1, 1), "Disable");
  EXPECT_TRUE(messages.shown().isEmpty());

  // What came instead of a reply is counted.
  sim.setMode(DiagSimServer::Mode::Garbage);
  click("Btn_Read_Status");
  ASSERT_TRUE(waitFor([&] { return statusLine().contains(QStringLiteral("no reply")); }));
  EXPECT_EQ(statusLine(), QStringLiteral("B0: 1 datagram that is not a reply to B0 arrived, and no "
                                         "reply from 127.0.0.1:%1")
                              .arg(sim.port()));
  EXPECT_EQ(statusCell(1, 1), "Disable");
}

TEST_F(AdvanceFunctions, ABadAddressIsAnErrorAndNothingIsSent) {
  QSignalSpy exchanged(&sim, &DiagSimServer::exchanged);
  child<QLineEdit>("E_IP_Address")->setText(QStringLiteral("127.0.0.300"));
  click("Btn_Read_Status");
  ASSERT_EQ(messages.shown().size(), 1);
  EXPECT_TRUE(messages.lastText().contains(QStringLiteral("is not an IP address")));
  waitFor([] { return false; }, 100);
  EXPECT_EQ(exchanged.count(), 0);
}

TEST_F(AdvanceFunctions, ClosingReleasesThePort) {
  const quint16 port = dlg->transport().localPort();
  ASSERT_NE(port, 0);
  dlg->accept();
  EXPECT_FALSE(dlg->transport().isOpen());
  QUdpSocket again;
  EXPECT_TRUE(again.bind(QHostAddress::AnyIPv4, port));
}

TEST_F(AdvanceFunctions, APortInUseIsReportedWhenShown) {
  dlg->reject();
  QUdpSocket holder;
  ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, 0));
  dlg->setLocalPort(holder.localPort());
  dlg->show();
  ASSERT_EQ(messages.shown().size(), 1);
  EXPECT_TRUE(messages.lastText().startsWith(
      QStringLiteral("Cannot open UDP port %1: ").arg(holder.localPort())));
  EXPECT_TRUE(dlg->isVisible());
}

TEST_F(AdvanceFunctions, OptionsButtonOpensTheDialog) {
  dlg.reset();
  TFSoftOptions options(*ctx);
  installAdvanceFunctions(options, *ctx);
  bool seen = false;
  QTimer::singleShot(50, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<TFAdvanceFunctions*>(w); d && d->isVisible()) {
        seen = true;
        d->accept();
      }
  });
  options.findChild<QPushButton*>(QStringLiteral("Btn_AdvanceFunctions"))->click();
  EXPECT_TRUE(seen);
}

} // namespace
} // namespace tess
