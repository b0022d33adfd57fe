// The field-bus table dialogs offscreen: edited through the delegate, confirmed with OK, compiled,
// and the bytes of their blocks in the bank; the DeviceNet offset dialog's master-detail pages.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>

#include "compiler/compiler.h"
#include "shell/ui/app_context.h"
#include "shell/ui/main_window.h"
#include "support/test_support.h"
#include "tables/canopen_tables.h"
#include "tables/devicenet_tables.h"
#include "tables/j1939_tables.h"
#include "tables/nmea_tables.h"
#include "tables/ui/devicenet_offset_dialog.h"
#include "tables/ui/table_dialog.h"
#include "tables/ui/table_grid.h"
#include "tables/ui/table_model.h"

namespace tess {
namespace {

std::uint32_t u16(const Bytes& b, std::size_t at) { return b.at(at) | (b.at(at + 1) << 8); }
std::uint32_t u32(const Bytes& b, std::size_t at) { return u16(b, at) | (u16(b, at + 2) << 16); }

class FieldDialogsTest : public ::testing::Test {
protected:
  void open(Variant variant) {
    context = std::make_unique<AppContext>(variant, HomePaths{dir.path()}, messages, files);
    std::filesystem::create_directories(folder());
    context->setActive({"p", folder()});
  }
  std::filesystem::path folder() const { return dir.path() / "PROJECTS" / "p"; }

  // Types into a cell through the grid's delegate and commits it with Enter.
  static void type(TableGrid* grid, int row, int column, const QString& text) {
    const QModelIndex index = grid->model()->index(row - 1, column);
    grid->setCurrentIndex(index);
    grid->edit(index);
    auto* edit = qobject_cast<QLineEdit*>(grid->indexWidget(index));
    ASSERT_NE(edit, nullptr) << column;
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  static void choose(TableGrid* grid, int row, int column, const QString& item) {
    const QModelIndex index = grid->model()->index(row - 1, column);
    grid->setCurrentIndex(index);
    grid->edit(index);
    auto* combo = qobject_cast<QComboBox*>(grid->indexWidget(index));
    ASSERT_NE(combo, nullptr) << column;
    combo->setCurrentIndex(combo->findText(item));
    grid->commitOpenEditor();
  }
  static void tick(TableGrid* grid, int row, int column) {
    grid->setCurrentIndex(grid->model()->index(row - 1, column));
    QTest::keyClick(grid, Qt::Key_Space);
  }
  // Types a whole row: "" leaves a cell, "[x]" ticks it, "<item>" chooses from its list.
  static void fill(TableGrid* grid, int row, const std::vector<QString>& cells) {
    for (int c = 1; c <= static_cast<int>(cells.size()); ++c) {
      const QString& t = cells[static_cast<size_t>(c - 1)];
      if (t.isEmpty()) continue;
      if (t == "[x]")
        tick(grid, row, c);
      else if (t.startsWith('<'))
        choose(grid, row, c, t.mid(1, t.size() - 2));
      else
        type(grid, row, c, t);
    }
  }
  void confirm(QDialog& dialog) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.lastText().toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  // The bytes of the first block of that kind in the compiled banks.
  Bytes compiled(Variant variant, BlockKind kind) {
    if (!last || lastVariant != variant) {
      last = std::make_unique<CompileResult>(compileConfiguration(variant, folder()));
      lastVariant = variant;
    }
    EXPECT_TRUE(last->ok()) << last->error;
    for (const BankImage& bank : last->output.banks)
      for (const BlockInfo& b : bank.blocks)
        if (b.kind == kind)
          return Bytes(bank.bytes.begin() + static_cast<std::ptrdiff_t>(b.offset),
                       bank.bytes.begin() + static_cast<std::ptrdiff_t>(b.offset + b.length));
    ADD_FAILURE() << "no block " << blockName(kind);
    return {};
  }

  test::TempDir dir;
  test::ScriptedMessageService messages;
  test::ScriptedFileDialogService files;
  std::unique_ptr<AppContext> context;
  std::unique_ptr<CompileResult> last;
  Variant lastVariant = -1;
};

TEST_F(FieldDialogsTest, J1939GroupsEditedInTheDialogsCompileIntoTheGroupTable) {
  open(6);
  test::writeText(folder() / "ParGen.xml", "<Par_Gen><J1939_PEER_TO_PEER>0</J1939_PEER_TO_PEER>"
                                           "<J1939_TIMEOUT>250</J1939_TIMEOUT></Par_Gen>");
  {
    TableDialog dialog(*context, j1939ReceiveSchema());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Receive J1939 Frames");
    auto* grid = dialog.grid(0);
    EXPECT_EQ(grid->model()->rowCount(), 62);
    fill(grid, 1, {"<1>", "0xFEF1", "$21", "", "2", "3", "[x]", "[x]", "500", "speed"});
    fill(grid, 2, {"<0>", "65280", "0", "[x]", "0", "20"});
    confirm(dialog);
  }
  {
    TableDialog dialog(*context, j1939TransmitSchema());
    dialog.show();
    fill(dialog.grid(0), 1, {"6", "<0>", "0xFECA", "3", "12", "", "[x]", "[x]", "100", ""});
    confirm(dialog);
  }
  const Bytes t = compiled(6, BlockKind::PgnTables);
  ASSERT_EQ(t.size(), 32768u);
  // Receive 1: DP 1, PGN 0xFEF1, SA 0x21; Cancel Data gives the time-out; bytes 2..4 of 8.
  EXPECT_EQ(u32(t, 0), 0x01FEF121u);
  EXPECT_EQ(u32(t, 8), 250u);
  EXPECT_EQ(u16(t, 12), 0u);
  EXPECT_EQ(u16(t, 14), 2u);
  EXPECT_EQ(u16(t, 16), 3u);
  EXPECT_EQ(u32(t, 20), 500u);
  EXPECT_EQ(u16(t, 28), 0u);
  EXPECT_EQ(t[30], 0x80);
  // Receive 2 by transport protocol starts after the 3 bytes of the first.
  EXPECT_EQ(u32(t, 32), 0x00FF0000u);
  EXPECT_EQ(u32(t, 40), 0u);
  EXPECT_EQ(u16(t, 44), 3u);
  EXPECT_EQ(u16(t, 48), 20u);
  EXPECT_EQ(u16(t, 60), 1u);
  EXPECT_EQ(t[62], 0);
  // Slot 3 keeps its reset value.
  EXPECT_EQ(u32(t, 64), 0xFFFFFFFFu);
  // Transmit 1: priority 6, PGN 0xFECA, SA 3, 12 bytes on data change and timer.
  const std::size_t tx = 512 * 32;
  EXPECT_EQ(u32(t, tx), (6u << 26) + (0xFECAu << 8) + 3u);
  EXPECT_EQ(u32(t, tx + 4), 100u);
  EXPECT_EQ(u32(t, tx + 8), 0xFFFFFFFFu);
  EXPECT_EQ(u16(t, tx + 12), 0u);
  EXPECT_EQ(u16(t, tx + 16), 12u);
  EXPECT_EQ(u16(t, tx + 28), 1u);
  EXPECT_EQ(t[tx + 30], 0x01 | 0x10 | 0x20);
  const Bytes main = compiled(6, BlockKind::Main);
  EXPECT_EQ(u32(main, 116), 23u);
  EXPECT_EQ(u32(main, 120), 12u);
  EXPECT_EQ(u32(main, 144), 2u);
  EXPECT_EQ(u32(main, 148), 1u);
}

TEST_F(FieldDialogsTest, NmeaGroupsEditedInTheDialogsCompileIntoTheGroupTable) {
  open(28);
  {
    TableDialog dialog(*context, nmeaReceiveSchema());
    dialog.show();
    fill(dialog.grid(0), 1, {"0x1F805", "7", "", "[x]", "10", "40"});
    confirm(dialog);
  }
  {
    TableDialog dialog(*context, nmeaTransmitSchema());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Transmit NMEA 2000 Frames");
    fill(dialog.grid(0), 1, {"3", "129025", "9", "[x]", "8", "[x]", "", "", "", "pos"});
    confirm(dialog);
  }
  const std::string saved = test::readText(folder() / "NMEA_Send_Frames.xml");
  EXPECT_EQ(saved, "<Receive_NMEA_2000>\n"
                   "  <row Priority=\"3\" PGN=\"129025\" SA=\"9\" FP=\"Y\" TP_NByte=\"8\" "
                   "On_Request=\"Y\" On_Data_Change=\"\" On_Timer=\"\" SendTimer=\"\" "
                   "Mnemonic=\"pos\" />\n"
                   "</Receive_NMEA_2000>\n<!--SW_VERSION = 1.002-->\n");
  const Bytes t = compiled(28, BlockKind::PgnTables);
  EXPECT_EQ(u32(t, 0), (0x1F805u << 8) + 7u);
  EXPECT_EQ(u16(t, 14), 10u);
  EXPECT_EQ(u16(t, 16), 40u);
  EXPECT_EQ(t[30], 0x04);
  const std::size_t tx = 512 * 32;
  EXPECT_EQ(u32(t, tx), (3u << 26) + (129025u << 8) + 9u);
  EXPECT_EQ(u32(t, tx + 4), 0u);
  EXPECT_EQ(u16(t, tx + 16), 8u);
  EXPECT_EQ(t[tx + 30], 0x01 | 0x04 | 0x40);
}

TEST_F(FieldDialogsTest, CanopenAccessEditedInTheDialogsCompileIntoTheCanopenTables) {
  open(8);
  test::writeText(folder() / "ParGen.xml", "<Par_Gen><PROFINET_NB_IN>10</PROFINET_NB_IN>"
                                           "<PROFINET_NB_OUT>20</PROFINET_NB_OUT></Par_Gen>");
  {
    TableDialog dialog(*context, sdoServerSchema());
    dialog.show();
    EXPECT_EQ(dialog.grid(0)->model()->rowCount(), 500);
    fill(dialog.grid(0), 1, {"0x2001", "1", "2", "15", "5", "", "", "t"});
    // Byte 15 is beyond the 10 bytes of the read page's array.
    EXPECT_FALSE(dialog.okClick());
    EXPECT_EQ(messages.lastText(),
              "Error row 1!! [SDO in Read] Address Byte1 must be between 0 and 9");
    messages.clear();
    type(dialog.grid(0), 1, 4, "4");
    dialog.findChild<QTabWidget*>()->setCurrentIndex(1);
    fill(dialog.grid(1), 1, {"0x3000", "0", "4", "15", "16", "17", "18", ""});
    confirm(dialog);
  }
  {
    TableDialog dialog(*context, sdoClientSchema());
    dialog.show();
    dialog.findChild<QTabWidget*>()->setCurrentIndex(1);
    fill(dialog.grid(1), 1, {"12", "0x6200", "1", "1", "0", "[x]", "9"});
    confirm(dialog);
  }
  {
    TableDialog dialog(*context, pdoSchema());
    dialog.show();
    dialog.findChild<QTabWidget*>()->setCurrentIndex(1);
    fill(dialog.grid(1), 1,
         {"0x181", "[x]", "2", "3", "4", "", "", "", "", "", "", "1000", "", "[x]", "5", ""});
    confirm(dialog);
  }
  const Bytes t = compiled(8, BlockKind::CanopenTables);
  ASSERT_EQ(t.size(), 57344u);
  // Server read 1: index 0x2001/1, two bytes at 4 and 5.
  EXPECT_EQ(u16(t, 4), 0x2001u);
  EXPECT_EQ(t[6], 1);
  EXPECT_EQ(u16(t, 20), 4u);
  EXPECT_EQ(u16(t, 22), 5u);
  EXPECT_EQ(u16(t, 24), 0u);
  EXPECT_EQ(t[28], 2);
  EXPECT_EQ(t[29], 0);
  // Server write 1 (sub-table 2 after 512 slots): four bytes.
  const std::size_t w = 512 * 32;
  EXPECT_EQ(u16(t, w + 4), 0x3000u);
  EXPECT_EQ(u16(t, w + 26), 18u);
  EXPECT_EQ(t[w + 28], 4);
  EXPECT_EQ(t[w + 29], 1);
  // Client write 1 (sub-table 4): node 12, on change.
  const std::size_t cw = (512 + 512 + 256) * 32;
  EXPECT_EQ(u16(t, cw + 4), 0x6200u);
  EXPECT_EQ(t[cw + 7], 12);
  EXPECT_EQ(u16(t, cw + 20), 9u);
  EXPECT_EQ(t[cw + 29], 3);
  // Transmit PDO 1 (sub-table 6): sync every 5, Add ID.
  const std::size_t tp = (512 + 512 + 256 + 256 + 128) * 32;
  EXPECT_EQ(u32(t, tp), 0x181u);
  EXPECT_EQ(u32(t, tp + 8), 5u);
  EXPECT_EQ(u16(t, tp + 12), 3u);
  EXPECT_EQ(u16(t, tp + 14), 4u);
  EXPECT_EQ(u16(t, tp + 16), 0u);
  EXPECT_EQ(t[tp + 28], 2);
  EXPECT_EQ(t[tp + 29], 9 | 4);
  const Bytes main = compiled(8, BlockKind::Main);
  EXPECT_EQ(u32(main, 172), 1u);
  EXPECT_EQ(u32(main, 176), 1u);
  EXPECT_EQ(u32(main, 180), 0u);
  EXPECT_EQ(u32(main, 184), 1u);
  EXPECT_EQ(u32(main, 192), 1u);
}

TEST_F(FieldDialogsTest, RestartAndNodeGuardingCompileIntoTheMaskAndTheNodeList) {
  open(8);
  {
    TableDialog dialog(*context, reStartSchema());
    dialog.show();
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("Btn_InsRow")), nullptr);
    EXPECT_EQ(dialog.grid(0)->model()->headerData(0, Qt::Horizontal).toString(), "CANopen ID");
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Btn_Select_All")),
                      Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Btn_Clear_All")),
                      Qt::LeftButton);
    tick(dialog.grid(0), 1, 1);
    tick(dialog.grid(0), 9, 1);
    tick(dialog.grid(0), 127, 1);
    confirm(dialog);
  }
  {
    TableDialog dialog(*context, nodeGuardSchema());
    dialog.show();
    fill(dialog.grid(0), 1, {"5", "300", "3", ""});
    fill(dialog.grid(0), 2, {"6", "0x1000", "255", ""});
    confirm(dialog);
  }
  EXPECT_EQ(readListFile(folder() / "ReStart_CANopen.xml", {}).file.sections[0].rows.size(), 127u);
  const Bytes nodes = compiled(8, BlockKind::CanopenNodes);
  ASSERT_EQ(nodes.size(), 512u);
  EXPECT_EQ(u16(nodes, 0), 300u);
  EXPECT_EQ(nodes[2], 5);
  EXPECT_EQ(nodes[3], 3);
  EXPECT_EQ(u16(nodes, 4), 0x1000u);
  EXPECT_EQ(nodes[6], 6);
  EXPECT_EQ(nodes[7], 255);
  EXPECT_EQ(u32(nodes, 8), 0u);
  const Bytes main = compiled(8, BlockKind::Main);
  EXPECT_EQ(u32(main, 556), 2u);
  // Grid row r (node r) sets bit r mod 8 of byte r div 8 (rows counted from 1).
  EXPECT_EQ(main[540], 0x02);
  EXPECT_EQ(main[541], 0x02);
  EXPECT_EQ(main[555], 0x80);
}

TEST_F(FieldDialogsTest, DeviceNetNetworkAndOffsetsCompileIntoTheNodeAndOffsetTables) {
  open(1);
  {
    TableDialog dialog(*context, dnetNetSchema());
    dialog.show();
    fill(dialog.grid(0), 1, {"7", "2", "1", "[x]", "", "valve"});
    fill(dialog.grid(0), 2, {"3", "1", "2", "", "[x]", ""});
    confirm(dialog);
  }
  {
    DeviceNetOffsetDialog dialog(*context);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Define DeviceNet Offset");
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("L_Use_None"))->text(),
              "Use \"None\" to not pass the byte from DeviceNet to PROFINET array");
    TableGrid* slaves = dialog.slaveGrid();
    ASSERT_EQ(slaves->model()->rowCount(), 2);
    EXPECT_EQ(slaves->model()->index(0, 0).data().toString(), "7");
    EXPECT_EQ(slaves->model()->index(0, 3).data().toString(), "valve");
    EXPECT_EQ(dialog.shownSlave(), 0);
    TableGrid* in = dialog.byteGrid(true);
    ASSERT_EQ(in->model()->rowCount(), 2);
    EXPECT_EQ(in->model()->index(1, 0).data().toString(), "1");
    EXPECT_EQ(in->model()->index(0, 1).data().toString(), "None");
    choose(in, 2, 1, "100");
    type(in, 2, 2, "flow");
    // Another slave: the pages show its bytes; coming back shows what was chosen.
    slaves->setCurrentIndex(slaves->model()->index(1, 1));
    EXPECT_EQ(dialog.shownSlave(), 1);
    EXPECT_EQ(in->model()->rowCount(), 1);
    EXPECT_EQ(dialog.byteGrid(false)->model()->rowCount(), 2);
    choose(dialog.byteGrid(false), 2, 1, "0");
    choose(in, 1, 1, "100"); // input positions may repeat
    slaves->setCurrentIndex(slaves->model()->index(0, 1));
    EXPECT_EQ(in->model()->index(1, 1).data().toString(), "100");
    EXPECT_EQ(in->model()->index(1, 2).data().toString(), "flow");
    // Output position 0 twice is refused; the dialog stays open.
    choose(dialog.byteGrid(false), 1, 1, "0");
    EXPECT_FALSE(dialog.okClick());
    EXPECT_EQ(messages.lastText(),
              "Error in ByteOUT! The same byte of EtherNet/IP is used in two bytes DeviceNet\n\r"
              "(First ID = 7 Byte = 0, Second ID = 3 Byte = 1)");
    messages.clear();
    choose(dialog.byteGrid(false), 1, 1, "None");
    confirm(dialog);
  }
  const Bytes t = compiled(1, BlockKind::DeviceNetTables);
  ASSERT_EQ(t.size(), 14336u);
  EXPECT_EQ(t[0], 7);
  EXPECT_EQ(u16(t, 4), 2u);
  EXPECT_EQ(u16(t, 6), 1u);
  EXPECT_EQ(u16(t, 10), 1u);
  EXPECT_EQ(t[16], 3);
  EXPECT_EQ(u16(t, 26), 2u);
  EXPECT_EQ(u16(t, 28), 2u);
  EXPECT_EQ(u16(t, 30), 1u);
  // Input entries: node 7 byte 1 at 100, node 3 byte 0 at 100; then the reset value.
  const std::size_t in = 2048, out = 2048 + 1536 * 4;
  EXPECT_EQ(u16(t, in), 7u * 1024 + 1);
  EXPECT_EQ(u16(t, in + 2), 100u);
  EXPECT_EQ(u16(t, in + 4), 3u * 1024);
  EXPECT_EQ(u16(t, in + 6), 100u);
  EXPECT_EQ(u32(t, in + 8), 0xFFFFFFFFu);
  EXPECT_EQ(u16(t, out), 3u * 1024 + 1);
  EXPECT_EQ(u16(t, out + 2), 0u);
  EXPECT_EQ(u32(t, out + 4), 0xFFFFFFFFu);
}

TEST_F(FieldDialogsTest, SlavesInsertedOrDeletedInTheNetworkKeepTheirOwnOffsets) {
  open(1);
  test::writeText(folder() / "DNETM_Net.xml",
                  "<DNET_Net><row ID=\"7\" NB_IN=\"1\" NB_OUT=\"0\" Mnemonic=\"a\"/>"
                  "<row ID=\"3\" NB_IN=\"1\" NB_OUT=\"0\" Mnemonic=\"b\"/></DNET_Net>");
  test::writeText(folder() / "DNETM_DefOff.xml",
                  "<Define_Offset><Nodo_DNET><ByteIN><row Offset=\"70\" Mnemonic=\"\"/></ByteIN>"
                  "<ByteOUT/></Nodo_DNET><Nodo_DNET><ByteIN><row Offset=\"30\" Mnemonic=\"\"/>"
                  "</ByteIN><ByteOUT/></Nodo_DNET></Define_Offset>");
  {
    TableDialog dialog(*context, dnetNetSchema());
    dialog.show();
    dialog.grid(0)->setCurrentIndex(dialog.grid(0)->model()->index(0, 1));
    dialog.insertRowClick();
    fill(dialog.grid(0), 1, {"12", "1", "0"});
    // Deleting slave 3 (now row 3) takes its offsets along.
    dialog.grid(0)->setCurrentIndex(dialog.grid(0)->model()->index(2, 1));
    dialog.deleteRowClick();
    EXPECT_EQ(messages.lastText(), "Are you sure to delete the Row number 3");
    messages.clear();
    confirm(dialog);
  }
  DnetOffsetLoad load = loadDnetOffsets(folder() / "DNETM_Net.xml", folder() / "DNETM_DefOff.xml");
  ASSERT_EQ(load.slaves.size(), 2u);
  EXPECT_EQ(load.slaves[0].id, 12);
  EXPECT_EQ(load.slaves[0].offsetIn, std::vector<int>{-1});
  EXPECT_EQ(load.slaves[1].id, 7);
  EXPECT_EQ(load.slaves[1].offsetIn, std::vector<int>{70});
  EXPECT_EQ(load.nodesRead, 2);
  EXPECT_NE(test::readText(folder() / "DNETM_DefOff.xml").find("<!--SW_VERSION = 1.102-->"),
            std::string::npos);
}

TEST_F(FieldDialogsTest, OffsetDialogWithoutNetworkIsEmptyAndCancelWritesNothing) {
  open(1);
  DeviceNetOffsetDialog dialog(*context);
  dialog.show();
  EXPECT_EQ(dialog.slaveGrid()->model()->rowCount(), 0);
  EXPECT_EQ(dialog.byteGrid(true)->model()->rowCount(), 0);
  EXPECT_EQ(dialog.byteGrid(false)->model()->rowCount(), 0);
  EXPECT_EQ(dialog.shownSlave(), -1);
  QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);
  EXPECT_FALSE(std::filesystem::exists(folder() / "DNETM_DefOff.xml"));
  dialog.show();
  ASSERT_TRUE(dialog.okClick());
  EXPECT_EQ(test::readText(folder() / "DNETM_DefOff.xml"),
            "<Define_Offset />\n<!--SW_VERSION = 1.102-->\n");
}

TEST_F(FieldDialogsTest, MainWindowStepsOpenTheFieldBusDialogs) {
  const struct {
    Variant variant;
    const char* button;
    const char* dialog;
  } steps[] = {{1, "Btn_DNet_Net", "TFDNet"},
               {1, "Btn_DNet_Offset", "TFDefOffset"},
               {6, "Btn_J1939_Rec_Frame", "TFReceiveJ1939"},
               {32, "Btn_J1939_Send_Frame", "TFTransmitJ1939"},
               {7, "Btn_NMEA_Rec_Frame", "TFReceiveNMEA"},
               {28, "Btn_NMEA_Send_Frame", "TFTransmitNMEA"},
               {24, "Btn_SDO_Server_CANopen", "TFSet_SDO_Server_Access"},
               {8, "Btn_SDO_Client_CANopen", "TFSet_SDO_Client_Access"},
               {33, "Btn_PDO_CANopen", "TFSet_PDO_Access"},
               {33, "Btn_ReStart_Devices_CANopen", "TFReStart_Devices"},
               {8, "Btn_NodeGuard_CANopen", "TFNodeGuard"}};
  std::filesystem::create_directories(folder());
  for (const auto& s : steps) {
    MainWindow window(s.variant, HomePaths{dir.path()}, messages, files);
    window.context().setActive({"p", folder()});
    QString opened;
    QTimer::singleShot(0, [&] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        opened = modal->objectName();
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("Btn_Cancel")),
                          Qt::LeftButton);
      }
    });
    auto* button = window.findChild<QPushButton*>(QLatin1String(s.button));
    ASSERT_NE(button, nullptr) << s.button;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(opened, s.dialog) << s.variant << " " << s.button;
  }
  EXPECT_TRUE(messages.shown().isEmpty()) << messages.lastText().toStdString();
}

} // namespace
} // namespace tess
