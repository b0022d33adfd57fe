// The update descriptor: header, operation table, kinds, M-Bus and STM32 operations.

#include <gtest/gtest.h>

#include "compiler/compiler.h"
#include "support/test_support.h"
#include "update/updater_plan.h"
#include "update_test_util.h"

namespace tess::test {
namespace {

constexpr UpdateBoxes kAll{true, true, true, true};
constexpr UpdateBoxes kNoFirmware{false, true, true, true};
constexpr UpdateBoxes kNoConfiguration{true, true, false, true};
constexpr UpdateBoxes kNone{false, false, false, false};

struct OperationCase {
  const char* name;
  Variant variant;
  UpdateBoxes boxes;
  int mapType;
  std::vector<std::string> operations; // shortOp of each, in order
  std::vector<std::string> stm32;      // product 12 only
};

class DescriptorOperations : public ::testing::TestWithParam<OperationCase> {};

TEST_P(DescriptorOperations, ListsTheWritesOfTheOperationTableInOrder) {
  if (!defaultProtectionCodes()) GTEST_SKIP() << "the build names its own protection codes";
  const OperationCase& c = GetParam();
  ParsedDescriptor d;
  parseDescriptor(descriptorXml(buildDescriptor(inputsFor(c.variant, c.boxes, c.mapType))), d);
  ASSERT_TRUE(d.root);
  EXPECT_EQ(shortOps(d.root.child("Operations")), c.operations);
  EXPECT_EQ(shortOps(d.root.child("STM32").child("Operations")), c.stm32);
  // What no kind changes.
  for (const pugi::xml_node& ops :
       {d.root.child("Operations"), d.root.child("STM32").child("Operations")})
    for (const pugi::xml_node& op : ops.children("Operation")) {
      EXPECT_EQ(text(op, "Ope_GoToBoot_Before"), "0");
      EXPECT_EQ(text(op, "Ope_GoToApp_Before"), "0");
      EXPECT_EQ(text(op, "Ope_IP_Address"), "");
      EXPECT_EQ(text(op, "Ope_Port"), "2008");
      EXPECT_EQ(text(op, "Ope_Port_Sec"), "2007");
      EXPECT_EQ(text(op, "Ope_Erase_Memory"), "0");
      EXPECT_EQ(text(op, "Ope_Memory_Type"), "0");
      EXPECT_EQ(text(op, "Ope_Write_CSS"), text(op, "Ope_Bank_Type") == "1" ? "1" : "0");
    }
}

const std::string kF0 = "0x100|/M/SimX00.sim|0x8000|1|1|0x78100|";
const std::string kFK0 = "0x101|/M/SimX00_K64.sim|0x8000|1|1|0x7A00|";
const std::vector<std::string> kBanks0 = {
    "0x100|/C/bin/bank1.bin|0x68000|2|1|0x50100|0", "0x101|/C/bin/bank3.bin|0x07000|2|1|0x50100|0",
    "0x100|/C/bin/bank2.bin|0x50000|2|1|0x50100|1", "0x101|/C/bin/bank2.bin|0x80000|2|1|0x50100|1"};

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::string kMBusMain = "0x128, 0x129, 0x154";
const std::string kMBusSecond = "0x12A, 0x155";

INSTANTIATE_TEST_SUITE_P(
    Products, DescriptorOperations,
    ::testing::Values(
        OperationCase{"P0AllBoxes", 0, kAll, 0, plus({kF0 + "0", kFK0 + "0"}, kBanks0), {}},
        // Unchecking Firmware drops the firmware writes and changes nothing of the banks.
        OperationCase{"P0NoFirmware", 0, kNoFirmware, 0, kBanks0, {}},
        // Without banks each firmware write ends its processor's sequence.
        OperationCase{"P0NoConfiguration", 0, kNoConfiguration, 0, {kF0 + "1", kFK0 + "1"}, {}},
        OperationCase{"P0NoBoxes", 0, kNone, 0, {}, {}},
        OperationCase{"P4ReadsOnlyBanksBack",
                      4,
                      {true, false, true, true},
                      0,
                      {"0x110|/M/SimX04.sim|0x8000|1|0|0x78100|0",
                       "0x111|/M/SimX04_K64.sim|0x8000|1|0|0x7A00|0",
                       "0x110|/C/bin/bank.bin|0x68000|2|1|0x50100|1",
                       "0x111|/C/bin/bank1.bin|0x07000|2|1|0x50100|0",
                       "0x111|/C/bin/bank2.bin|0x80000|2|1|0x50100|1"},
                      {}},
        OperationCase{"P2004ReadsOnlyFirmwareBack",
                      2004,
                      {true, true, true, false},
                      0,
                      {"0x19C|/M/SimX91.sim|0x8000|1|1|0x78100|0",
                       "0x19D|/M/SimX04_K64.sim|0x8000|1|1|0x7A00|0",
                       "0x19C|/C/bin/bank.bin|0x68000|2|0|0x50100|1",
                       "0x19D|/C/bin/bank1.bin|0x07000|2|0|0x50100|0",
                       "0x19D|/C/bin/bank2.bin|0x80000|2|0|0x50100|1"},
                      {}},
        OperationCase{"P6",
                      6,
                      kAll,
                      0,
                      {"0x118|/M/SimX06.sim|0x8000|1|1|0x78100|0",
                       "0x119|/M/SimX06_K64.sim|0x8000|1|1|0x7A00|0",
                       "0x118|/C/bin/bank1.bin|0x68000|2|1|0x50100|0",
                       "0x119|/C/bin/bank3.bin|0x07000|2|1|0x50100|0",
                       "0x118|/C/bin/bank2.bin|0x58000|2|1|0x50100|1",
                       "0x119|/C/bin/bank2.bin|0x80000|2|1|0x50100|1"},
                      {}},
        OperationCase{"P8",
                      8,
                      kNoFirmware,
                      0,
                      {"0x120|/C/bin/bank1.bin|0x68000|2|1|0x50100|0",
                       "0x121|/C/bin/bank3.bin|0x07000|2|1|0x50100|0",
                       "0x120|/C/bin/bank2.bin|0x56000|2|1|0x50100|1",
                       "0x121|/C/bin/bank4.bin|0x80000|2|1|0x50100|1"},
                      {}},
        OperationCase{"P9",
                      9,
                      kNoFirmware,
                      0,
                      {"0x124|/C/bin/bank.bin|0x68000|2|1|0x50100|1",
                       "0x125|/C/bin/bank_K64.bin|0x07000|2|1|0x50100|1"},
                      {}},
        OperationCase{"P11",
                      11,
                      kNoFirmware,
                      0,
                      {"0x12C|/C/bin/bank1.bin|0x68000|2|1|0x50100|0",
                       "0x12D|/C/bin/bank3.bin|0x07000|2|1|0x50100|0",
                       "0x12C|/C/bin/bank2.bin|0x58000|2|1|0x50100|1",
                       "0x12D|/C/bin/bank2.bin|0x80000|2|1|0x50100|1"},
                      {}},
        OperationCase{"P12WithStm32",
                      12,
                      kAll,
                      0,
                      {"0x130|/M/SimX12.sim|0x8000|1|1|0x78100|0",
                       "0x131|/M/SimX12_K64.sim|0x8000|1|1|0x7A00|0",
                       "0x130|/C/bin/bank.bin|0x68000|2|1|0x50100|1",
                       "0x131|/C/bin/bank1.bin|0x07000|2|1|0x50100|1"},
                      {"|/M/SimX12_STM32.sim|0x08040000|1|1|0x08020400|0",
                       "|/C/bin/bank1.bin|0x08020800|2|1|0x50100|1"}},
        OperationCase{"P12Stm32FirmwareOnly",
                      12,
                      kNoConfiguration,
                      0,
                      {"0x130|/M/SimX12.sim|0x8000|1|1|0x78100|1",
                       "0x131|/M/SimX12_K64.sim|0x8000|1|1|0x7A00|1"},
                      {"|/M/SimX12_STM32.sim|0x08040000|1|1|0x08020400|1"}},
        OperationCase{"P13",
                      13,
                      kNoFirmware,
                      0,
                      {"0x134|/C/bin/bank.bin|0x68000|2|1|0x50100|1",
                       "0x135|/C/bin/bank1.bin|0x07000|2|1|0x50100|1"},
                      {}},
        OperationCase{"P15",
                      15,
                      kAll,
                      0,
                      {"|/M/SimX15.sim|0x8000|1|1|0x78100|0",
                       "|/C/bin/bank1.bin|0x68000|2|1|0x50100|0",
                       "|/C/bin/bank2.bin|0x50000|2|1|0x50100|1"},
                      {}},
        OperationCase{"P16FixedMap",
                      16,
                      kAll,
                      0,
                      {"|/M/SimX16_FixMap.sim|0x8000|1|1|0x78100|0",
                       "|/C/bin/bank.bin|0x68000|2|1|0x50100|1"},
                      {}},
        OperationCase{
            "P16VariableMap",
            16,
            kAll,
            1,
            {"|/M/SimX16.sim|0x8000|1|1|0x78100|0", "|/C/bin/bank.bin|0x68000|2|1|0x50100|1"},
            {}},
        OperationCase{"P17FixedMap",
                      17,
                      kAll,
                      0,
                      {"0x144|/M/SimX17_FixMap.sim|0x8000|1|1|0x78100|0",
                       "0x145|/M/SimX17_K64.sim|0x8000|1|1|0x7A00|0",
                       "0x144|/C/bin/bank.bin|0x68000|2|1|0x50100|1",
                       "0x145|/C/bin/bank1_K64.bin|0x07000|2|1|0x50100|0",
                       "0x145|/C/bin/bank2_K64.bin|0x80000|2|1|0x50100|1"},
                      {}},
        OperationCase{"P18FixedMap",
                      18,
                      kAll,
                      0,
                      {"0x148|/M/SimX18_FixMap.sim|0x8000|1|1|0x78100|0",
                       "0x149|/M/SimX18_K64.sim|0x8000|1|1|0x7A00|0",
                       "0x148|/C/bin/bank.bin|0x62000|2|1|0x50100|1",
                       "0x149|/C/bin/bank1.bin|0x07000|2|1|0x50100|0",
                       "0x149|/C/bin/bank2.bin|0x80000|2|1|0x50100|1"},
                      {}},
        OperationCase{"P1018UsesTheFilesOf18",
                      1018,
                      kAll,
                      1,
                      {"0x198|/M/SimX18.sim|0x8000|1|1|0x78100|0",
                       "0x199|/M/SimX18_K64.sim|0x8000|1|1|0x7A00|0",
                       "0x198|/C/bin/bank.bin|0x62000|2|1|0x50100|1",
                       "0x199|/C/bin/bank1.bin|0x07000|2|1|0x50100|0",
                       "0x199|/C/bin/bank2.bin|0x80000|2|1|0x50100|1"},
                      {}},
        OperationCase{"P19FixedMap",
                      19,
                      kAll,
                      0,
                      {"|/M/SimX19_FixMap.sim|0x8000|1|1|0x78100|0",
                       "|/C/bin/bank.bin|0x62000|2|1|0x50100|1"},
                      {}},
        OperationCase{
            "P30",
            30,
            kAll,
            1,
            {"|/M/SimX30.sim|0x8000|1|1|0x78100|0", "|/C/bin/bank.bin|0x62000|2|1|0x50100|1"},
            {}},
        OperationCase{"P20", 20, kNoFirmware, 0, {"|/C/bin/bank.bin|0x68000|2|1|0x50100|1"}, {}},
        OperationCase{"P25", 25, kNoFirmware, 0, {"|/C/bin/bank.bin|0x68000|2|1|0x50100|1"}, {}},
        OperationCase{"P26", 26, kNoFirmware, 0, {"|/C/bin/bank.bin|0x68000|2|1|0x50100|1"}, {}},
        OperationCase{"P37", 37, kNoFirmware, 0, {"|/C/bin/bank.bin|0x68000|2|1|0x50100|1"}, {}},
        OperationCase{
            "P27",
            27,
            kNoFirmware,
            0,
            {"|/C/bin/bank1.bin|0x68000|2|1|0x50100|0", "|/C/bin/bank2.bin|0x50000|2|1|0x50100|1"},
            {}},
        OperationCase{
            "P28",
            28,
            kNoFirmware,
            0,
            {"|/C/bin/bank1.bin|0x68000|2|1|0x50100|0", "|/C/bin/bank2.bin|0x58000|2|1|0x50100|1"},
            {}},
        OperationCase{
            "P32",
            32,
            kNoFirmware,
            0,
            {"|/C/bin/bank1.bin|0x68000|2|1|0x50100|0", "|/C/bin/bank2.bin|0x58000|2|1|0x50100|1"},
            {}},
        OperationCase{
            "P33",
            33,
            kNoFirmware,
            0,
            {"|/C/bin/bank1.bin|0x68000|2|1|0x50100|0", "|/C/bin/bank2.bin|0x56000|2|1|0x50100|1"},
            {}},
        OperationCase{
            "P34",
            34,
            kNoFirmware,
            0,
            {"|/C/bin/bank1.bin|0x68000|2|1|0x50100|0", "|/C/bin/bank2.bin|0x50000|2|1|0x50100|1"},
            {}},
        // No main-processor firmware and no main bank: the first bank write is the K64 one.
        OperationCase{"P35",
                      35,
                      kAll,
                      0,
                      {"0x18C|/M/SimX35_K64.sim|0x8000|1|1|0x7A00|0",
                       "0x18C|/C/bin/bank1.bin|0x07000|2|1|0x50100|0",
                       "0x18C|/C/bin/bank2.bin|0x80000|2|1|0x50100|1"},
                      {}},
        // Written as its compile family, that of 9, lays out its banks.
        OperationCase{"P36AsItsFamily",
                      36,
                      kAll,
                      0,
                      {"0x190|/M/SimX36.sim|0x8000|1|1|0x78100|0",
                       "0x191|/M/SimX36_K64.sim|0x8000|1|1|0x7A00|0",
                       "0x190|/C/bin/bank.bin|0x68000|2|1|0x50100|1",
                       "0x191|/C/bin/bank_K64.bin|0x07000|2|1|0x50100|1"},
                      {}},
        OperationCase{"P29",
                      29,
                      kAll,
                      0,
                      {"|/M/SimX29.sim|0x8000|1|1|0x07A00|0",
                       "|/C/bin/bank1.bin|0x07000|2|1|0x07A00|0",
                       "|/C/bin/bank2.bin|0x68800|2|1|0x07A00|1"},
                      {}},
        OperationCase{
            "P31",
            31,
            kAll,
            0,
            {"|/M/SimX31.sim|0x8000|1|1|0x07A00|0", "|/C/bin/bank.bin|0x07000|2|1|0x07A00|1"},
            {}},
        // Both M-Bus products name the codes of both in the same texts.
        OperationCase{"P10MBus",
                      10,
                      kAll,
                      0,
                      {kMBusMain + "|/M/SimX10.sim|0x8000|1|1|0x78100|0",
                       kMBusSecond + "|/M/SimX10_B244.sim|0x8000|1|1|0x78100|0",
                       kMBusMain + "|/C/bin/bank.bin|0x50000|2|1|0x50100|1",
                       kMBusSecond + "|/C/bin/bank1.bin|0x68000|2|1|0x50100|0",
                       kMBusSecond + "|/C/bin/bank2.bin|0x50800|2|1|0x50100|1"},
                      {}},
        OperationCase{"P21MBus",
                      21,
                      kAll,
                      0,
                      {kMBusMain + "|/M/SimX21.sim|0x8000|1|1|0x78100|0",
                       kMBusSecond + "|/M/SimX21_B244.sim|0x8000|1|1|0x78100|0",
                       kMBusMain + "|/C/bin/bank.bin|0x50000|2|1|0x50100|1",
                       kMBusSecond + "|/C/bin/bank1.bin|0x68000|2|1|0x50100|0",
                       kMBusSecond + "|/C/bin/bank2.bin|0x50800|2|1|0x50100|0",
                       "0x155|/C/bin/bank3.bin|0x80000|2|1|0x50100|1"},
                      {}}),
    [](const ::testing::TestParamInfo<OperationCase>& info) { return info.param.name; });

// Every value after the file name, per kind, in document order: Start, Memory_Type, Bank_Type,
// Read_Back, Write_CSS, Address_CSS, Command_CSS, Write_Internal_Data, WID_Address, WID_Command,
// WID_Data, GoToApp_After.
TEST(DescriptorKinds, EachKindCarriesItsOwnValues) {
  struct Case {
    Variant variant;
    const char* section; // "" or "STM32"
    std::size_t index;
    const char* values;
  };
  const Case cases[] = {
      {0, "", 0, "0x8000|0|1|1|1|0x78100|0x0B|0|0x78300|0x0B||0"},                         // F
      {0, "", 1, "0x8000|0|1|1|1|0x7A00|0x02|0|0x78300|0x0B||0"},                          // FK
      {0, "", 2, "0x68000|0|2|1|0|0x50100|0x0B|0|0x78300|0x0B||0"},                        // C
      {0, "", 3, "0x07000|0|2|1|0|0x50100|0x0B|0|0x78300|0x0B||0"},                        // CK
      {0, "", 4, "0x50000|0|2|1|0|0x50100|0x0B|0|0x78300|0x0B||1"},                        // T
      {29, "", 0, "0x8000|0|1|1|1|0x07A00|0x02|0|0x07810|0x02|0x00, 0x00, 0x00, 0x01|0"},  // NF
      {29, "", 1, "0x07000|0|2|1|0|0x07A00|0x02|0|0x07810|0x02|0x00, 0x00, 0x00, 0x01|0"}, // NC
      {10, "", 0, "0x8000|0|1|1|1|0x78100|0x0B|0|0x78200|0x0B||0"},
      {10, "", 1, "0x8000|0|1|1|1|0x78100|0x0B|0|0x78300|0x0B||0"},
      {10, "", 2, "0x50000|0|2|1|0|0x50100|0x0B|0|0x78300|0x0B||1"},
      // The STM32 firmware write has no internal-data elements at all.
      {12, "STM32", 0, "0x08040000|0|1|1|1|0x08020400|0x02|0"},
      {12, "STM32", 1, "0x08020800|0|2|1|0|0x50100|0x0B|0|0x07810|0x02|0x00, 0x00, 0x00, 0x01|1"},
  };
  for (const Case& c : cases) {
    ParsedDescriptor d;
    parseDescriptor(descriptorXml(buildDescriptor(inputsFor(c.variant))), d);
    pugi::xml_node ops = std::string(c.section).empty()
                             ? d.root.child("Operations")
                             : d.root.child(c.section).child("Operations");
    pugi::xml_node op = ops.child("Operation");
    for (std::size_t i = 0; i < c.index; ++i)
      op = op.next_sibling("Operation");
    ASSERT_TRUE(op) << c.variant << " " << c.index;
    EXPECT_EQ(kindValues(op), c.values) << "product " << c.variant << " operation " << c.index;
  }
}

TEST(DescriptorHeader, ElementsComeInOrderWithTheProductsValues) {
  ParsedDescriptor d;
  parseDescriptor(descriptorXml(buildDescriptor(inputsFor(0))), d);
  std::vector<std::string> names;
  for (const pugi::xml_node& c : d.root.children())
    names.push_back(c.name());
  EXPECT_EQ(names,
            (std::vector<std::string>{"Version", "Title", "IP_Address_Dev", "Application_Port",
                                      "Boot_Port", "Boot_Port_Sec", "Address_Protection",
                                      "Address_Protection_Sec", "Protections", "Operations"}));
  EXPECT_EQ(text(d.root, "Version"), "1000");
  EXPECT_EQ(text(d.root, "Title"), std::string(build::kVendorName) + " - SWX00 Ethernet Update");
  EXPECT_EQ(text(d.root, "IP_Address_Dev"), "192.168.0.5");
  EXPECT_EQ(text(d.root, "Application_Port"), "5000");
  EXPECT_EQ(text(d.root, "Boot_Port"), "2008");
  EXPECT_EQ(text(d.root, "Boot_Port_Sec"), "2007");
  EXPECT_EQ(text(d.root, "Address_Protection"), "0x78000");
  EXPECT_EQ(text(d.root, "Address_Protection_Sec"), "0x07800");
  std::vector<std::string> opNames;
  for (const pugi::xml_node& c : d.root.child("Operations").child("Operation").children())
    opNames.push_back(c.name());
  EXPECT_EQ(opNames, (std::vector<std::string>{"Ope_Protection_Enabled",
                                               "Ope_GoToBoot_Before",
                                               "Ope_GoToApp_Before",
                                               "Ope_IP_Address",
                                               "Ope_Port",
                                               "Ope_Port_Sec",
                                               "Ope_Erase_Memory",
                                               "Ope_FileName",
                                               "Ope_Start_Address",
                                               "Ope_Memory_Type",
                                               "Ope_Bank_Type",
                                               "Ope_Read_Back",
                                               "Ope_Write_CSS",
                                               "Ope_Address_CSS",
                                               "Ope_Command_CSS",
                                               "Ope_Write_Internal_Data",
                                               "Ope_WID_Address",
                                               "Ope_WID_Command",
                                               "Ope_WID_Data",
                                               "Ope_GoToApp_After"}));
}

TEST(DescriptorHeader, PortsProtectionsAndTitlesDifferByProduct) {
  struct Case {
    Variant variant;
    const char* port;
    const char* protection;
    const char* protectionSec; // "" = element absent
    std::size_t codes;
    std::string title;
  };
  const std::string vendor = build::kVendorName;
  const Case cases[] = {
      {8, "10000", "0x78000", "0x07800", 2, vendor + " - SWX08 Ethernet Update"},
      {10, "10000", "0x78000", "", 3, vendor + " - SWX10 Ethernet Update"},
      {15, "10000", "0x78000", "", 1, vendor + " - SWX15 Ethernet Update"},
      {21, "10000", "0x78000", "", 2, vendor + " - SWX21 Ethernet Update"},
      {29, "5000", "0x07800", "", 1, vendor + " - SWX29 Ethernet Update"},
      {31, "5000", "0x07800", "", 1, vendor + " - SWX31 Ethernet Update"},
      {35, "10000", "0x78000", "0x07800", 1, vendor + " - SWX35 Ethernet Update"},
      {1018, "10000", "0x78000", "0x07800", 2,
       std::string(build::kOemAFirm) + " - " + build::kOemAModel + " Ethernet Update"},
      {2004, "5000", "0x78000", "0x07800", 2,
       std::string(build::kOemBFirm) + " - " + build::kOemBModel + " Ethernet Update"},
  };
  for (const Case& c : cases) {
    ParsedDescriptor d;
    parseDescriptor(descriptorXml(buildDescriptor(inputsFor(c.variant))), d);
    EXPECT_EQ(text(d.root, "Application_Port"), c.port) << c.variant;
    EXPECT_EQ(text(d.root, "Address_Protection"), c.protection) << c.variant;
    EXPECT_EQ(text(d.root, "Address_Protection_Sec"), c.protectionSec) << c.variant;
    EXPECT_EQ(static_cast<bool>(d.root.child("Address_Protection_Sec")),
              std::string(c.protectionSec) != "")
        << c.variant;
    std::vector<std::string> codes;
    for (const pugi::xml_node& p : d.root.child("Protections").children("Protection"))
      codes.push_back(p.text().get());
    EXPECT_EQ(codes, protectionCodes(c.variant)) << c.variant;
    EXPECT_EQ(codes.size(), c.codes) << c.variant;
    EXPECT_EQ(text(d.root, "Title"), c.title);
  }
}

TEST(DescriptorHeader, DefaultProtectionCodesFollowTheBase) {
  if (!defaultProtectionCodes()) GTEST_SKIP() << "the build names its own protection codes";
  EXPECT_EQ(protectionCodes(0), (std::vector<std::string>{"0x100", "0x101"}));
  EXPECT_EQ(protectionCodes(10), (std::vector<std::string>{"0x128", "0x129", "0x12A"}));
  EXPECT_EQ(protectionCodes(2004), (std::vector<std::string>{"0x19C", "0x19D"}));
  EXPECT_TRUE(protectionCodes(1).empty());
}

TEST(DescriptorHeader, EveryProtectionCodeIsHexWithTwoOrThreeUpperCaseDigits) {
  for (const VariantInfo& info : allVariants())
    for (const std::string& code : protectionCodes(info.variant)) {
      ASSERT_GE(code.size(), 4u) << code;
      EXPECT_LE(code.size(), 5u) << code;
      EXPECT_EQ(code.substr(0, 2), "0x");
      EXPECT_EQ(code.find_first_not_of("0123456789ABCDEF", 2), std::string::npos) << code;
    }
}

TEST(DescriptorEdgeCases, AllBoxesOffLeavesEmptyOperationsAndProduct12KeepsItsStm32Element) {
  for (const Variant v : {0, 12, 29}) {
    const std::string xml = descriptorXml(buildDescriptor(inputsFor(v, kNone)));
    ParsedDescriptor d;
    parseDescriptor(xml, d);
    ASSERT_TRUE(d.root.child("Operations")) << v;
    EXPECT_FALSE(d.root.child("Operations").first_child()) << v;
    EXPECT_EQ(static_cast<bool>(d.root.child("STM32")), v == 12);
  }
  ParsedDescriptor d;
  parseDescriptor(descriptorXml(buildDescriptor(inputsFor(12, kNone))), d);
  EXPECT_EQ(text(d.root.child("STM32"), "Address_Protection"), "0x08020000");
  EXPECT_TRUE(d.root.child("STM32").child("Operations"));
  EXPECT_FALSE(d.root.child("STM32").child("Operations").first_child());
}

// The descriptor names only banks that the compile of the product writes.
TEST(DescriptorEdgeCases, EveryBankNamedIsWrittenByTheProductsCompile) {
  TempDir dir;
  for (const VariantInfo& info : allVariants()) {
    const Variant v = info.variant;
    const CompileResult compiled = compileConfiguration(v, dir.path());
    ASSERT_TRUE(compiled.ok()) << v << ": " << compiled.error;
    UpdateInputs in = inputsFor(v, kNoFirmware);
    in.configFolder = dir.path();
    for (const UpdateFile& f : updateFiles(in)) {
      bool written = false;
      for (const BankImage& bank : compiled.output.banks)
        written = written || (dir.path() / "bin" / bank.file) == f.path;
      EXPECT_TRUE(written) << "product " << v << " names " << f.path
                           << " which it does not compile";
    }
  }
}

} // namespace
} // namespace tess::test
