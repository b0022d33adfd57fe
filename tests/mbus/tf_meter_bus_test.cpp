// The M-Bus network editor offscreen: editing, copy and paste, delete, import, export, the byte
// budget on OK and the SNMP access grid.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "mbus/mbus_network.h"
#include "mbus/ui/tf_meter_bus.h"
#include "mbus/ui/tf_new_id_node.h"
#include "mbus/ui/tf_snmp_trap_access_mbus.h"
#include "shell/ui/app_context.h"
#include "support/test_support.h"

namespace tess {
namespace {

using namespace mbus;

// Holds one dialog on a project in a temporary directory, with scripted answers in place of
// message boxes and file dialogs. Members are destroyed in reverse order, so the dialog goes
// before the context it was built on, and the context before the services and the directory.
class MeterBusTest : public ::testing::Test {
protected:
  // Puts the project's files in place first and shows the dialog last, because formShow() reads
  // them. An empty parGen or a null net writes nothing, so a file left by an earlier open() in the
  // same test stays as it is.
  void open(Variant variant, const std::string& parGen = {}, const MBusNetwork* net = nullptr) {
    context = std::make_unique<AppContext>(variant, HomePaths{dir.path()}, messages, files);
    std::filesystem::create_directories(dir.path() / "PROJECTS" / "p");
    context->setActive({"p", dir.path() / "PROJECTS" / "p"});
    if (!parGen.empty()) test::writeText(file(ProjectFile::ParGen), parGen);
    if (net) {
      // A failed ASSERT_TRUE leaves only open(), not the test that called it, and needs a function
      // returning void.
      ASSERT_TRUE(writeNetworkFile(file(ProjectFile::MBus), *net, variant));
    }
    // The copy buffer is shared by all dialogs and outlives them. Without this reset a variable
    // copied in one test could be pasted in the next.
    meterBusClipboard() = {};
    dialog = std::make_unique<TFMeter_Bus>(*context, nullptr);
    dialog->formShow();
  }
  std::filesystem::path file(ProjectFile f) const { return context->filePath(f); }
  // Finds a widget by its object name, so the names used in the tests must match those set in the
  // dialog; a wrong one is printed with the failure.
  template <typename W> W* child(const char* name) {
    W* w = dialog->findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void setText(const char* name, const QString& text) { child<QLineEdit>(name)->setText(text); }
  QString buttonText(const char* name) { return child<QPushButton>(name)->text(); }
  // Adds a node the way a user does. The root is selected first, because with a node selected the
  // same button modifies that node, and because selecting the root fills in a proposed address
  // that the typed one must replace. idType 1 means a secondary address, other values a primary
  // one.
  void addNode(const QString& desc, int idType, const QString& address) {
    dialog->selectItem(-1);
    setText("E_Node_Desc", desc);
    child<QRadioButton>(idType == 1 ? "RB_Secondary_ID" : "RB_Primary_ID")->setChecked(true);
    setText(idType == 1 ? "E_ID_Secondary" : "E_ID_Primary", address);
    dialog->nodeButtonClick();
  }

  test::TempDir dir;
  test::ScriptedMessageService messages;
  test::ScriptedFileDialogService files;
  std::unique_ptr<AppContext> context;
  std::unique_ptr<TFMeter_Bus> dialog;
};

// Gives the nodes the primary addresses 0 to nodes - 1 and leaves each variable at its default
// size, which counts as one byte: 10 nodes of 144 variables make 1440 bytes.
MBusNetwork oneByteNetwork(int nodes, int variables) {
  MBusNetwork net;
  for (int n = 0; n < nodes; ++n) {
    TNodo node;
    node.Node_ID_Primary = n;
    node.Description = "meter" + std::to_string(n);
    for (int v = 0; v < variables; ++v) {
      TVariabile var;
      var.Description = "value" + std::to_string(v);
      node.Var_List.push_back(var);
    }
    net.nodes.push_back(node);
  }
  return net;
}

TEST_F(MeterBusTest, AddsAndModifiesNodesAndVariablesAndRefusesADuplicateAddress) {
  open(10);
  EXPECT_EQ(dialog->tree()->topLevelItem(0)->text(0), "M-Bus Network");
  // A network without variables already shows 1. This byte is not added to the sizes of the
  // variables: one 16-bit value below shows 2, not 3.
  EXPECT_EQ(child<QLabel>("L_MBus_NumByte")->text(), "Bytes Used : 1");
  EXPECT_EQ(buttonText("Btn_Add_Node"), "ADD NODE");
  addNode("heat", 1, "5");
  ASSERT_EQ(dialog->network().nodes.size(), 1u);
  EXPECT_EQ(dialog->network().nodes[0].Node_ID_Secondary, 5);
  // The typed 5 goes only into the secondary address; the unused primary one stays at 1.
  EXPECT_EQ(dialog->network().nodes[0].Node_ID_Primary, 1);
  // The added node becomes the selected one, so a second click would modify it.
  EXPECT_EQ(buttonText("Btn_Add_Node"), "MODIFY NODE");
  EXPECT_EQ(dialog->tree()->currentItem()->text(0), "ID 5 - heat");

  // A primary 5 clashes with the other node's secondary 5.
  addNode("water", 0, "5");
  EXPECT_EQ(messages.lastText(), "Error!! ID Node is already used ");
  // A refused node leaves the network as it was, so the count is still 1 when the address is
  // corrected to 6.
  EXPECT_EQ(dialog->network().nodes.size(), 1u);
  addNode("water", 0, "256");
  EXPECT_EQ(messages.lastText(), "Error!! Primary ID Node M-Bus must be between 0 and 255 ");
  addNode("water", 0, "6");
  ASSERT_EQ(dialog->network().nodes.size(), 2u);

  // Variables go to the selected node; a selected variable is modified.
  dialog->selectItem(0);
  setText("E_Var_Desc", "energy");
  child<QComboBox>("CB_Dimension")->setCurrentIndex(kDim16);
  // 0x100000000 is one above the highest 32-bit value. The refusal adds no variable, which the
  // size of 1 after the next click confirms.
  setText("E_Storage", "0x100000000");
  dialog->variableButtonClick();
  EXPECT_EQ(messages.lastText(),
            "Error!! Storage Number must be between 0x00000000 and 0xFFFFFFFF ");
  setText("E_Storage", "0xFFFFFFFF");
  dialog->variableButtonClick();
  ASSERT_EQ(dialog->network().nodes[0].Var_List.size(), 1u);
  // The number is kept in a type wider than 32 bits or unsigned, so the highest value does not
  // turn into -1.
  EXPECT_EQ(dialog->network().nodes[0].Var_List[0].Storage_Number, 0xFFFFFFFFLL);
  EXPECT_EQ(child<QLabel>("L_MBus_NumByte")->text(), "Bytes Used : 2");
  // With two arguments the second is the index of the variable inside the node; with one, the node
  // itself is selected.
  dialog->selectItem(0, 0);
  EXPECT_EQ(buttonText("Btn_Add_Var"), "MODIFY VARIABLE");
  setText("E_Var_Desc", "power");
  child<QComboBox>("CB_Dimension")->setCurrentIndex(kDim32);
  dialog->variableButtonClick();
  // The variable is changed in place: the list keeps its single entry while the byte count goes
  // from 2 to 4.
  EXPECT_EQ(dialog->network().nodes[0].Var_List.size(), 1u);
  EXPECT_EQ(dialog->network().nodes[0].Var_List[0].Description, "power");
  EXPECT_EQ(dialog->tree()->currentItem()->text(0), "VAR - power");
  EXPECT_EQ(child<QLabel>("L_MBus_NumByte")->text(), "Bytes Used : 4");
  EXPECT_TRUE(dialog->changed());
}

// A new node starts at the lowest free address (nodes 0, 1, 2: address 3), not on a used one.
TEST_F(MeterBusTest, ANewNodeOffersTheNextFreeAddress) {
  const MBusNetwork net = oneByteNetwork(3, 1);
  open(10, {}, &net);
  EXPECT_EQ(child<QLineEdit>("E_ID_Primary")->text(), "3");
  dialog->selectItem(-1);
  setText("E_Node_Desc", "gas");
  // No address is typed here, so the node takes the proposed 3. A proposal already in use would be
  // refused and the size below would stay at 3.
  dialog->nodeButtonClick();
  ASSERT_EQ(dialog->network().nodes.size(), 4u) << messages.lastText().toStdString();
  EXPECT_EQ(dialog->network().nodes[3].Node_ID_Primary, 3);
  dialog->selectItem(-1);
  EXPECT_EQ(child<QLineEdit>("E_ID_Primary")->text(), "4");
}

TEST_F(MeterBusTest, CopiesAndPastesVariablesAndNodesWithoutSnmpSettings) {
  MBusNetwork net = oneByteNetwork(1, 2);
  net.nodes[0].Node_ID_Type = 1;
  net.nodes[0].Node_ID_Secondary = 5;
  // SNMP settings are given to the node and to its second variable, so that the checks after
  // pasting would see them if they were copied along. Position 9 marks the second variable, to
  // tell its copy from the first one.
  net.nodes[0].NS.CommName = "public";
  net.nodes[0].Var_List[1].Var.Desc = "x";
  net.nodes[0].Var_List[1].Position = 9;
  open(21, {}, &net);
  // Three refusals come first: copying with a node selected instead of a variable, pasting while
  // the buffer is empty, and pasting with a variable selected as the target.
  dialog->selectItem(0);
  dialog->copyVariable();
  EXPECT_EQ(messages.lastText(), "Error! Select a Variable");
  dialog->selectItem(-1);
  dialog->pasteVariable();
  EXPECT_EQ(messages.lastText(), "Error! Copy a Variable before");
  dialog->selectItem(0, 1);
  dialog->copyVariable();
  dialog->pasteVariable();
  EXPECT_EQ(messages.lastText(), "Error! Select a Node where copy the Variable");
  dialog->selectItem(0);
  dialog->pasteVariable();
  // The copy is appended as the third variable. It keeps its position 9 but loses the SNMP
  // description "x".
  ASSERT_EQ(dialog->network().nodes[0].Var_List.size(), 3u);
  EXPECT_EQ(dialog->network().nodes[0].Var_List[2].Position, 9);
  EXPECT_EQ(dialog->network().nodes[0].Var_List[2].Var, SnmpSettings{});

  // Pasting the node: the new-address dialog refuses the same secondary address, accepts
  // primary 5.
  dialog->copyNode();
  int asked = 0;
  // This function stands in for running the dialog on screen, and its result tells pasteNode()
  // whether an address was accepted. The dialog opens with the address type of the copied node,
  // here 1.
  dialog->runNewIdNode = [&](TFNewIDNode& d) {
    ++asked;
    EXPECT_EQ(d.idType(), 1);
    EXPECT_FALSE(d.okClick());
    EXPECT_EQ(messages.lastText(), "Error!! ID Node is already used ");
    d.findChild<QRadioButton*>(QStringLiteral("RB_Primary_ID"))->setChecked(true);
    d.findChild<QLineEdit*>(QStringLiteral("E_Primary_ID"))->setText(QStringLiteral("5"));
    return d.okClick();
  };
  dialog->pasteNode();
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(dialog->network().nodes.size(), 2u);
  // The reference points into the dialog's network, so it may be used only until the dialog is
  // replaced below.
  const TNodo& pasted = dialog->network().nodes[1];
  EXPECT_EQ(pasted.Node_ID_Type, 0);
  EXPECT_EQ(pasted.Node_ID_Primary, 5);
  // The node was copied after the variable had been pasted into it, hence three variables and not
  // two.
  EXPECT_EQ(pasted.Var_List.size(), 3u);
  EXPECT_EQ(pasted.NS, SnmpSettings{});
  EXPECT_EQ(pasted.Var_List[1].Var, SnmpSettings{});

  // The copy buffer outlives the dialog.
  dialog = std::make_unique<TFMeter_Bus>(*context, nullptr);
  dialog->formShow();
  ASSERT_TRUE(meterBusClipboard().node.has_value());
  // Variable and node have separate places in the buffer: copying the node did not drop the
  // variable copied before it.
  EXPECT_EQ(meterBusClipboard().variable->Position, 9);
}

TEST_F(MeterBusTest, DeleteAsksItsThreeQuestions) {
  const MBusNetwork net = oneByteNetwork(2, 2);
  open(10, {}, &net);
  dialog->selectItem(0, 1);
  // The scripted answer serves one question only. The later deletions go through without one, so
  // an unscripted question counts as agreed.
  messages.answerNext(MsgAnswer::No);
  dialog->btn_Delete_ItemClick();
  EXPECT_EQ(messages.lastText(), "Are you sure to want to cancel this Variable?");
  EXPECT_EQ(dialog->network().nodes[0].Var_List.size(), 2u);
  dialog->btn_Delete_ItemClick();
  EXPECT_EQ(dialog->network().nodes[0].Var_List.size(), 1u);
  dialog->selectItem(1);
  dialog->btn_Delete_ItemClick();
  EXPECT_EQ(messages.lastText(), "Are you sure to want to cancel this Node?");
  EXPECT_EQ(dialog->network().nodes.size(), 1u);
  // What is deleted follows the selection: a variable, a node with its variables, or, from the
  // root, the whole network.
  dialog->selectItem(-1);
  dialog->btn_Delete_ItemClick();
  EXPECT_EQ(messages.lastText(), "Are you sure to want to cancel all Nodes?");
  EXPECT_TRUE(dialog->network().nodes.empty());

  // Cancel asks because something changed; No keeps the dialog.
  messages.answerNext(MsgAnswer::No);
  dialog->reject();
  EXPECT_EQ(messages.lastText(), "Do you want to exit without saving changes?");
  // The changes are still pending after the No, so nothing was saved or thrown away.
  EXPECT_TRUE(dialog->changed());
}

TEST_F(MeterBusTest, OkWritesTheCountIntoParGenWithAutomaticCalculation) {
  const MBusNetwork net = oneByteNetwork(10, 144); // 1440 bytes
  open(10,
       "<Par_Gen><PROFINET_AUTO_CALC_BYTE>1</PROFINET_AUTO_CALC_BYTE></Par_Gen>\n"
       "<!--SW_VERSION = 1.310-->\n",
       &net);
  // Exactly 1440 bytes are already refused. Deleting one variable of the last node leaves 1439,
  // which is saved.
  EXPECT_FALSE(dialog->okClick());
  EXPECT_EQ(messages.lastText(), "Error!! Bytes Used for the configuration are more of 1440");
  dialog->selectItem(9, 0);
  dialog->btn_Delete_ItemClick();
  ASSERT_TRUE(dialog->okClick());
  // The parameter file had no PROFINET_NB_OUT before, so the default of -1 would come back if OK
  // had not written it.
  EXPECT_EQ(readParGenFile(file(ProjectFile::ParGen)).integer("PROFINET_NB_OUT", -1), 1439);
  const NetworkReadResult saved = readNetworkFile(file(ProjectFile::MBus), 10);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.network, dialog->network());
}

TEST_F(MeterBusTest, OkWarnsAboveTheBudgetAndVariant21RefusesAbove1024) {
  // 11 bytes stand against the 10 set in the parameters. Without automatic calculation this gives
  // a warning only, and OK still succeeds.
  const MBusNetwork net = oneByteNetwork(1, 11);
  open(10, "<Par_Gen><PROFINET_NB_OUT>10</PROFINET_NB_OUT></Par_Gen>", &net);
  ASSERT_TRUE(dialog->okClick());
  EXPECT_EQ(messages.shown().last().icon, MsgIcon::Warning);
  EXPECT_EQ(messages.lastText(), "Warning!! Bytes Used for the configuration are major of the "
                                 "Bytes set in the Set Communication Section (10)");

  // Variable map: one byte per value; 1024 saves, 1025 does not.
  MBusNetwork big = oneByteNetwork(1, 1024);
  open(21, "<Par_Gen><SNMP_MAP>Variable</SNMP_MAP></Par_Gen>", &big);
  // The warning from the first half must go, or the check for an empty list would see it.
  messages.clear();
  ASSERT_TRUE(dialog->okClick());
  EXPECT_TRUE(messages.shown().isEmpty());
  // A default variable adds one byte, which makes 1025. The dialog sees it only because the file
  // is written again and formShow() reloads it.
  big.nodes[0].Var_List.emplace_back();
  ASSERT_TRUE(writeNetworkFile(file(ProjectFile::MBus), big, 21));
  dialog->formShow();
  EXPECT_FALSE(dialog->okClick());
  EXPECT_EQ(messages.lastText(), "Error!! Bytes Used for the configuration are more of 1024");
}

// A network read from its file is judged whole at OK: a primary address beyond one byte is
// refused naming the node, a reserved one is saved after a warning.
TEST_F(MeterBusTest, OkRefusesAPrimaryAddressBeyondOneByteAndWarnsOfReservedOnes) {
  MBusNetwork net = oneByteNetwork(1, 1);
  net.nodes[0].Description = "heat";
  // The address field accepts at most 255, so a 300 has to come in through the file.
  net.nodes[0].Node_ID_Primary = 300;
  open(10, {}, &net);
  EXPECT_FALSE(dialog->okClick());
  EXPECT_EQ(messages.lastText(), "Error!! Primary ID Node M-Bus must be between 0 and 255 "
                                 "(M_Bus.xml node 1 (\"heat\"): 300)");
  // 254 fits into one byte and passes the range check, but is one of the reserved addresses. The
  // message counts nodes from 1, so nodes[0] is "node 1".
  net.nodes[0].Node_ID_Primary = 254;
  open(10, {}, &net);
  // Clearing makes first() the first message of this OK and not the error from above.
  messages.clear();
  ASSERT_TRUE(dialog->okClick());
  EXPECT_EQ(messages.shown().first().icon, MsgIcon::Warning);
  EXPECT_TRUE(messages.shown().first().text.startsWith(
      "Warning: M_Bus.xml node 1 (\"heat\") is polled at primary address 254;"));
}

TEST_F(MeterBusTest, ImportReplacesTheNetworkOnlyWithAReadableFile) {
  const MBusNetwork net = oneByteNetwork(1, 1);
  open(10, {}, &net);
  const auto bad = dir.path() / "bad.xml";
  test::writeText(bad, "<M-Bus_Network><Nodo><Variabile Type=\"1\"/></Nodo></M-Bus_Network>");
  files.answerNext(QString::fromStdString(bad.string()));
  dialog->Btn_ImportNetClick();
  EXPECT_NE(messages.lastText().indexOf("attribute Fun_Field is missing"), -1);
  // The file is parsed before anything is replaced, so the project's own network is still on disk
  // unchanged.
  EXPECT_EQ(readNetworkFile(file(ProjectFile::MBus), 10).network, net);

  const auto good = dir.path() / "good.xml";
  ASSERT_TRUE(writeNetworkFile(good, oneByteNetwork(3, 2), 10));
  files.answerNext(QString::fromStdString(good.string()));
  messages.answerNext(MsgAnswer::Yes);
  dialog->Btn_ImportNetClick();
  EXPECT_EQ(messages.lastText(), "Do you really want to overwrite the existing M-Bus Network?");
  EXPECT_EQ(dialog->network().nodes.size(), 3u);
  // Import writes the project file at once, without OK. That is why no change is pending
  // afterwards.
  EXPECT_EQ(readNetworkFile(file(ProjectFile::MBus), 10).network.nodes.size(), 3u);
  EXPECT_FALSE(dialog->changed());
}

TEST_F(MeterBusTest, ExportsTheAddressMapWithTheCsvExtension) {
  const MBusNetwork net = oneByteNetwork(1, 1);
  open(10, {}, &net);
  // The chosen name has no extension; the export adds .csv, and the result is read under that
  // name.
  files.answerNext(QString::fromStdString((dir.path() / "map").string()));
  dialog->Btn_Export_MapClick();
  EXPECT_EQ(test::readText(dir.path() / "map.csv"),
            "ID Node; Node Description; Variable Description; Position; Length;\r\n"
            "0; meter0; value0; 0; 1;\r\n");
  EXPECT_EQ(files.requests().last().filter, "comma-separated value (*.csv)");
}

TEST_F(MeterBusTest, SnmpAccessGridEditsTheFixedMapSettings) {
  MBusNetwork net = oneByteNetwork(1, 1);
  // The node state takes a row of its own in the grid. Together with the single variable this
  // makes two rows: row 0 is stored in the node's NS, row 1 in the variable's Var.
  net.nodes[0].Node_State = true;
  open(21, {}, &net);
  EXPECT_FALSE(child<QPushButton>("Btn_SNMP_Access")->isHidden());
  EXPECT_EQ(child<QLabel>("L_MBus_NumByte")->text(), "Bytes Used : 23");
  dialog->runSnmpAccess = [&](TFSNMP_Trap_Access_MBus& d) {
    // rows is a local copy, so an edit reaches the grid only through setRows(). The kSa column
    // numbers are one higher than the index in a row, hence the - 1.
    auto rows = d.rows();
    EXPECT_EQ(rows.size(), 2u);
    rows[0][kSaDescription - 1] = "Bad";
    d.setRows(rows);
    EXPECT_FALSE(d.okClick());
    EXPECT_EQ(messages.lastText(), "Error row 1!! Description is not correct (allowed characters "
                                   "are \"a\"..\"z\", \"A\"..\"Z\" and \"0\"..\"9\")");
    rows[0][kSaDescription - 1] = "state";
    rows[0][kSaIpAddress - 1] = "10.0.0.1";
    rows[1][kSaIpAddress - 1] = "10.0.0.2";
    rows[1][kSaCommunity - 1] = "Public";
    d.setRows(rows);
    return d.okClick();
  };
  dialog->snmpAccessClick();
  EXPECT_EQ(dialog->network().nodes[0].NS.Desc, "state");
  EXPECT_EQ(dialog->network().nodes[0].Var_List[0].Var.CommName, "Public");
  EXPECT_TRUE(dialog->changed());

  // With the variable map the access grid is not offered. The value is in capitals here and mixed
  // case in the byte budget test, and both select that map.
  open(21, "<Par_Gen><SNMP_MAP>VARIABLE</SNMP_MAP></Par_Gen>", &net);
  EXPECT_TRUE(child<QPushButton>("Btn_SNMP_Access")->isHidden());
}

} // namespace
} // namespace tess
