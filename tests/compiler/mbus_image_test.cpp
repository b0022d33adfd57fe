// The M-Bus images: hand-worked bytes of a small network in variants 10 and 21, both SNMP maps.

#include <gtest/gtest.h>

#include "compiler/compiler_test_util.h"
#include "compiler/configuration_check.h"
#include "compiler/explain.h"
#include "mbus/mbus_network.h"

namespace tess::test {
namespace {

using B = std::vector<std::uint8_t>;

// One polled node (secondary address 12345678, node state, identification number) with one
// enabled "kWh" variable and one disabled; a second node is disabled.
const char* kNetwork =
    "<M-Bus_Network>"
    "<Nodo Enable_Node=\"1\" ID_Primary=\"5\" ID_Secondary=\"12345678\" Descrizione=\"heat\" "
    "Send_SND_NKE=\"1\" Reset_App=\"0\" Node_State=\"1\" Ident_Num=\"1\" BCDtoINT_IN=\"0\" "
    "Swap_IN=\"0\" Node_ID_Type=\"1\" Var_List_Type=\"0\" Cut_After=\"2\" "
    "NS_Community_Name=\"public\" NS_OnTimer=\"1\" NS_Timer=\"500\" NS_Desc=\"ns\" "
    "NS_IP_Add=\"10.1.2.3\">"
    "<Variabile Enable=\"1\" Desc=\"energy\" Type=\"21\" Fun_Field=\"1\" Dim=\"2\" Unit=\"5\" "
    "Scale=\"1\" StoNumber=\"3\" Tariff=\"4\" VIFE=\"6\" BCDtoINT=\"1\" SWAP=\"0\" "
    "VIF_ASCII=\"kWh\" "
    "Length=\"0\" TP_Mod_Regs=\"0\" ForceInteger32=\"0\" Position=\"7\" Post_Operation=\"2\"/>"
    "<Variabile Enable=\"0\" Desc=\"off\" Type=\"0\" Fun_Field=\"0\" Dim=\"1\"/>"
    "</Nodo>"
    "<Nodo Enable_Node=\"0\" ID_Primary=\"6\"><Variabile Enable=\"1\" Type=\"0\" Fun_Field=\"0\" "
    "Dim=\"0\"/></Nodo>"
    "</M-Bus_Network>";

// The node entry at 9 and the variable entry at 32 of an image built for offset 1.
B expectedEntries(bool snmp, bool fixedMap) {
  // Positions follow from what lies before them. In the variable map the identification number
  // starts at 1 and takes four bytes, so the value starts at 5 and, with the four bytes of Dim 2,
  // ends at 9. In the fixed map the value starts at 11 and its object takes twenty bytes, ending
  // at 31.
  const std::uint8_t identPos = fixedMap ? 3 : 1;
  const std::uint8_t valuePos = fixedMap ? 11 : 5;
  const std::uint8_t afterPos = fixedMap ? 31 : 9;
  // The text follows the entries: 9 header bytes, 23 for the one enabled node and 26 for its one
  // enabled variable give 58. With SNMP the variable entry has one byte more, Post_Operation,
  // which gives 59. The disabled node and variable take no room.
  const std::uint8_t textAt = snmp ? 59 : 58;
  B b = {// node entry
         1, 0x00, 0xBC, 0x61, 0x4E, 1, 0, 32, 0, 0, 0, 1, 0, 1, 0, 0, 1, identPos, 0, 0, 0, 0, 3,
         // variable entry
         21, 2, 4, valuePos, 0, static_cast<std::uint8_t>(snmp ? 0 : 1), afterPos, 0, 5, 3, 0, 0, 0,
         4, 0, 0, 0, 6, static_cast<std::uint8_t>(fixedMap ? 0 : 1), 0, 3, textAt, 0, 0, 0, 7};
  if (snmp) b.push_back(2); // Post_Operation
  return b;
}

// The 26 bytes of the parameter section with default settings. outSize is stored low byte first at
// 15 and 16, so 1439 (0x059F) becomes 0x9F, 0x05. Tests that change a setting patch single bytes
// by index, so the order and length of this list must stay as they are.
B expectedParams(std::uint16_t outSize) {
  return {192,
          168,
          0,
          5,
          255,
          255,
          255,
          0,
          192,
          168,
          0,
          1,
          0,
          0x94,
          0x88,
          static_cast<std::uint8_t>(outSize & 0xFF),
          static_cast<std::uint8_t>(outSize >> 8),
          0,
          2,
          100,
          0,
          0,
          0,
          1,
          0,
          0};
}

// Copies n bytes from at on and checks no bounds: at + n must not exceed the size of b, so check
// the size of a bank before slicing it.
B slice(const B& b, std::size_t at, std::size_t n) {
  return {b.begin() + static_cast<std::ptrdiff_t>(at),
          b.begin() + static_cast<std::ptrdiff_t>(at + n)};
}

// Checks a whole image that starts at base in bank: a 9-byte header, the entries, the unit text
// and the parameter section. The ASSERT leaves only this function, so the calling test goes on
// after a wrong size.
void checkNetwork(const B& bank, std::size_t base, bool snmp, bool fixedMap) {
  const std::size_t varEntry = snmp ? 27 : 26;
  // Without SNMP the text starts at 32 + 26 = 58, the parameters at 61, and the image is 87 bytes
  // long; with SNMP each of these is one more.
  const std::size_t text = 32 + varEntry, params = text + 3;
  ASSERT_EQ(bank.size(), base + params + 26);
  EXPECT_EQ(bank[base], 0xC0);
  EXPECT_EQ(le(bank, base + 1, 4), base + 9);
  EXPECT_EQ(le(bank, base + 5, 4), base + params);
  B entries = expectedEntries(snmp, fixedMap);
  // Offsets inside the entries count from the buffer's start.
  entries[7] = static_cast<std::uint8_t>((base + 32) & 0xFF);
  // The expected entries are written for base 0, so both embedded offsets are rebuilt here. For
  // base 2048 the first variable lies at 2080, which is 0x0820 and is stored as 0x20, 0x08.
  entries[8] = static_cast<std::uint8_t>((base + 32) >> 8);
  // 23 skips the node entry, and 21 is the place of the text offset inside the variable entry.
  entries[23 + 21] = static_cast<std::uint8_t>((base + text) & 0xFF);
  entries[23 + 22] = static_cast<std::uint8_t>((base + text) >> 8);
  EXPECT_EQ(slice(bank, base + 9, entries.size()), entries);
  // The unit text is stored back to front: "kWh" in the file becomes "hWk" in the image.
  EXPECT_EQ(slice(bank, base + text, 3), (B{'h', 'W', 'k'}));
  EXPECT_EQ(slice(bank, base + params, 26), expectedParams(snmp ? 1024 : 1439));
}

// bank2.bin holds the bare network image, while bank.bin holds a 2048-byte parameter block with
// the same image behind it, so the one network is checked at both bases.
TEST(MBusImages, Variant10NetworkAtBothOffsetsAndParameterBlocks) {
  TempDir dir;
  writeText(dir.path() / "M_Bus.xml", kNetwork);
  const CompileOutput out = compileAndWrite(10, dir.path());
  const B bank = readBytes(dir.path() / "bin" / "bank.bin");
  const B bank2 = readBytes(dir.path() / "bin" / "bank2.bin");
  checkNetwork(bank2, 0, false, false);
  checkNetwork(bank, 2048, false, false);
  // Apart from the offsets, the two images are the same bytes.
  B moved(bank.begin() + 2048, bank.end());
  // Guards the loop below, which indexes bank2 with positions taken from moved.
  ASSERT_EQ(moved.size(), bank2.size());
  // 2048 is 0x800: each offset differs in its second byte only (header words at 1 and 5, the
  // node's first-variable offset at 16, the variable's text offset at 53).
  std::vector<std::size_t> differing;
  for (std::size_t i = 0; i < moved.size(); ++i)
    if (moved[i] != bank2[i]) differing.push_back(i);
  EXPECT_EQ(differing, (std::vector<std::size_t>{2, 6, 17, 54}));

  // TMBusParams: reset values overwritten by the meter line and the network settings.
  EXPECT_EQ(le(bank, 0, 4), 125000u);
  EXPECT_EQ(le(bank, 12, 4), 300u);
  EXPECT_EQ(le(bank, 16, 2), 8u);
  EXPECT_EQ(le(bank, 18, 2), 3u);
  EXPECT_EQ(slice(bank, 40, 12), (B{192, 168, 0, 5, 255, 255, 255, 0, 255, 255, 255, 255}));
  EXPECT_EQ(le(bank, 52, 2), 10000u);
  EXPECT_EQ(le(bank, 54, 2), 34964u);
  EXPECT_EQ(le(bank, 56, 2), 34964u);
  EXPECT_EQ(le(bank, 58, 2), 0xC0u);
  EXPECT_EQ(le(bank, 60, 4), 300u);
  EXPECT_EQ(le(bank, 64, 2), 8u);
  EXPECT_EQ(le(bank, 66, 2), 3u);
  EXPECT_EQ(slice(bank, 80, 12), (B{'d', 'e', 'v', 'i', 'c', 'e', 'n', 'a', 'm', 'e', '1', 0}));
  EXPECT_EQ(bank[96], 0xC0);
  EXPECT_EQ(le(bank, 116, 4), 4u);
  EXPECT_EQ(le(bank, 120, 4), 1439u);
  // The last four bytes of the 2048-byte block hold the plain sum of the 2044 bytes before them.
  // At most 2044 * 255 = 521220, it cannot overflow 32 bits. A change to any byte of the block
  // changes this word too.
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < 2044; ++i)
    sum += bank[i];
  EXPECT_EQ(le(bank, 2044, 4), sum);

  const B aux = readBytes(dir.path() / "bin" / "bank1.bin");
  ASSERT_EQ(aux.size(), 2048u);
  EXPECT_EQ(le(aux, 0, 4), 250000u);
  EXPECT_EQ(le(aux, 4, 4), 250000u);
  EXPECT_EQ(le(aux, 8, 4), 9600u);
  EXPECT_EQ(slice(aux, 40, 12), (B{192, 168, 0, 5, 255, 255, 255, 0, 255, 255, 255, 255}));
  EXPECT_EQ(le(aux, 54, 2), 502u);
  EXPECT_EQ(aux[59], 0xC0);
  EXPECT_EQ(slice(aux, 72, 4), (B{192, 168, 0, 10}));
  EXPECT_EQ(slice(aux, 344, 4), (B{'d', 'e', 'v', 'i'}));
  EXPECT_EQ(le(aux, 360, 4), 4u);
  EXPECT_EQ(le(aux, 364, 4), 1439u);
  EXPECT_EQ(le(aux, 508, 4), 300u);
  EXPECT_EQ(aux[523], 3);
  EXPECT_EQ((B{aux[526], aux[529], aux[532], aux[535], aux[570], aux[590]}),
            (B{1, 1, 8, 8, 0xBF, 1}));
  EXPECT_EQ(le(aux, 596, 4), 0x68800u);
  EXPECT_EQ(le(aux, 600, 4), 120000u);
  EXPECT_EQ(le(aux, 760, 4), 0u); // trap fields are variant 21's
  EXPECT_TRUE(readBytes(dir.path() / "bin" / "bank3.bin").empty());
  EXPECT_TRUE(out.remarks.empty());
}

// The setting is written with blanks and in mixed case, yet the entries expected are those of the
// variable map, so reading it must ignore both.
TEST(MBusImages, Variant21VariableMapKeepsTheConversionsAndReadsSnmpTrapFile) {
  TempDir dir;
  writeText(dir.path() / "M_Bus.xml", kNetwork);
  writeText(dir.path() / "ParGen.xml", parGenXml({{"SNMP_MAP", " Variable "},
                                                  {"PROFINET_NB_OUT", "5"},
                                                  {"Meter_Baud", "5"},
                                                  {"Meter_Par", "0"},
                                                  {"SNMP_AUX_INT_DIM", "2"},
                                                  {"PROFINET_EN_GAT", "1"}}));
  compileAndWrite(21, dir.path());
  const B bank2 = readBytes(dir.path() / "bin" / "bank2.bin");
  ASSERT_EQ(bank2.size(), 59u + 3u + 26u);
  // Needs no patching as in checkNetwork: the image starts at 0 in bank2.bin, where the offsets
  // written in expectedEntries already hold.
  B entries = expectedEntries(true, false);
  EXPECT_EQ(slice(bank2, 9, entries.size()), entries);
  // Starts from the default section and changes just the bytes that the settings above touch, so
  // the comparison also shows that the others stay as they were.
  B params = expectedParams(1024);
  params[12] = 1; // gateway enabled
  params[17] = 5; // baud code
  params[18] = 0; // parity code
  EXPECT_EQ(slice(bank2, 62, 26), params);
  const B bank = readBytes(dir.path() / "bin" / "bank.bin");
  // The image keeps the codes, but this block holds what they stand for: baud code 5 becomes 9600,
  // where the default code 0 gives 300. Parity code 0 stays 0, where the default 2 gives 3.
  EXPECT_EQ(le(bank, 12, 4), 9600u);
  EXPECT_EQ(le(bank, 18, 2), 0u);
  EXPECT_EQ(le(bank, 58, 2), 0xE0u);
  EXPECT_EQ(bank[96], 0xE0);
  // With PROFINET_EN_GAT on, the gateway address stands here; in the variant 10 test, which leaves
  // the setting alone, these four bytes are all 255.
  EXPECT_EQ(slice(bank, 48, 4), (B{192, 168, 0, 1}));
  EXPECT_EQ(le(bank, 324, 4), 8u);
  const B aux = readBytes(dir.path() / "bin" / "bank1.bin");
  EXPECT_EQ(le(aux, 768, 4), 0x80000u);
  EXPECT_EQ(le(aux, 772, 4), 0x80000u);
  EXPECT_EQ(aux[876], 1);
  // The folder holds no trap file, and the bank still has its full size of 24576 bytes. With the
  // fixed map the bank is only as long as its entries.
  EXPECT_EQ(readBytes(dir.path() / "bin" / "bank3.bin").size(), 24576u);
}

// No ParGen.xml is written, so the fixed map is what variant 21 uses by default.
TEST(MBusImages, Variant21FixedMapLaysOutTwentyByteObjectsAndItsTrapTable) {
  TempDir dir;
  writeText(dir.path() / "M_Bus.xml", kNetwork);
  compileAndWrite(21, dir.path());
  const B bank2 = readBytes(dir.path() / "bin" / "bank2.bin");
  // The same size as with the variable map: the map changes positions and conversions inside the
  // entries, not their length.
  ASSERT_EQ(bank2.size(), 59u + 3u + 26u);
  EXPECT_EQ(slice(bank2, 9, expectedEntries(true, true).size()), expectedEntries(true, true));
  const B traps = readBytes(dir.path() / "bin" / "bank3.bin");
  // Three entries of 48 bytes: the node state, the identification number and the one enabled
  // variable. The disabled node and variable add none.
  ASSERT_EQ(traps.size(), 3u * 48u);
  B nodeState(48, 0);
  nodeState[4] = 24;
  nodeState[7] = 0x04;
  nodeState[8] = 0xF4;
  nodeState[9] = 0x01;
  for (std::size_t i = 0; i < 6; ++i)
    nodeState[12 + i] = static_cast<std::uint8_t>("public"[i]);
  nodeState[28] = 'n';
  nodeState[29] = 's';
  nodeState[44] = 3;
  nodeState[45] = 2;
  nodeState[46] = 1;
  nodeState[47] = 10;
  EXPECT_EQ(slice(traps, 0, 48), nodeState);
  // Each entry starts with the position of its value and has the length in bits at byte 4. The
  // identification number runs from 3 to 11, so 8 bytes or 64 bits, and the variable from 11 to
  // 31, so 20 bytes or 160 bits. The node state above fits too: 0 to 3 is 24 bits.
  EXPECT_EQ(le(traps, 48, 2), 3u);
  EXPECT_EQ(le(traps, 52, 2), 64u);
  EXPECT_EQ(le(traps, 96, 2), 11u);
  EXPECT_EQ(le(traps, 100, 2), 160u);
  const B aux = readBytes(dir.path() / "bin" / "bank1.bin");
  EXPECT_EQ(le(aux, 760, 4), 3u);
  EXPECT_EQ(le(aux, 764, 4), 0u);
  EXPECT_EQ(le(aux, 768, 4), 0u);
  EXPECT_EQ(aux[876], 0);
}

// Neither node has an Enable_Node attribute, and both still get an entry, so a missing one counts
// as enabled. Both variables must read position 4 instead of the second following the first.
TEST(MBusImages, WorkingModeOnePutsEveryNodeAtPositionFour) {
  TempDir dir;
  writeText(
      dir.path() / "M_Bus.xml",
      "<M-Bus_Network>"
      "<Nodo ID_Primary=\"1\"><Variabile Enable=\"1\" Type=\"0\" Fun_Field=\"0\" Dim=\"1\"/></Nodo>"
      "<Nodo ID_Primary=\"2\"><Variabile Enable=\"1\" Type=\"0\" Fun_Field=\"0\" Dim=\"1\"/></Nodo>"
      "</M-Bus_Network>");
  writeText(dir.path() / "ParGen.xml", parGenXml({{"Working_mode", "1"}}));
  compileAndWrite(10, dir.path());
  const B bank2 = readBytes(dir.path() / "bin" / "bank2.bin");
  // Variable entries start behind the header and both node entries, at 55, and the second one lies
  // 26 bytes further on, at 81.
  const std::size_t vars = 9 + 2 * 23;
  EXPECT_EQ(le(bank2, vars + 3, 2), 4u);
  EXPECT_EQ(le(bank2, vars + 26 + 3, 2), 4u);
  // The parameter section is found through the header's offset, so the lines hold wherever the
  // entries before it end.
  EXPECT_EQ(bank2[le(bank2, 5, 4) + 24], 1); // working mode in the parameter section
  EXPECT_EQ(bank2[le(bank2, 5, 4) + 23], 2); // two node entries
}

// Every Dim code and every type code compiles: one node with a variable of each Dim (type 0), then
// one of each further type (Dim 1, 16 bits). Size codes and sizes by the device's table.
TEST(MBusImages, EveryDimAndTypeCodeCompiles) {
  // Indexed by Dim. The size code is not the byte count: Dim 3 has code 7 for 8 bytes, and Dim 6
  // has code 5 for 4 bytes.
  struct DimRow {
    int sizeCode, bytes;
  };
  // Dim 0..7: 8, 16, 32, 64, 24, 48 bits, 32-bit real, variable length (Length 5 here).
  const DimRow dims[] = {{1, 1}, {2, 2}, {4, 4}, {7, 8}, {3, 3}, {6, 6}, {5, 4}, {13, 5}};
  // The count comes from the program's own list, so a type added there is covered here without a
  // change.
  const int types = static_cast<int>(mbus::typeOfDataList().size());
  std::string xml = "<M-Bus_Network><Nodo ID_Primary=\"1\">";
  for (int d = 0; d < 8; ++d)
    xml += "<Variabile Enable=\"1\" Type=\"0\" Fun_Field=\"0\" Dim=\"" + std::to_string(d) +
           "\" Length=\"5\"/>";
  for (int t = 1; t < types; ++t)
    xml += "<Variabile Enable=\"1\" Type=\"" + std::to_string(t) +
           "\" Fun_Field=\"0\" Dim=\"1\" Length=\"5\"/>";
  TempDir dir;
  writeText(dir.path() / "M_Bus.xml", xml + "</Nodo></M-Bus_Network>");
  compileAndWrite(10, dir.path());
  const B bank2 = readBytes(dir.path() / "bin" / "bank2.bin");
  const std::size_t vars = 9 + 23; // after the header and the one node entry
  std::uint64_t position = 0;
  // k runs over the variables in document order: 0 to 7 are the Dim rows with type 0, and k = 8 is
  // type 1. The eight Dim rows take 1 + 2 + 4 + 8 + 3 + 6 + 4 + 5 = 33 bytes, so the entry for k =
  // 8 must start at 33 and end at 35.
  for (int k = 0; k < 8 + types - 1; ++k) {
    const std::size_t e = vars + static_cast<std::size_t>(k) * 26;
    const DimRow& dim = k < 8 ? dims[k] : dims[1];
    const int type = k < 8 ? 0 : k - 7;
    EXPECT_EQ(bank2[e], type) << k;
    EXPECT_EQ(bank2[e + 2], dim.sizeCode) << k;
    EXPECT_EQ(le(bank2, e + 3, 2), position) << k;
    // The end of one value is the start of the next, which is why position is advanced by the same
    // byte count after the checks.
    EXPECT_EQ(le(bank2, e + 6, 2), position + static_cast<std::uint64_t>(dim.bytes)) << k;
    // Every variable in the document has Length 5, but the image must keep it for Dim 7 alone and
    // hold 0 in the others.
    EXPECT_EQ(bank2[e + 19], k == 7 ? 5 : 0) << k; // the length of the variable-length value
    position += static_cast<std::uint64_t>(dim.bytes);
  }
}

TEST(MBusImages, ANonIntegerTypeStopsTheCompileNamingTheVariable) {
  TempDir dir;
  writeText(dir.path() / "M_Bus.xml",
            "<M-Bus_Network><Nodo Descrizione=\"a\"><Variabile Desc=\"b\" Type=\"x\" "
            "Fun_Field=\"0\" Dim=\"0\"/></Nodo></M-Bus_Network>");
  const CompileResult r = compileConfiguration(10, dir.path());
  EXPECT_FALSE(r.ok());
  // Nodes and variables are counted from 1 in the message, and their quoted names come from
  // Descrizione and Desc.
  EXPECT_NE(r.error.find("node 1 (\"a\"), variable 1 (\"b\"): attribute Type \"x\""),
            std::string::npos)
      << r.error;
  // A refused compile hands out no bank at all, so a partial image cannot be written by mistake.
  EXPECT_TRUE(r.output.banks.empty());
}

TEST(MBusImages, ExplainNamesNodeVariableAndAttribute) {
  TempDir dir;
  writeText(dir.path() / "M_Bus.xml", kNetwork);
  // The third argument switches on the recording that explainText needs to trace bytes back to
  // their source.
  const CompileResult r = compileConfiguration(10, dir.path(), {true});
  ASSERT_TRUE(r.ok()) << r.error;
  const std::string text = explainText(r.output);
  EXPECT_NE(text.find("M_Bus.xml node 1 (\"heat\") ID_Secondary"), std::string::npos);
  EXPECT_NE(text.find("M_Bus.xml node 1 (\"heat\") variable 1 (\"energy\") StoNumber"),
            std::string::npos);
  EXPECT_NE(text.find("\"hWk\"  <- M_Bus.xml node 1 (\"heat\") variable 1 (\"energy\") VIF_ASCII"),
            std::string::npos)
      << text;
  // No ParGen.xml exists in this folder, so a value that comes from a default is also listed under
  // the parameter it belongs to.
  EXPECT_NE(text.find("ParGen.xml Meter_Baud"), std::string::npos);
}

// The network has 40 * 20 = 800 variables of Dim 4, three bytes each, so 2400 bytes of values.
TEST(MBusImages, ANetworkOverItsBudgetIsRefusedByCompileAsByCheck) {
  TempDir dir;
  writeText(dir.path() / "ParGen.xml", parGenXml({{"PROFINET_AUTO_CALC_BYTE", "1"}}));
  std::string xml = "<M-Bus_Network>";
  for (int n = 1; n <= 40; ++n) {
    xml += "<Nodo Enable_Node=\"1\" ID_Primary=\"" + std::to_string(n) + "\">";
    for (int v = 0; v < 20; ++v)
      xml += "<Variabile Enable=\"1\" Type=\"21\" Fun_Field=\"0\" Dim=\"4\"/>";
    xml += "</Nodo>";
  }
  writeText(dir.path() / "M_Bus.xml", xml + "</M-Bus_Network>");
  // The check is run on its own first and must refuse; only then does comparing it with the
  // compile's error show that both give the same message.
  const std::string failure = mbusNetworkFailure(10, LanguageTable(), dir.path());
  ASSERT_FALSE(failure.empty());
  EXPECT_EQ(failure, LanguageTable()[809]);
  const CompileResult r = compileConfiguration(10, dir.path());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error, failure);
}

} // namespace
} // namespace tess::test
