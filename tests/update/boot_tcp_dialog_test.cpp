// TFBootTCP offscreen: layout and texts, the address fields, the ping results, Next, and Update
// end to end with the stand-in updater.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "build_settings.h"
#include "compiler/compiler.h"
#include "shell/ui/app_context.h"
#include "support/test_support.h"
#include "update/io/ping_probe.h"
#include "update/sent_banks.h"
#include "update/ui/boot_tcp_dialog.h"
#include "update/updater_plan.h"
#include "update_test_util.h"

namespace tess::test {
namespace {

namespace fs = std::filesystem;

// A stand-in device: answers every request with data, never, or refuses to send.
class FakeChannel : public EchoChannel {
public:
  // Silent and SendFails lead to different results: the first runs into the time limit and counts
  // as not found, the second is an error of the sending computer.
  enum Mode { Answer, Silent, SendFails };
  // The counter belongs to the fixture, because the factory creates the channels and the test has
  // no hold on them.
  explicit FakeChannel(Mode mode, int* sends) : m_mode(mode), m_sends(sends) {}
  bool open(QString*) override { return true; }
  bool send(std::uint32_t, std::uint16_t sequence, QString* error) override {
    // Counted before the mode is looked at, so a refused send counts too and zero means that no
    // request was attempted.
    ++*m_sends;
    if (m_mode == SendFails) {
      *error = QStringLiteral("Network is unreachable");
      // The text set with this false return is what the dialog later shows as the tool tip of the
      // result.
      return false;
    }
    // The answer comes from the event loop, after send has returned, as a network reply would.
    // Giving this as the timer's context drops the reply if the channel is destroyed first. The
    // sequence number lets the reply be matched to its request.
    if (m_mode == Answer)
      QTimer::singleShot(1, this, [this, sequence] { emit replied(sequence, true); });
    return true;
  }

private:
  Mode m_mode;
  int* m_sends;
};

// Fails at open, before anything is sent. The dialog must then say that the check could not run,
// which is not the same as a device that stays silent.
class NoIcmpChannel : public EchoChannel {
public:
  bool open(QString* error) override {
    *error = QStringLiteral("The presence check cannot run on this computer.");
    return false;
  }
  bool send(std::uint32_t, std::uint16_t, QString*) override { return false; }
};

fs::path standInFolder() { return fs::path(TESS_CLI_PATH).parent_path(); }

// open() comes first, since the other helpers use the dialog, context or config it sets up. A test
// then picks a channel with useChannel, pings, and presses Next to reach step 2. Tests that update
// also need compile() for the banks and masterFile() for the firmware images.
class BootTcpDialog : public ::testing::Test {
protected:
  TempDir home;
  ScriptedMessageService messages;
  ScriptedFileDialogService files;
  std::unique_ptr<AppContext> context;
  // Declared after context, on which it is built, so it is destroyed before it.
  std::unique_ptr<TFBootTCP> dialog;
  int sends = 0;
  fs::path config;

  void open(Variant v, const std::string& lastAddress = "127.0.0.1") {
    HomePaths paths{home.path()};
    ASSERT_TRUE(paths.ensureFolders());
    config = paths.projects() / "P";
    // compile() writes the banks into this folder.
    fs::create_directories(config / "bin");
    context = std::make_unique<AppContext>(v, paths, messages, files);
    context->setActive({"P", config});
    // Has to be stored before the dialog is built and shown, because the address fields are filled
    // from it.
    context->settings().ipAddress = lastAddress;
    dialog = std::make_unique<TFBootTCP>(*context);
    dialog->setUpdaterFolders({standInFolder()});
    dialog->probe().setTiming({20, 200, 2});
    dialog->show();
  }
  // Replaces the factory and not a channel, so it may be called again before each check. A test
  // that leaves it out pings with the real ICMP channel.
  void useChannel(FakeChannel::Mode mode) {
    dialog->probe().setChannelFactory(
        [this, mode] { return std::make_unique<FakeChannel>(mode, &sends); });
  }
  template <class T> T* find(const char* name) { return dialog->findChild<T*>(name); }
  // Counts from 1, following the names E_IP1 to E_IP4.
  QLineEdit* octet(int i) { return find<QLineEdit>(("E_IP" + std::to_string(i)).c_str()); }
  // setText is not held to what the keyboard would allow, so a test can place a part such as "256"
  // or leave one empty.
  void setAddress(const std::array<const char*, 4>& parts) {
    for (int i = 0; i < 4; ++i)
      octet(i + 1)->setText(QString::fromLatin1(parts[static_cast<std::size_t>(i)]));
  }
  // Clicks Ping and waits for its result.
  void ping() {
    // Created before the click, because a check can finish while the click is still being handled
    // and the signal would then be missed.
    QSignalSpy spy(&dialog->probe(), &PresenceProbe::finished);
    find<QPushButton>("Btn_Ping")->click();
    // Three outcomes are possible. The check has finished already, it never started because the
    // address was refused, or it is running. Waiting makes sense only in the last case; in the
    // second it would fail after 11 seconds.
    if (spy.isEmpty() && dialog->probe().isRunning()) {
      ASSERT_TRUE(spy.wait(11000));
    }
  }
  QString result() { return find<QLabel>("L_Result")->text(); }
  // Runs the real compiler on the project folder, so the updates work on genuine bank files.
  // Called again after a parameter changes, it overwrites the banks in bin.
  void compile() {
    const CompileResult r = compileConfiguration(context->variant(), config);
    ASSERT_TRUE(r.ok()) << r.error;
    // An empty text means that the banks were written; otherwise it holds the error.
    ASSERT_EQ(writeBanks(r.output, config / "bin"), "");
  }
  // Presses Enter in the list of changes the dialog shows before banks are sent, if it is open.
  void confirmChanges() {
    // Clicking Update returns while this list is still open, so the update itself runs from the
    // Enter key. Lists closed earlier may still be children of the dialog, hence the look at
    // isVisible.
    for (QDialog* d : dialog->findChildren<QDialog*>(QStringLiteral("TFUpdateChanges")))
      if (d->isVisible()) QTest::keyClick(d, Qt::Key_Return);
  }
  // The content is eight characters long, which is the "(8 bytes)" in the reports of the updaters.
  std::string masterFile(const std::string& name) {
    writeText(home.path() / "MASTER" / name, "FIRMWARE");
    return (home.path() / "MASTER" / name).string();
  }
};

TEST_F(BootTcpDialog, OpensOnStep1WithTheLanguageTextsAndTheLastAddress) {
  open(0, "10.1.2.3");
  EXPECT_EQ(dialog->size(), QSize(350, 233));
  EXPECT_EQ(dialog->windowTitle(), "Update Firmware from Etherner (UDP)");
  EXPECT_EQ(find<QLabel>("L_Description")->text(), "Update Firmware from Etherner (UDP)");
  EXPECT_EQ(find<QLabel>("L_SW_Code")->text(), "SWX00");
  EXPECT_EQ(find<QLabel>("L_SW_Code")->font().pointSize(), 24);
  EXPECT_EQ(find<QLabel>("L_IP_Address")->text(), "Insert the IP Address of HDX00");
  EXPECT_EQ(find<QLabel>("L_Ping")->text(), "Check the Connection the device");
  EXPECT_EQ(find<QPushButton>("Btn_Ping")->text(), "Ping");
  EXPECT_EQ(find<QPushButton>("Btn_Cancel")->text(), "Cancel");
  EXPECT_EQ(find<QPushButton>("Btn_Next")->text(), "Next");
  EXPECT_EQ(find<QLabel>("L_Options")->text(), "Update Device Options");
  EXPECT_EQ(find<QCheckBox>("CB_Firmware")->text(), "Firmware");
  EXPECT_EQ(find<QCheckBox>("CB_Read_Firm")->text(), "Read Firmware when finish");
  EXPECT_EQ(find<QCheckBox>("CB_Conf")->text(), "Project");
  EXPECT_EQ(find<QCheckBox>("CB_Read_Conf")->text(), "Read Project when finish");
  EXPECT_EQ(find<QPushButton>("Btn_Update")->text(), "Execute update firmware");
  // The four options start ticked, so a test that wants less has to untick a box first.
  for (const char* box : {"CB_Firmware", "CB_Read_Firm", "CB_Conf", "CB_Read_Conf"})
    EXPECT_TRUE(find<QCheckBox>(box)->isChecked()) << box;
  EXPECT_TRUE(find<QWidget>("Pnl_Step1")->isVisible());
  EXPECT_FALSE(find<QWidget>("Pnl_Step2")->isVisible());
  EXPECT_EQ(result(), "");
  EXPECT_EQ(octet(1)->text(), "10");
  EXPECT_EQ(octet(2)->text(), "1");
  EXPECT_EQ(octet(3)->text(), "2");
  EXPECT_EQ(octet(4)->text(), "3");
  // The address from last time is only a proposal; it counts as unchecked until a ping finds the
  // device.
  EXPECT_FALSE(dialog->deviceFound());
}

TEST_F(BootTcpDialog, OemEditionsNameTheirModelAndEditionBUsesTheSmallerCode) {
  open(2004);
  // The model comes from the build settings, so the test follows them when the name is changed
  // there.
  EXPECT_EQ(find<QLabel>("L_IP_Address")->text(),
            QString("Insert the IP Address of ") + build::kOemBModel);
  EXPECT_EQ(find<QLabel>("L_SW_Code")->text(), "X91");
  EXPECT_EQ(find<QLabel>("L_SW_Code")->font().pointSize(), 18);
}

TEST_F(BootTcpDialog, AnInvalidLastAddressIsNotOffered) {
  // 300 is above 255, the highest value of a part. The whole address is dropped, including its
  // three valid parts.
  open(0, "300.1.1.1");
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(octet(i)->text(), "") << i;
}

TEST_F(BootTcpDialog, ADotMovesToTheNextFieldAndIsNotTyped) {
  open(0, "");
  // Focus moves between the fields only in an active window, which also holds without a screen.
  dialog->activateWindow();
  octet(1)->setFocus();
  // Typed as a user types: each key goes to the field that has the focus.
  for (const char c : std::string("192.168.2.7.")) {
    // Asked again for each key, because a dot moves the focus: "192" goes to field 1, "168" to
    // field 2, and so on.
    QWidget* focused = dialog->focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, c);
  }
  EXPECT_EQ(octet(1)->text(), "192");
  EXPECT_EQ(octet(2)->text(), "168");
  EXPECT_EQ(octet(3)->text(), "2");
  EXPECT_EQ(octet(4)->text(), "7"); // a dot in the last field is not typed either
  // After the last dot there is no further field, so the focus stays where it is.
  EXPECT_EQ(dialog->focusWidget(), octet(4));
  QTest::keyClicks(octet(2), "x");
  EXPECT_EQ(octet(2)->text(), "168"); // only digits
}

TEST_F(BootTcpDialog, AMalformedAddressNeverReachesThePing) {
  open(0);
  // A channel that would answer, so the refused address is the only thing that can keep the send
  // count at zero.
  useChannel(FakeChannel::Answer);
  // 256 is one above the highest value of a part.
  setAddress({"10", "0", "256", "1"});
  ping();
  EXPECT_EQ(sends, 0);
  ASSERT_EQ(messages.shown().size(), 1);
  EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
  EXPECT_TRUE(messages.lastText().contains("\"10.0.256.1\" is not a device address"))
      << messages.lastText().toStdString();
  EXPECT_FALSE(dialog->deviceFound());
  // A missing part must be refused as well, not read as zero.
  setAddress({"10", "", "1", "1"});
  ping();
  EXPECT_EQ(sends, 0);
  EXPECT_EQ(messages.shown().size(), 2);
}

TEST_F(BootTcpDialog, PingResultsAndNext) {
  open(0);
  auto* next = find<QPushButton>("Btn_Next");

  useChannel(FakeChannel::Silent);
  ping();
  EXPECT_EQ(result(), "Device Not Found!");
  EXPECT_TRUE(find<QLabel>("L_Result")->styleSheet().contains("red"));
  // After a failed check Next repeats the message and stays on step 1.
  next->click();
  EXPECT_EQ(messages.lastText(), "Device not found in network");
  EXPECT_EQ(messages.shown().last().icon, MsgIcon::Error);
  EXPECT_FALSE(dialog->onStep2());

  useChannel(FakeChannel::SendFails);
  ping();
  EXPECT_EQ(result(), "Error!!! Check the Ip Address");
  // The short result asks the user to check the address; the cause given by the channel is kept in
  // the tool tip.
  EXPECT_EQ(find<QLabel>("L_Result")->toolTip(), "Network is unreachable");
  EXPECT_FALSE(dialog->deviceFound());

  useChannel(FakeChannel::Answer);
  setAddress({"10", "0", "0", "7"});
  ping();
  EXPECT_EQ(result(), "Device Found!");
  EXPECT_TRUE(find<QLabel>("L_Result")->styleSheet().contains("green"));
  EXPECT_TRUE(dialog->deviceFound());
  // Earlier parts of the test have left messages, so the count before Next shows whether it adds
  // one.
  const auto shown = messages.shown().size();
  next->click();
  EXPECT_EQ(messages.shown().size(), shown);
  EXPECT_TRUE(dialog->onStep2());
  EXPECT_FALSE(find<QWidget>("Pnl_Step1")->isVisible());
  EXPECT_FALSE(next->isVisible());
  EXPECT_TRUE(find<QPushButton>("Btn_Cancel")->isVisible());
  // The address is in the settings by now, which is how the reopened dialog can offer it again.
  EXPECT_EQ(context->settings().ipAddress, "10.0.0.7");

  // Reopened, it starts again on step 1 with the address just used.
  dialog->hide();
  // The same dialog object is shown again, so the step and the ping result have to be reset on
  // showing and not only when it is built.
  dialog->show();
  EXPECT_FALSE(dialog->onStep2());
  EXPECT_FALSE(dialog->deviceFound());
  EXPECT_EQ(octet(4)->text(), "7");
}

TEST_F(BootTcpDialog, AfterAFoundDeviceEnterGoesForward) {
  open(0);
  useChannel(FakeChannel::Answer);
  ping();
  ASSERT_TRUE(dialog->deviceFound());
  // Only one button may react to Enter. Once the device is found it must be Next, or Enter would
  // ping again or close the dialog.
  EXPECT_TRUE(find<QPushButton>("Btn_Next")->isDefault());
  EXPECT_FALSE(find<QPushButton>("Btn_Cancel")->isDefault());
  EXPECT_FALSE(find<QPushButton>("Btn_Ping")->isDefault());
  // Sent to the dialog itself, so the default button decides what happens.
  QTest::keyClick(dialog.get(), Qt::Key_Return);
  EXPECT_TRUE(dialog->onStep2());
  // Had Enter reached Cancel, the dialog would be closed.
  EXPECT_TRUE(dialog->isVisible());
  // The default moves on with the step, so a further Enter starts the update.
  EXPECT_TRUE(find<QPushButton>("Btn_Update")->isDefault());
}

// Next on an address nobody checked yet (or changed since) checks it itself: a device that
// answers leads on, one that does not keeps the message.
TEST_F(BootTcpDialog, NextChecksAnUncheckedAddressItself) {
  open(0);
  const struct {
    FakeChannel::Mode mode;
    bool step2;
  } cases[] = {{FakeChannel::Answer, true}, {FakeChannel::Silent, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step2 ? "answers" : "silent");
    // Showing the dialog again brings it back to step 1, which the first case has left.
    dialog->hide();
    dialog->show();
    messages.clear();
    useChannel(c.mode);
    // Typed rather than set, so the field sees an edit by the user. That makes the address
    // unchecked and clears the old result.
    QTest::keyClicks(octet(4), "9"); // another address than any checked
    EXPECT_EQ(result(), "");
    QSignalSpy spy(&dialog->probe(), &PresenceProbe::finished);
    find<QPushButton>("Btn_Next")->click();
    // Next only starts the check and returns. Step 2 follows once the check reports a device, so
    // the click alone must not lead there.
    EXPECT_FALSE(dialog->onStep2()); // not before the device answered
    if (spy.isEmpty() && dialog->probe().isRunning()) {
      ASSERT_TRUE(spy.wait(11000));
    }
    EXPECT_EQ(dialog->onStep2(), c.step2);
    if (c.step2) {
      EXPECT_TRUE(messages.shown().isEmpty()) << messages.lastText().toStdString();
    } else {
      EXPECT_EQ(messages.lastText(), "Device not found in network");
    }
  }
}

TEST_F(BootTcpDialog, ACheckThatCannotRunSaysSoAndLetsTheUserDecide) {
  open(0);
  dialog->probe().setChannelFactory([] { return std::make_unique<NoIcmpChannel>(); });
  ping();
  // Nothing was asked on the network, so the dialog must not claim that the device is missing.
  EXPECT_NE(result(), "Device Not Found!");
  EXPECT_FALSE(result().isEmpty());
  ASSERT_EQ(messages.shown().size(), 1);
  EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Warning);
  EXPECT_TRUE(messages.lastText().contains("cannot run"));
  // With no result to rely on, Next asks the user. No keeps step 1 and Yes goes on, so a computer
  // without ICMP access can still update.
  messages.answerNext(MsgAnswer::No);
  find<QPushButton>("Btn_Next")->click();
  EXPECT_EQ(messages.shown().last().buttons, MsgButtons::YesNo);
  EXPECT_FALSE(dialog->onStep2());
  messages.answerNext(MsgAnswer::Yes);
  find<QPushButton>("Btn_Next")->click();
  EXPECT_TRUE(dialog->onStep2());
}

TEST_F(BootTcpDialog, UpdateRunsTheStandInWithTheDescriptorAndReportsItsPlan) {
  open(0);
  compile();
  // This product has two processors, and each needs its own image.
  const std::string fw = masterFile("SimX00.sim");
  const std::string fwK64 = masterFile("SimX00_K64.sim");
  ping(); // the real ICMP check of loopback
  // Skipped only if the ping failed and the user also may not open a raw socket. Where the socket
  // is allowed, a failed ping counts as a failure of the test.
  if (result() != "Device Found!" && !mayOpenRawSocket())
    GTEST_SKIP() << "no ICMP socket for this user";
  ASSERT_EQ(result(), "Device Found!") << result().toStdString();
  find<QPushButton>("Btn_Next")->click();
  ASSERT_TRUE(dialog->onStep2());
  // One of the two read options is switched off, so the plan must show ", read back" on the bank
  // lines and not on the firmware lines.
  find<QCheckBox>("CB_Read_Firm")->setChecked(false);
  find<QPushButton>("Btn_Update")->click();
  confirmChanges();

  ASSERT_FALSE(messages.shown().isEmpty());
  EXPECT_EQ(messages.shown().last().icon, MsgIcon::Information)
      << messages.lastText().toStdString();
  // One code for each processor, used both in the protections line and in the steps of the plan.
  const std::vector<std::string> codes = protectionCodes(0);
  const std::string bin = (config / "bin").string();
  // The order of the steps is part of what is tested: firmware first, then banks 1, 3 and 2. Bank
  // 2 goes to both processors and comes last, because the application is started after it. It is
  // empty for this configuration and is sent all the same.
  const QString expected =
      QString::fromStdString("The updater " + std::string(build::kUpdaterEthernet) +
                             " finished.\n\n"
                             "Device 127.0.0.1, application port 5000, boot ports 2008 and 2007\n"
                             "Protections: " +
                             codes[0] + " " + codes[1] +
                             "\n"
                             "1. firmware " +
                             fw + " (8 bytes) at 0x8000 on processor " + codes[0] +
                             "\n"
                             "2. firmware " +
                             fwK64 + " (8 bytes) at 0x8000 on processor " + codes[1] +
                             "\n"
                             "3. bank " +
                             bin + "/bank1.bin (2048 bytes) at 0x68000 on processor " + codes[0] +
                             ", read back\n"
                             "4. bank " +
                             bin + "/bank3.bin (2048 bytes) at 0x07000 on processor " + codes[1] +
                             ", read back\n"
                             "5. bank " +
                             bin + "/bank2.bin (0 bytes) at 0x50000 on processor " + codes[0] +
                             ", read back, then start the application\n"
                             "6. bank " +
                             bin + "/bank2.bin (0 bytes) at 0x80000 on processor " + codes[1] +
                             ", read back, then start the application");
  EXPECT_EQ(messages.lastText(), expected);
  // The updater of this product gets its orders from this descriptor, which stays in the home
  // folder after the run.
  EXPECT_TRUE(fs::exists(home.path() / "Ethernet_Update.xml"));
  EXPECT_TRUE(dialog->isVisible()); // Update may be pressed again
}

TEST_F(BootTcpDialog, CommandLineProductsRunTheirUpdaterWithArguments) {
  open(1);
  compile();
  const std::string fw = masterFile("simX01.sim");
  useChannel(FakeChannel::Answer);
  ping();
  find<QPushButton>("Btn_Next")->click();
  // The reverse of the choice in the test before: here the firmware is read back and the bank is
  // not.
  find<QCheckBox>("CB_Read_Conf")->setChecked(false);
  find<QPushButton>("Btn_Update")->click();
  confirmChanges();
  // Taken from the compiled file, so the expected text does not depend on how large the bank turns
  // out.
  const auto bank = fs::file_size(config / "bin" / "bank.bin");
  EXPECT_EQ(messages.lastText().toStdString(),
            "The updater " + updaterProgramName(1) +
                " finished.\n\nDevice 127.0.0.1, boot port 2007\n"
                "1. firmware " +
                fw +
                " (8 bytes), read back\n"
                "2. bank " +
                (config / "bin" / "bank.bin").string() + " (" + std::to_string(bank) + " bytes)");
  // This updater is given its orders as arguments, so no descriptor may be written.
  EXPECT_FALSE(fs::exists(home.path() / "Ethernet_Update.xml"));
}

// Adds a folder of its own for updaters, empty until a test puts a script there. Banks, images and
// device are made ready by goToStep2, so a failure comes from what the test breaks afterwards.
struct UpdateFailures : BootTcpDialog {
  TempDir updaters;
  void goToStep2(Variant v) {
    open(v);
    compile();
    masterFile("SimX00.sim");
    masterFile("SimX00_K64.sim");
    dialog->setUpdaterFolders({updaters.path()});
    useChannel(FakeChannel::Answer);
    ping();
    find<QPushButton>("Btn_Next")->click();
    ASSERT_TRUE(dialog->onStep2());
  }
  // Places a shell script under the file name the dialog looks for. It can be called after the
  // dialog is open, because the updater is looked up at each update.
  void script(const std::string& body) {
    const fs::path path = updaters.path() / build::kUpdaterEthernet;
    writeText(path, "#!/bin/sh\n" + body + "\n");
    // A newly written file is not executable, and the dialog could not start it.
    fs::permissions(path, fs::perms::owner_all);
  }
  void update() {
    find<QPushButton>("Btn_Update")->click();
    confirmChanges();
  }
};

TEST_F(UpdateFailures, AnUpdaterThatFailsIsReportedWithWhatItSaid) {
  goToStep2(0);
  // Both the line printed and the code 3 must appear in the message, so the user sees what the
  // updater itself reported.
  script("echo 'no answer from the boot loader'; exit 3");
  update();
  EXPECT_EQ(messages.shown().last().icon, MsgIcon::Error);
  EXPECT_EQ(messages.lastText().toStdString(),
            std::string("The updater ") + build::kUpdaterEthernet +
                " ended with error code 3.\n\nno answer from the boot loader\n\n"
                "The device may not have been updated completely.");
  EXPECT_FALSE(readSentBanks(config).known); // nothing is kept of a failed update
}

TEST_F(UpdateFailures, AnUpdaterStillRunningAfterTheWaitIsReported) {
  goToStep2(0);
  // exec replaces the shell with sleep, so the process being waited for is the sleeping one and no
  // child is left behind it.
  script("exec sleep 5");
  // Far shorter than the 5 seconds of the script. The message gives the time in whole seconds
  // rounded up, so 300 ms becomes "1 s" and not 0.
  dialog->setUpdaterTimeoutMs(300);
  update();
  EXPECT_EQ(messages.shown().last().icon, MsgIcon::Error);
  EXPECT_EQ(messages.lastText().toStdString(),
            std::string("The updater ") + build::kUpdaterEthernet +
                " is still running after 1 s. It goes on by itself; check its window before you "
                "use the device.");
}

TEST_F(UpdateFailures, AMissingOrUnstartableUpdaterIsReported) {
  goToStep2(0);
  update();
  EXPECT_EQ(messages.shown().last().icon, MsgIcon::Error);
  EXPECT_TRUE(messages.lastText().contains("is not installed"))
      << messages.lastText().toStdString();
  // The updater is looked for before the descriptor is written, so a missing program leaves no
  // file behind.
  EXPECT_FALSE(fs::exists(home.path() / "Ethernet_Update.xml"));

  writeText(updaters.path() / build::kUpdaterEthernet, "not a program");
  // Without the right to execute, the file is found but cannot run, which must give another
  // message than a missing updater.
  fs::permissions(updaters.path() / build::kUpdaterEthernet, fs::perms::owner_read);
  update();
  EXPECT_EQ(messages.shown().last().icon, MsgIcon::Error);
  EXPECT_TRUE(messages.lastText().contains("could not be started"))
      << messages.lastText().toStdString();
}

TEST_F(UpdateFailures, MissingFilesAreNamedBeforeTheUpdaterStarts) {
  goToStep2(0);
  // A script that succeeds, so the errors below can only come from the files that are missing.
  script("exit 0");
  const fs::path k64 = home.path() / "MASTER" / "SimX00_K64.sim";
  fs::remove(k64);
  update();
  EXPECT_EQ(messages.shown().last().icon, MsgIcon::Error);
  // Names only the image that is absent, with its full path; the other one is in place and not
  // mentioned.
  EXPECT_EQ(messages.lastText().toStdString(),
            "The firmware image is not in the MASTER folder:\n  " + k64.string() +
                "\n\nCopy the image to that path, or untick \"Firmware\" to write the "
                "configuration only. The update was not started.");
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(fs::exists(home.path() / "Ethernet_Update.xml")); // nothing started

  // An image whose name differs in letter case only is the image.
  writeText(home.path() / "MASTER" / "simx00_K64.SIM", "FIRMWARE");
  update();
  EXPECT_EQ(messages.shown().last().icon, MsgIcon::Information)
      << messages.lastText().toStdString();
  // The descriptor must carry the name as it is on the disk, since a file system that tells letter
  // cases apart would not find the other spelling.
  EXPECT_NE(readText(home.path() / "Ethernet_Update.xml").find("simx00_K64.SIM"),
            std::string::npos);
  // Removes the image and the descriptor again, so that the next update shows it works without the
  // image and that a new descriptor is written.
  fs::remove(home.path() / "MASTER" / "simx00_K64.SIM");
  fs::remove(home.path() / "Ethernet_Update.xml");

  // Without Firmware the images are not needed.
  find<QCheckBox>("CB_Firmware")->setChecked(false);
  update();
  EXPECT_EQ(messages.shown().last().icon, MsgIcon::Information);
  EXPECT_TRUE(fs::exists(home.path() / "Ethernet_Update.xml"));

  // The banks are checked like the images: one missing file stops the update and is named.
  fs::remove(config / "bin" / "bank3.bin");
  update();
  EXPECT_EQ(messages.shown().last().icon, MsgIcon::Error);
  EXPECT_TRUE(messages.lastText().contains("This bank file is missing:"));
  EXPECT_TRUE(messages.lastText().contains("bank3.bin"));
}

} // namespace
} // namespace tess::test

namespace tess::test {
namespace {

// Before banks are sent the dialog shows what they change since the last update; Escape sends
// nothing, Enter sends and keeps the banks sent for the next comparison.
TEST_F(BootTcpDialog, ShowsTheChangesSinceTheLastUpdateBeforeSending) {
  open(0);
  // Written before compile(), because the first banks must hold this value for the later change
  // from 3 to 4 to show.
  writeText(config / "ParGen.xml", "<Par_Gen><CAN_BAUDRATE>3</CAN_BAUDRATE></Par_Gen>");
  compile();
  masterFile("SimX00.sim");
  masterFile("SimX00_K64.sim");
  useChannel(FakeChannel::Answer);
  ping();
  find<QPushButton>("Btn_Next")->click();
  ASSERT_TRUE(dialog->onStep2());
  // Opens the list of changes and returns it with its heading.
  auto changes = [&](QString& heading) -> QPointer<QDialog> {
    find<QPushButton>("Btn_Update")->click();
    // Closing the list may delete it. A QPointer turns null in that case, so the later checks can
    // ask for either a missing or a hidden list.
    QPointer<QDialog> shown;
    for (QDialog* d : dialog->findChildren<QDialog*>(QStringLiteral("TFUpdateChanges")))
      if (d->isVisible()) shown = d;
    // The heading stays as it was if no list opened, so the caller tests the returned pointer
    // before it reads the heading.
    if (shown) heading = shown->findChild<QLabel*>(QStringLiteral("L_Changes"))->text();
    return shown;
  };

  QString heading;
  QPointer<QDialog> list = changes(heading);
  ASSERT_TRUE(list);
  EXPECT_EQ(heading, "No earlier update of this configuration is known");
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_TRUE(!list || !list->isVisible());
  EXPECT_TRUE(messages.shown().isEmpty()); // the updater never ran
  EXPECT_FALSE(fs::exists(home.path() / "Ethernet_Update.xml"));
  // A cancelled list must not count as an update, or the next comparison would start from banks
  // the device does not have.
  EXPECT_FALSE(readSentBanks(config).known);

  list = changes(heading);
  ASSERT_TRUE(list);
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_FALSE(messages.shown().isEmpty());
  EXPECT_EQ(messages.shown().last().icon, MsgIcon::Information)
      << messages.lastText().toStdString();
  const SentBanks kept = readSentBanks(config);
  ASSERT_TRUE(kept.known);
  EXPECT_EQ(kept.manifest.device, "127.0.0.1");
  EXPECT_EQ(kept.manifest.updater, build::kUpdaterEthernet);
  // The files are kept in the order in which they are sent, with bank2.bin last.
  EXPECT_EQ(kept.manifest.files, (std::vector<std::string>{"bank1.bin", "bank3.bin", "bank2.bin"}));

  list = changes(heading);
  ASSERT_TRUE(list);
  EXPECT_EQ(heading, "The device will receive the same banks as last time");
  // A label about the device is added only when the address differs from that of the last update.
  EXPECT_EQ(list->findChild<QLabel*>(QStringLiteral("L_Changes_Device")), nullptr); // same device
  EXPECT_FALSE(list->findChild<QTreeWidget*>(QStringLiteral("TV_Changes"))->isVisible());
  QTest::keyClick(list, Qt::Key_Escape);

  // A parameter changed: its fields under ParGen.xml, with the caption of the dialog's field.
  writeText(config / "ParGen.xml", "<Par_Gen><CAN_BAUDRATE>4</CAN_BAUDRATE></Par_Gen>");
  // The comparison works on the bank files, so the changed parameter shows only after compiling
  // again.
  compile();
  const qsizetype shownBefore = messages.shown().size();
  list = changes(heading);
  ASSERT_TRUE(list);
  auto* tree = list->findChild<QTreeWidget*>(QStringLiteral("TV_Changes"));
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  const QTreeWidgetItem* group = tree->topLevelItem(0);
  EXPECT_EQ(group->text(0), "ParGen.xml");
  ASSERT_GT(group->childCount(), 0);
  // One parameter can touch several fields of the banks, so the expected number is taken from the
  // tree instead of being fixed here.
  EXPECT_EQ(heading, QStringLiteral("Changes since the last update to 127.0.0.1: %1 fields")
                         .arg(group->childCount()));
  for (int i = 0; i < group->childCount(); ++i) {
    // Each field has to be traced to the one parameter that changed, with the caption the user
    // knows as well as its name in the file.
    EXPECT_TRUE(group->child(i)->text(0).startsWith("Baudrate: ")) << i;
    EXPECT_TRUE(group->child(i)->text(0).contains("ParGen.xml CAN_BAUDRATE")) << i;
  }
  // Sent to the tree and not to the list, since the tree may hold the focus; Escape must close the
  // list from there too.
  QTest::keyClick(tree, Qt::Key_Escape);
  EXPECT_TRUE(!list || !list->isVisible());
  EXPECT_EQ(messages.shown().size(), shownBefore);
  // The record still has the time of the update that was sent, so cancelling did not renew it.
  EXPECT_EQ(readSentBanks(config).manifest.time, kept.manifest.time);
  // The copy under sent still holds the banks with baud rate 3, while bin has the new ones. The
  // next list will thus again compare with what the device really received.
  EXPECT_NE(readText(config / "bin" / "sent" / "bank1.bin"),
            readText(config / "bin" / "bank1.bin"));
}

} // namespace
} // namespace tess::test
