// The meter network: M_Bus.xml, the data layout, the address map, the budget and the SNMP grid.

#include <gtest/gtest.h>

#include "mbus/mbus_budget.h"
#include "mbus/mbus_edit.h"
#include "mbus/mbus_layout.h"
#include "mbus/mbus_network.h"
#include "mbus/mbus_snmp_access.h"
#include "params/par_gen_file.h"
#include "support/test_support.h"

namespace tess::mbus {
namespace {

// Exercises a meter network as plain data handed between free functions: written to XML and read
// back, laid out as byte positions, held against a size limit, and turned into rows of SNMP
// settings. The tests build nodes and variables with two small helpers, overwrite the fields they
// are about and leave the rest at the defaults of the types, so the expected texts and sizes
// depend on those defaults too. A computed layout feeds the address map, while edited grid rows
// are copied back into the network they came from. File tests work in a temporary directory of
// their own.
TVariabile var(int dim, const std::string& desc = "v") {
  TVariabile v;
  v.Dimension = dim;
  v.Description = desc;
  return v;
}

// Takes the variables by value and moves them in, so callers can pass a braced list. Fields
// without a parameter keep the defaults of TNodo; changing one of those defaults changes expected
// texts and byte counts further down.
TNodo node(long long primary, std::vector<TVariabile> vars, const std::string& desc = "n") {
  TNodo n;
  n.Node_ID_Primary = primary;
  n.Description = desc;
  n.Var_List = std::move(vars);
  return n;
}

TEST(MBusNetworkFile, WritesAttributesInTheFileOrder) {
  MBusNetwork net;
  TNodo n = node(5, {var(kDim16, "flow")}, "heat");
  n.Node_ID_Secondary = 12345678;
  n.Node_State = true;
  n.Cut_After = 3;
  // 4294967295 is 2^32 - 1, the largest unsigned 32-bit number; it must come out with all its
  // digits and no minus sign.
  n.Var_List[0].Storage_Number = 4294967295LL;
  n.Var_List[0].Position = 2;
  net.nodes.push_back(n);
  const std::string xml = networkXml(net, 10);
  EXPECT_NE(xml.find("<M-Bus_Network>"), std::string::npos);
  EXPECT_NE(xml.find("<!--SW_VERSION = 1.310-->"), std::string::npos);
  // A search without a hit returns npos, which is larger than any position, so this comparison
  // proves the order only because the check before it has found the comment.
  EXPECT_GT(xml.find("<!--SW_VERSION"), xml.find("</M-Bus_Network>"));
  // The adjacent literals join into one string, so names, order and spacing must match exactly.
  // The closing bracket right after Cut_After also shows that variant 10 appends nothing to a
  // node.
  EXPECT_NE(xml.find("<Nodo Enable_Node=\"1\" ID_Primary=\"5\" ID_Secondary=\"12345678\" "
                     "Descrizione=\"heat\" Send_SND_NKE=\"0\" Reset_App=\"0\" Node_State=\"1\" "
                     "Ident_Num=\"0\" BCDtoINT_IN=\"0\" Swap_IN=\"0\" Node_ID_Type=\"0\" "
                     "Var_List_Type=\"0\" Cut_After=\"3\">"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<Variabile Enable=\"1\" Desc=\"flow\" Type=\"0\" Fun_Field=\"0\" Dim=\"1\" "
                     "Unit=\"0\" Scale=\"0\" StoNumber=\"4294967295\" Tariff=\"0\" VIFE=\"0\" "
                     "BCDtoINT=\"0\" SWAP=\"0\" VIF_ASCII=\"\" Length=\"0\" TP_Mod_Regs=\"0\" "
                     "ForceInteger32=\"0\" Position=\"2\" Post_Operation=\"0\" />"),
            std::string::npos)
      << xml;
  // Attributes that belong to variant 21 must be absent here, not merely empty.
  EXPECT_EQ(xml.find("NS_Community_Name"), std::string::npos);
  EXPECT_EQ(xml.find("Conv_Float"), std::string::npos);
}

// Texts are escaped as the XML writer escapes them: quotes, ampersands, opening brackets and
// control characters as references, everything else as it is; a text stops at a NUL.
TEST(MBusNetworkFile, EscapesTextsAndReadsThemBack) {
  MBusNetwork net;
  // Without nodes the root element closes itself. The whole text is compared, so the line ends and
  // the trailing version comment are fixed as well.
  EXPECT_EQ(networkXml(net, 10),
            "<?xml version=\"1.0\"?>\n<M-Bus_Network />\n<!--SW_VERSION = 1.310-->\n");
  // The bytes C3 A4 are one UTF-8 letter and must pass through unchanged. The letter i can follow
  // \x01 directly because it is no hexadecimal digit and so ends the escape.
  TNodo n = node(1, {var(kDim8, "a&b<c>d\"e'f\tg\nh\x01i")}, "x\xC3\xA4 y");
  n.NS.Desc = "q\"";
  // The explicit length 7 keeps the NUL and the text behind it inside the string; built from the
  // bare literal, it would already end at "cut" and test nothing.
  net.nodes = {n, node(2, {}, std::string("cut\0off", 7))};
  const std::string xml = networkXml(net, 21);
  // The tab, the line feed and the byte 1 become two-digit decimal references, while the closing
  // bracket and the apostrophe stay as they are.
  EXPECT_NE(xml.find(" Desc=\"a&amp;b&lt;c>d&quot;e'f&#09;g&#10;h&#01;i\" "), std::string::npos)
      << xml;
  EXPECT_NE(xml.find(" Descrizione=\"x\xC3\xA4 y\" "), std::string::npos);
  EXPECT_NE(xml.find(" NS_Desc=\"q&quot;\" "), std::string::npos);
  EXPECT_NE(xml.find(" Descrizione=\"cut\" "), std::string::npos);
  EXPECT_NE(xml.find("Cut_After=\"0\" NS_Community_Name"), std::string::npos);
  // The second node has no variables, so its element closes itself straight after the last SNMP
  // attribute.
  EXPECT_NE(xml.find("IN_Mnemonic=\"\" />\n</M-Bus_Network>\n"), std::string::npos) << xml;
  const NetworkReadResult r = parseNetworkXml(xml, 21);
  ASSERT_TRUE(r.ok()) << r.error;
  // The part behind the NUL was never written, so the original is shortened the same way before
  // the two networks are compared as a whole.
  net.nodes[1].Description = "cut";
  EXPECT_EQ(r.network, net);
}

// Gives the fields distinctive values so that one dropped or swapped on the way through the file
// breaks the comparison of the whole networks. A new field belongs in this test, and, if it is
// specific to variant 21, also in the stripped copy at its end.
TEST(MBusNetworkFile, RoundTripKeepsEveryFieldAndVariant21SnmpSettings) {
  MBusNetwork net;
  TNodo n = node(250, {}, "meter ä");
  n.Enable = false;
  n.Node_ID_Secondary = 99999999;
  n.Send_SNK = n.Reset_App = n.Node_State = n.Ident_Num = n.BCDtoINT_IN = true;
  n.Swap_Ident = 1;
  n.Node_ID_Type = 1;
  n.Var_List_Type = 1;
  n.Cut_After = 249;
  // Positional values in the order community, on change, on timer, time, description, IP address,
  // mnemonic. Reordering the members of SnmpSettings would silently shift them, since several
  // share a type.
  n.NS = {"public", true, true, 1500, "ns", "10.0.0.1", "m1"};
  n.IN = {"private", false, true, 7, "in", "10.0.0.2", "m2"};
  TVariabile v = var(kDimVariable, "text");
  v.Type_Of_Data = 21;
  v.Function_Field = 3;
  v.Unita = 10;
  v.Scale = v.BCDtoINT = v.TP_Mod_Regs = v.ForceInteger32 = v.Conv_Float = true;
  // Values that need more than 16 bits: 4294967295 here and 1048575 for the tariff, so a narrower
  // type on either path would show.
  v.Storage_Number = 0xFFFFFFFFLL;
  v.Tariff = 0xFFFFF;
  v.VIFE = 125;
  v.SWAP = 1;
  v.Length = 191;
  v.VIF_ASCII = "kWh";
  v.Position = 100;
  v.Post_Operation = 12;
  v.Var = {"c", false, true, 1000000000, "d", "1.2.3.4", "m3"};
  TVariabile off = var(kDim8, "off");
  off.Enable = false;
  n.Var_List = {v, off};
  net.nodes = {n, node(1, {var(kDim64)})};

  test::TempDir dir;
  const auto path = dir.path() / "M_Bus.xml";
  ASSERT_TRUE(writeNetworkFile(path, net, 21));
  const NetworkReadResult r21 = readNetworkFile(path, 21);
  ASSERT_TRUE(r21.ok()) << r21.error;
  EXPECT_EQ(r21.network, net);

  // Variant 10 neither writes nor reads the SNMP settings.
  const NetworkReadResult r10 = readNetworkFile(path, 10);
  ASSERT_TRUE(r10.ok());
  EXPECT_EQ(r10.network.nodes[0].NS, SnmpSettings{});
  EXPECT_FALSE(r10.network.nodes[0].Var_List[0].Conv_Float);
  // Clearing just the settings of variant 21 in a copy and comparing everything proves that the
  // rest of the file reads the same in both variants. The second node and the disabled variable
  // never had such settings, so they need no clearing.
  MBusNetwork plain = net;
  plain.nodes[0].NS = plain.nodes[0].IN = {};
  plain.nodes[0].Var_List[0].Var = {};
  plain.nodes[0].Var_List[0].Conv_Float = false;
  EXPECT_EQ(r10.network, plain);
}

// Optional attributes that are missing or malformed fall back to a default instead of failing the
// read. The old attribute ID is assigned by Node_ID_Type: with type 1 the 7 becomes the secondary
// address and the primary reads 1; without a type the 9 becomes the primary address and the
// secondary reads 1.
TEST(MBusNetworkFile, ReadsLegacyAndScanToolFilesLeniently) {
  const std::string xml =
      "<M-Bus_Network>"
      "<Nodo ID=\"7\" Node_ID_Type=\"1\" Descrizione=\"old\" Node_Enable=\"0\" Send_SND_NKE=\"x\">"
      "<Variabile Type=\"20\" Fun_Field=\"1\" Dim=\"2\" ModReg=\"3\" ModScale=\"0\" "
      "Enable=\"yes\"/>"
      "</Nodo>"
      "<Nodo ID=\"9\" Enable_Node=\"0\"/>"
      "<Nodo ID_Primary=\"abc\"/>"
      "</M-Bus_Network>";
  const NetworkReadResult r = parseNetworkXml(xml, 10);
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.network.nodes.size(), 3u);
  const TNodo& a = r.network.nodes[0];
  EXPECT_TRUE(a.Enable); // Node_Enable is the scan tool's and not read
  EXPECT_EQ(a.Node_ID_Secondary, 7);
  EXPECT_EQ(a.Node_ID_Primary, 1);
  // The text "x" is not an error for a flag, it just reads as off.
  EXPECT_FALSE(a.Send_SNK);
  EXPECT_EQ(a.Cut_After, 249); // no limit given: every frame
  ASSERT_EQ(a.Var_List.size(), 1u);
  const TVariabile& v = a.Var_List[0];
  EXPECT_FALSE(v.Enable); // only "1" enables
  EXPECT_EQ(v.Type_Of_Data, 20);
  EXPECT_EQ(v.Function_Field, 1);
  EXPECT_EQ(v.Dimension, 2);
  EXPECT_EQ(v.Position, 1);
  EXPECT_EQ(v.Storage_Number, 0);
  const TNodo& b = r.network.nodes[1];
  EXPECT_FALSE(b.Enable);
  EXPECT_EQ(b.Node_ID_Primary, 9);
  EXPECT_EQ(b.Node_ID_Secondary, 1);
  // "abc" is no number, so the address falls back to 1, the same value a missing address gets.
  EXPECT_EQ(r.network.nodes[2].Node_ID_Primary, 1);
  EXPECT_EQ(r.network.nodes[2].Node_ID_Secondary, 1);
}

// Type, Fun_Field and Dim have no fallback: a variable lacking one of them, or holding text there,
// fails the whole read. The message counts nodes and variables from 1 and adds their descriptions,
// so the user can find the place.
TEST(MBusNetworkFile, RequiredVariableAttributesNameNodeVariableAndAttribute) {
  struct Case {
    const char* attributes;
    const char* expected;
  } cases[] = {
      {"Fun_Field=\"0\" Dim=\"0\"",
       "node 2 (\"second\"), variable 1 (\"x\"): attribute Type is missing"},
      {"Type=\"0\" Fun_Field=\"f\" Dim=\"0\"",
       "node 2 (\"second\"), variable 1 (\"x\"): attribute Fun_Field \"f\" is not an integer"},
      {"Type=\"0\" Fun_Field=\"0\"", "attribute Dim is missing"},
  };
  for (const Case& c : cases) {
    // The broken variable sits in the second node, which shows that the count in the message
    // follows the nodes and does not restart.
    const std::string xml = std::string("<M-Bus_Network><Nodo Descrizione=\"first\"/>"
                                        "<Nodo Descrizione=\"second\"><Variabile Desc=\"x\" ") +
                            c.attributes + "/></Nodo></M-Bus_Network>";
    const NetworkReadResult r = parseNetworkXml(xml, 10);
    // Searches for a part of the message, which is why the last case can give just the end of it.
    EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
    // The first node was readable, yet nothing of it is returned: after an error the caller gets
    // an empty network, not half of one.
    EXPECT_TRUE(r.network.nodes.empty());
  }
  EXPECT_FALSE(parseNetworkXml("<M-Bus_Network><Nodo>", 10).ok());
}

// A file that is not there counts as success, with exists telling it apart from a file that holds
// no nodes.
TEST(MBusNetworkFile, MissingFileIsAnEmptyNetwork) {
  test::TempDir dir;
  const NetworkReadResult r = readNetworkFile(dir.path() / "M_Bus.xml", 10);
  EXPECT_TRUE(r.ok());
  EXPECT_FALSE(r.exists);
  EXPECT_TRUE(r.network.nodes.empty());
}

// The first call has to add the element, since the file starts without it, and the second has to
// change the one already there. The neighbouring element and the version comment must survive
// both.
TEST(MBusNetworkFile, StoresOutputSizeKeepingTheOtherElements) {
  test::TempDir dir;
  const auto path = dir.path() / "ParGen.xml";
  test::writeText(path, "<Par_Gen><PROFINET_NB_IN>10</PROFINET_NB_IN></Par_Gen>\n"
                        "<!--SW_VERSION = 1.000-->\n");
  ASSERT_TRUE(storeOutputSize(path, 17, nullptr));
  ParGenFile pg = readParGenFile(path);
  // The fallback -1 differs from each stored value, so a missing element cannot pass for a number.
  EXPECT_EQ(pg.integer("PROFINET_NB_OUT", -1), 17);
  EXPECT_EQ(pg.integer("PROFINET_NB_IN", -1), 10);
  ASSERT_TRUE(storeOutputSize(path, 18, nullptr));
  EXPECT_EQ(readParGenFile(path).integer("PROFINET_NB_OUT", -1), 18);
  EXPECT_NE(test::readText(path).find("SW_VERSION = 1.000"), std::string::npos);
  std::string error;
  // A file that does not exist makes the call fail with a message. The error pointer may also be
  // null, as in the calls above.
  EXPECT_FALSE(storeOutputSize(dir.path() / "none.xml", 1, &error));
  EXPECT_FALSE(error.empty());
}

// ---- layout -------------------------------------------------------------------------------------

TEST(MBusLayout, CountsAndPositionsFollowTheDeviceImage) {
  // Adds up to 8 bytes: 1 for the node state, 4 for the identification number, 2 for the 16-bit
  // value and 1 for its scale.
  TNodo full = node(1, {var(kDim16)});
  full.Node_State = full.Ident_Num = true;
  full.Var_List[0].Scale = true;
  TNodo byPosition = node(2, {var(kDim32)});
  byPosition.Var_List_Type = 1;
  byPosition.Var_List[0].TP_Mod_Regs = true; // not a time point: its dimension holds
  // Copies the six-byte flag along with the rest, so the data type alone makes the difference
  // between 4 and 6 bytes.
  TNodo timePoint = byPosition;
  timePoint.Var_List[0].Type_Of_Data = kTypeTimePoint;
  TNodo forced = node(3, {var(kDim8)});
  forced.Var_List[0].ForceInteger32 = true;
  TNodo floatOnly = node(3, {var(kDim8)});
  floatOnly.Var_List[0].Conv_Float = true; // counts only where the device converts (variant 21)
  TNodo length = node(4, {var(kDimVariable)});
  length.Var_List[0].Length = 11;
  // Its state and identification number would take 5 bytes, but a node without variables publishes
  // neither.
  TNodo noVariable = node(5, {});
  noVariable.Node_State = noVariable.Ident_Num = true;
  TNodo disabled = node(6, {var(kDim64)});
  disabled.Enable = false;
  // The options as the compile builds them from the variant and ParGen.xml.
  const LayoutOptions plain = layoutOptions(10, parseParGen("<Par_Gen/>"));
  // The blanks around the word and its lower case must not matter; were it not recognised, the
  // fixed map would apply and the sizes below would be larger.
  const LayoutOptions variable21 =
      layoutOptions(21, parseParGen("<Par_Gen><SNMP_MAP> variable </SNMP_MAP></Par_Gen>"));
  const LayoutOptions fixed21 =
      layoutOptions(21, parseParGen("<Par_Gen><SNMP_MAP>Fixed</SNMP_MAP></Par_Gen>"));
  const LayoutOptions singleSlave =
      layoutOptions(10, parseParGen("<Par_Gen><Working_mode>1</Working_mode></Par_Gen>"));
  // Each case is laid out in a network of its own and its name is printed on failure. A layout
  // that publishes nothing still counts 1 byte. With a single slave the nodes overlap instead of
  // following each other: both start at 4 and end at 4 + 2 = 6 and 4 + 4 = 8, so the highest end,
  // 8, is the size.
  struct Case {
    const char* name;
    std::vector<TNodo> nodes;
    LayoutOptions options;
    int bytesUsed;
  } cases[] = {
      {"empty network counts 1", {}, plain, 1},
      {"node state, ident, 16 bits, scale", {full}, plain, 8},
      {"by position, 32 bits, six-byte flag, not a time point", {byPosition}, plain, 4},
      {"by position time point", {timePoint}, plain, 6},
      {"force integer 32", {forced}, plain, 4},
      {"float conversion outside variant 21", {floatOnly}, plain, 1},
      {"float conversion in variant 21", {floatOnly}, variable21, 4},
      {"variable length", {length}, plain, 11},
      {"node without variables publishes nothing", {noVariable}, plain, 1},
      {"disabled node", {disabled}, plain, 1},
      {"64 bits", {node(1, {var(kDim64)})}, plain, 8},
      {"32 real", {node(1, {var(kDim32Real)})}, plain, 4},
      {"single slave: each node from 4",
       {node(1, {var(kDim16)}), node(2, {var(kDim32)})},
       singleSlave,
       8},
      {"fixed SNMP map", {full}, fixed21, 3 + 8 + 20},
  };
  // Variant 21 without the variable map has the fixed one; the other variants never do.
  EXPECT_TRUE(layoutOptions(21, parseParGen("<Par_Gen/>")).fixedSnmpMap);
  EXPECT_FALSE(
      layoutOptions(10, parseParGen("<Par_Gen><SNMP_MAP>Fixed</SNMP_MAP></Par_Gen>")).fixedSnmpMap);
  // The working mode is ignored in variant 21, although the same element switches variant 10 to a
  // single slave.
  EXPECT_FALSE(layoutOptions(21, parseParGen("<Par_Gen><Working_mode>1</Working_mode></Par_Gen>"))
                   .singleSlave);
  for (const Case& c : cases) {
    MBusNetwork net;
    net.nodes = c.nodes;
    EXPECT_EQ(layoutNetwork(net, c.options).bytesUsed, c.bytesUsed) << c.name;
  }
}

// Positions count from 0: the state takes byte 0, the identification number bytes 1 to 4, the
// 32-bit value bytes 5 to 8. The member after holds the first byte behind the value, 5 + 4 = 9.
TEST(MBusLayout, PositionsOfNodeStateIdentAndValue) {
  TNodo n = node(1, {var(kDim32)});
  n.Node_State = n.Ident_Num = true;
  MBusNetwork net;
  net.nodes = {n};
  const NetworkLayout l = layoutNetwork(net, {});
  ASSERT_EQ(l.nodes.size(), 1u);
  EXPECT_EQ(l.nodes[0].statePosition, 0);
  EXPECT_EQ(l.nodes[0].identPosition, 1);
  EXPECT_EQ(l.nodes[0].variables[0].position, 5);
  EXPECT_EQ(l.nodes[0].variables[0].after, 9);

  MBusNetwork two;
  two.nodes = {node(1, {var(kDim16)}), node(2, {var(kDim16)})};
  // The second flag selects the single slave layout. Both values then start at 4, whereas one
  // after the other the second would follow the two bytes of the first.
  const NetworkLayout single = layoutNetwork(two, {false, true, false});
  EXPECT_EQ(single.nodes[0].variables[0].position, 4);
  EXPECT_EQ(single.nodes[1].variables[0].position, 4);
}

TEST(MBusLayout, AddressMapFollowsTheLayout) {
  TNodo a = node(5, {var(kDim16, "flow"), var(kDim8, "skipped"), var(kDim32, "vol;ume")}, "heat");
  a.Node_State = a.Ident_Num = true;
  a.Var_List[0].Scale = true;
  // A disabled variable gets neither bytes nor a row, so the next one moves up to position 8.
  a.Var_List[1].Enable = false;
  TNodo b = node(3, {var(kDim8, "t")}, "water");
  // With type 1 the map shows the secondary address in its ID column.
  b.Node_ID_Type = 1;
  b.Node_ID_Secondary = 12345678;
  MBusNetwork net;
  net.nodes = {a, b};
  const NetworkLayout l = layoutNetwork(net, {});
  // 13 bytes: state, identification number, flow, its scale, the 32-bit value and the one byte of
  // the second node, which therefore sits at position 12.
  EXPECT_EQ(l.bytesUsed, 1 + 4 + 2 + 1 + 4 + 1);
  // The description containing a semicolon is quoted, because the semicolon separates the columns.
  // Lines end with a carriage return and a line feed.
  EXPECT_EQ(addressMapCsv(net, l),
            "ID Node; Node Description; Variable Description; Position; Length;\r\n"
            "5; heat; Node State; 0; 1;\r\n"
            "5; heat; Identification Number; 1; 4;\r\n"
            "5; heat; flow; 5; 2;\r\n"
            "5; heat; Scale - flow; 7; 1;\r\n"
            "5; heat; \"vol;ume\"; 8; 4;\r\n"
            "12345678; water; t; 12; 1;\r\n");
}

// ---- budget -------------------------------------------------------------------------------------

TEST(MBusBudget, RulesOfTheOkButton) {
  const LanguageTable lang;
  BudgetSettings normal;
  normal.budget = 100;
  BudgetSettings autoCalc;
  autoCalc.autoCalc = true;
  BudgetSettings single;
  single.workingMode = 1;
  single.budget = 10;
  // In variant 21 exactly 1024 bytes still pass; the error begins with 1025.
  EXPECT_EQ(checkBudget(21, lang, 1024, budgetSettings(21, {})).error, "");
  EXPECT_EQ(checkBudget(21, lang, 1025, budgetSettings(21, {})).error,
            "Error!! Bytes Used for the configuration are more of 1024");
  // With automatic calculation 1439 is the largest size accepted, and 1440 already gives the
  // error.
  EXPECT_EQ(checkBudget(10, lang, 1439, autoCalc).error, "");
  EXPECT_EQ(checkBudget(10, lang, 1440, autoCalc).error,
            "Error!! Bytes Used for the configuration are more of 1440");
  // The configured budget is inclusive too: 100 of 100 is silent, 101 gives a warning and leaves
  // the decision to the caller.
  EXPECT_EQ(checkBudget(10, lang, 100, normal).warning, "");
  EXPECT_EQ(checkBudget(10, lang, 101, normal).warning,
            "Warning!! Bytes Used for the configuration are major of the Bytes set in the Set "
            "Communication Section (100)");
  const BudgetResult s = checkBudget(10, lang, 5000, single); // single slave: no budget warning
  // Joining both texts checks in one step that neither an error nor a warning was set.
  EXPECT_EQ(s.error + s.warning, "");
  const ParGenFile pg = parseParGen("<Par_Gen><PROFINET_AUTO_CALC_BYTE>1</PROFINET_AUTO_CALC_BYTE>"
                                    "<PROFINET_NB_OUT>12</PROFINET_NB_OUT></Par_Gen>");
  EXPECT_TRUE(budgetSettings(10, pg).autoCalc);
  EXPECT_EQ(budgetSettings(10, pg).budget, 12);
  // Without an entry in the file the budget is 1439, the same number that automatic calculation
  // accepts at most.
  EXPECT_EQ(budgetSettings(10, {}).budget, 1439);
}

// ---- SNMP access grid ---------------------------------------------------------------------------

TEST(MBusSnmpAccess, RowsFromTheNetworkAndValuesCopiedBack) {
  TNodo a = node(1, {var(kDim8, "Vol"), var(kDim8, "Off"), var(kDim8, "Flow")}, "heat");
  a.Node_State = a.Ident_Num = true;
  a.Var_List[1].Enable = false;
  a.Var_List[2].Var.Desc = "flow";
  a.IN.OnTimer = true;
  a.IN.Timer = 50;
  TNodo b = node(2, {var(kDim8)});
  b.Enable = false;
  MBusNetwork net;
  // The disabled node comes first on purpose: it yields no rows, and the rows of the other node
  // must still find their way back to index 1.
  net.nodes = {b, a};
  const std::vector<SnmpAccessRow> rows = Populate_SNMP_Table(net);
  ASSERT_EQ(rows.size(), 4u);
  // The variable column holds -1 for the node state and -2 for the identification number; real
  // variables use their index from 0, so the special rows cannot collide with them.
  EXPECT_EQ(rows[0], (SnmpAccessRow{"1", "-1", "heat", "Node State", "", "String", "N", "N", "0",
                                    "3", "heatNodeState", "", ""}));
  EXPECT_EQ(rows[1], (SnmpAccessRow{"1", "-2", "heat", "Identification Number", "", "String", "N",
                                    "Y", "50", "8", "heatIdentNum", "", ""}));
  // The kSa constants count columns from 1, hence the - 1 at each access.
  EXPECT_EQ(rows[2][kSaVarId - 1], "0");
  // Without a description of its own a row gets the node's and the variable's joined, "heat" +
  // "Vol"; a stored one such as "flow" is kept.
  EXPECT_EQ(rows[2][kSaDescription - 1], "heatVol");
  // The index is 2, not 1, because the disabled variable still holds its place in Var_List.
  // Counting only the visible rows would copy values into the wrong variable.
  EXPECT_EQ(rows[3][kSaVarId - 1], "2");
  EXPECT_EQ(rows[3][kSaDescription - 1], "flow");
  EXPECT_EQ(rows[3][kSaBits - 1], "20");

  std::vector<SnmpAccessRow> edited = rows;
  edited[0][kSaCommunity - 1] = "public";
  edited[0][kSaOnChange - 1] = "Y";
  edited[0][kSaIpAddress - 1] = "10.1.1.1";
  // Text that is no number is stored as time 0 instead of failing the copy.
  edited[3][kSaTime - 1] = "abc";
  edited[3][kSaMnemonic - 1] = "mn";
  edited.push_back(edited[3]);
  edited.back()[kSaNodeId - 1] = "9"; // names no node any more
  // Rows are matched by node address and variable index, not by their place in the table, so the
  // extra row for node 9 is skipped.
  Copy_SNMP_Values(edited, net);
  // The generated description is now stored in the network, where the field was empty before.
  EXPECT_EQ(net.nodes[1].NS,
            (SnmpSettings{"public", true, false, 0, "heatNodeState", "10.1.1.1", ""}));
  EXPECT_EQ(net.nodes[1].Var_List[2].Var.Mnemonic, "mn");
  EXPECT_EQ(net.nodes[1].Var_List[2].Var.Timer, 0);
  EXPECT_EQ(net.nodes[1].Var_List[0].Var.Desc, "heatVol");
}

TEST(MBusSnmpAccess, ChecksEveryRowThenTheDescriptions) {
  const LanguageTable lang;
  SnmpAccessRow ok{"0", "0", "n",  "v",   "public",  "String", "N",
                   "N", "0", "20", "abc", "1.2.3.4", ""};
  // Returns a copy of the valid row with one column replaced, so each case differs from it in a
  // known place. The column counts from 1, like the kSa constants.
  auto with = [&ok](int column, const std::string& text) {
    SnmpAccessRow r = ok;
    r[static_cast<std::size_t>(column - 1)] = text;
    return r;
  };
  // 1000000000 is the upper end of the allowed time and must pass; the timer switched on with the
  // time still 0 must not.
  SnmpAccessRow timed = with(kSaOnTimer, "Y");
  timed[kSaTime - 1] = "1000000000";
  const std::string prefix = "Error row 2!! ";
  // The first row is always the valid one, so row errors name row 2. Several cases also repeat its
  // description, and there the row error must win, because descriptions are compared after the row
  // checks.
  struct Case {
    SnmpAccessRow second;
    std::string expected;
  } cases[] = {
      {with(kSaDescription, "xyz"), ""},
      {with(kSaCommunity, "pub lic"), prefix + "Community Name is not correct (allowed characters "
                                               "are \"a\"..\"z\", \"A\"..\"Z\" and \"0\"..\"9\")"},
      {with(kSaOnTimer, "Y"), prefix + "Time must be between 1 and 1000000000 ms"},
      {[&] {
         auto r = timed;
         r[kSaDescription - 1] = "t";
         return r;
       }(),
       ""},
      {with(kSaDescription, "Upper"), prefix + "Description is not correct (allowed characters "
                                               "are \"a\"..\"z\", \"A\"..\"Z\" and \"0\"..\"9\")"},
      {with(kSaIpAddress, ""), ""}, // duplicate description comes after the row checks
      {with(kSaIpAddress, "1.2.3"), ""},
      {ok, "Error!! The Descriptions must be all differents"},
  };
  // Cases 5 and 6 are completed here by index, replacing what the table says about them. A case
  // inserted before them shifts the indexes, and these lines must move along.
  cases[5].second[kSaDescription - 1] = "other";
  cases[5].expected = prefix + "IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)";
  cases[6].second[kSaDescription - 1] = "other";
  cases[6].expected = cases[5].expected;
  for (const Case& c : cases)
    EXPECT_EQ(checkSnmpAccessRows(lang, {ok, c.second}), c.expected);
}

TEST(NextFreePrimaryId, LowestUnusedOf1To250) {
  // Builds a network from pairs of address type and address; type 1 fills the secondary address,
  // anything else the primary one.
  auto net = [](std::vector<std::pair<int, long long>> nodes) {
    MBusNetwork n;
    for (const auto& [type, id] : nodes) {
      TNodo node;
      node.Node_ID_Type = type;
      (type == 1 ? node.Node_ID_Secondary : node.Node_ID_Primary) = id;
      n.nodes.push_back(node);
    }
    return n;
  };
  std::vector<std::pair<int, long long>> all;
  for (long long id = 1; id <= 250; ++id)
    all.push_back({0, id});
  // Leaves out the last entry, so 1 to 249 are used and 250 is the one address left.
  std::vector<std::pair<int, long long>> allButLast(all.begin(), all.end() - 1);
  // When nothing is free the result is 1, the same as for an empty network, so a caller cannot
  // take the result as proof that the address is unused.
  const struct {
    const char* name;
    MBusNetwork network;
    long long expected;
  } cases[] = {
      {"empty", net({}), 1},
      {"address 0 is not offered", net({{0, 0}}), 1},
      {"first used", net({{0, 1}}), 2},
      {"a gap", net({{0, 1}, {0, 2}, {0, 4}}), 3},
      // The add refuses an address another node uses as its secondary one too.
      {"a secondary address", net({{1, 1}}), 2},
      {"the last free", net(allButLast), 250},
      {"none free", net(all), 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(nextFreePrimaryId(c.network), c.expected) << c.name;
}

} // namespace
} // namespace tess::mbus
