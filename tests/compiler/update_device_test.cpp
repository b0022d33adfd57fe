// Update Device: compiles the active configuration, writes the banks, opens the update dialog.

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include "compiler_test_util.h"
#include "shell/ui/app_context.h"
#include "shell/ui/step_registry.h"

namespace tess::test {
namespace {

struct UpdateDeviceFixture : ::testing::Test {
  TempDir home;
  ScriptedMessageService messages;
  ScriptedFileDialogService dialogs;
  AppContext context{0, HomePaths{home.path()}, messages, dialogs};
  StepRegistry registry;
  std::filesystem::path folder = home.path() / "PROJECTS" / "P";

  void SetUp() override {
    registerAllSteps(registry);
    std::filesystem::create_directories(folder / "bin");
    context.setActive({"P", folder});
  }
  void press() {
    const StepHandler* handler = registry.find(Step::CreateBin);
    ASSERT_NE(handler, nullptr);
    (*handler)(context, nullptr);
  }
};

TEST_F(UpdateDeviceFixture, WritesTheBanksThenOpensTheUpdateDialog) {
  QString opened;
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    opened = modal->objectName();
    modal->close();
  });
  press();
  EXPECT_EQ(opened, "TFBootTCP");
  EXPECT_TRUE(messages.shown().isEmpty()) << messages.lastText().toStdString();
  EXPECT_EQ(std::filesystem::file_size(folder / "bin" / "bank1.bin"), 2048u);
  EXPECT_EQ(std::filesystem::file_size(folder / "bin" / "bank2.bin"), 0u);
  EXPECT_EQ(std::filesystem::file_size(folder / "bin" / "bank3.bin"), 2048u);
}

TEST_F(UpdateDeviceFixture, ACompileErrorIsShownAndNothingIsWritten) {
  writeText(folder / "CAN_Rec_Frames.xml",
            listXml("PROFINET_to_Receive_CAN",
                    {{"Receive_Frames", {{{"Cob_Id", "x"}, {"Dimension", "1"}}}}}));
  press();
  ASSERT_EQ(messages.shown().size(), 1);
  EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
  EXPECT_TRUE(messages.lastText().contains(
      "CAN_Rec_Frames.xml cannot be loaded: row 1 of <Receive_Frames> has no attribute"))
      << messages.lastText().toStdString();
  EXPECT_TRUE(std::filesystem::is_empty(folder / "bin"));
}

TEST_F(UpdateDeviceFixture, AWriteFailureIsAnErrorNotASuccess) {
  std::filesystem::remove_all(folder / "bin");
  writeText(folder / "bin", "not a folder");
  press();
  ASSERT_EQ(messages.shown().size(), 1);
  EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
}

} // namespace
} // namespace tess::test
