// The four main-window steps: the file-name dialog, save dialogs, overwrite questions, refusals.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "describe/gsdml.h"
#include "describe/ui/describe_steps.h"
#include "describe/ui/profinet_file_name_dialog.h"
#include "shell/ui/app_context.h"
#include "shell/ui/step_registry.h"
#include "support/test_support.h"

namespace tess {
namespace {

namespace fs = std::filesystem;

// Drives the description steps and their file-name dialog without a user, with scripted message
// and file dialog services in place of real ones. A test calls open to build an AppContext for one
// variant with the folder P active, queues the answers, runs a generator or step, and then looks
// at the recorded messages, the dialog requests and the bytes on disk. Answers must be queued
// before the call that asks for them. The services belong to the fixture and not to the context,
// so their records carry over when a test opens another variant.
QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

class DescribeSteps : public ::testing::Test {
protected:
  // May be called again within a test: the new context replaces the old one, but the folder P and
  // the files in it stay.
  void open(Variant variant) {
    m_context =
        std::make_unique<AppContext>(variant, HomePaths{m_home.path()}, m_messages, m_files);
    const fs::path folder = m_home.path() / "PROJECTS" / "P";
    fs::create_directories(folder);
    m_context->setActive({"P", folder});
  }
  fs::path folder() const { return m_context->active().path; }

  test::TempDir m_home;
  test::ScriptedMessageService m_messages;
  test::ScriptedFileDialogService m_files;
  // Declared last so that it is destroyed first, while the services and the temporary folder it
  // was built with still exist.
  std::unique_ptr<AppContext> m_context;
};

TEST_F(DescribeSteps, FileNameDialogComposesTheName) {
  open(24);
  TFProfinetFileName dialog(*m_context, "-20260102.xml");
  EXPECT_EQ(dialog.windowTitle(), "PROFINET XML File Name");
  EXPECT_EQ(dialog.findChild<QPushButton*>("Btn_OK")->text(), "OK");
  const QString fix1 = QString::fromStdString(gsdmlFixedPart1(24));
  EXPECT_EQ(dialog.findChild<QLabel*>("L_XML_Fix1")->text(), fix1);
  EXPECT_EQ(dialog.findChild<QLabel*>("L_SW_Code")->text(), "SWX24");

  // The label follows the text field: with no user part the fixed part and the suffix join
  // directly, and with one an underscore goes between. The leading space of " abc" is kept, which
  // gives "_ abc".
  auto* final = dialog.findChild<QLabel*>("L_Final_Name");
  EXPECT_EQ(final->text(), "File name: " + fix1 + "-20260102.xml");
  // The name as it will be written, with the separator the dialog adds.
  dialog.findChild<QLineEdit*>("E_XML_User")->setText(" abc");
  EXPECT_EQ(final->text(), "File name: " + fix1 + "_ abc-20260102.xml");
  // The dialog is never shown or executed; click() runs the button's handler directly, and
  // result() tells whether it accepted.
  dialog.findChild<QPushButton*>("Btn_OK")->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.fileName(), fix1 + "_ abc-20260102.xml");
  EXPECT_TRUE(m_messages.shown().isEmpty());
}

TEST_F(DescribeSteps, FileNameDialogRefusesSeparatorsInTheUserPart) {
  open(0);
  TFProfinetFileName dialog(*m_context, "-20260102.xml");
  dialog.findChild<QLineEdit*>("E_XML_User")->setText("../x");
  dialog.findChild<QPushButton*>("Btn_OK")->click();
  // A QDialog that was never accepted also reports a result other than Accepted, so the single
  // error message below is what shows that the click was handled.
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(m_messages.shown().size(), 1);
  EXPECT_EQ(m_messages.shown()[0].icon, MsgIcon::Error);
}

TEST_F(DescribeSteps, FileNameDialogIsWiderForLongNames) {
  // Each tuple holds the variant, the expected dialog width and the smallest x of the user field.
  // The height is the same for both variants.
  for (const auto& [variant, width, userX] : {std::tuple{25, 550, 189}, std::tuple{0, 540, 179}}) {
    open(variant);
    TFProfinetFileName dialog(*m_context, "-20260102.xml");
    EXPECT_EQ(dialog.width(), width) << variant;
    EXPECT_EQ(dialog.height(), 235);
    // The user part starts at its column, or further right when the fixed part before it needs
    // more room (a longer vendor name): that one is never cut.
    const int x = dialog.findChild<QLineEdit*>("E_XML_User")->x();
    EXPECT_GE(x, userX) << variant;
    auto* fixed = dialog.findChild<QLabel*>("L_XML_Fix1");
    // Text widths depend on the font of the machine, so the checks compare measured values: the
    // text has to fit its label, and the label has to end before the field begins.
    EXPECT_LE(fixed->fontMetrics().horizontalAdvance(fixed->text()), fixed->contentsRect().width());
    EXPECT_LT(fixed->geometry().right(), x);
    if (x > userX) {
      // A field that was moved right may not move further than needed. With a fixed text 200
      // pixels wide, x may be at most 228.
      EXPECT_LE(x - fixed->fontMetrics().horizontalAdvance(fixed->text()), 16 + 12);
    }
  }
}

TEST_F(DescribeSteps, GsdmlUsesOnlyTheChosenFolder) {
  open(0);
  const fs::path other = m_home.path() / "out";
  fs::create_directories(other);
  // The user picks typed.xml, but only the folder of that answer counts; the file gets the name
  // passed to the generator.
  m_files.answerNext(q(other / "typed.xml"));
  const QString name = "GSDML-V2.31-X-HDX00-20260102.xml";
  ASSERT_TRUE(generateProfinetXml(*m_context, nullptr, name));
  ASSERT_EQ(m_files.requests().size(), 1);
  EXPECT_EQ(m_files.requests()[0].filter, "PROFINET XML (" + name + ")");
  EXPECT_EQ(m_files.requests()[0].dir, q(folder() / name.toStdString()));
  EXPECT_FALSE(fs::exists(other / "typed.xml"));
  const std::string bytes = test::readText(other / name.toStdString());
  // The file starts with the UTF-8 byte order mark.
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(bytes.find("Length=\"1438\""), std::string::npos);
}

TEST_F(DescribeSteps, OverwriteQuestionsGuardExistingFiles) {
  struct Case {
    Variant variant;
    const char* target;
    // Number of the product text that asks the overwrite question, looked up with tr in the
    // context of the same variant.
    int entry;
    std::function<bool(AppContext&)> run;
  };
  const QString gsdmlName = "G.xml";
  const Case cases[] = {
      {0, "G.xml", 196, [&](AppContext& c) { return generateProfinetXml(c, nullptr, gsdmlName); }},
      {23, "slave.gsd", 335, [](AppContext& c) { return generateProfibusGsd(c, nullptr); }},
      {8, "dev.eds", 335, [](AppContext& c) { return generateCanopenEds(c, nullptr); }},
      {15, "agent.mib", 1103, [](AppContext& c) { return generateSnmpMib(c, nullptr); }},
  };
  for (const Case& c : cases) {
    open(c.variant);
    // Without this the count of one message below would include those of the previous case.
    m_messages.clear();
    // The GSD generator refuses to run without ParGen.xml, before it asks for a file, so an empty
    // one is enough to reach the question.
    test::writeText(folder() / "ParGen.xml", "<Par_Gen/>");
    const fs::path target = folder() / c.target;
    test::writeText(target, "old");

    m_files.answerNext(q(target));
    m_messages.answerNext(MsgAnswer::No);
    // Answering No makes the generator return false and leaves the old bytes, with the question as
    // the only message.
    EXPECT_FALSE(c.run(*m_context)) << c.target;
    EXPECT_EQ(test::readText(target), "old") << c.target;
    ASSERT_EQ(m_messages.shown().size(), 1) << c.target;
    EXPECT_EQ(m_messages.shown()[0].text, m_context->tr(c.entry));
    EXPECT_EQ(m_messages.shown()[0].buttons, MsgButtons::YesNo);

    m_files.answerNext(q(target));
    m_messages.answerNext(MsgAnswer::Yes);
    EXPECT_TRUE(c.run(*m_context)) << c.target;
    EXPECT_NE(test::readText(target), "old") << c.target;
    // Where the file went, for the next tool.
    EXPECT_EQ(m_messages.shown().last().icon, MsgIcon::Information);
    EXPECT_EQ(m_messages.lastText(), "The file was written:\n" + q(target)) << c.target;
  }
}

TEST_F(DescribeSteps, CancelledSaveDialogWritesNothing) {
  open(15);
  // A null string stands for a cancelled dialog. The generator returns false without a message,
  // since the user already knows.
  m_files.answerNext(QString());
  EXPECT_FALSE(generateSnmpMib(*m_context, nullptr));
  EXPECT_TRUE(m_messages.shown().isEmpty());
  EXPECT_EQ(m_files.requests()[0].filter, "Management Information Base (*.mib)");
  // The dialog opens on the folder alone, while the GSDML one is also given a file name.
  EXPECT_EQ(m_files.requests()[0].dir, q(folder()));
}

TEST_F(DescribeSteps, GsdNeedsParGenAndAddsTheExtension) {
  open(3);
  EXPECT_FALSE(generateProfibusGsd(*m_context, nullptr));
  ASSERT_EQ(m_messages.shown().size(), 1);
  EXPECT_EQ(m_messages.shown()[0].icon, MsgIcon::Error);
  EXPECT_EQ(m_messages.shown()[0].text, m_context->tr(336));
  // The missing ParGen.xml is reported before any save dialog opens, so nobody picks a name in
  // vain.
  EXPECT_TRUE(m_files.requests().isEmpty());

  test::writeText(folder() / "ParGen.xml",
                  "<Par_Gen><PROFIBUS_SLAVE_NB_IN>64</PROFIBUS_SLAVE_NB_IN></Par_Gen>");
  m_files.answerNext(q(folder() / "slave"));
  ASSERT_TRUE(generateProfibusGsd(*m_context, nullptr));
  EXPECT_EQ(m_files.requests()[0].filter, "Generic Station Description (*.gsd)");
  const std::string bytes = test::readText(folder() / "slave.gsd");
  EXPECT_NE(bytes.find("Module= \"DI  (PORT1)    \" 0x42,0x3F,0x00,0x01\r\n"), std::string::npos);
}

TEST_F(DescribeSteps, EdsCarriesTheTimeOfWriting) {
  open(33);
  m_files.answerNext(q(folder() / "agent.eds"));
  // The optional last argument supplies the time, which keeps the expected text independent of the
  // clock.
  ASSERT_TRUE(generateCanopenEds(*m_context, nullptr, [] {
    return LocalDateTime{2026, 1, 2, 0, 7};
  }));
  EXPECT_EQ(m_files.requests()[0].filter, "Electronic Data Sheet (*.eds)");
  const std::string bytes = test::readText(folder() / "agent.eds");
  EXPECT_NE(bytes.find("FileName=CANopen_SNMP_Agent.eds\r\n"), std::string::npos);
  // Midnight hours stay 00 and are not turned into 12, so 0:07 gives 00:07AM. The date puts the
  // month first: 2 January is 01-02-2026.
  EXPECT_NE(bytes.find("CreationTime=00:07AM\r\nCreationDate=01-02-2026\r\n"), std::string::npos);
}

TEST_F(DescribeSteps, FailuresAreShownAndNothingIsWritten) {
  open(8);
  // The index "x" is not a number. The message has to name the Index field, and no partial file
  // may remain.
  test::writeText(
      folder() / "SDO_Server_CANopen.xml",
      "<EtherNetIP_to_SDO_CANopen><SDO_Read><row Index=\"x\" SubIndex=\"1\" NByte=\"1\" "
      "Address_B1=\"0\" Address_B2=\"1\" Address_B3=\"2\" Address_B4=\"3\" Mnemonic=\"\"/>"
      "</SDO_Read></EtherNetIP_to_SDO_CANopen>");
  m_files.answerNext(q(folder() / "dev.eds"));
  EXPECT_FALSE(generateCanopenEds(*m_context, nullptr));
  ASSERT_EQ(m_messages.shown().size(), 1);
  EXPECT_TRUE(m_messages.lastText().contains("Index"));
  EXPECT_FALSE(fs::exists(folder() / "dev.eds"));

  m_messages.clear();
  open(15);
  // The folder "missing" does not exist, so here it is the writing that fails and not the input.
  m_files.answerNext(q(m_home.path() / "missing" / "agent.mib"));
  EXPECT_FALSE(generateSnmpMib(*m_context, nullptr));
  ASSERT_EQ(m_messages.shown().size(), 1);
  EXPECT_EQ(m_messages.shown()[0].icon, MsgIcon::Error);
}

TEST_F(DescribeSteps, ProductWithoutGsdmlWriterSaysSo) {
  open(36);
  ProfinetXmlStep step("-20260102.xml");
  // No answers are queued: the step has to stop with a notice before it asks for a place to save.
  step.run(*m_context, nullptr);
  ASSERT_EQ(m_messages.shown().size(), 1);
  EXPECT_EQ(m_messages.shown()[0].icon, MsgIcon::Information);
  EXPECT_TRUE(m_messages.lastText().contains("SWX36"));
  EXPECT_TRUE(m_files.requests().isEmpty());
}

TEST_F(DescribeSteps, ProfinetStepKeepsTheUserPartBetweenRuns) {
  open(4);
  ProfinetXmlStep step("-20260102.xml");
  QString seenUserPart;
  // Has to be called before step.run, which does not return until its dialog closes. The zero
  // timer fires once the dialog's event loop runs, finds the visible dialog, notes its prefilled
  // user part, enters the new text and clicks a button. text and ok are captured by value because
  // they are gone by the time the timer fires.
  auto answerDialog = [&](const QString& text, bool ok) {
    QTimer::singleShot(0, [&, text, ok] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<TFProfinetFileName*>(w);
        // Skips other top-level windows and a dialog that is not on screen.
        if (!d || !d->isVisible()) continue;
        seenUserPart = d->userPart();
        d->setUserPart(text);
        d->findChild<QPushButton*>(ok ? "Btn_OK" : "Btn_Cancel")->click();
      }
    });
  };
  answerDialog("line1", false);
  step.run(*m_context, nullptr);
  EXPECT_TRUE(m_files.requests().isEmpty());
  // Cancel ends the step without a save dialog, yet the typed text is kept for the next run.
  EXPECT_EQ(step.userPart(), "line1");

  answerDialog("line2", true);
  m_files.answerNext(q(folder() / "x.xml"));
  step.run(*m_context, nullptr);
  // The second dialog was prefilled with the text of the cancelled first one. The saved file then
  // takes "line2" and the folder of x.xml, not that name.
  EXPECT_EQ(seenUserPart, "line1");
  const std::string name = gsdmlFixedPart1(4) + "_line2-20260102.xml";
  EXPECT_TRUE(fs::exists(folder() / name)) << name;
}

TEST(DescribeStepRegistry, RegistersTheFourSteps) {
  StepRegistry registry;
  registerAllSteps(registry);
  for (Step s : {Step::ProfinetXml, Step::ProfibusGsd, Step::CanopenEds, Step::SnmpMib})
    EXPECT_NE(registry.find(s), nullptr);
}

} // namespace
} // namespace tess
