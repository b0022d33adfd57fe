// The Data Map view and the Report button of the main window: cells and warnings of a CAN
// configuration, mouse and keyboard opening the source's table at its row, the report written
// to the chosen file.

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>

#include "compiler/compiler_test_util.h"
#include "datamap/ui/data_map_dialog.h"
#include "datamap/ui/data_map_view.h"
#include "shell/modal_probe.h"
#include "shell/ui/main_window.h"
#include "tables/modbus_access.h"
#include "tables/ui/table_dialog.h"
#include "tables/ui/table_grid.h"

namespace tess {
namespace {

namespace fs = std::filesystem;
using test::listXml;
using test::parGenXml;
using test::writeText;

class DataMapWindow : public ::testing::Test {
protected:
  std::unique_ptr<MainWindow> open(Variant variant) {
    const fs::path project = dir.path() / "PROJECTS" / "P";
    fs::create_directories(project);
    auto w = std::make_unique<MainWindow>(variant, HomePaths{dir.path()}, messages, files);
    w->context().setActive(ActiveConfiguration{"P", project});
    return w;
  }
  void writeCan() {
    const fs::path p = dir.path() / "PROJECTS" / "P";
    writeText(p / "ParGen.xml", parGenXml({{"PROFINET_NB_IN", "16"}, {"PROFINET_NB_OUT", "12"}}));
    writeText(p / "CAN_Rec_Frames.xml",
              listXml("PROFINET_to_Receive_CAN", {{"Receive_Frames",
                                                   {{{"Cob_Id", "0x181"},
                                                     {"Type", "2.0A (11 bits)"},
                                                     {"Dimension", "3"},
                                                     {"TimeOut", "0"}},
                                                    {{"Cob_Id", "0x182"},
                                                     {"Type", "2.0A (11 bits)"},
                                                     {"Dimension", "2"},
                                                     {"TimeOut", "0"}}}}}));
    writeText(p / "CAN_Rec_Info.xml",
              "<Receive_Frames_Info><row B1=\"0\" B2=\"1\" B3=\"5\"/><row B1=\"5\" B2=\"12\"/>"
              "</Receive_Frames_Info>");
  }
  test::TempDir dir;
  test::ScriptedMessageService messages;
  test::ScriptedFileDialogService files;
};

TEST_F(DataMapWindow, CellsAndWarningsOpenTheirSourcesByMouseAndKeyboard) {
  writeCan();
  auto w = open(0);
  DataMapDialog dialog(w->context(), w.get());
  std::vector<std::pair<ProjectFile, int>> opened;
  dialog.setSourceOpener([&](const MapSource& s) { opened.emplace_back(s.file, s.row); });
  dialog.show();
  DataMapView* input = dialog.view(MapDirection::Input);
  ASSERT_EQ(input->cells().size(), 12u);
  EXPECT_TRUE(input->cells()[5].overlap);
  // Two overlap entries (one per source) and one byte beyond the array.
  ASSERT_EQ(dialog.warnings()->count(), 3);
  EXPECT_TRUE(
      dialog.warnings()->item(2)->text().contains("Beyond the input array (12 bytes), byte 12"));

  const MapGeometry& g = input->geometry();
  QTest::mouseClick(input, Qt::LeftButton, {},
                    QPoint(g.labelWidth + 1 * g.cellWidth + 3, 3)); // byte 1: frame 1
  QTest::mouseClick(input, Qt::LeftButton, {},
                    QPoint(g.labelWidth + 3 * g.cellWidth + 3, 3)); // byte 3: unused
  EXPECT_EQ(opened, (std::vector<std::pair<ProjectFile, int>>{{ProjectFile::CanRecInfo, 1}}));
  EXPECT_TRUE(input->cellText(5).contains("CAN_Rec_Info.xml row 2 B1"));

  input->setFocus();
  opened.clear();
  QTest::keyClick(input, Qt::Key_Right); // byte 4
  QTest::keyClick(input, Qt::Key_Right); // byte 5
  EXPECT_EQ(input->current(), 5);
  QTest::keyClick(input, Qt::Key_Return);
  dialog.warnings()->setCurrentRow(1);
  emit dialog.warnings()->itemActivated(dialog.warnings()->item(1));
  EXPECT_EQ(opened, (std::vector<std::pair<ProjectFile, int>>{{ProjectFile::CanRecInfo, 1},
                                                              {ProjectFile::CanRecInfo, 2}}));
}

TEST_F(DataMapWindow, TheTableDialogOpensOnTheSourcesPageAndRow) {
  auto w = open(4);
  const fs::path p = dir.path() / "PROJECTS" / "P";
  const test::Elements row = {{"Enable", "Y"},   {"Slave_ID", "1"}, {"Type", "Holding Register"},
                              {"Address", "0"},  {"NPoint", "1"},   {"PollTime", "100"},
                              {"OnChange", "N"}, {"MaxError", "0"}, {"Position", "0"},
                              {"Bit", "0"}};
  writeText(
      p / "ModbusM_SetAccess.xml",
      listXml("EtherNetIP_to_Modbus", {{"Modbus_Read", {row}}, {"Modbus_Write", {row, row}}}));
  MapSource source;
  source.file = ProjectFile::ModbusSetAccess;
  source.section = "Modbus_Write";
  source.row = 2;
  int page = -1, currentRow = -1;
  const QString name = test::probeModal([&] { openSourceDialog(w->context(), w.get(), source); },
                                        [&](QWidget* modal) {
                                          auto* table = qobject_cast<TableDialog*>(modal);
                                          ASSERT_NE(table, nullptr);
                                          page = table->currentGrid();
                                          currentRow = table->grid(1)->currentIndex().row();
                                        });
  EXPECT_EQ(name, "TFSetAccess");
  EXPECT_EQ(page, 1);
  EXPECT_EQ(currentRow, 1);
}

TEST_F(DataMapWindow, MainWindowButtonsOpenTheMapAndWriteTheReport) {
  writeCan();
  auto w = open(0);
  auto* mapButton = w->findChild<QPushButton*>("Btn_Data_Map");
  auto* reportButton = w->findChild<QPushButton*>("Btn_Report");
  ASSERT_NE(mapButton, nullptr);
  ASSERT_NE(reportButton, nullptr);
  EXPECT_EQ(test::probeModal([&] { mapButton->click(); }, [](QWidget*) {}), "TFData_Map");

  const fs::path html = dir.path() / "report.html";
  files.answerNext(QString::fromStdString(html.string()));
  reportButton->click();
  EXPECT_TRUE(fs::exists(html));
  EXPECT_TRUE(messages.lastText().contains("report.html")) << messages.lastText().toStdString();

  // Without an active configuration both refuse as the steps do.
  w->context().setActive(ActiveConfiguration{});
  mapButton->click();
  EXPECT_EQ(messages.lastText(), "Error! Project not Valid");
}

} // namespace
} // namespace tess
