// The Modbus access, SNMP trap and DMX dialogs offscreen: edited through the delegate, saved with
// OK, then compiled into the blocks the device receives (and, for the traps, the MIB).

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>

#include "compiler/compiler.h"
#include "describe/mib.h"
#include "shell/ui/app_context.h"
#include "shell/ui/main_window.h"
#include "support/test_support.h"
#include "tables/dmx_default.h"
#include "tables/modbus_access.h"
#include "tables/snmp_trap.h"
#include "tables/ui/table_dialog.h"
#include "tables/ui/table_grid.h"
#include "tables/ui/table_model.h"

namespace tess {
namespace {

using Bytes = std::vector<std::uint8_t>;

class FieldDialogTest : public ::testing::Test {
protected:
  void open(Variant variant) {
    context = std::make_unique<AppContext>(variant, HomePaths{dir.path()}, messages, files);
    std::filesystem::create_directories(folder());
    context->setActive({"p", folder()});
  }
  std::filesystem::path folder() const { return dir.path() / "PROJECTS" / "p"; }
  std::filesystem::path file(ProjectFile f) const { return context->filePath(f); }

  static void typeInto(TableGrid* grid, int row, int column, const QString& text) {
    const QModelIndex index = grid->model()->index(row - 1, column);
    grid->setCurrentIndex(index);
    grid->edit(index);
    QWidget* editor = grid->indexWidget(index);
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) edit = combo->lineEdit();
    ASSERT_NE(edit, nullptr) << column;
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
    grid->commitOpenEditor();
  }
  static void chooseIn(TableGrid* grid, int row, int column, const QString& item) {
    const QModelIndex index = grid->model()->index(row - 1, column);
    grid->setCurrentIndex(index);
    grid->edit(index);
    auto* combo = qobject_cast<QComboBox*>(grid->indexWidget(index));
    ASSERT_NE(combo, nullptr) << column;
    const int i = combo->findText(item);
    ASSERT_GE(i, 0) << item.toStdString();
    combo->setCurrentIndex(i);
    grid->commitOpenEditor();
  }
  static void toggle(TableGrid* grid, int row, int column) {
    grid->setCurrentIndex(grid->model()->index(row - 1, column));
    QTest::keyClick(grid, Qt::Key_Space);
  }
  static QString cell(TableGrid* grid, int row, int column) {
    return grid->model()->index(row - 1, column).data(Qt::EditRole).toString();
  }

  Bytes block(Variant variant, BlockKind kind) {
    const CompileResult r = compileConfiguration(variant, folder());
    EXPECT_TRUE(r.ok()) << r.error;
    for (const BankImage& bank : r.output.banks)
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
};

Bytes text16(const std::string& s) {
  Bytes b(16, 0);
  std::copy(s.begin(), s.end(), b.begin());
  return b;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(FieldDialogTest, ModbusSerialRowsEditedInTheDialogCompileIntoAccessRecords) {
  open(4);
  TableDialog dialog(*context, modbusSetAccessSchema());
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Set Modbus Access");
  auto* read = dialog.findChild<TableGrid*>(QStringLiteral("ACG_Modbus_Read"));
  auto* write = dialog.findChild<TableGrid*>(QStringLiteral("ACG_Modbus_Write"));
  ASSERT_TRUE(read && write);
  EXPECT_EQ(read->model()->rowCount(), 512);
  EXPECT_EQ(read->model()->headerData(1, Qt::Horizontal).toString(), "Enable");
  EXPECT_TRUE(read->isColumnHidden(12)); // Format SNMP outside the SNMP products
  EXPECT_EQ(cell(read, 512, 1), "Y");    // every row starts enabled
  typeInto(read, 1, 2, "5");
  chooseIn(read, 1, 3, "Coil Status");
  typeInto(read, 1, 4, "100");
  typeInto(read, 1, 5, "10");
  typeInto(read, 1, 6, "1000");
  typeInto(read, 1, 7, "3");
  chooseIn(read, 1, 8, "511");
  chooseIn(read, 1, 9, "2");
  toggle(read, 1, 10); // Swap
  typeInto(read, 1, 13, "valves");
  // A row that does not fit the array is refused with its message.
  ASSERT_FALSE(dialog.okClick());
  EXPECT_EQ(messages.lastText(), "Error row 1!! [Modbus Read] Too many bytes to save starting "
                                 "from the Position indicate");
  chooseIn(read, 1, 8, "4");
  dialog.findChild<QTabWidget*>()->setCurrentIndex(1);
  typeInto(write, 1, 2, "7");
  chooseIn(write, 1, 3, "Holding Register");
  typeInto(write, 1, 4, "20");
  typeInto(write, 1, 5, "1");
  typeInto(write, 1, 6, "0");
  toggle(write, 1, 7); // On Change
  typeInto(write, 1, 8, "0");
  chooseIn(write, 1, 9, "8");
  toggle(write, 1, 14); // Force F16
  typeInto(write, 1, 15, "setpoint");
  messages.clear();
  ASSERT_TRUE(dialog.okClick()) << messages.lastText().toStdString();
  const std::string saved = test::readText(file(ProjectFile::ModbusSetAccess));
  EXPECT_NE(saved.find("<row Enable=\"Y\" Slave_ID=\"5\" Type=\"Coil Status\" Address=\"100\" "
                       "NPoint=\"10\" PollTime=\"1000\" MaxError=\"3\" Position=\"4\" Bit=\"2\" "
                       "Swap=\"Y\" Swap_Word=\"\" Mnemonic=\"valves\" />"),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find("<!--SW_VERSION = 1.817-->"), std::string::npos);

  const Bytes readEntry = {4, 0, 2, 0, 0xE8, 0x03, 0, 0, 5, 1, 100, 0, 10, 0, 0, 0,
                           0, 0, 0, 0, 0,    0,    0, 0, 3, 0, 0,   0, 0,  0, 2, 0x04};
  const Bytes writeEntry = {8, 0, 0, 0, 0, 0, 0, 0, 7, 16, 20, 0, 1, 0, 0, 0,
                            0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0, 0, 0, 2, 0x01};
  EXPECT_EQ(block(4, BlockKind::Modbus), concat({readEntry, writeEntry}));
}

TEST_F(FieldDialogTest, ModbusSerialRowToolsKeepPagesApartAndExportVisibleColumns) {
  open(18);
  test::writeText(file(ProjectFile::ParGen), "<Par_Gen><SNMP_MapType>0</SNMP_MapType></Par_Gen>");
  TableDialog dialog(*context, modbusSetAccessSchema());
  dialog.show();
  auto* read = dialog.grid(0);
  EXPECT_FALSE(read->isColumnHidden(12)); // Format SNMP with mapping mode 0
  typeInto(read, 1, 2, "1");
  // Copied on the read page, refused on the write page.
  read->setCurrentIndex(read->model()->index(0, 1));
  dialog.copyRowClick();
  dialog.findChild<QTabWidget*>()->setCurrentIndex(1);
  dialog.grid(1)->setCurrentIndex(dialog.grid(1)->model()->index(0, 1));
  dialog.pasteRowClick();
  EXPECT_EQ(messages.lastText(), "Error!!! Copy a valid row before Paste it");
  // An inserted row is enabled.
  dialog.insertRowClick();
  EXPECT_EQ(cell(dialog.grid(1), 1, 1), "Y");
  // Export of the read page: header captions first, Format SNMP shown here.
  dialog.findChild<QTabWidget*>()->setCurrentIndex(0);
  const auto csv = dir.path() / "read.csv";
  files.answerNext(QString::fromStdString(csv.string()));
  dialog.exportCsvClick();
  EXPECT_EQ(test::readText(csv),
            "Enable;Slave ID;Type;Address;NPoint;Poll Time;Max Error;Position;Start Bit;Swap;"
            "Swap Word;Format SNMP;Mnemonic;\r\nY;1;;;;;;;;;;;;\r\n");
}

TEST_F(FieldDialogTest, ModbusTcpDialogCompilesAddressAndPort) {
  open(11);
  TableDialog dialog(*context, modbusTcpSetAccessSchema());
  dialog.show();
  EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("Btn_Copy_Row")), nullptr);
  auto* read = dialog.grid(0);
  EXPECT_EQ(read->model()->rowCount(), 480);
  typeInto(read, 1, 1, "192.168.0.20");
  typeInto(read, 1, 2, "503");
  typeInto(read, 1, 3, "9");
  chooseIn(read, 1, 4, "Input Register");
  typeInto(read, 1, 5, "7");
  typeInto(read, 1, 6, "2");
  typeInto(read, 1, 7, "250");
  typeInto(read, 1, 8, "1");
  chooseIn(read, 1, 9, "12");
  ASSERT_TRUE(dialog.okClick()) << messages.lastText().toStdString();
  const Bytes b = block(11, BlockKind::ModbusTcp);
  ASSERT_EQ(b.size(), 960u * 32u);
  const Bytes first(b.begin(), b.begin() + 32);
  EXPECT_EQ(first, (Bytes{12, 0, 0,   0,   250, 0, 0, 0, 9, 4, 7, 0, 2, 0, 0xF7, 0x01,
                          20, 0, 168, 192, 0,   0, 0, 0, 1, 0, 0, 0, 0, 0, 4,    0}));
}

TEST_F(FieldDialogTest, TrapRowsEditedInTheDialogCompileAndNameTheMibObjects) {
  open(15);
  TableDialog dialog(*context, snmpTrapSchema());
  dialog.show();
  auto* read = dialog.findChild<TableGrid*>(QStringLiteral("ACG_SNMP_Read"));
  auto* write = dialog.findChild<TableGrid*>(QStringLiteral("ACG_SNMP_Write"));
  ASSERT_TRUE(read && write);
  EXPECT_FALSE(read->isColumnHidden(5)); // On CMD
  EXPECT_TRUE(read->isColumnHidden(13)); // Conversion
  EXPECT_EQ(read->model()->headerData(7, Qt::Horizontal, Qt::ToolTipRole).toString(),
            "Insert the Time in Milliseconds between two SNMP Trap");
  chooseIn(read, 1, 2, "Public");
  chooseIn(read, 1, 3, "Int");
  toggle(read, 1, 4); // On Change
  toggle(read, 1, 6); // On Timer
  typeInto(read, 1, 7, "500");
  chooseIn(read, 1, 8, "10");
  chooseIn(read, 1, 9, "3");
  typeInto(read, 1, 10, "12");
  typeInto(read, 1, 11, "temp");
  typeInto(read, 1, 12, "192.168.0.20");
  // Row 2 is disabled: it keeps no number and no slot.
  toggle(read, 2, 1);
  typeInto(read, 2, 2, "Private");
  typeInto(read, 2, 11, "Off");
  chooseIn(read, 3, 2, "Private");
  chooseIn(read, 3, 3, "String");
  chooseIn(read, 3, 8, "20");
  chooseIn(read, 3, 9, "0");
  typeInto(read, 3, 10, "4");
  typeInto(read, 3, 11, "alarm");
  typeInto(read, 3, 12, "10.0.0.1");
  EXPECT_EQ(read->model()->index(1, 0).data().toString(), "");
  EXPECT_EQ(read->model()->index(2, 0).data().toString(), "2");
  dialog.findChild<QTabWidget*>()->setCurrentIndex(1);
  typeInto(write, 1, 2, "Private");
  chooseIn(write, 1, 3, "Int");
  chooseIn(write, 1, 4, "30");
  chooseIn(write, 1, 5, "1");
  typeInto(write, 1, 6, "8");
  typeInto(write, 1, 7, "temp");
  ASSERT_FALSE(dialog.okClick());
  EXPECT_EQ(messages.lastText(), "Error!! The Descriptions must be all differents");
  typeInto(write, 1, 7, "setp");
  ASSERT_TRUE(dialog.okClick()) << messages.lastText().toStdString();

  const Bytes t = block(15, BlockKind::Traps);
  ASSERT_EQ(t.size(), 24576u);
  const Bytes slot0 = concat({{10, 0, 3, 0, 12, 0, 0, 0x0D, 0xF4, 0x01, 0, 0},
                              text16("Public"),
                              text16("temp"),
                              {20, 0, 168, 192}});
  const Bytes slot1 = concat(
      {{20, 0, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0}, text16("Private"), text16("alarm"), {1, 0, 0, 10}});
  const Bytes write0 = concat(
      {{30, 0, 1, 0, 8, 0, 0, 0x08, 0, 0, 0, 0}, text16("Private"), text16("setp"), {0, 0, 0, 0}});
  EXPECT_EQ(Bytes(t.begin(), t.begin() + 48), slot0);
  EXPECT_EQ(Bytes(t.begin() + 48, t.begin() + 96), slot1);
  EXPECT_EQ(Bytes(t.begin() + 96, t.begin() + 144), Bytes(48, 0));
  EXPECT_EQ(Bytes(t.begin() + 12288, t.begin() + 12336), write0);

  const DescribeResult mib = generateMib(15, folder());
  ASSERT_TRUE(mib.ok()) << mib.error;
  const std::string& m = mib.bytes;
  EXPECT_NE(m.find("temp OBJECT-TYPE SYNTAX INTEGER MAX-ACCESS read-only STATUS current "
                   "DESCRIPTION \"temp\" ::= { bufferinval 1 }\r\n"),
            std::string::npos)
      << m;
  EXPECT_NE(m.find("alarm OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current "
                   "DESCRIPTION \"alarm\" ::= { bufferinval 2 }\r\n"),
            std::string::npos);
  EXPECT_NE(m.find("setp OBJECT-TYPE SYNTAX INTEGER MAX-ACCESS read-write STATUS current "
                   "DESCRIPTION \"setp\" ::= { bufferoutval 1 }\r\n"),
            std::string::npos);
  EXPECT_NE(m.find("trapval2 NOTIFICATION-TYPE SYNTAX OCTET STRING"), std::string::npos);
  EXPECT_EQ(m.find("Off"), std::string::npos);
  EXPECT_EQ(m.find("trapval3"), std::string::npos);
}

TEST_F(FieldDialogTest, DmxDefaultsOneRowPerChannelCompileIntoTheChannelBytes) {
  open(22);
  test::writeText(file(ProjectFile::ParGen),
                  "<Par_Gen><PROFINET_NB_IN>16</PROFINET_NB_IN></Par_Gen>");
  TableDialog dialog(*context, dmxDefaultSchema());
  dialog.show();
  EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("Btn_InsRow")), nullptr);
  auto* grid = dialog.findChild<TableGrid*>(QStringLiteral("ACG_DMX_Def_Val"));
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->model()->rowCount(), 16);
  EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "Channel");
  typeInto(grid, 1, 1, "255");
  typeInto(grid, 16, 1, "");
  ASSERT_FALSE(dialog.okClick());
  EXPECT_EQ(messages.lastText(), "Error row 16!! Default Value must be between 0 and 255");
  typeInto(grid, 16, 1, "$10");
  typeInto(grid, 2, 2, "dimmer");
  ASSERT_TRUE(dialog.okClick()) << messages.lastText().toStdString();
  Bytes expected(512, 0);
  expected[0] = 255;
  expected[15] = 16;
  EXPECT_EQ(block(22, BlockKind::Dmx), expected);
}

TEST_F(FieldDialogTest, MainWindowStepsOpenTheseDialogsInEveryProduct) {
  struct Case {
    Variant variant;
    const char* button;
    const char* dialog;
  };
  std::vector<Case> cases;
  for (Variant v : {4, 18, 25, 30, 1018})
    cases.push_back({v, "Btn_ModM_SetAccess", "TFSetAccess"});
  for (Variant v : {11, 19})
    cases.push_back({v, "Btn_ModM_SetAccess", "TFModbus_TCP_Master_Set_Access"});
  for (Variant v : {15, 16, 17, 18, 19, 20, 21, 30, 32, 33, 34, 35, 37, 1018})
    cases.push_back({v, "Btn_SNMP_Trap", "TFSNMP_Trap_Access"});
  for (Variant v : {22, 29})
    cases.push_back({v, "Btn_DMX_Default", "TFDMXDefVal"});
  std::filesystem::create_directories(folder());
  for (const Case& c : cases) {
    MainWindow window(c.variant, HomePaths{dir.path()}, messages, files);
    window.context().setActive({"p", folder()});
    QString opened;
    QTimer::singleShot(0, [&] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        opened = modal->objectName();
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("Btn_Cancel")),
                          Qt::LeftButton);
      }
    });
    auto* button = window.findChild<QPushButton*>(QLatin1String(c.button));
    ASSERT_NE(button, nullptr) << c.variant << " " << c.button;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(opened, c.dialog) << c.variant;
  }
  EXPECT_TRUE(messages.shown().isEmpty()) << messages.lastText().toStdString();
}

} // namespace
} // namespace tess
