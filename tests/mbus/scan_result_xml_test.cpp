#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "mbus/mbus_decoder.h"
#include "mbus/mbus_network.h"
#include "mbus/scan_progress.h"
#include "mbus/scan_result_xml.h"
#include "support/test_support.h"
#include "telegram_builder.h"

namespace tess::mbus {
namespace {

TSlave_MBus scannedMeter() {
  const DecodedTelegram t = decodeTelegram(test::buildTelegram({
      0x12, 0x5B, 0x10, 0x00,                               // maximum, 16 bit, flow temperature
      0x0D, 0xFD, 0x0C, 0x05, 0x45, 0x44, 0x43, 0x42, 0x41, // 5 ASCII characters
      0x0C, 0x13, 0x78, 0x56, 0x34, 0x12,                   // 8 digit BCD volume
      0x02, 0xFC, 0x03, 0x48, 0x52, 0x25, 0x74, 0x22, 0x15, // plain-text unit "%RH"
  }));
  TSlave_MBus m = slaveFromTelegram(t);
  m.List_Var = t.records;
  return m;
}

TEST(SaveXmlConfWired, WritesNodesAndVariablesWithRegisterCounter) {
  tess::test::TempDir dir;
  const auto file = dir.path() / "M_Bus.xml";
  std::vector<TSlave_MBus> slaves{scannedMeter()};
  slaves[0].List_Var[1].Enable = false;
  SaveConfOptions o;
  o.nodeIdType = 1;
  o.sendSndNke = true;
  o.cutAfter = 3;
  o.bcdToInt = true;
  std::string error;
  ASSERT_TRUE(Save_XML_Conf_Wired(slaves, o, file, error)) << error;

  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(file.c_str()));
  const auto node = doc.child("M-Bus_Network").child("Nodo");
  EXPECT_STREQ(node.attribute("Enable_Node").value(), "1");
  EXPECT_STREQ(node.attribute("ID_Primary").value(), "1");
  EXPECT_STREQ(node.attribute("ID_Secondary").value(), "12345678");
  EXPECT_STREQ(node.attribute("Node_ID_Type").value(), "1");
  EXPECT_STREQ(node.attribute("Descrizione").value(), "ABB");
  EXPECT_STREQ(node.attribute("Send_SND_NKE").value(), "1");
  EXPECT_STREQ(node.attribute("Reset_App").value(), "0");
  // The file keeps the editor's list index: 3 telegrams are stored as 2 (shown as 3, read 2 + 1).
  EXPECT_STREQ(node.attribute("Cut_After").value(), "2");

  struct Expected {
    const char *enable, *position, *desc, *type, *vifAscii, *funField, *length, *modReg, *dim, *bcd;
  };
  const Expected expected[] = {
      {"1", "1", "Flow Temperature \u00B0C (U0S0T0)", "12", "", "2", "0", "1", "1", "0"},
      {"0", "2", "Model / Version (U0S0T0)", "19", "", "0", "5", "2", "7", "0"},
      {"1", "3", "Volume m3 (U0S0T0)", "2", "", "0", "0", "5", "2", "1"},
      {"1", "4", "%RH - Moltiplicative Correction Factor: 10^(-2) (U0S0T0)", "21", "%RH", "0", "0",
       "7", "1", "0"},
  };
  auto var = node.child("Variabile");
  for (const Expected& e : expected) {
    ASSERT_TRUE(var);
    EXPECT_STREQ(var.attribute("Enable").value(), e.enable);
    EXPECT_STREQ(var.attribute("Position").value(), e.position);
    EXPECT_STREQ(var.attribute("Desc").value(), e.desc);
    EXPECT_STREQ(var.attribute("Type").value(), e.type);
    EXPECT_STREQ(var.attribute("VIF_ASCII").value(), e.vifAscii);
    EXPECT_STREQ(var.attribute("Fun_Field").value(), e.funField);
    EXPECT_STREQ(var.attribute("Length").value(), e.length);
    EXPECT_STREQ(var.attribute("ModReg").value(), e.modReg);
    EXPECT_STREQ(var.attribute("Dim").value(), e.dim);
    EXPECT_STREQ(var.attribute("BCDtoINT").value(), e.bcd);
    EXPECT_STREQ(var.attribute("ModScale").value(), "0");
    EXPECT_STREQ(var.attribute("SWAP").value(), "0");
    var = var.next_sibling("Variabile");
  }
  EXPECT_FALSE(var);
}

TEST(SaveXmlConfWired, AppendAddsAfterTheExistingNodesAndNothingIsWrittenWithoutMeters) {
  tess::test::TempDir dir;
  const auto file = dir.path() / "M_Bus.xml";
  std::string error;
  ASSERT_TRUE(Save_XML_Conf_Wired({}, SaveConfOptions{}, file, error));
  EXPECT_FALSE(std::filesystem::exists(file));

  std::vector<TSlave_MBus> first{scannedMeter()};
  std::vector<TSlave_MBus> second{scannedMeter()};
  second[0].Primary_Addresss = 9;
  ASSERT_TRUE(Save_XML_Conf_Wired(first, SaveConfOptions{}, file, error));
  SaveConfOptions append;
  append.append = true;
  ASSERT_TRUE(Save_XML_Conf_Wired(second, append, file, error)) << error;
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(file.c_str()));
  std::vector<std::string> primaries;
  for (auto n : doc.child("M-Bus_Network").children("Nodo"))
    primaries.push_back(n.attribute("ID_Primary").value());
  EXPECT_EQ(primaries, (std::vector<std::string>{"1", "9"}));

  tess::test::writeText(file, "<M-Bus_Network><Nodo");
  EXPECT_FALSE(Save_XML_Conf_Wired(second, append, file, error));
  EXPECT_EQ(tess::test::readText(file), "<M-Bus_Network><Nodo"); // a broken file is left alone
}

TEST(SaveXmlConfWired, UntickedMeterIsSavedDisabledAndCutAfterKeepsItsMeaning) {
  tess::test::TempDir dir;
  const auto file = dir.path() / "M_Bus.xml";
  std::vector<TSlave_MBus> slaves{scannedMeter(), scannedMeter(), scannedMeter()};
  slaves[1].Enable = false;
  std::string error;
  for (const auto& [cutAfter, stored] : {std::pair{1, "0"}, {250, "249"}, {3, "2"}}) {
    SaveConfOptions o;
    o.cutAfter = cutAfter;
    ASSERT_TRUE(Save_XML_Conf_Wired(slaves, o, file, error)) << error;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.c_str()));
    std::vector<std::string> enabled;
    for (auto n : doc.child("M-Bus_Network").children("Nodo")) {
      enabled.push_back(n.attribute("Enable_Node").value());
      EXPECT_STREQ(n.attribute("Cut_After").value(), stored) << cutAfter;
    }
    EXPECT_EQ(enabled, (std::vector<std::string>{"1", "0", "1"}));
  }
}

TEST(SaveXmlConfWired, RegisterCountsRoundHalfToEven) {
  TVariable_MBus v;
  v.dimension = 13;
  const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 3}, {6, 4}};
  for (const auto& [bytes, registers] : cases) {
    v.nbyte = bytes;
    EXPECT_EQ(registerCount(v), registers) << bytes;
  }
}

// A record starts ticked only with a type of the editor's list and a data field that has a
// dimension; the bounds of both lists at both ends.
TEST(SaveXmlConfWired, RecordsTheNetworkCannotHoldStartUnticked) {
  const int types = static_cast<int>(typeOfDataList().size());
  const struct {
    int type, dataField;
    bool ticked;
  } cases[] = {
      {-1, 4, false}, // manufacturer data, unknown type
      {0, 4, true},   {types - 1, 4, true}, {types, 4, false}, {0, 0, false}, // no data
      {0, 1, true},   {0, 7, true},         {0, 8, false},  // selection for readout
      {0, 9, true},   {0, 14, true},        {0, 15, false}, // special functions
  };
  for (const auto& c : cases) {
    TVariable_MBus v;
    v.type_data = c.type;
    v.dimension = c.dataField;
    EXPECT_EQ(tickedByDefault(v), c.ticked) << c.type << "/" << c.dataField;
  }
  std::vector<TSlave_MBus> slaves(1);
  slaves[0].Enable = false;
  slaves[0].List_Var.resize(2);
  slaves[0].List_Var[0].type_data = 0;
  slaves[0].List_Var[0].dimension = 4;
  slaves[0].List_Var[1].type_data = -1;
  slaves[0].List_Var[1].dimension = 15;
  slaves[0].List_Var[1].Enable = true;
  applyDefaultTicks(slaves);
  EXPECT_TRUE(slaves[0].Enable);
  EXPECT_TRUE(slaves[0].List_Var[0].Enable);
  EXPECT_FALSE(slaves[0].List_Var[1].Enable);
}

TEST(ScanProgress, LineNamesTheTryTheMetersAndTheTime) {
  ScanPosition primary;
  primary.address = 17;
  primary.found = 2;
  EXPECT_EQ(scanProgressText(primary, 12999), "Address 17 of 250 - meters found: 2 - time 0:12");
  ScanPosition secondary;
  secondary.kind = 2;
  secondary.depth = 3;
  secondary.mask = "12FFFFFF";
  EXPECT_EQ(scanProgressText(secondary, 65000),
            "Secondary search depth 3 of 8 (mask 12FFFFFF) - meters found: 0 - time 1:05");
  ScanPosition before;
  before.address = -1;
  EXPECT_EQ(scanProgressText(before, 1500), "Preparing the scan - meters found: 0 - time 0:01");
  before.kind = 2;
  before.depth = 0;
  EXPECT_EQ(scanProgressText(before, 0), "Preparing the scan - meters found: 0 - time 0:00");
  const struct {
    std::int64_t ms;
    const char* text;
  } times[] = {{-5, "0:00"},       {0, "0:00"},          {59999, "0:59"},       {60000, "1:00"},
               {3599999, "59:59"}, {3600000, "1:00:00"}, {36061000, "10:01:01"}};
  for (const auto& t : times)
    EXPECT_EQ(elapsedText(t.ms), t.text) << t.ms;
}

} // namespace
} // namespace tess::mbus
