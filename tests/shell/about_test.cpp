/*
 * Opens the About dialog for four product variants and compares its labels, size and logo with a
 * table of expected identities. Each round builds a fresh context and dialog over one shared home
 * folder, shows the dialog, reads its child labels by object name and then clicks the logo. A null
 * document code in the table also stands for a product without the vendor label and link.
 */
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/ui/about_dialog.h"
#include "shell/ui/app_context.h"
#include "support/test_support.h"

namespace tess {
namespace {

TEST(About, ShowsTheIdentityOfEveryKindOfProduct) {
  const struct {
    Variant variant;
    const char* description;
    const char* code;
    const char* version;
    const char* document; // nullptr: no document code
  } cases[] = {
      {0, "PROFINET / CAN - Converter", "SWX00", "1.115", "MNX00"},
      {35, "SNMP Agent / EtherNet/IP Slave - Converter", "SWX35", "1.000", "MNX35"},
      {1018, "Modbus Master / SNMP - Converter", "X90", "1.700", nullptr},
      {2004, "PROFINET / Modbus Master - Converter", "X91", "1.817", nullptr},
  };
  test::TempDir home;
  test::ScriptedMessageService messages;
  test::ScriptedFileDialogService files;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    AppContext ctx(c.variant, HomePaths{home.path()}, messages, files);
    TFAbout about(ctx);
    QList<QUrl> opened;
    // Clicks are recorded here instead of opening a browser. The list is new in each round, so a
    // size of 1 counts this dialog's click alone.
    about.setUrlOpener([&](const QUrl& url) { opened.push_back(url); });
    // A child's isVisible() is true only while its window is shown, so this has to come before the
    // label checks.
    about.show();
    EXPECT_EQ(about.windowTitle(), "About...");
    EXPECT_EQ(about.size(), QSize(406, 148));
    EXPECT_EQ(about.findChild<QLabel*>("L_Description")->text(), c.description);
    EXPECT_EQ(about.findChild<QLabel*>("L_Software_Code")->text(), c.code);
    EXPECT_EQ(about.findChild<QLabel*>("L_Version")->text(), c.version);
    auto* document = about.findChild<QLabel*>("L_Document_Code");
    EXPECT_EQ(document->isVisible(), c.document != nullptr);
    if (c.document) {
      EXPECT_EQ(document->text(), c.document);
    }

    auto* logo = about.findChild<QLabel*>("Image_Logo");
    EXPECT_FALSE(logo->pixmap().isNull());
    const bool vendor = c.document != nullptr;
    EXPECT_EQ(about.findChild<QLabel*>("Label4")->isVisible(), vendor);
    QTest::mouseClick(logo, Qt::LeftButton);
    if (vendor) {
      ASSERT_EQ(opened.size(), 1);
      EXPECT_EQ(opened[0].query(), QStringLiteral("frompg=%1").arg(c.code));
    } else {
      EXPECT_TRUE(opened.isEmpty());
    }
    about.close();
  }
}

} // namespace
} // namespace tess
