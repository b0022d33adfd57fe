// What the table dialogs do so that typed work is neither lost nor misplaced: rows after the end
// of a table, the keyboard in the grid, Escape with edits, and a failed check that lands on its
// cell.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QTest>

#include "shell/ui/app_context.h"
#include "support/test_support.h"
#include "tables/canopen_tables.h"
#include "tables/list_file.h"
#include "tables/modbus_access.h"
#include "tables/row_tools.h"
#include "tables/table_text.h"
#include "tables/ui/table_dialog.h"
#include "tables/ui/table_grid.h"

namespace tess {
namespace {

class KeepsWork : public ::testing::Test {
protected:
  void open(Variant variant, const ListSchema& schema) {
    dialog.reset();
    context = std::make_unique<AppContext>(variant, HomePaths{dir.path()}, messages, files);
    std::filesystem::create_directories(dir.path() / "PROJECTS" / "p");
    context->setActive({"p", dir.path() / "PROJECTS" / "p"});
    dialog = std::make_unique<TableDialog>(*context, schema);
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
  }
  // Sets a cell as the delegate would.
  void set(int grid, int row, int column, const char* text) {
    TableGrid* g = dialog->grid(grid);
    ASSERT_TRUE(g->model()->setData(g->model()->index(row - 1, column), QString::fromLatin1(text),
                                    Qt::EditRole));
  }
  // The key of every row of a file that holds its rows under the root.
  std::vector<std::string> savedKeys(ProjectFile f, const std::string& attribute) {
    std::vector<std::string> keys;
    if (!std::filesystem::exists(context->filePath(f))) return keys;
    const ListReadResult read = readListFile(context->filePath(f), {});
    const ListSection* rows = read.file.section("");
    if (!read.ok() || !rows) return keys;
    for (const ListRow& r : rows->rows)
      keys.push_back(r.value(attribute));
    return keys;
  }

  test::TempDir dir;
  test::ScriptedMessageService messages;
  test::ScriptedFileDialogService files;
  std::unique_ptr<AppContext> context;
  std::unique_ptr<TableDialog> dialog;
};

// Node guarding rows 1 and 3 typed, row 2 left empty: OK asks what to do with row 3.
TEST_F(KeepsWork, RowsAfterTheEndAreNamedAndMovedUpDiscardedOrKept) {
  const struct {
    const char* name;
    MsgAnswer answer;
    bool closes;
    std::vector<std::string> saved;
  } cases[] = {
      {"back to the table", MsgAnswer::Cancel, false, {}},
      {"discard", MsgAnswer::No, true, {"1"}},
      {"move up", MsgAnswer::Yes, true, {"1", "3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open(8, nodeGuardSchema());
    std::filesystem::remove(context->filePath(ProjectFile::NodeGuard));
    messages.clear();
    set(0, 1, 1, "1");
    set(0, 1, 2, "100");
    set(0, 1, 3, "3");
    set(0, 3, 1, "3");
    set(0, 3, 2, "200");
    set(0, 3, 3, "3");
    messages.answerNext(c.answer);
    EXPECT_EQ(dialog->okClick(), c.closes);
    ASSERT_EQ(messages.shown().size(), 1);
    const auto& asked = messages.shown()[0];
    EXPECT_EQ(asked.buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(asked.labels, QStringList({"Move Up", "Discard", "Back to the Table"}));
    EXPECT_TRUE(asked.text.contains("row 3 (the table ends at row 2, whose \"Device ID\" cell is "
                                    "empty)"))
        << asked.text.toStdString();
    EXPECT_EQ(dialog->isVisible(), !c.closes);
    EXPECT_EQ(savedKeys(ProjectFile::NodeGuard, "NodeID"), c.saved);
  }
}

TEST_F(KeepsWork, TablesWithoutRowsAfterTheEndAskNothing) {
  open(8, nodeGuardSchema());
  set(0, 1, 1, "1");
  set(0, 1, 2, "100");
  set(0, 1, 3, "3");
  set(0, 3, 4, " "); // blank is no text
  EXPECT_TRUE(dialog->okClick());
  EXPECT_TRUE(messages.shown().isEmpty()) << messages.lastText().toStdString();
}

TEST_F(KeepsWork, RowTextWithoutItsKeyIsPointedAtAfterMovingUp) {
  open(8, nodeGuardSchema());
  set(0, 1, 1, "1");
  set(0, 1, 2, "100");
  set(0, 1, 3, "3");
  set(0, 2, 4, "boiler"); // no Node ID
  set(0, 4, 1, "4");
  messages.answerNext(MsgAnswer::Yes);
  EXPECT_FALSE(dialog->okClick());
  EXPECT_EQ(messages.lastText(),
            "Row 2 holds text but its \"Device ID\" cell is empty, so the table ends there. Fill "
            "in that cell or clear the row, then press OK again.");
  EXPECT_EQ(dialog->tableData()[0].cell(3, 1), "4"); // moved up next to it
  EXPECT_EQ(dialog->grid(0)->currentIndex().row(), 1);
  EXPECT_EQ(dialog->grid(0)->currentIndex().column(), 1);
}

TEST(RowGap, ClosingMovesTextRowsUpInOrderAndReportsTheDeletes) {
  const GridDef& grid = nodeGuardSchema().grids[0];
  GridData data;
  data.rows.assign(6, std::vector<std::string>(grid.columns.size()));
  data.cell(1, 1) = "1";
  data.cell(3, 1) = "3";
  data.cell(5, 4) = "five";
  EXPECT_EQ(strandedRows(grid, data), (std::vector<int>{3, 5}));
  EXPECT_EQ(closeRowGap(grid, data), (std::vector<int>{2, 3}));
  EXPECT_EQ(data.cell(2, 1), "3");
  EXPECT_EQ(data.cell(3, 4), "five");
  EXPECT_EQ(strandedRows(grid, data), (std::vector<int>{3})); // no key: still the end
}

// The SDO client's write page: focus in the grid at its current cell, typing edits it, Tab
// walks the data columns row after row and Shift+Tab back.
TEST_F(KeepsWork, KeyboardStartsInTheGridOfTheChosenPage) {
  open(8, sdoClientSchema());
  TableGrid* read = dialog->grid(0);
  EXPECT_EQ(QApplication::focusWidget(), read);
  EXPECT_EQ(read->currentIndex(), read->model()->index(0, 1));
  dialog->findChild<QTabWidget*>()->setCurrentIndex(1);
  TableGrid* write = dialog->grid(1);
  EXPECT_EQ(QApplication::focusWidget(), write);
  QTest::keyClicks(write, "5");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // commits, next cell
  QTest::keyClicks(QApplication::focusWidget(), "0x2000");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents(); // the editor commits Enter on the event loop
  EXPECT_EQ(dialog->tableData()[1].cell(1, 1), "5");
  EXPECT_EQ(dialog->tableData()[1].cell(1, 2), "0x2000");
  const int last = write->model()->columnCount() - 1;
  write->setCurrentIndex(write->model()->index(0, last));
  QTest::keyClick(write, Qt::Key_Tab);
  EXPECT_EQ(write->currentIndex(), write->model()->index(1, 1));
  QTest::keyClick(write, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(write->currentIndex(), write->model()->index(0, last));
}

TEST_F(KeepsWork, EscapeAsksOnlyWhenSomethingChanged) {
  open(8, nodeGuardSchema());
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(messages.shown().isEmpty());

  dialog->show();
  set(0, 1, 1, "7");
  messages.answerNext(MsgAnswer::No);
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  EXPECT_EQ(messages.lastText(), "Discard the changes?");
  EXPECT_TRUE(dialog->isVisible());
  messages.answerNext(MsgAnswer::Yes);
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(std::filesystem::exists(context->filePath(ProjectFile::NodeGuard)));
}

// A failed check selects and focuses its cell, on its page.
TEST_F(KeepsWork, AFailedCheckLandsOnItsCell) {
  open(8, pdoSchema());
  // Transmit page, row 2: Node ID 200 while its box is ticked.
  const char* good[] = {"0x181", "", "1", "0", "", "", "", "", "", "", "", "100"};
  for (int row = 1; row <= 2; ++row)
    for (int c = 1; c <= 12; ++c)
      if (*good[c - 1]) set(1, row, c, good[c - 1]);
  set(1, 2, 14, "Y");
  set(1, 2, 15, "200");
  EXPECT_FALSE(dialog->okClick());
  EXPECT_TRUE(messages.lastText().startsWith("Error row 2")) << messages.lastText().toStdString();
  EXPECT_EQ(dialog->findChild<QTabWidget*>()->currentIndex(), 1);
  EXPECT_EQ(dialog->grid(1)->currentIndex(), dialog->grid(1)->model()->index(1, 15));
  EXPECT_EQ(QApplication::focusWidget(), dialog->grid(1));
}

// The cell each kind of row check names, from one bad cell in an otherwise good table.
TEST(CheckSpots, RowChecksNameTheirCell) {
  LanguageTable lang;
  TableEnv env;
  env.variant = 8;
  const struct {
    const char* name;
    const ListSchema& schema;
    int grid, row, column;
    const char* bad;
  } cases[] = {
      {"node guard time", nodeGuardSchema(), 0, 2, 2, "0"},
      {"node guard factor", nodeGuardSchema(), 0, 1, 3, "300"},
      {"sdo client write sub-index", sdoClientSchema(), 1, 1, 3, "256"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TableData data = emptyTable(c.schema, env);
    // Rows whose every cell passes: node guarding 1/100/3, SDO client 1/0x1000/0/1/100.
    for (int row = 1; row <= 2; ++row) {
      GridData& g = data[static_cast<size_t>(c.grid)];
      const char* cells[] = {"1", "100", "3"};
      const char* sdo[] = {"1", "0x1000", "0", "1", "100", "", "0"};
      if (&c.schema == &nodeGuardSchema())
        for (int k = 0; k < 3; ++k)
          g.cell(row, k + 1) = cells[k];
      else
        for (int k = 0; k < 7; ++k)
          g.cell(row, k + 1) = sdo[k];
    }
    data[static_cast<size_t>(c.grid)].cell(c.row, c.column) = c.bad;
    CheckSpotScope scope;
    EXPECT_FALSE(c.schema.check(CheckContext{lang, env}, data).empty());
    EXPECT_EQ(scope.spot().grid, c.grid);
    EXPECT_EQ(scope.spot().row, c.row);
    EXPECT_EQ(scope.spot().column, c.column);
  }
}

} // namespace
} // namespace tess
