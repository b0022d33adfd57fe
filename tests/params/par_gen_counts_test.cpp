#include <gtest/gtest.h>

#include "params/par_gen_counts.h"
#include "support/test_support.h"

namespace tess {
namespace {

std::string rows(int n, const std::string& attributes = "Cob_Id=\"1\"") {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += "<row " + attributes + "/>";
  return out;
}

class PollCounts : public ::testing::Test {
protected:
  test::TempDir dir;
  std::filesystem::path rec = dir.path() / "CAN_Rec_Frames.xml";
  std::filesystem::path send = dir.path() / "CAN_Send_Frames.xml";
  std::filesystem::path access = dir.path() / "ModbusM_SetAccess.xml";
};

TEST_F(PollCounts, CanRowsOfBothFilesInGroupsOfEight) {
  test::writeText(rec, "<PROFINET_to_Receive_CAN><Receive_Frames>" + rows(5) +
                           "</Receive_Frames></PROFINET_to_Receive_CAN><!--SW_VERSION = 1.115-->");
  test::writeText(send, "<PROFINET_to_Send_CAN><Send_Frames>" + rows(4) +
                            "</Send_Frames></PROFINET_to_Send_CAN>");
  EXPECT_EQ(numCanPolls(0, rec, send), 2); // 9 rows
  EXPECT_EQ(numCanPolls(27, rec, send), 0);
  EXPECT_EQ(numCanPolls(0, rec, dir.path() / "missing.xml"), 1);
  EXPECT_EQ(numCanPolls(0, dir.path() / "a.xml", dir.path() / "b.xml"), 0);
}

TEST_F(PollCounts, RowsOutsideTheSectionDoNotCount) {
  test::writeText(rec, "<PROFINET_to_Receive_CAN>" + rows(3) + "<Receive_Frames>" + rows(8) +
                           "</Receive_Frames></PROFINET_to_Receive_CAN>");
  EXPECT_EQ(numCanPolls(0, rec, send), 1);
}

TEST_F(PollCounts, ModbusReadAndWriteRows) {
  test::writeText(access, "<EtherNetIP_to_Modbus><Modbus_Read>" + rows(7, "Slave_ID=\"1\"") +
                              "</Modbus_Read><Modbus_Write>" + rows(5, "Slave_ID=\"1\"") +
                              "</Modbus_Write></EtherNetIP_to_Modbus>");
  EXPECT_EQ(numModbusPolls(4, access), 2); // 12 rows
  EXPECT_EQ(numModbusPolls(2004, access), 2);
  EXPECT_EQ(numModbusPolls(25, access), 0);
  test::writeText(access, "<EtherNetIP_to_Modbus><Modbus_Read>");
  EXPECT_EQ(numModbusPolls(4, access), 0); // unreadable: nothing to count
}

struct MBusCase {
  const char* name;
  const char* nodes; // children of the root
  long long bytes;
};

class MBusBytes : public ::testing::TestWithParam<MBusCase> {};

TEST_P(MBusBytes, CountsThePublishedBytes) {
  test::TempDir dir;
  const auto path = dir.path() / "M_Bus.xml";
  test::writeText(path, std::string("<M-Bus_Network>") + GetParam().nodes + "</M-Bus_Network>");
  EXPECT_EQ(mbusBytesUsed(path), GetParam().bytes);
}

const MBusCase kMBusCases[] = {
    {"OneSixtyFourBitValue",
     "<Nodo><Variabile Fun_Field=\"0\" Enable=\"1\" Type=\"0\" Dim=\"3\"/></Nodo>", 8},
    {"WithScale",
     "<Nodo><Variabile Fun_Field=\"0\" Enable=\"1\" Type=\"0\" Dim=\"3\" Scale=\"1\"/></Nodo>", 9},
    {"NodeStateAndIdentification",
     "<Nodo Enable_Node=\"1\" Node_State=\"1\" Ident_Num=\"1\"><Variabile Fun_Field=\"0\" "
     "Type=\"0\" Enable=\"1\" Dim=\"1\" "
     "Scale=\"1\"/></Nodo>",
     8},
    {"DisabledNodeAndVariable",
     "<Nodo Enable_Node=\"0\" Node_State=\"1\"><Variabile Fun_Field=\"0\" Type=\"0\" Enable=\"1\" "
     "Dim=\"0\"/></Nodo>"
     "<Nodo><Variabile Fun_Field=\"0\" Type=\"0\" Enable=\"0\" Dim=\"3\"/><Variabile "
     "Fun_Field=\"0\" Type=\"0\" Enable=\"1\" Dim=\"0\"/></Nodo>",
     1},
    {"Dimensions",
     "<Nodo><Variabile Fun_Field=\"0\" Type=\"0\" Enable=\"1\" Dim=\"2\"/><Variabile "
     "Fun_Field=\"0\" Type=\"0\" Enable=\"1\" Dim=\"4\"/>"
     "<Variabile Fun_Field=\"0\" Type=\"0\" Enable=\"1\" Dim=\"5\"/><Variabile Fun_Field=\"0\" "
     "Type=\"0\" Enable=\"1\" Dim=\"6\"/>"
     "<Variabile Fun_Field=\"0\" Type=\"0\" Enable=\"1\" Dim=\"7\" Length=\"10\"/><Variabile "
     "Fun_Field=\"0\" Type=\"0\" Enable=\"1\" Dim=\"9\"/></Nodo>",
     4 + 3 + 6 + 4 + 10 + 2},
    {"TimePointByType",
     "<Nodo><Variabile Fun_Field=\"0\" Enable=\"1\" Type=\"20\" Dim=\"2\" TP_Mod_Regs=\"1\"/>"
     "<Variabile Fun_Field=\"0\" Enable=\"1\" Type=\"4\" Dim=\"2\" TP_Mod_Regs=\"1\"/></Nodo>",
     6 + 4},
    // The device takes six bytes for time points only, in "By Position" lists too.
    {"TimePointByPosition",
     "<Nodo Var_List_Type=\"1\"><Variabile Fun_Field=\"0\" Enable=\"1\" Type=\"4\" Dim=\"0\" "
     "TP_Mod_Regs=\"1\"/><Variabile Fun_Field=\"0\" Enable=\"1\" Type=\"20\" Dim=\"0\" "
     "TP_Mod_Regs=\"1\"/></Nodo>",
     1 + 6},
    {"ForcedInteger",
     "<Nodo><Variabile Fun_Field=\"0\" Type=\"0\" Enable=\"1\" Dim=\"3\" "
     "ForceInteger32=\"1\"/></Nodo>",
     4},
    {"NothingEnabledCountsOne",
     "<Nodo><Variabile Fun_Field=\"0\" Type=\"0\" Enable=\"0\" Dim=\"3\"/></Nodo>", 1},
};

INSTANTIATE_TEST_SUITE_P(Network, MBusBytes, ::testing::ValuesIn(kMBusCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MBusBytesFile, MissingOrBrokenFileCountsOne) {
  test::TempDir dir;
  EXPECT_EQ(mbusBytesUsed(dir.path() / "M_Bus.xml"), 1);
  test::writeText(dir.path() / "M_Bus.xml", "<M-Bus_Network><Nodo>");
  EXPECT_EQ(mbusBytesUsed(dir.path() / "M_Bus.xml"), 1);
}

} // namespace
} // namespace tess
