#include <gtest/gtest.h>

#include "compiler/table_canopen.h"
#include "compiler/table_devicenet.h"
#include "compiler/table_modbus.h"
#include "compiler/table_pgn.h"
#include "compiler/table_traps.h"
#include "support/test_support.h"
#include "tables/list_file.h"

namespace tess {
namespace {

using Attrs = std::vector<std::pair<std::string, std::string>>;

ListRow row(Attrs attrs) { return ListRow{std::move(attrs)}; }

// The rows as a list file on disk would hold them, read back the way the compiler reads files.
ListDocument file(std::vector<std::pair<std::string, std::vector<ListRow>>> sections) {
  ListFile f;
  f.root = "Table";
  std::vector<std::string> names;
  for (auto& [name, rows] : sections) {
    if (!name.empty()) names.push_back(name);
    f.sections.push_back({name, std::move(rows)});
  }
  return ListDocument::parse(listFileXml(f, "1.000"), "table.xml", names);
}

std::uint32_t u16(const Bytes& b, std::size_t at) { return b.at(at) | (b.at(at + 1) << 8); }
std::uint32_t u32(const Bytes& b, std::size_t at) {
  return b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) |
         (static_cast<std::uint32_t>(b.at(at + 3)) << 24);
}
std::uint32_t patch(const BlockPatches& patches, ParamBlock block, std::size_t offset) {
  for (const auto& p : patches)
    if (p.block == block && p.offset == offset) return p.value;
  ADD_FAILURE() << "no patch at " << offset;
  return 0;
}
bool hasPatch(const BlockPatches& patches, ParamBlock block, std::size_t offset) {
  for (const auto& p : patches)
    if (p.block == block && p.offset == offset) return true;
  return false;
}

Attrs modbusRow(const char* enable, const char* type, const char* nPoint) {
  return {{"Enable", enable},  {"Slave_ID", "7"},  {"Type", type},
          {"Address", "$100"}, {"NPoint", nPoint}, {"PollTime", "250"},
          {"MaxError", "3"},   {"Position", "12"}, {"Bit", "5"},
          {"Swap", "Y"},       {"Swap_Word", "N"}, {"Format_SNMP", "Int 2 bytes"}};
}

TEST(ModbusTable, ReadEntriesFunctionCodesAndByteCounts) {
  Attrs disabled = modbusRow("N", "Coil Status", "10");
  Attrs noEnable = modbusRow("", "Holding Register", "10");
  noEnable.erase(noEnable.begin());
  const ListDocument f = file({{"Modbus_Read",
                                {row(modbusRow("Y", " coil status ", "10")), row(disabled),
                                 row(noEnable), row(modbusRow("y", "Input Register", "3"))}},
                               {"Modbus_Write", {}}});
  const ModbusTable t = buildModbusTable(&f, 4, 0);
  ASSERT_EQ(t.count, 3); // the disabled row takes no slot
  ASSERT_EQ(t.bytes.size(), 3 * 32u);
  // Entry 0: coil read of 10 points.
  EXPECT_EQ(u16(t.bytes, 0), 12u);   // Position
  EXPECT_EQ(u16(t.bytes, 2), 5u);    // Bit, coil entry
  EXPECT_EQ(u32(t.bytes, 4), 250u);  // PollTime
  EXPECT_EQ(t.bytes[8], 7);          // Slave_ID
  EXPECT_EQ(t.bytes[9], 1);          // COIL STATUS
  EXPECT_EQ(u16(t.bytes, 10), 256u); // "$100"
  EXPECT_EQ(u16(t.bytes, 12), 10u);
  EXPECT_EQ(u32(t.bytes, 24), 3u);
  EXPECT_EQ(t.bytes[28], 0);    // no formats in variant 4
  EXPECT_EQ(t.bytes[30], 2);    // (10 + 7) div 8
  EXPECT_EQ(t.bytes[31], 0x04); // Swap
  // Entry 1: holding register, Bit not used, 20 data bytes.
  EXPECT_EQ(u16(t.bytes, 32 + 2), 0u);
  EXPECT_EQ(t.bytes[32 + 9], 3);
  EXPECT_EQ(t.bytes[32 + 30], 20);
  // Entry 2: any other type reads as input register.
  EXPECT_EQ(t.bytes[64 + 9], 4);
  EXPECT_EQ(patch(t.patches, ParamBlock::Main, 72), 3u);
  EXPECT_EQ(patch(t.patches, ParamBlock::K64, 72), 3u);
}

TEST(ModbusTable, WriteFunctionCodesAndFormats) {
  struct Case {
    const char* type;
    const char* nPoint;
    const char* force;
    int code;
  };
  const Case cases[] = {{"Holding Register", "1", "N", 6},  {"Holding Register", "1", "Y", 16},
                        {"Holding Register", "4", "N", 16}, {"Coil Status", "1", "N", 5},
                        {"Coil Status", "1", "Y", 15},      {"Coil Status", "9", "N", 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.nPoint + " " + c.force);
    Attrs a = modbusRow("Y", c.type, c.nPoint);
    a.push_back({"Force_F16", c.force});
    a.push_back({"OnChange", "Y"});
    const ListDocument f = file({{"Modbus_Read", {}}, {"Modbus_Write", {row(a)}}});
    const ModbusTable t18 = buildModbusTable(&f, 18, 0);
    EXPECT_EQ(t18.bytes[9], c.code);
    EXPECT_EQ(t18.bytes[28], 2);    // "Int 2 bytes" in variant 18 with map type 0
    EXPECT_EQ(t18.bytes[31], 0x05); // OnChange + Swap
    const bool coil = c.code == 5 || c.code == 15;
    EXPECT_EQ(u16(t18.bytes, 2), coil ? 5u : 0u);
    EXPECT_EQ(buildModbusTable(&f, 18, 1).bytes[28], 0);
    EXPECT_EQ(buildModbusTable(&f, 30, 0).bytes[28], 0); // variant 30 formats read entries only
  }
}

TEST(ModbusTable, NonIntegerRequiredAttributeStopsWithFileRowAndAttribute) {
  Attrs a = modbusRow("Y", "Holding Register", "2");
  a[1].second = "seven";
  const ListDocument f = file({{"Modbus_Read", {row(modbusRow("Y", "Coil Status", "1")), row(a)}}});
  try {
    buildModbusTable(&f, 4, 0);
    FAIL() << "expected a TableError";
  } catch (const TableError& e) {
    EXPECT_EQ(std::string(e.what()), "ModbusM_SetAccess.xml, section Modbus_Read, row 2, attribute "
                                     "Slave_ID: 'seven' is not a valid integer value");
  }
  EXPECT_EQ(buildModbusTable(nullptr, 4, 0).count, 0);
}

TEST(ModbusTcpTable, AddressPortAndWholeTable) {
  Attrs a = modbusRow("Y", "Input Register", "2");
  a.erase(a.begin());
  a.push_back({"IP_Address", "192.168.0.20"});
  Attrs w = modbusRow("Y", "Input Register", "1"); // not writable: function code 0
  w.erase(w.begin());
  w.push_back({"IP_Address", "10.0.0.1"});
  w.push_back({"Port", "1502"});
  const ListDocument f = file({{"Modbus_Read", {row(a)}}, {"Modbus_Write", {row(w)}}});
  const ModbusTable t = buildModbusTcpTable(&f, 19, 0);
  ASSERT_EQ(t.bytes.size(), 30720u);
  EXPECT_EQ(t.count, 2);
  EXPECT_EQ(t.bytes[9], 4);
  EXPECT_EQ(u16(t.bytes, 14), 502u);
  EXPECT_EQ((Bytes{t.bytes[16], t.bytes[17], t.bytes[18], t.bytes[19]}), (Bytes{20, 0, 168, 192}));
  EXPECT_EQ(t.bytes[28], 2); // format in variant 19, map type 0
  EXPECT_EQ(t.bytes[32 + 9], 0);
  EXPECT_EQ(u16(t.bytes, 32 + 14), 1502u);
  EXPECT_EQ(u32(t.bytes, 64), 0u); // the rest stays reset
  EXPECT_EQ(buildModbusTcpTable(&f, 11, 0).bytes[28], 0);
}

Attrs trapRow(const char* enable, const char* type, const char* bits) {
  return {{"Enable", enable},
          {"Community_Name", "public"},
          {"Type", type},
          {"On_Change", "Y"},
          {"On_Command", "Y"},
          {"On_Timer", "N"},
          {"Time", "1000"},
          {"Position", "4"},
          {"Bit", "1"},
          {"NumBits", bits},
          {"Description", "Pump1"},
          {"IP_Address", "192.168.1.300"},
          {"Conversion", "float * 10"}};
}

TEST(TrapTables, RecordsCountsAndAddresses) {
  Attrs noEnable = trapRow("Y", "Int", "2");
  noEnable.erase(noEnable.begin());
  const ListDocument f = file({{"SNMP_Trap_Read",
                                {row(trapRow("Y", "String", "2")), row(noEnable),
                                 row(trapRow("N", "Int", "1")), row(trapRow("Y", "Int", "2"))}},
                               {"SNMP_Trap_Write", {row(trapRow("Y", "Int", "3"))}}});
  const TrapTables t = buildTrapTables(&f, 18);
  ASSERT_EQ(t.bytes.size(), 24576u);
  EXPECT_EQ(t.readCount, 2);
  EXPECT_EQ(t.writeCount, 1);
  EXPECT_EQ(u16(t.bytes, 4), 16u); // not INT: bits times 8
  EXPECT_EQ(t.bytes[6], 2);        // FLOAT * 10
  EXPECT_EQ(t.bytes[7], 0x03);     // On_Change, On_Command
  EXPECT_EQ(u32(t.bytes, 8), 1000u);
  EXPECT_EQ(std::string(t.bytes.begin() + 12, t.bytes.begin() + 18), "public");
  EXPECT_EQ(t.bytes[18], 0);
  EXPECT_EQ(std::string(t.bytes.begin() + 28, t.bytes.begin() + 33), "Pump1");
  EXPECT_EQ(u32(t.bytes, 44), 0xC0A80100u); // part 300 counts as 0
  EXPECT_EQ(u16(t.bytes, 48 + 4), 2u);      // INT keeps its bit count
  EXPECT_EQ(t.bytes[48 + 7], 0x0B);
  const std::size_t w = 256 * 48;
  EXPECT_EQ(u16(t.bytes, w + 4), 3u);
  EXPECT_EQ(t.bytes[w + 7], 0x08); // only the INT bit on write traps
  EXPECT_EQ(u32(t.bytes, w + 8), 0u);
  EXPECT_EQ(u32(t.bytes, w + 44), 0u);
  EXPECT_EQ(patch(t.patches, ParamBlock::Main, 416), 2u);
  EXPECT_EQ(patch(t.patches, ParamBlock::Main, 420), 1u);
  EXPECT_EQ(patch(t.patches, ParamBlock::Main, 424), 0x62000u);
  EXPECT_EQ(patch(t.patches, ParamBlock::Main, 428), 0x65000u);
  EXPECT_EQ(patch(t.patches, ParamBlock::K64, 1444), 0x80000u);

  const TrapTables t20 = buildTrapTables(&f, 20);
  EXPECT_EQ(t20.bytes[6], 0);    // no conversion codes in variant 20
  EXPECT_EQ(t20.bytes[7], 0x01); // On_Command not read in variant 20
  EXPECT_EQ(patch(t20.patches, ParamBlock::Main, 424), 0x68800u);
  EXPECT_FALSE(hasPatch(t20.patches, ParamBlock::K64, 1436));
  EXPECT_EQ(patch(buildTrapTables(&f, 33).patches, ParamBlock::Main, 428), 0x6BA00u);
  const TrapTables t21 = buildTrapTables(&f, 21);
  EXPECT_EQ(t21.writeCount, 0);
  EXPECT_FALSE(hasPatch(t21.patches, ParamBlock::Main, 424));
  EXPECT_EQ(patch(clearedTrapTables().patches, ParamBlock::Main, 416), 0u);
}

TEST(DmxTable, FirstFiveHundredTwelveRows) {
  std::vector<ListRow> rows;
  for (int i = 0; i < 600; ++i)
    rows.push_back(row({{"Default_Value", std::to_string(i % 256)}}));
  rows[3] = row({{"Mnemonic", "no value"}});
  const ListDocument f = file({{"", rows}});
  const Bytes b = buildDmxTable(&f);
  ASSERT_EQ(b.size(), 512u);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[3], 0);
  EXPECT_EQ(b[300], 300 % 256);
  EXPECT_EQ(b[511], 511 % 256);
  EXPECT_EQ(buildDmxTable(nullptr), Bytes(512, 0));
}

Attrs sdo(const char* nByte) {
  return {{"Device_ID", "5"},   {"Index", "0x6000"}, {"SubIndex", "2"},    {"NByte", nByte},
          {"Poll_Time", "100"}, {"On_Change", "Y"},  {"Address_B1", "10"}, {"Address_B2", "11"},
          {"Address_B3", "12"}, {"Address_B4", "13"}};
}

TEST(CanopenTables, SdoAndPdoRecordsAndResetSlots) {
  const ListDocument server =
      file({{"SDO_Read", {row(sdo("2")), row(sdo("1"))}}, {"SDO_Write", {row(sdo("4"))}}});
  const ListDocument client = file({{"SDO_Read", {}}, {"SDO_Write", {row(sdo("4"))}}});
  Attrs tx = {{"COB-ID", "0x181"}, {"ADD_ID", "Y"},     {"Dimension", "2"},
              {"Address_B1", "1"}, {"Address_B2", "2"}, {"Send_Time", "50"},
              {"On_Change", "Y"},  {"EnableSync", "Y"}, {"NumSync", "4"}};
  const ListDocument pdo = file({{"Receive_PDO", {}}, {"Transmit_PDO", {row(tx)}}});
  const CanopenTables t = buildCanopenTables(&server, &client, &pdo);
  ASSERT_EQ(t.bytes.size(), 57344u);
  EXPECT_EQ((t.counts), (std::array<int, 6>{2, 1, 0, 1, 0, 1}));
  // Server read, NByte 2: B1 and B2 only.
  EXPECT_EQ(u16(t.bytes, 4), 0x6000u);
  EXPECT_EQ(t.bytes[6], 2);
  EXPECT_EQ(t.bytes[7], 0); // server: no device
  EXPECT_EQ(u32(t.bytes, 8), 0u);
  EXPECT_EQ(u32(t.bytes, 12), 0u); // used slot: zeros where the reset had 0xFFFF
  EXPECT_EQ(u16(t.bytes, 20), 10u);
  EXPECT_EQ(u16(t.bytes, 22), 11u);
  EXPECT_EQ(u16(t.bytes, 24), 0u);
  EXPECT_EQ(t.bytes[28], 2);
  EXPECT_EQ(t.bytes[29], 0);
  EXPECT_EQ(u16(t.bytes, 32 + 22), 0u); // NByte 1: only B1
  // An unused slot keeps its reset value.
  EXPECT_EQ(u32(t.bytes, 64 + 8), 0u);
  EXPECT_EQ(u16(t.bytes, 64 + 12), 0xFFFFu);
  EXPECT_EQ(u16(t.bytes, 64 + 26), 0xFFFFu);
  EXPECT_EQ(t.bytes[64 + 28], 0);
  // Server write, NByte 4.
  const std::size_t sw = 512 * 32;
  EXPECT_EQ(u16(t.bytes, sw + 26), 13u);
  EXPECT_EQ(t.bytes[sw + 29], 1);
  // Client write with On_Change.
  const std::size_t cw = (512 + 512 + 256) * 32;
  EXPECT_EQ(t.bytes[cw + 7], 5);
  EXPECT_EQ(u32(t.bytes, cw + 8), 100u);
  EXPECT_EQ(t.bytes[cw + 29], 3);
  // Transmit PDO with sync.
  const std::size_t tp = (512 + 512 + 256 + 256 + 128) * 32;
  EXPECT_EQ(u32(t.bytes, tp), 0x181u);
  EXPECT_EQ(u32(t.bytes, tp + 8), 4u);
  EXPECT_EQ(u16(t.bytes, tp + 14), 2u);
  EXPECT_EQ(u16(t.bytes, tp + 16), 0u); // Dimension 2: B3 zero
  EXPECT_EQ(t.bytes[tp + 28], 2);
  EXPECT_EQ(t.bytes[tp + 29], 9 | 4);
  EXPECT_EQ(patch(t.patches, ParamBlock::Main, 172), 2u);
  EXPECT_EQ(patch(t.patches, ParamBlock::K64, 192), 1u);
}

TEST(CanopenTables, NodeListAndRestartMask) {
  const ListDocument guard =
      file({{"",
             {row({{"NodeID", "3"}, {"GuardTime", "500"}, {"LifeTimeFactor", "2"}}),
              row({{"NodeID", "4"}}), row({{"NodeID", "x"}})}}});
  std::vector<ListRow> restart(127, row({{"Enable_ReStart", "N"}}));
  restart[0] = row({{"Enable_ReStart", "Y"}});   // node 1
  restart[126] = row({{"Enable_ReStart", "Y"}}); // node 127
  const ListDocument rs = file({{"", restart}});
  const NodeList n = buildNodeList(&guard, &rs);
  EXPECT_EQ(n.count, 3);
  EXPECT_EQ((Bytes{n.bytes[0], n.bytes[1], n.bytes[2], n.bytes[3]}), (Bytes{0xF4, 0x01, 3, 2}));
  EXPECT_EQ((Bytes{n.bytes[4], n.bytes[5], n.bytes[6], n.bytes[7]}), (Bytes{0, 0, 4, 0}));
  EXPECT_EQ(n.bytes[10], 0); // not a number: the default
  EXPECT_EQ(Bytes(n.bytes.begin() + 12, n.bytes.end()), Bytes(500, 0));
  EXPECT_EQ(patch(n.patches, ParamBlock::Main, 556), 3u);
  const auto& mask = n.patches[2].bytes;
  ASSERT_EQ(mask.size(), 16u);
  EXPECT_EQ(mask[0], 0x02);
  EXPECT_EQ(mask[15], 0x80);
  EXPECT_EQ(patch(n.patches, ParamBlock::K64, 1744), 0x8E000u);
}

TEST(PgnTables, J1939ReceiveAndTransmit) {
  const ListDocument rx =
      file({{"",
             {row({{"DP", "1"},
                   {"PGN", "65262"},
                   {"SA", "0x21"},
                   {"TP", "N"},
                   {"TP_Start", ""},
                   {"TP_NByte", ""},
                   {"Delete", "Y"},
                   {"OnRequest", "y"},
                   {"OnReq_Time", "500"}}),
              row({{"PGN", "65263"}, {"TP", "Y"}, {"TP_Start", "2"}, {"TP_NByte", "20"}})}}});
  const ListDocument tx = file({{"",
                                 {row({{"Priority", "6"},
                                       {"DP", "0"},
                                       {"PGN", "61444"},
                                       {"SA", "3"},
                                       {"TP_NByte", "9"},
                                       {"On_Timer", "Y"},
                                       {"SendTimer", "100"},
                                       {"On_Request", "Y"}}),
                                  row({{"Priority", "3"},
                                       {"DP", "0"},
                                       {"PGN", "1"},
                                       {"SA", "3"},
                                       {"T_Type", "On Data Change"},
                                       {"SendTimer", "100"}})}}});
  PgnOptions o;
  o.timeout = 1500;
  const PgnTables t = buildPgnTables(&rx, &tx, o);
  ASSERT_EQ(t.bytes.size(), 32768u);
  EXPECT_EQ(u32(t.bytes, 0), (1u << 24) + (65262u << 8) + 0x21u);
  EXPECT_EQ(u32(t.bytes, 8), 1500u);
  EXPECT_EQ(u16(t.bytes, 12), 0u);
  EXPECT_EQ(u16(t.bytes, 14), 0u); // no start byte: bytes 0..7
  EXPECT_EQ(u16(t.bytes, 16), 8u);
  EXPECT_EQ(u32(t.bytes, 20), 500u);
  EXPECT_EQ(t.bytes[30], 0x80);
  EXPECT_EQ(u16(t.bytes, 32 + 12), 8u); // starts after the first group
  EXPECT_EQ(u16(t.bytes, 32 + 14), 2u);
  EXPECT_EQ(u16(t.bytes, 32 + 16), 20u);
  EXPECT_EQ(u16(t.bytes, 32 + 28), 1u);
  EXPECT_EQ(u32(t.bytes, 64), 0xFFFFFFFFu); // unused receive slot
  EXPECT_EQ(t.inputSize, 28u);
  const std::size_t x = 512 * 32;
  EXPECT_EQ(u32(t.bytes, x), (6u << 26) + (61444u << 8) + 3u);
  EXPECT_EQ(u32(t.bytes, x + 4), 100u);
  EXPECT_EQ(u32(t.bytes, x + 8), 0xFFFFFFFFu);
  EXPECT_EQ(u16(t.bytes, x + 16), 9u);
  EXPECT_EQ(u16(t.bytes, x + 28), 1u); // nine bytes or more: transport
  EXPECT_EQ(t.bytes[x + 30], 1 | 0x10 | 0x40);
  EXPECT_EQ(u32(t.bytes, x + 32 + 4), 0u); // on data change: no period
  EXPECT_EQ(u16(t.bytes, x + 32 + 12), 9u);
  EXPECT_EQ(u16(t.bytes, x + 32 + 16), 8u); // default length
  EXPECT_EQ(t.bytes[x + 32 + 30], 1 | 0x20);
  EXPECT_EQ(t.bytes[x + 64 + 30], 1); // unused transmit slot
  EXPECT_EQ(patch(t.patches, ParamBlock::Main, 116), 28u);
  EXPECT_EQ(patch(t.patches, ParamBlock::Main, 120), 17u);
  EXPECT_EQ(patch(t.patches, ParamBlock::K64, 148), 2u);

  o.peerToPeer = true;
  EXPECT_EQ(u32(buildPgnTables(&rx, &tx, o).bytes, 0), (1u << 24) + (65262u << 8));
  o.variant = 32;
  EXPECT_EQ(patch(buildPgnTables(nullptr, nullptr, o).patches, ParamBlock::Main, 116), 0u);
  o.variant = 6;
  EXPECT_EQ(patch(buildPgnTables(nullptr, nullptr, o).patches, ParamBlock::Main, 116), 1u);
}

TEST(PgnTables, Nmea2000FastPacketFlags) {
  const ListDocument rx =
      file({{"", {row({{"PGN", "127250"}, {"SA", "1"}, {"FP", "Y"}, {"TP_NByte", "12"}})}}});
  const ListDocument tx = file({{"",
                                 {row({{"Priority", "2"},
                                       {"PGN", "127250"},
                                       {"SA", "1"},
                                       {"FP", "Y"},
                                       {"TP_NByte", "234"},
                                       {"On_Data_Change", "Y"}}),
                                  row({{"Priority", "2"},
                                       {"PGN", "127251"},
                                       {"SA", "1"},
                                       {"FP", "Y"},
                                       {"TP_NByte", "233"}})}}});
  PgnOptions o;
  o.protocol = PgnProtocol::Nmea2000;
  o.variant = 7;
  const PgnTables t = buildPgnTables(&rx, &tx, o);
  EXPECT_EQ(u32(t.bytes, 0), (127250u << 8) + 1u);
  EXPECT_EQ(u16(t.bytes, 16), 12u);
  EXPECT_EQ(t.bytes[30], 0x04);
  const std::size_t x = 512 * 32;
  EXPECT_EQ(u32(t.bytes, x), (2u << 26) + (127250u << 8) + 1u);
  EXPECT_EQ(t.bytes[x + 30], 1 | 0x20 | 0x04 | 0x02);
  EXPECT_EQ(t.bytes[x + 32 + 30], 1 | 0x04);
  EXPECT_EQ(u16(t.bytes, x + 28), 0u);
}

TEST(DeviceNetTables, NodesAndPackedOffsets) {
  const ListDocument net =
      file({{"",
             {row({{"ID", "5"}, {"NB_IN", "2"}, {"NB_OUT", "1"}, {"Reset_DeviceNet", "Y"}}),
              row({{"ID", "9"}, {"NB_IN", "1"}, {"NB_OUT", "0"}, {"Reset_PROFINET", " y "}})}}});
  DeviceNetOffsets off;
  off.nodes = {{{"None", "7"}, {"3"}}, {{"0", "99"}, {}}, {{"1"}, {"2"}}};
  const DeviceNetTables t = buildDeviceNetTables(&net, off);
  ASSERT_EQ(t.bytes.size(), 14336u);
  EXPECT_EQ(t.bytes[0], 5);
  EXPECT_EQ(u16(t.bytes, 4), 2u);
  EXPECT_EQ(u16(t.bytes, 6), 1u);
  EXPECT_EQ(u16(t.bytes, 10), 1u);
  EXPECT_EQ(u16(t.bytes, 16 + 10), 2u);
  EXPECT_EQ(u16(t.bytes, 16 + 12), 2u); // inputs of earlier nodes
  EXPECT_EQ(u16(t.bytes, 16 + 14), 1u);
  // Inputs: node 5 byte 1 at 7; node 9 byte 0 at 0 (its byte 1 is beyond NB_IN).
  EXPECT_EQ(t.inputEntries, 2);
  EXPECT_EQ(u16(t.bytes, 2048), 5u * 1024 + 1);
  EXPECT_EQ(u16(t.bytes, 2050), 7u);
  EXPECT_EQ(u16(t.bytes, 2052), 9u * 1024);
  EXPECT_EQ(u16(t.bytes, 2054), 0u);
  EXPECT_EQ(u32(t.bytes, 2056), 0xFFFFFFFFu);
  EXPECT_EQ(t.outputEntries, 1);
  EXPECT_EQ(u16(t.bytes, 8192), 5u * 1024);
  EXPECT_EQ(u16(t.bytes, 8194), 3u);
  EXPECT_EQ(patch(t.patches, ParamBlock::Main, 124), 2u);
  EXPECT_EQ(patch(t.patches, ParamBlock::Main, 212), 0x65000u);
}

TEST(DeviceNetTables, ReadsTheNestedOffsetFile) {
  test::TempDir dir;
  // The plain form, and one with a character reference, which takes the full parser.
  for (const char* four : {"4", "&#52;"}) {
    test::writeText(dir.path() / "DNETM_DefOff.xml",
                    std::string("<Define_Offset><Nodo_DNET><ByteIN><row Offset=\"None\" "
                                "Mnemonic=\"\"/><row Offset=\"") +
                        four +
                        "\" Mnemonic=\"a\"/></ByteIN><ByteIN><row Offset=\"9\"/></ByteIN>"
                        "<ByteOUT/></Nodo_DNET><Other><row Offset=\"8\"/></Other>"
                        "<Nodo_DNET><ByteOUT><row Mnemonic=\"b\"/></ByteOUT></Nodo_DNET>"
                        "</Define_Offset><!--SW_VERSION = 1.102-->");
    std::string error;
    const DeviceNetOffsets off = readDeviceNetOffsets(dir.path() / "DNETM_DefOff.xml", &error);
    EXPECT_TRUE(error.empty());
    ASSERT_EQ(off.nodes.size(), 2u);
    EXPECT_EQ(off.nodes[0].in, (std::vector<std::string>{"None", "4"}));
    EXPECT_TRUE(off.nodes[0].out.empty());
    EXPECT_TRUE(off.nodes[1].in.empty());
    EXPECT_EQ(off.nodes[1].out, (std::vector<std::string>{""}));
  }
  std::string error;
  test::writeText(dir.path() / "bad.xml", "<Define_Offset>");
  readDeviceNetOffsets(dir.path() / "bad.xml", &error);
  EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace tess
