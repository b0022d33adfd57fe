#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "params/par_gen_model.h"
#include "params/ui/tf_par_gen.h"
#include "shell/ui/app_context.h"
#include "support/test_support.h"

namespace tess {
namespace {

class ParGenDialog : public ::testing::Test {
protected:
  // A fresh home with one configuration, and the dialog of the variant over it.
  void open(Variant variant) {
    dialog.reset();
    context.reset();
    home = std::make_unique<test::TempDir>();
    HomePaths paths{home->path()};
    ASSERT_TRUE(paths.ensureFolders());
    ActiveConfiguration active;
    ASSERT_EQ(createConfiguration(paths, "Plant", LanguageTable(), &active), "");
    context = std::make_unique<AppContext>(variant, paths, messages, files);
    context->setActive(active);
    dialog = std::make_unique<TFParGen>(*context);
  }
  void show() {
    dialog->show();
    QApplication::processEvents();
  }
  fs::path file(ProjectFile f) const { return context->filePath(f); }
  template <class T> T* find(const char* name) const {
    T* w = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  bool shown(const char* name) const { return find<QWidget>(name)->isVisibleTo(dialog.get()); }
  QString lastMessage() const { return messages.lastText(); }
  static QString text(int entry) { return QString::fromUtf8(englishText(entry).data()); }

  std::unique_ptr<test::TempDir> home;
  test::ScriptedMessageService messages;
  test::ScriptedFileDialogService files;
  std::unique_ptr<AppContext> context;
  std::unique_ptr<TFParGen> dialog;
};

TEST_F(ParGenDialog, Variant18MapTypeSwitchesTheVersionFields) {
  open(18);
  show();
  auto* mapType = find<QComboBox>("CB_SNMP_MapType");
  EXPECT_EQ(mapType->currentIndex(), 1); // a new configuration starts with the dynamic map
  mapType->setCurrentIndex(0);
  EXPECT_FALSE(shown("CB_SNMP_VERSION"));
  EXPECT_FALSE(shown("E_SNMP_VER3_USER"));
  const int fixedHeight = dialog->height();
  mapType->setCurrentIndex(1);
  EXPECT_TRUE(shown("CB_SNMP_VERSION"));
  EXPECT_EQ(find<QComboBox>("CB_SNMP_VERSION")->currentText(), "3");
  EXPECT_TRUE(shown("E_SNMP_VER3_USER"));
  EXPECT_TRUE(shown("CB_SNMP_VER3_SECURITY_LEVEL"));
  EXPECT_FALSE(shown("E_SNMP_VER3_AUTHORITY"));
  EXPECT_GT(dialog->height(), fixedHeight);
  EXPECT_TRUE(dialog->isChange());
}

TEST_F(ParGenDialog, Variant15HexBoxFollowsThePrivacyMode) {
  open(15);
  show();
  find<QComboBox>("CB_SNMP_VER3_SECURITY_LEVEL")->setCurrentIndex(2);
  EXPECT_TRUE(shown("E_SNMP_VER3_AUTHORITY"));
  auto* privacy = find<QLineEdit>("E_SNMP_VER3_PRIVACY");
  EXPECT_TRUE(privacy->isVisibleTo(dialog.get()));
  EXPECT_EQ(privacy->echoMode(), QLineEdit::Password);
  EXPECT_EQ(find<QLineEdit>("E_SNMP_VER3_AUTHORITY")->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(shown("CB_SNMP_VER3_PRIVACY_HEX"));

  find<QComboBox>("CB_SNMP_VER3_PRIVACY_MODE")->setCurrentIndex(1); // AES
  EXPECT_TRUE(shown("CB_SNMP_VER3_PRIVACY_HEX"));
  EXPECT_EQ(privacy->maxLength(), 15);
  find<QCheckBox>("CB_SNMP_VER3_PRIVACY_HEX")->click();
  EXPECT_EQ(privacy->maxLength(), 30);
  const int narrow = privacy->width();

  find<QComboBox>("CB_SNMP_VER3_PRIVACY_MODE")->setCurrentIndex(0); // DES
  EXPECT_FALSE(shown("CB_SNMP_VER3_PRIVACY_HEX"));
  EXPECT_EQ(privacy->maxLength(), 15);
  EXPECT_GT(privacy->width(), narrow);
}

TEST_F(ParGenDialog, Variant10AutoCalculationAndWorkingModeExcludeEachOther) {
  open(10);
  test::writeText(
      file(ProjectFile::MBus),
      "<M-Bus_Network><Nodo><Variabile Enable=\"1\" Type=\"0\" Fun_Field=\"0\" Dim=\"3\" "
      "Scale=\"1\"/></Nodo></M-Bus_Network>");
  show();
  auto* autoCalc = find<QCheckBox>("CB_PROFINET_AUTO_CALC_BYTE");
  auto* single = find<QRadioButton>("RB_WM_Single_Slave_Mbus");
  auto* normal = find<QRadioButton>("RB_WM_Normal_Mbus");
  auto* nbOut = find<QLineEdit>("E_PROFINET_NB_OUT");
  EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("E_PROFINET_NB_IN")), nullptr);

  autoCalc->click();
  EXPECT_TRUE(nbOut->isReadOnly());
  EXPECT_EQ(nbOut->text(), "9");
  single->click();
  ASSERT_EQ(messages.shown().size(), 1);
  EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
  EXPECT_EQ(lastMessage(), text(858));
  EXPECT_TRUE(normal->isChecked());

  autoCalc->click(); // off again
  EXPECT_FALSE(nbOut->isReadOnly());
  single->click();
  EXPECT_EQ(messages.shown().size(), 1);
  autoCalc->click();
  EXPECT_EQ(lastMessage(), text(859));
  EXPECT_FALSE(autoCalc->isChecked());
  EXPECT_TRUE(single->isChecked());
}

TEST_F(ParGenDialog, CollapsingTheFirstGroupMovesTheSecondUp) {
  open(0);
  show();
  auto* first = find<QGroupBox>("GB_PROFINET");
  auto* second = find<QGroupBox>("GB_CAN");
  EXPECT_EQ(first->y(), 70);
  EXPECT_EQ(second->y(), first->y() + first->height() + 6);
  const int expandedHeight = dialog->height();

  find<QToolButton>("Btn_Collapse_PROFINET")->click();
  EXPECT_EQ(first->height(), 26);
  EXPECT_EQ(second->y(), 70 + 26 + 6);
  EXPECT_FALSE(shown("L_PROFINET_IP1"));
  EXPECT_FALSE(shown("E_PROFINET_IP1"));
  EXPECT_FALSE(shown("Btn_Collapse_PROFINET"));
  EXPECT_TRUE(shown("Btn_Expand_PROFINET"));
  EXPECT_LT(dialog->height(), expandedHeight);
  EXPECT_EQ(find<QPushButton>("Btn_OK")->y(), second->y() + second->height() + 13);
  EXPECT_EQ(dialog->height(), second->y() + second->height() + 54);

  // The flag lasts as long as the dialog.
  dialog->hide();
  show();
  EXPECT_EQ(first->height(), 26);

  find<QToolButton>("Btn_Expand_PROFINET")->click();
  EXPECT_TRUE(shown("E_PROFINET_IP1"));
  EXPECT_EQ(dialog->height(), expandedHeight);
}

TEST_F(ParGenDialog, OkShowsTheFirstMessageAndKeepsTheDialogOpen) {
  open(0);
  show();
  find<QLineEdit>("E_PROFINET_IP1")->setText("300");
  find<QLineEdit>("E_PROFINET_NB_IN")->setText("0");
  find<QPushButton>("Btn_OK")->click();
  ASSERT_EQ(messages.shown().size(), 1);
  EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
  EXPECT_EQ(lastMessage(), text(152));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(fs::exists(file(ProjectFile::ParGen)));

  find<QLineEdit>("E_PROFINET_IP1")->setText("10");
  find<QLineEdit>("E_PROFINET_NB_IN")->setText("64");
  find<QComboBox>("CB_CAN_BAUDRATE")->setCurrentIndex(3);
  find<QPushButton>("Btn_OK")->click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  const ParGenFile saved = readParGenFile(file(ProjectFile::ParGen));
  EXPECT_EQ(saved.text("PROFINET_IP1"), "10");
  EXPECT_EQ(saved.text("PROFINET_NB_IN"), "64");
  EXPECT_EQ(saved.text("CAN_BAUDRATE"), "3");
  EXPECT_EQ(saved.text("PROFINET_PORT"), "2000");
}

TEST_F(ParGenDialog, CancelAsksOnlyAfterAChange) {
  open(5);
  show();
  find<QPushButton>("Btn_Cancel")->click();
  EXPECT_TRUE(messages.shown().isEmpty());
  EXPECT_FALSE(dialog->isVisible());

  show();
  QTest::keyClicks(find<QLineEdit>("E_MODBUS_SLAVE_IDDEVICE"), "7");
  messages.answerNext(MsgAnswer::No);
  find<QPushButton>("Btn_Cancel")->click();
  EXPECT_EQ(lastMessage(), text(187));
  EXPECT_TRUE(dialog->isVisible());
  messages.answerNext(MsgAnswer::Yes);
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  EXPECT_EQ(messages.shown().size(), 2);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(fs::exists(file(ProjectFile::ParGen)));
}

TEST_F(ParGenDialog, BrokenFileStaysUntilTheUserConfirms) {
  open(5);
  const std::string broken = "<Par_Gen><MODBUS_SLAVE_IDDEVICE>7</MODBUS_SLAVE_IDDEVICE>";
  test::writeText(file(ProjectFile::ParGen), broken);
  show();
  EXPECT_EQ(find<QLineEdit>("E_MODBUS_SLAVE_IDDEVICE")->text(), "10");
  // A file that exists reads its defaults: the new-configuration value does not apply.
  EXPECT_FALSE(find<QCheckBox>("CB_MODBUS_SLAVE_READ_INPUT_REG")->isChecked());
  find<QPushButton>("Btn_Cancel")->click();
  EXPECT_EQ(test::readText(file(ProjectFile::ParGen)), broken);
  show();
  find<QPushButton>("Btn_OK")->click();
  EXPECT_TRUE(readParGenFile(file(ProjectFile::ParGen)).wellFormed);
}

TEST_F(ParGenDialog, FixedPortShowsItsValueWhateverTheFileHolds) {
  open(2);
  test::writeText(file(ProjectFile::ParGen),
                  "<Par_Gen><PROFINET_PORT>2000</PROFINET_PORT></Par_Gen>");
  show();
  auto* port = find<QLineEdit>("E_PROFINET_PORT");
  EXPECT_EQ(port->text(), "34964");
  EXPECT_TRUE(port->isReadOnly());
  EXPECT_EQ(find<QLabel>("L_PROFINET_PORT")->text(), text(92));
}

TEST_F(ParGenDialog, FieldLengthsFollowTheVariantWithoutCuttingStoredTexts) {
  open(15);
  show();
  EXPECT_EQ(find<QLineEdit>("E_PROFINET_NAME_STA")->maxLength(), 15);
  EXPECT_EQ(find<QLineEdit>("E_SNMP_Contact")->maxLength(), 16);
  open(23);
  test::writeText(file(ProjectFile::ParGen), "<Par_Gen><PROFINET_NAME_STA>" + std::string(40, 'n') +
                                                 "</PROFINET_NAME_STA></Par_Gen>");
  show();
  EXPECT_EQ(find<QLineEdit>("E_PROFINET_NAME_STA")->text().size(), 40);
  // Variant 23 shows the agent's version fields but no Contact.
  EXPECT_TRUE(shown("CB_SNMP_VERSION"));
  EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("E_SNMP_Contact")), nullptr);
  open(16);
  show();
  find<QComboBox>("CB_SNMP_VER3_SECURITY_LEVEL")->setCurrentIndex(2);
  find<QComboBox>("CB_SNMP_VER3_PRIVACY_MODE")->setCurrentIndex(1);
  EXPECT_EQ(find<QLineEdit>("E_SNMP_VER3_PRIVACY")->maxLength(), 16);
  find<QCheckBox>("CB_SNMP_VER3_PRIVACY_HEX")->click();
  EXPECT_EQ(find<QLineEdit>("E_SNMP_VER3_PRIVACY")->maxLength(), 32);
}

TEST_F(ParGenDialog, DotMovesToTheNextOctet) {
  open(1);
  show();
  dialog->activateWindow();
  auto* ip4 = find<QLineEdit>("E_PROFINET_IP4");
  ip4->setFocus();
  QTest::keyClick(ip4, Qt::Key_Period);
  EXPECT_EQ(ip4->text(), "5");
  EXPECT_TRUE(find<QLineEdit>("E_PROFINET_SM1")->hasFocus());
}

TEST_F(ParGenDialog, CaptionsFollowTheLanguage) {
  open(8);
  show();
  EXPECT_EQ(dialog->windowTitle(), text(86));
  EXPECT_EQ(find<QGroupBox>("GB_PROFINET")->title(), text(88));
  EXPECT_EQ(find<QLabel>("L_PROFINET_PORT")->text(), text(151));
  EXPECT_EQ(find<QCheckBox>("CB_PROFINET_ENABLE_CANOPEN_CMD")->text(), text(974));
  EXPECT_EQ(find<QGroupBox>("GB_CANopen")->title(), text(133));
  EXPECT_EQ(find<QToolButton>("Btn_Collapse_CANopen")->toolTip(), text(978));
  EXPECT_EQ(find<QToolButton>("Btn_Collapse_CANopen")->accessibleName(), text(978));
  EXPECT_EQ(find<QToolButton>("Btn_Expand_CANopen")->accessibleName(), text(979));
  EXPECT_GE(find<QToolButton>("Btn_Collapse_CANopen")->width(), 16);
  EXPECT_GE(find<QToolButton>("Btn_Collapse_CANopen")->height(), 16);
}

// Every product: the dialog shows its groups, and what OK saves reads back to what it showed.
TEST_F(ParGenDialog, EveryVariantSavesWhatItShows) {
  for (const VariantInfo& info : allVariants()) {
    SCOPED_TRACE(info.variant);
    open(info.variant);
    show();
    for (const GroupSpec* g : groupsFor(info.variant))
      EXPECT_TRUE(shown(g->objectName));
    if (info.variant == 20) { // its default sizes are beyond its own range
      find<QLineEdit>("E_PROFINET_NB_IN")->setText("1000");
      find<QLineEdit>("E_PROFINET_NB_OUT")->setText("1000");
    }
    if (auto* user = dialog->findChild<QLineEdit*>("E_SNMP_VER3_USER")) {
      // The default version 3 has no user: OK asks for one before it saves.
      find<QPushButton>("Btn_OK")->click();
      EXPECT_EQ(messages.lastText().toStdString(),
                "SNMP version 3 needs a User name: the agent cannot answer a version 3 request "
                "without one.");
      messages.clear();
      user->setText("ops");
    }
    const ParGenValues shownValues = dialog->currentValues();
    find<QPushButton>("Btn_OK")->click();
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.lastText().toStdString();
    EXPECT_EQ(readParGenValues(info.variant, readParGenFile(file(ProjectFile::ParGen))),
              shownValues);
    messages.clear();
  }
}

} // namespace
} // namespace tess

namespace tess {
namespace {

// The tallest forms keep their buttons on the screen: the groups scroll above them.
TEST_F(ParGenDialog, AFormTallerThanTheScreenScrollsAboveItsButtons) {
  open(33);
  show();
  const int available = dialog->screen()->availableGeometry().height();
  if (available >= 1000) GTEST_SKIP() << "the screen is tall enough for the whole form";
  EXPECT_LE(dialog->height(), available);
  auto* ok = find<QPushButton>("Btn_OK");
  EXPECT_LE(ok->geometry().bottom(), dialog->height());
  auto* scroll = find<QScrollArea>("SB_ParGen");
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}

} // namespace
} // namespace tess
