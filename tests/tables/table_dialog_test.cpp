// The table dialogs offscreen: editing through the delegate, OK, row tools, jump and the mapping.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>

#include "shell/config_store.h"
#include "shell/ui/app_context.h"
#include "shell/ui/main_window.h"
#include "support/test_support.h"
#include "tables/can_frames.h"
#include "tables/ui/can_info_dialog.h"
#include "tables/ui/table_dialog.h"
#include "tables/ui/table_grid.h"
#include "tables/ui/table_model.h"

namespace tess {
namespace {

// The row closes with "/>" without a space, while the dialog saves " />". A test that compares
// whole file texts therefore notices a rewrite even when no value changed.
std::string recRow(const std::string& cob, const std::string& dim) {
  return "<row Cob_Id=\"" + cob + "\" Type=\"2.0A (11 bits)\" Dimension=\"" + dim +
         "\" TimeOut=\"0\" Mnemonic=\"\"/>";
}

// B1 is the only byte that differs, so it marks which frame a mapping row belongs to after rows
// have moved. The other bytes hold -1, the value the mapping dialog shows as "none".
std::string infoRow(int b1) {
  return "<row B1=\"" + std::to_string(b1) +
         "\" B2=\"-1\" B3=\"-1\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\"/>";
}

// A test calls open() first, because context is null until then and file() goes through it. It
// then writes the project files it wants loaded, builds the dialog on *context and reads the
// outcome from the dialog, from messages or from the saved file.
class TableDialogTest : public ::testing::Test {
protected:
  // The project folder is created before it is made active, so that a test can write into it and
  // OK can save there. The dialogs are left to the tests, since their input files must exist
  // first.
  void open(Variant variant) {
    context = std::make_unique<AppContext>(variant, HomePaths{dir.path()}, messages, files);
    std::filesystem::create_directories(dir.path() / "PROJECTS" / "p");
    context->setActive({"p", dir.path() / "PROJECTS" / "p"});
  }
  std::filesystem::path file(ProjectFile f) const { return context->filePath(f); }

  // Types into a cell through the grid's delegate and commits it with Enter.
  static void typeInto(TableGrid* grid, int row, int column, const QString& text) {
    // Rows count from 1 here, as in GridData::cell, but from 0 in the model. Columns need no shift
    // because model column 0 is the row number: typeInto(grid, 2, 1, ...) reaches model row 1,
    // column 1, the Cob_Id of the second frame.
    const QModelIndex index = grid->model()->index(row - 1, column);
    grid->setCurrentIndex(index);
    grid->edit(index);
    // An open editor is the index widget of its cell. The cast gives null when no editor opened or
    // when it is not a line edit.
    auto* edit = qobject_cast<QLineEdit*>(grid->indexWidget(index));
    // A failed ASSERT leaves this helper only; the test that called it runs on.
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->objectName(), "CellEdit");
    edit->setText(text);
    // setText changes the editor alone. The Enter key makes the delegate write the text into the
    // table, as it does for a user.
    QTest::keyClick(edit, Qt::Key_Return);
  }
  // The item counts from 0 in the combo box, unlike the row. In the receive table item 1 of column
  // 2 is saved as "2.0B (29 bits)".
  static void chooseIn(TableGrid* grid, int row, int column, int item) {
    const QModelIndex index = grid->model()->index(row - 1, column);
    grid->setCurrentIndex(index);
    grid->edit(index);
    auto* combo = qobject_cast<QComboBox*>(grid->indexWidget(index));
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(item);
    // The choice is still in the editor at this point; committing moves it into the table before
    // the next cell is opened.
    grid->commitOpenEditor();
  }

  test::TempDir dir;
  test::ScriptedMessageService messages;
  test::ScriptedFileDialogService files;
  // Declared last so that it is destroyed first, while the services and the folder it was built
  // with still exist.
  std::unique_ptr<AppContext> context;
};

TEST_F(TableDialogTest, ReceiveFramesEditThroughTheDelegateAndSaveOnOk) {
  open(0);
  test::writeText(file(ProjectFile::CanRecFrames),
                  "<PROFINET_to_Receive_CAN><Receive_Frames>" + recRow("0x10", "2") +
                      "</Receive_Frames></PROFINET_to_Receive_CAN>");
  TableDialog dialog(*context, canRecFramesSchema());
  dialog.show();
  EXPECT_EQ(dialog.objectName(), "TFCAN_Rec_Frames");
  EXPECT_EQ(dialog.windowTitle(), "Receive CAN Frames");
  auto* grid = dialog.findChild<TableGrid*>(QStringLiteral("sga"));
  ASSERT_NE(grid, nullptr);
  // The file holds one row, yet the grid offers the full 500 of the table; the others are blank
  // and can be typed into.
  EXPECT_EQ(grid->model()->rowCount(), 500);
  EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("N°"));
  EXPECT_EQ(grid->model()->index(41, 0).data().toString(), "42");
  typeInto(grid, 2, 1, "0x7FF");
  chooseIn(grid, 2, 2, 1);
  typeInto(grid, 2, 3, "8");
  typeInto(grid, 2, 4, "250");
  typeInto(grid, 2, 5, "pump");
  QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
  // Checked before the file, so that a refused OK shows its message as the cause and not merely a
  // text that differs.
  EXPECT_TRUE(messages.shown().isEmpty()) << messages.lastText().toStdString();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Two of the 500 rows are written, the blank ones are left out. The row that was not edited
  // keeps its values but takes the saved layout: indentation, a space before "/>" and the version
  // comment at the end.
  EXPECT_EQ(test::readText(file(ProjectFile::CanRecFrames)),
            "<PROFINET_to_Receive_CAN>\n"
            "  <Receive_Frames>\n"
            "    <row Cob_Id=\"0x10\" Type=\"2.0A (11 bits)\" Dimension=\"2\" TimeOut=\"0\" "
            "Mnemonic=\"\" />\n"
            "    <row Cob_Id=\"0x7FF\" Type=\"2.0B (29 bits)\" Dimension=\"8\" TimeOut=\"250\" "
            "Mnemonic=\"pump\" />\n"
            "  </Receive_Frames>\n"
            "</PROFINET_to_Receive_CAN>\n"
            "<!--SW_VERSION = 1.115-->\n");
}

TEST_F(TableDialogTest, LanguageChangeRetitlesTheOpenDialog) {
  open(0);
  test::writeText(dir.path() / "LANGUAGE" / "Other.lng",
                  "STR0296 = Trames CAN\nSTR0303 = Identifiant\nSTR0301 = Ins\n");
  // The dialog is built before the language changes, so the new texts have to reach widgets that
  // already exist. Building it afterwards would prove nothing about that.
  TableDialog dialog(*context, canRecFramesSchema());
  dialog.show();
  context->changeLanguage("Other");
  EXPECT_EQ(dialog.windowTitle(), "Trames CAN");
  // Header section 0 belongs to the row number, so the first data column is section 1.
  EXPECT_EQ(dialog.grid(0)->model()->headerData(1, Qt::Horizontal).toString(), "Identifiant");
  EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("Btn_InsRow"))->text(), "Ins");
}

TEST_F(TableDialogTest, FailedCheckKeepsTheDialogOpenAndWritesNothing) {
  open(0);
  TableDialog dialog(*context, canRecFramesSchema());
  dialog.show();
  auto* grid = dialog.findChild<TableGrid*>(QStringLiteral("sga"));
  typeInto(grid, 1, 1, "5");
  chooseIn(grid, 1, 2, 0);
  // The other three fields get acceptable values, which leaves the dimension of 0, just under the
  // lowest allowed 1, as the reason for the refusal.
  typeInto(grid, 1, 3, "0");
  typeInto(grid, 1, 4, "1");
  EXPECT_FALSE(dialog.okClick());
  ASSERT_EQ(messages.shown().size(), 1);
  EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
  EXPECT_EQ(messages.lastText(), "Error row 1!! CAN Dimension must be between 1 and 8");
  EXPECT_TRUE(dialog.isVisible());
  // The file did not exist before the test, so its absence shows that the refused OK wrote
  // nothing, not even an empty table.
  EXPECT_FALSE(std::filesystem::exists(file(ProjectFile::CanRecFrames)));
}

TEST_F(TableDialogTest, SendFramesTickRtrWithTheKeyboard) {
  open(27);
  // The row carries no RTR attribute. The table still loads it, with the box unticked, and saving
  // adds the attribute between Dimension and Send_Type.
  test::writeText(file(ProjectFile::CanSendFrames),
                  "<PROFINET_to_Send_CAN><Send_Frames><row Cob_Id=\"1\" Type=\"2.0A (11 bits)\" "
                  "Dimension=\"0\" Send_Type=\"On Data Change\" Timer_Send=\"0\" Mnemonic=\"\"/>"
                  "</Send_Frames></PROFINET_to_Send_CAN>");
  TableDialog dialog(*context, canSendFramesSchema());
  dialog.show();
  auto* grid = dialog.findChild<TableGrid*>(QStringLiteral("sga"));
  EXPECT_EQ(grid->model()->headerData(4, Qt::Horizontal).toString(), "RTR");
  const QModelIndex rtr = grid->model()->index(0, 4);
  EXPECT_EQ(rtr.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
  grid->setCurrentIndex(rtr);
  // The key goes to the grid and not to an editor: a tick box cell is switched in place, so no
  // commit is needed before OK.
  QTest::keyClick(grid, Qt::Key_Space);
  EXPECT_EQ(rtr.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
  // A dimension of 0 passes here with RTR ticked, while the receive table refuses 0.
  ASSERT_TRUE(dialog.okClick());
  const std::string saved = test::readText(file(ProjectFile::CanSendFrames));
  EXPECT_NE(saved.find("Dimension=\"0\" RTR=\"Y\" Send_Type=\"On Data Change\""), std::string::npos)
      << saved;
  EXPECT_NE(saved.find("<!--SW_VERSION = 1.000-->"), std::string::npos);
}

// Frames 1, 2, 3 start with the mappings 10, 20, 30. Deleting row 1 leaves 20, 30; inserting at
// row 2 gives 20, -1, 30. Frame and mapping rows are paired by position alone, so a mapping file
// left as it was would give frame 2 the bytes of frame 1.
TEST_F(TableDialogTest, InsertAndDeleteOnOkCarryTheMappingRowsAlong) {
  open(0);
  test::writeText(file(ProjectFile::CanRecFrames),
                  "<PROFINET_to_Receive_CAN><Receive_Frames>" + recRow("1", "1") +
                      recRow("2", "1") + recRow("3", "1") +
                      "</Receive_Frames></PROFINET_to_Receive_CAN>");
  test::writeText(file(ProjectFile::CanRecInfo), "<Receive_Frames_Info>" + infoRow(10) +
                                                     infoRow(20) + infoRow(30) +
                                                     "</Receive_Frames_Info>");
  TableDialog dialog(*context, canRecFramesSchema());
  dialog.show();
  auto* grid = dialog.findChild<TableGrid*>(QStringLiteral("sga"));
  grid->setCurrentIndex(grid->model()->index(0, 1));
  // The scripted answer has to be queued before the click, because the question is asked and
  // answered inside deleteRowClick.
  messages.answerNext(MsgAnswer::No);
  dialog.deleteRowClick();
  EXPECT_EQ(messages.lastText(), "Are you sure to delete the Row number 1");
  // After No the first frame is still in place. Without this check a deletion that ignores the
  // answer would shift the later steps unnoticed.
  EXPECT_EQ(dialog.tableData()[0].cell(1, 1), "1");
  messages.answerNext(MsgAnswer::Yes);
  dialog.deleteRowClick(); // frames 2, 3
  // Model row 1 is table row 2. The blank row is inserted at that place and pushes frame 3 down to
  // row 3.
  grid->setCurrentIndex(grid->model()->index(1, 1));
  dialog.insertRowClick(); // frames 2, new, 3
  EXPECT_EQ(dialog.tableData()[0].cell(2, 1), "");
  typeInto(grid, 2, 1, "9");
  chooseIn(grid, 2, 2, 0);
  typeInto(grid, 2, 3, "1");
  typeInto(grid, 2, 4, "0");
  ASSERT_TRUE(dialog.okClick()) << messages.lastText().toStdString();
  // The test itself does not touch the mapping file after writing it, so what is read here is what
  // OK of the frames dialog made of it.
  const ListReadResult info = readListFile(file(ProjectFile::CanRecInfo), {});
  ASSERT_TRUE(info.ok());
  const auto& rows = info.file.sections[0].rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].value("B1"), "20");
  // The new frame has no mapping yet: its row exists to keep the positions aligned, and it holds
  // -1.
  EXPECT_EQ(rows[1].value("B1"), "-1");
  EXPECT_EQ(rows[2].value("B1"), "30");
}

TEST_F(TableDialogTest, CancelAfterInsertLeavesBothFilesAlone) {
  open(0);
  // Both texts lack the line breaks and the version comment of a saved file. Comparing them whole
  // at the end therefore also catches a save that wrote back the same values.
  const std::string frames = "<PROFINET_to_Receive_CAN><Receive_Frames>" + recRow("1", "1") +
                             "</Receive_Frames></PROFINET_to_Receive_CAN>";
  const std::string infos = "<Receive_Frames_Info>" + infoRow(10) + "</Receive_Frames_Info>";
  test::writeText(file(ProjectFile::CanRecFrames), frames);
  test::writeText(file(ProjectFile::CanRecInfo), infos);
  TableDialog dialog(*context, canRecFramesSchema());
  dialog.show();
  dialog.grid(0)->setCurrentIndex(dialog.grid(0)->model()->index(0, 1));
  // The insert changes the frames in the dialog and would move the mapping rows on OK; Cancel has
  // to drop both effects.
  dialog.insertRowClick();
  QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(test::readText(file(ProjectFile::CanRecFrames)), frames);
  EXPECT_EQ(test::readText(file(ProjectFile::CanRecInfo)), infos);
}

TEST_F(TableDialogTest, EnterJumpsToTheNextCellOnlyWhenTheSettingIsOn) {
  open(0);
  TableDialog dialog(*context, canRecFramesSchema());
  dialog.show();
  auto* grid = dialog.grid(0);
  // Reads the position anew at each call, since the current index moves with the keys.
  const auto at = [&] {
    return std::make_pair(grid->currentIndex().row(), grid->currentIndex().column());
  };
  // Column 4 is the last but one. With the setting off Enter stays there; with it on the path is
  // column 5, then column 1 of the next row, passing over the row number in column 0.
  grid->setCurrentIndex(grid->model()->index(0, 4));
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(at(), std::make_pair(0, 4));
  // Changed while the dialog is open: the grid looks at the setting when the key arrives, so the
  // dialog need not be built again.
  context->settings().enableJumpFieldTables = true;
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(at(), std::make_pair(0, 5));
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(at(), std::make_pair(1, 1));
  // Enter inside an editor commits and jumps too.
  grid->edit(grid->currentIndex());
  auto* edit = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
  ASSERT_NE(edit, nullptr);
  edit->setText("77");
  QTest::keyClick(edit, Qt::Key_Return);
  // Model row 1 is row 2 for cell(), so this is the cell the editor was opened on; the value must
  // be stored there before the jump moves on.
  EXPECT_EQ(dialog.tableData()[0].cell(2, 1), "77");
  EXPECT_EQ(at(), std::make_pair(1, 2));
  // The last cell of the table has no next one, so the jump wraps round to the first data cell.
  grid->setCurrentIndex(grid->model()->index(499, 5));
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(at(), std::make_pair(0, 1));
}

TEST_F(TableDialogTest, ReceiveInfoMapsBytesRefusesBadValuesAndDuplicates) {
  open(0);
  test::writeText(file(ProjectFile::CanRecFrames),
                  "<PROFINET_to_Receive_CAN><Receive_Frames>" + recRow("0x10", "3") +
                      recRow("0x20", "8") + "</Receive_Frames></PROFINET_to_Receive_CAN>");
  // The dimensions 3 and 8 decide which byte fields can be used. Frame 0x10 has bytes 1 to 3, so
  // field 4 is disabled and shows "none"; frame 0x20 has eight.
  CanInfoDialog dialog(*context, CanDirection::Receive);
  dialog.show();
  EXPECT_EQ(dialog.objectName(), "TF_Rec_Info");
  auto* list = dialog.findChild<QListWidget*>(QStringLiteral("ListBox1"));
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(1)->text(), "0x20");
  auto edit = [&](int k) { return dialog.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(k)); };
  auto panel = [&](int k) { return dialog.findChild<QWidget*>(QStringLiteral("Panel%1").arg(k)); };
  EXPECT_TRUE(panel(3)->isEnabled());
  EXPECT_FALSE(panel(4)->isEnabled());
  EXPECT_EQ(edit(4)->text(), "none");
  EXPECT_TRUE(dialog.findChild<QWidget*>(QStringLiteral("L_Not_Use4"))->isVisible());
  // Neither the list nor the fields move when "Not in use" comes and goes, even in a window made
  // as small as it goes.
  list->setCurrentRow(1);
  dialog.resize(dialog.minimumSizeHint());
  // Layouts are recalculated from the event loop. Without this the places noted below could still
  // be those from before the resize.
  QApplication::processEvents();
  // Noted with the eight byte frame selected, when field 4 is in use, and compared after switching
  // to the frame where it is not.
  const QRect listPlace = list->geometry();
  const QRect fieldPlace = edit(4)->geometry();
  list->setCurrentRow(0);
  QApplication::processEvents();
  EXPECT_TRUE(dialog.findChild<QWidget*>(QStringLiteral("L_Not_Use4"))->isVisible());
  EXPECT_EQ(list->geometry(), listPlace);
  EXPECT_EQ(edit(4)->geometry(), fieldPlace);
  // One above the highest position. The message must come and the stored position must stay -1, so
  // the refused text does not reach the frame.
  edit(1)->setText("1439");
  QTest::keyClick(edit(1), Qt::Key_Return);
  EXPECT_EQ(messages.lastText(), "Error Byte 1!! Value have to be between 0 to 1438 or none");
  EXPECT_EQ(dialog.frames()[0].pos[0], -1);
  edit(1)->setText("10");
  QTest::keyClick(edit(1), Qt::Key_Return);
  list->setCurrentRow(1);
  // The same position as byte 1 of the first frame. A clash between frames is looked for on OK,
  // over the whole list, and not when the field is entered.
  edit(2)->setText("10");
  QTest::keyClick(edit(2), Qt::Key_Return);
  // Empties the list so that the text checked next can only come from OK.
  messages.clear();
  EXPECT_FALSE(dialog.okClick());
  EXPECT_EQ(messages.lastText(),
            "Error!! The Byte 10 is used in COB ID 0x20 in Byte 2 and in COB ID 0x10 in Byte 1");
  // Capital letters are accepted for "none", and the byte goes back to -1, which frees position 10
  // for the first frame.
  edit(2)->setText("NONE");
  QTest::keyClick(edit(2), Qt::Key_Return);
  // The highest position allowed, the counterpart of the 1439 refused above.
  edit(8)->setText("1438");
  QTest::keyClick(edit(8), Qt::Key_Return);
  ASSERT_TRUE(dialog.okClick());
  EXPECT_EQ(
      test::readText(file(ProjectFile::CanRecInfo)),
      "<Receive_Frames_Info>\n"
      "  <row B1=\"10\" B2=\"-1\" B3=\"-1\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\" />\n"
      "  <row B1=\"-1\" B2=\"-1\" B3=\"-1\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"1438\" "
      "/>\n"
      "</Receive_Frames_Info>\n"
      "<!--SW_VERSION = 1.115-->\n");
}

TEST_F(TableDialogTest, SendInfoOfTheSnmpVariantAllowsSharedPositions) {
  open(15);
  test::writeText(file(ProjectFile::CanSendFrames),
                  "<PROFINET_to_Send_CAN><Send_Frames>"
                  "<row Cob_Id=\"1\" Type=\"t\" Dimension=\"1\" RTR=\"N\" Send_Type=\"\" "
                  "Timer_Send=\"0\" Mnemonic=\"\"/>"
                  "<row Cob_Id=\"2\" Type=\"t\" Dimension=\"1\" RTR=\"N\" Send_Type=\"\" "
                  "Timer_Send=\"0\" Mnemonic=\"\"/>"
                  "</Send_Frames></PROFINET_to_Send_CAN>");
  CanInfoDialog dialog(*context, CanDirection::Send);
  dialog.show();
  // 1024 positions make 1023 the last valid one, which both frames use below.
  EXPECT_EQ(dialog.numByteMax(), 1024);
  EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("L_Of1"))->text(), "of SNMP");
  auto* edit1 = dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"));
  edit1->setText("1023");
  QTest::keyClick(edit1, Qt::Key_Return);
  dialog.findChild<QListWidget*>(QStringLiteral("ListBox1"))->setCurrentRow(1);
  // The same edit fields serve whichever frame is selected, so after the list moves on this text
  // belongs to the second frame.
  edit1->setText("1023");
  QTest::keyClick(edit1, Qt::Key_Return);
  EXPECT_TRUE(messages.shown().isEmpty());
  // Both frames now map byte 1 to position 1023. In variant 0 the receive dialog refuses such
  // sharing; here OK must pass without a message.
  ASSERT_TRUE(dialog.okClick());
  const ListReadResult read = readListFile(file(ProjectFile::CanSendInfo), {});
  EXPECT_EQ(read.file.root, "Send_Frames_Info");
  EXPECT_EQ(read.file.sections[0].rows[1].value("B1"), "1023");
}

// A dialog made from a schema alone: two pages, a hidden column, copy, paste and CSV export.
const ListSchema& twoPageSchema() {
  // Built once on first use and kept for the whole run, so the returned reference stays valid for
  // the dialogs made from it.
  static const ListSchema schema = [] {
    ListSchema s;
    s.dialogName = "TFTwoPages";
    s.file = ProjectFile::ModbusSetAccess;
    s.root = "Two";
    s.texts = {.caption = 296,
               .ok = 298,
               .cancel = 299,
               .insertRow = 301,
               .deleteRow = 300,
               .deleteQuestion = 314};
    GridDef g;
    g.rows = 4;
    // Columns count from 1 after the row number, which makes 2 the ID. Rows that hold just the
    // preset "Y" and no ID are left out of the CSV and of the saved file.
    g.keyColumn = 2;
    g.copyPaste = true;
    g.csvExport = true;
    ColumnDef enable;
    enable.captionEntry = 1860;
    enable.attribute = "Enable";
    enable.editor = EditorKind::CheckBox;
    enable.preset = "Y";
    ColumnDef id;
    id.captionEntry = 303;
    id.attribute = "ID";
    ColumnDef fmt;
    fmt.captionEntry = 304;
    fmt.attribute = "Format";
    // Hidden in variant 4 but still part of the row: its value is copied and pasted along, while
    // the CSV leaves it out.
    fmt.hiddenIn = {4};
    ColumnDef note;
    note.captionEntry = 307;
    note.attribute = "Mnemonic";
    g.columns = {enable, id, fmt, note};
    g.objectName = "ACG_Read";
    g.section = "Read";
    // push_back stores a copy, so g can be altered and reused for the second page, which inherits
    // the rows, key column, copy and CSV settings.
    s.grids.push_back(g);
    g.objectName = "ACG_Write";
    g.section = "Write";
    // Dropping the note leaves three columns on the write page against four on the read page. The
    // paste tests rely on that difference.
    g.columns.pop_back();
    s.grids.push_back(g);
    return s;
  }();
  return schema;
}

TEST_F(TableDialogTest, SchemaOnlyDialogCopiesPastesWithFlagsAndExportsCsv) {
  open(4);
  TableDialog dialog(*context, twoPageSchema());
  dialog.show();
  EXPECT_TRUE(dialog.grid(0)->isColumnHidden(3));
  EXPECT_EQ(dialog.tableData()[0].cell(3, 1), "Y");
  auto* pages = dialog.findChild<QTabWidget*>();
  ASSERT_NE(pages, nullptr);
  // Written straight into the data, past the model and its editors. rows counts from 0, so this is
  // row 1 of cell(). The semicolon in the last value is there for the CSV quoting.
  dialog.tableData()[0].rows[0] = {"Y", "7", "hid", "a;b"};
  dialog.grid(0)->setCurrentIndex(dialog.grid(0)->model()->index(0, 1));
  dialog.copyRowClick();
  pages->setCurrentIndex(1);
  dialog.grid(1)->setCurrentIndex(dialog.grid(1)->model()->index(0, 1));
  // The copied row has four cells and this page takes three, so the paste is refused instead of
  // cutting the row short.
  dialog.pasteRowClick();
  EXPECT_EQ(messages.lastText(), "Error!!! Copy a valid row before Paste it");
  pages->setCurrentIndex(0);
  dialog.grid(0)->setCurrentIndex(dialog.grid(0)->model()->index(0, 1));
  // Row 1 is pasted onto itself, so the question can be tested without the answer altering the
  // data.
  dialog.pasteRowClick();
  EXPECT_EQ(messages.lastText(), "Row Already used. Do you want to overwrite the values?");
  dialog.grid(0)->setCurrentIndex(dialog.grid(0)->model()->index(1, 1));
  dialog.pasteRowClick();
  // Compares whole rows, which includes the hidden cell "hid" and the tick.
  EXPECT_EQ(dialog.tableData()[0].rows[1], dialog.tableData()[0].rows[0]);
  // The write page has another row shape.
  context->rowClipboard() = {QStringList{"Y", "1", "x"}};
  pages->setCurrentIndex(1);
  // The clipboard is now three cells wide, which tests the refusal in the other direction, from
  // the write page to the read page.
  dialog.copyRowClick();
  pages->setCurrentIndex(0);
  dialog.pasteRowClick();
  EXPECT_EQ(messages.lastText(), "Error!!! Copy a valid row before Paste it");

  const QString csv = QString::fromStdString((dir.path() / "out.csv").string());
  files.answerNext(csv);
  dialog.exportCsvClick();
  EXPECT_EQ(files.requests().last().filter, "CSV File (*.csv)");
  // Each field, the last one too, ends with a semicolon and each line with CR LF. "a;b" is quoted
  // because it contains the separator, and the two rows without an ID are missing.
  EXPECT_EQ(test::readText(csv.toStdString()),
            "RTR;Cob-ID;Mnemonic;\r\nY;7;\"a;b\";\r\nY;7;\"a;b\";\r\n");
  files.answerNext(csv);
  messages.answerNext(MsgAnswer::No);
  // Without a change, an overwrite after No would produce the same text and go unnoticed.
  dialog.tableData()[0].rows[0][3] = "changed";
  dialog.exportCsvClick();
  EXPECT_EQ(messages.lastText(), "File already exists. Do you want to overwrite?");
  EXPECT_EQ(test::readText(csv.toStdString()),
            "RTR;Cob-ID;Mnemonic;\r\nY;7;\"a;b\";\r\nY;7;\"a;b\";\r\n");
}

// Rules later tables need: numbering of enabled rows, a page hidden by variant, a fill button, an
// adapter for an older file layout.
const ListSchema& rulesSchema() {
  static const ListSchema schema = [] {
    // A copy, so the rules added below do not reach the dialogs made from twoPageSchema.
    ListSchema s = twoPageSchema();
    s.dialogName = "TFRules";
    s.fillButtons = {{"Btn_Clear_All", 1, 1, "N"}};
    // Numbers the enabled rows only, by counting the "Y" cells from row 1 down to the row asked
    // for. With N, Y, Y the labels are blank, 1 and 2. Each label depends on the rows above it, so
    // one tick can change many labels.
    s.grids[0].rowLabel = [](const GridData& data, int row) -> std::string {
      if (data.cell(row, 1) != "Y") return "";
      int n = 0;
      for (int r = 1; r <= row; ++r)
        n += data.cell(r, 1) == "Y";
      return std::to_string(n);
    };
    // Receives the row as it stands in the file, including attributes no column names. cells
    // counts from 0, so cells[3] is what cell(row, 4) reads. Rows without "Old" keep their values.
    s.grids[0].adaptRow = [](const ListRow& fileRow, std::vector<std::string>& cells) {
      if (const std::string* old = fileRow.find("Old")) cells[3] = "was " + *old;
    };
    s.grids[1].pageHiddenIn = {4};
    return s;
  }();
  return schema;
}

TEST_F(TableDialogTest, SchemaRulesNumberEnabledRowsHidePagesFillAndAdaptOldRows) {
  open(4);
  test::writeText(file(ProjectFile::ModbusSetAccess),
                  "<Two><Read><row Enable=\"N\" ID=\"1\" Format=\"\" Mnemonic=\"\" Old=\"x\"/>"
                  "<row Enable=\"Y\" ID=\"2\" Format=\"\" Mnemonic=\"m\"/></Read>"
                  "<Write><row Enable=\"Y\" ID=\"3\" Format=\"\"/></Write></Two>");
  TableDialog dialog(*context, rulesSchema());
  dialog.show();
  EXPECT_TRUE(messages.shown().isEmpty()) << messages.lastText().toStdString();
  auto* model = dialog.grid(0)->model();
  EXPECT_EQ(model->index(0, 0).data().toString(), "");
  EXPECT_EQ(model->index(1, 0).data().toString(), "1");
  // Row 3 is not in the file but carries the preset "Y", so it counts as the second enabled row.
  EXPECT_EQ(model->index(2, 0).data().toString(), "2");
  EXPECT_EQ(dialog.tableData()[0].cell(1, 4), "was x");
  // Ticking row 1 raises the count for the rows below it, so row 3 goes from 2 to 3 without being
  // touched itself.
  model->setData(model->index(0, 1), Qt::Checked, Qt::CheckStateRole);
  EXPECT_EQ(model->index(2, 0).data().toString(), "3");
  EXPECT_FALSE(dialog.findChild<QTabWidget*>()->isTabVisible(1));
  EXPECT_EQ(dialog.tableData()[1].cell(1, 2), ""); // the hidden page is not loaded
  QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Btn_Clear_All")),
                    Qt::LeftButton);
  // Row 4 is beyond the rows of the file: the button fills the whole column, not just the rows in
  // use.
  EXPECT_EQ(dialog.tableData()[0].cell(4, 1), "N");
  EXPECT_EQ(model->index(1, 0).data().toString(), "");
  ASSERT_TRUE(dialog.okClick());
  // "Old" is not written back, since no column has that attribute; its value lives on in Mnemonic.
  // Rows 3 and 4 have no ID and are not saved.
  EXPECT_EQ(test::readText(file(ProjectFile::ModbusSetAccess)),
            "<Two>\n  <Read>\n"
            "    <row Enable=\"N\" ID=\"1\" Format=\"\" Mnemonic=\"was x\" />\n"
            "    <row Enable=\"N\" ID=\"2\" Format=\"\" Mnemonic=\"m\" />\n"
            "  </Read>\n  <Write />\n</Two>\n<!--SW_VERSION = 1.817-->\n");
}

TEST_F(TableDialogTest, HeaderDoubleClickSizesTheColumnOnlyWhenTheSettingIsOn) {
  open(0);
  TableDialog dialog(*context, canRecFramesSchema());
  dialog.show();
  auto* grid = dialog.grid(0);
  // Eighty wide letters need far more than the 30 pixels set next, so a resize cannot be mistaken
  // for no change.
  dialog.tableData()[0].cell(1, 5) = std::string(80, 'W');
  grid->setColumnWidth(5, 30);
  // The signal is emitted directly, which spares the test from finding the header section on the
  // screen.
  emit grid->horizontalHeader()->sectionDoubleClicked(5);
  EXPECT_EQ(grid->columnWidth(5), 30);
  context->settings().doubleClickAutoSize = true;
  emit grid->horizontalHeader()->sectionDoubleClicked(5);
  // A loose lower bound, because the exact width depends on the font of the machine.
  EXPECT_GT(grid->columnWidth(5), 200);
}

TEST_F(TableDialogTest, MainWindowStepsOpenTheCanDialogs) {
  const struct {
    const char* button;
    const char* dialog;
  } steps[] = {{"Btn_CAN_Rec_Frame", "TFCAN_Rec_Frames"},
               {"Btn_CAN_Send_Frame", "TFCAN_Send_Frame"},
               {"Btn_CAN_Rec_Info", "TF_Rec_Info"},
               {"Btn_CAN_Send_Info", "TF_Sen_Info"}};
  // This test does not call open(), since the main window makes its own context, so it creates the
  // project folder itself.
  std::filesystem::create_directories(dir.path() / "PROJECTS" / "p");
  MainWindow window(0, HomePaths{dir.path()}, messages, files);
  window.context().setActive({"p", dir.path() / "PROJECTS" / "p"});
  for (const auto& s : steps) {
    // Fresh for each step, so the name of the previous dialog cannot satisfy the comparison.
    QString opened;
    // Queued before the click, because the click does not return while the modal dialog is open.
    // The timer then fires in the dialog's event loop, notes its name and cancels it, which lets
    // the loop go on.
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal) {
        opened = modal->objectName();
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("Btn_Cancel")),
                          Qt::LeftButton);
      }
    });
    auto* button = window.findChild<QPushButton*>(QLatin1String(s.button));
    ASSERT_NE(button, nullptr) << s.button;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(opened, s.dialog);
  }
}

} // namespace
} // namespace tess
