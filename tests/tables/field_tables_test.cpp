// Modbus access, SNMP trap and DMX default tables: the checks as tables of cases, the columns and
// pages per product, loading defaults and the poll reader.

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "tables/dmx_default.h"
#include "tables/modbus_access.h"
#include "tables/snmp_trap.h"
#include "shell/configuration.h"
#include "tables/table_registry.h"

namespace tess {
namespace {

ParGenFile parGen(const std::string& children) {
  return parseParGen("<Par_Gen>" + children + "</Par_Gen>");
}

TableEnv envOf(Variant v, const std::string& parGenChildren = {}, bool withParGen = true) {
  TableEnv env;
  env.variant = v;
  if (withParGen) env.parGen = parGen(parGenChildren);
  return env;
}

// ---- Modbus serial ----

// Read row: Enable, Slave, Type, Address, NPoint, Poll, MaxError, Position, Bit, Swap, SwapW,
// Format, Mnemonic.
std::vector<std::string> serialRead(const std::string& slave, const std::string& type,
                                    const std::string& address, const std::string& nPoint,
                                    const std::string& poll, const std::string& maxError,
                                    const std::string& position, const std::string& bit,
                                    const std::string& format = "Byte") {
  return {"Y", slave, type, address, nPoint, poll, maxError, position, bit, "N", "N", format, ""};
}

struct ModbusCase {
  Variant variant;
  std::string parGen;
  bool write;
  std::vector<std::string> row;
  std::string expected;
};

std::string runSerial(const ModbusCase& c) {
  const LanguageTable lang;
  const TableEnv env = envOf(c.variant, c.parGen);
  const ListSchema& s = modbusSetAccessSchema();
  TableData data = emptyTable(s, env);
  // A valid row 1 on the page under test, the case in row 2.
  GridData& g = data[c.write ? 1 : 0];
  g.rows[0] = c.write ? std::vector<std::string>{"Y",    "1", "Holding Register",
                                                 "0",    "1", "0",
                                                 "N",    "0", "0",
                                                 "0",    "N", "N",
                                                 "Byte", "N", ""}
                      : serialRead("1", "Holding Register", "0", "1", "1", "0", "0", "0");
  g.rows[1] = c.row;
  return checkModbusSetAccess(CheckContext{lang, env}, data);
}

std::vector<std::string> serialWrite(const std::string& slave, const std::string& type,
                                     const std::string& address, const std::string& nPoint,
                                     const std::string& poll, const std::string& position,
                                     const std::string& bit, const std::string& format = "Byte") {
  return {"Y",      slave, type, address, nPoint, poll, "N", "0",
          position, bit,   "N",  "N",     format, "N",  ""};
}

TEST(ModbusSetAccess, SerialChecksAndTheirMessages) {
  const std::string e = "Error row 2!! [Modbus Read] ";
  const std::string w = "Error row 2!! [Modbus Write] ";
  const std::string sizes = "<MODBUS_MASTER_NB_IN>100</MODBUS_MASTER_NB_IN>"
                            "<MODBUS_MASTER_NB_OUT>16</MODBUS_MASTER_NB_OUT>";
  const ModbusCase cases[] = {
      {4, sizes, false, serialRead("1", "Holding Register", "0", "3", "1", "0", "10", ""), ""},
      {4, sizes, false, serialRead("1", "Holding Register", "0", "3", "1", "0", "11", ""),
       e + "Too many bytes to save starting from the Position indicate"},
      {4, sizes, false, serialRead("1", "Holding Register", "0", "1", "1", "0", "16", ""),
       e + "Position must be between 0 and 15"},
      {4, "", false, serialRead("1", "Coil Status", "0", "17", "1", "0", "509", "7"), ""},
      {4, "", false, serialRead("1", "Coil Status", "0", "17", "1", "0", "510", "7"),
       e + "Too many bytes to save starting from the Position indicate"},
      {4, "", false, serialRead("1", "Coil Status", "0", "2000", "1", "0", "0", "0"), ""},
      {4, "", false, serialRead("1", "Coil Status", "0", "2001", "1", "0", "0", "0"),
       e + "NPoint must be between 1 and 2000"},
      {4, "", false, serialRead("1", "Input Register", "0", "126", "1", "0", "0", ""),
       e + "NPoint must be between 1 and 125"},
      {4, "", false, serialRead("1", "Input Status", "0", "8", "1", "0", "0", ""),
       e + "Bit must be between 0 and 7"},
      {4, "", false, serialRead("1", "Input Status", "0", "8", "1", "0", "0", "8"),
       e + "Bit must be between 0 and 7"},
      {4, "", false, serialRead("0", "Coil Status", "0", "1", "1", "0", "0", "0"),
       e + "Slave ID must be between 1 and 247"},
      {4, "", false, serialRead("248", "Coil Status", "0", "1", "1", "0", "0", "0"),
       e + "Slave ID must be between 1 and 247"},
      {4, "", false, serialRead("1", " ", "0", "1", "1", "0", "0", "0"),
       e + "Type must be Coil Status or Input Status or Holding Register or Input Register"},
      {4, "", false, serialRead("1", "Discrete", "0", "1", "1", "0", "0", "0"),
       e + "Type must be Coil Status or Input Status or Holding Register or Input Register"},
      {4, "", false, serialRead("1", "Coil Status", "65536", "1", "1", "0", "0", "0"),
       e + "Address must be between 0 and 65535"},
      {4, "", false, serialRead("1", "Holding Register", "65530", "6", "1", "0", "0", ""), ""},
      {4, "", false, serialRead("1", "Holding Register", "65530", "7", "1", "0", "0", ""),
       e + "Address + NPoint - 1 must be between 0 and 65535"},
      {4, "", false, serialRead("1", "Coil Status", "0", "1", "0", "0", "0", "0"),
       e + "Poll Time must be between 1 and 100000000"},
      {4, "", false, serialRead("1", "Coil Status", "0", "1", "x", "0", "0", "0"),
       e + "Poll Time must be between 1 and 100000000"},
      {4, "", false, serialRead("1", "Coil Status", "0", "1", "1", "100000001", "0", "0"),
       e + "Max Error must be between 0 and 100000000"},
      {4,
       "",
       false,
       {"N", "0", "", "", "", "", "", "", "", "", "", "", ""},
       ""}, // a disabled row is saved unchecked
      {18, "<SNMP_MapType>0</SNMP_MapType>", false,
       serialRead("1", "Coil Status", "0", "1", "1", "0", "1023", "0", " "),
       e + "Select a Format SNMP from the list"},
      {18, "<SNMP_MapType>1</SNMP_MapType>", false,
       serialRead("1", "Coil Status", "0", "1", "1", "0", "1023", "0", ""), ""},
      {30, "", false, serialRead("1", "Coil Status", "0", "1", "1", "0", "1023", "0", ""), ""},
      {4, sizes, true, serialWrite("0", "Holding Register", "0", "123", "0", "0", ""),
       w + "Too many bytes to read starting from the Position indicate"},
      {4, sizes, true, serialWrite("0", "Holding Register", "0", "50", "0", "0", ""), ""},
      {4, sizes, true, serialWrite("0", "Holding Register", "0", "124", "0", "0", ""),
       w + "NPoint must be between 1 and 123"},
      {4, "", true, serialWrite("0", "Coil Status", "0", "1969", "0", "0", "0"),
       w + "NPoint must be between 1 and 1968"},
      {4, "", true, serialWrite("248", "Coil Status", "0", "1", "0", "0", "0"),
       w + "Slave ID must be between 0 and 247"},
      {4, "", true, serialWrite("1", "Input Register", "0", "1", "0", "0", "0"),
       w + "Type must be Coil Status or Holding Register"},
      {4, "", true, serialWrite("1", "Coil Status", "0", "1", "-1", "0", "0"),
       w + "Poll Time must be between 0 and 100000000"},
      {4, "", true, serialWrite("1", "Coil Status", "0", "1", "0", "511", ""),
       w + "Bit must be between 0 and 7"},
      {4, sizes, true, serialWrite("1", "Coil Status", "0", "1", "0", "100", "0"),
       w + "Position must be between 0 and 99"},
      {18, "<SNMP_MapType>0</SNMP_MapType>", true,
       serialWrite("1", "Coil Status", "0", "1", "0", "0", "0", ""),
       w + "Select a Format SNMP from the list"},
  };
  for (const ModbusCase& c : cases)
    EXPECT_EQ(runSerial(c), c.expected)
        << "variant " << c.variant << " row " << c.row[1] << " " << c.row[2] << " " << c.row[4];
}

// ---- Modbus TCP ----

std::vector<std::string> tcpRead(const std::string& ip, const std::string& port,
                                 const std::string& slave, const std::string& type = "Coil Status",
                                 const std::string& nPoint = "1",
                                 const std::string& format = "Byte") {
  return {ip, port, slave, type, "0", nPoint, "1", "0", "0", "0", "N", "N", format, ""};
}

TEST(ModbusTcpSetAccess, TcpChecksAndTheirMessages) {
  const std::string e = "Error row 1!! [Modbus Read] ";
  struct Case {
    Variant variant;
    std::string parGen;
    std::vector<std::string> row;
    std::string expected;
  } cases[] = {
      {11, "", tcpRead("192.168.1.125", "502", "255"), ""},
      {11, "", tcpRead("192.168.1", "502", "1"),
       e + "Slave IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
      {11, "", tcpRead("192.168.1.256", "502", "1"),
       e + "Slave IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
      {11, "", tcpRead("192.168.1.1.1", "502", "1"),
       e + "Slave IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
      {11, "", tcpRead("10.0.0.1", "65536", "1"), e + "Port must be between 0 and 65535"},
      {11, "", tcpRead("10.0.0.1", "502", "256"), e + "Slave ID must be between 0 and 255"},
      {11, "", tcpRead("10.0.0.1", "502", "0", "Input Register", "126"),
       e + "NPoint must be between 1 and 125"},
      {19, "<SNMP_MapType>0</SNMP_MapType>",
       tcpRead("10.0.0.1", "502", "0", "Coil Status", "1", ""),
       e + "Select a Format SNMP from the list"},
      {19, "", tcpRead("10.0.0.1", "502", "0", "Coil Status", "1", ""), ""},
  };
  const LanguageTable lang;
  for (const Case& c : cases) {
    const TableEnv env = envOf(c.variant, c.parGen, !c.parGen.empty());
    TableData data = emptyTable(modbusTcpSetAccessSchema(), env);
    data[0].rows[0] = c.row;
    EXPECT_EQ(checkModbusTcpSetAccess(CheckContext{lang, env}, data), c.expected) << c.row[0];
  }
  // The write page speaks of itself; an empty address ends the table.
  const TableEnv env = envOf(11);
  TableData data = emptyTable(modbusTcpSetAccessSchema(), env);
  data[1].rows[0] = {"1.2.3.4", "502", "1", "Coil Status", "0", "1",    "0", "N",
                     "0",       "0",   "",  "N",           "N", "Byte", "N", ""};
  EXPECT_EQ(checkModbusTcpSetAccess(CheckContext{lang, env}, data),
            "Error row 1!! [Modbus Write] Bit must be between 0 and 7");
  data[1].rows[0][0] = " ";
  EXPECT_EQ(checkModbusTcpSetAccess(CheckContext{lang, env}, data), "");
}

TEST(ModbusSetAccess, SizesMappingModeAndColumnsPerProduct) {
  const std::string sizes = "<MODBUS_MASTER_NB_IN>100</MODBUS_MASTER_NB_IN>"
                            "<MODBUS_MASTER_NB_OUT>200</MODBUS_MASTER_NB_OUT>";
  const ListSchema& serial = modbusSetAccessSchema();
  const ListSchema& tcp = modbusTcpSetAccessSchema();
  const LanguageTable lang;
  {
    const TableEnv env = envOf(4, sizes);
    const auto readItems = columnItems(serial.grids[0].columns[7], env, lang);
    const auto writeItems = columnItems(serial.grids[1].columns[8], env, lang);
    ASSERT_EQ(readItems.size(), 200u);
    EXPECT_EQ(readItems.back(), "199");
    ASSERT_EQ(writeItems.size(), 100u);
    EXPECT_EQ(writeItems.front(), "0");
  }
  struct Case {
    Variant variant;
    bool tcp;
    std::string parGen; // "-" for no ParGen.xml
    int readSize, writeSize, mode;
    bool formatShown;
  } cases[] = {
      {4, false, "-", 512, 512, 0, false},
      {25, false, "<MODBUS_MASTER_NB_OUT>x</MODBUS_MASTER_NB_OUT>", 512, 512, 0, false},
      {18, false, "-", 1024, 1024, 1, false},
      {18, false, "", 1024, 1024, 0, true},
      {18, false, "<SNMP_MapType>1</SNMP_MapType>", 1024, 1024, 1, false},
      {30, false, "<SNMP_MapType>0</SNMP_MapType>", 1024, 1024, 1, false},
      {1018, false, "", 1024, 1024, 1, false},
      {11, true, "<MODBUS_TCP_MASTER_NB_OUT>64</MODBUS_TCP_MASTER_NB_OUT>", 64, 512, 0, false},
      {19, true, "<SNMP_MapType>0</SNMP_MapType>", 1024, 1024, 0, true},
      {19, true, "<SNMP_MapType>2</SNMP_MapType>", 1024, 1024, 2, false},
  };
  for (const Case& c : cases) {
    const TableEnv env = envOf(c.variant, c.parGen == "-" ? "" : c.parGen, c.parGen != "-");
    const ModbusArraySizes s = modbusArraySizes(env, c.tcp);
    EXPECT_EQ(s.readSize, c.readSize) << c.variant;
    EXPECT_EQ(s.writeSize, c.writeSize) << c.variant;
    EXPECT_EQ(modbusMappingMode(env, c.tcp), c.mode) << c.variant;
    const ListSchema& schema = c.tcp ? tcp : serial;
    // Format SNMP: read 12 / write 13 serially, 13 / 14 over TCP.
    EXPECT_EQ(!schema.grids[0].hidden(c.tcp ? 13 : 12, env), c.formatShown) << c.variant;
    EXPECT_EQ(!schema.grids[1].hidden(c.tcp ? 14 : 13, env), c.formatShown) << c.variant;
  }
  // Column counts (the number column included) and the always shown Force F16.
  EXPECT_EQ(serial.grids[0].columnCount() + 1, 14);
  EXPECT_EQ(serial.grids[1].columnCount() + 1, 16);
  EXPECT_EQ(tcp.grids[0].columnCount() + 1, 15);
  EXPECT_EQ(tcp.grids[1].columnCount() + 1, 17);
  EXPECT_EQ(serial.grids[1].columns[13].attribute, "Force_F16");
  EXPECT_FALSE(serial.grids[1].hidden(14, envOf(4)));
}

TEST(ModbusSetAccess, FileKeepsFormatOnlyInSnmpProductsAndLoadsDefaults) {
  test::TempDir dir;
  const auto path = dir.path() / "ModbusM_SetAccess.xml";
  test::writeText(path, "<EtherNetIP_to_Modbus><Modbus_Read><row Slave_ID=\"3\" Type=\"Coil "
                        "Status\" Address=\"0\" NPoint=\"1\" PollTime=\"1\" MaxError=\"0\" "
                        "Position=\"0\" Bit=\"0\" Mnemonic=\"m\"/></Modbus_Read>"
                        "<Modbus_Write/></EtherNetIP_to_Modbus>");
  const ListSchema& s = modbusSetAccessSchema();
  for (Variant v : {4, 30}) {
    const TableEnv env = envOf(v);
    TableData data = emptyTable(s, env);
    ASSERT_TRUE(loadTable(s, env, path, data).ok()) << v;
    EXPECT_EQ(data[0].rows[0][0], "Y");                    // missing Enable ticks the row
    EXPECT_EQ(data[0].rows[1][0], "Y");                    // so does the preset of an empty row
    EXPECT_EQ(data[0].rows[0][9], "N");                    // Swap
    EXPECT_EQ(data[0].rows[0][11], v == 30 ? "Byte" : ""); // Format SNMP only read in SNMP
    const ListFile out = tableListFile(s, env, data);
    const ListRow& row = out.sections[0].rows.at(0);
    EXPECT_EQ(row.find("Format_SNMP") != nullptr, v == 30);
    EXPECT_EQ(row.attributes.size(), v == 30 ? 13u : 12u);
    EXPECT_TRUE(out.sections[1].rows.empty());
  }
  // A required attribute that is missing stops the loading.
  test::writeText(path, "<EtherNetIP_to_Modbus><Modbus_Read><row Slave_ID=\"3\"/></Modbus_Read>"
                        "</EtherNetIP_to_Modbus>");
  const TableEnv env = envOf(4);
  TableData data = emptyTable(s, env);
  EXPECT_NE(loadTable(s, env, path, data).error.find("\"Type\""), std::string::npos);
}

TEST(ModbusSetAccess, PollReaderListsReadThenWriteEntries) {
  test::TempDir dir;
  const auto path = dir.path() / "ModbusM_SetAccess.xml";
  EXPECT_FALSE(readModbusPolls(path).exists);
  test::writeText(path, "<EtherNetIP_to_Modbus><Modbus_Write><row Enable=\"Y\" Slave_ID=\"9\" "
                        "Type=\"Coil Status\" Address=\"4\" NPoint=\"2\" Mnemonic=\"w\"/>"
                        "</Modbus_Write><Modbus_Read><row Enable=\"N\" Slave_ID=\"1\"/>"
                        "<row Slave_ID=\"2\" Type=\"Input Register\" Address=\"7\" NPoint=\"3\" "
                        "Mnemonic=\"r\"/></Modbus_Read></EtherNetIP_to_Modbus>");
  const ModbusPollList list = readModbusPolls(path);
  ASSERT_TRUE(list.exists);
  ASSERT_EQ(list.polls.size(), 3u);
  EXPECT_FALSE(list.polls[0].write);
  EXPECT_FALSE(list.polls[0].enabled);
  EXPECT_EQ(list.polls[1].slaveId, "2");
  EXPECT_EQ(list.polls[1].fileRow, 2);
  EXPECT_TRUE(list.polls[2].write);
  EXPECT_EQ(list.polls[2].mnemonic, "w");
  const auto device = devicePolls(list);
  ASSERT_EQ(device.size(), 2u);
  EXPECT_EQ(device[0].address, "7");
  EXPECT_EQ(device[1].address, "4");
}

// ---- SNMP traps ----

TrapRow trap(const std::string& type, const std::string& bit, const std::string& numBits,
             const std::string& description) {
  TrapRow r;
  r.enable = "Y";
  r.community = "Public";
  r.type = type;
  r.onTimer = "N";
  r.position = "0";
  r.bit = bit;
  r.numBits = numBits;
  r.description = description;
  r.ipAddress = "192.168.1.125";
  r.conversion = "None";
  return r;
}

TEST(SnmpTrap, ChecksAndTheirMessagesInOrder) {
  const LanguageTable lang;
  const std::string read = "Error row 1!! [SNMP Read] ";
  const std::string write = "Error row 1!! [SNMP Write] ";
  const std::string names = "(allowed characters are \"a\"..\"z\", \"A\"..\"Z\" and \"0\"..\"9\")";
  auto with = [](TrapRow r, std::string TrapRow::*field, const std::string& value) {
    r.*field = value;
    return r;
  };
  const TrapRow ok = trap("Int", "3", "64", "temp");
  struct Case {
    std::vector<TrapRow> read, write;
    bool conversion;
    std::string expected;
  } cases[] = {
      {{ok}, {}, true, ""},
      {{trap("String", "0", "16", "name")}, {}, true, ""},
      {{trap("String", "0", "17", "name")},
       {},
       true,
       read + "Num Bits/Bytes must be between 1 and 16 bytes"},
      {{trap("Int", "0", "65", "x")},
       {},
       true,
       read + "Num Bits/Bytes must be between 1 and 64 bits"},
      {{trap("String", "1", "2", "x")}, {}, true, read + "Start Bit must be 0 if Type is String"},
      {{with(ok, &TrapRow::community, "Pub lic")},
       {},
       true,
       read + "Community Name is not correct " + names},
      {{with(ok, &TrapRow::type, " ")}, {}, true, read + "Type must be selected"},
      {{with(with(ok, &TrapRow::onTimer, "Y"), &TrapRow::time, "0")},
       {},
       true,
       read + "Time must be between 1 and 1000000000 ms"},
      {{with(with(ok, &TrapRow::onTimer, "Y"), &TrapRow::time, "1000000000")}, {}, true, ""},
      {{with(ok, &TrapRow::time, "junk")}, {}, true, ""}, // no timer, no period needed
      {{with(ok, &TrapRow::position, "")}, {}, true, read + "Position must be selected"},
      {{with(ok, &TrapRow::position, "1024")}, {}, true, read + "Position must be selected"},
      {{with(ok, &TrapRow::bit, "")}, {}, true, read + "Start Bit must be selected"},
      {{with(ok, &TrapRow::description, "Temp")},
       {},
       true,
       read + "Description is not correct " + names +
           ". First character must be a letter and must be lowercase"},
      {{with(ok, &TrapRow::ipAddress, "")},
       {},
       true,
       read + "IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
      {{with(ok, &TrapRow::conversion, "")}, {}, true, read + "Conversion must be selected"},
      {{with(ok, &TrapRow::conversion, "")}, {}, false, ""},
      {{with(ok, &TrapRow::enable, "N")},
       {with(ok, &TrapRow::description, "9")},
       true,
       write + "Descrtiption is not correct " + names +
           ". First character must be a letter and must be lowercase"},
      {{}, {with(ok, &TrapRow::ipAddress, "")}, true, ""}, // the write page has no address
      {{}, {with(ok, &TrapRow::type, "")}, true, write + "Type must be selected"},
      {{with(with(ok, &TrapRow::enable, "N"), &TrapRow::description, "Bad name")}, {}, true, ""},
      {{ok}, {ok}, true, "Error!! The Descriptions must be all differents"},
      {{with(ok, &TrapRow::description, "")},
       {with(ok, &TrapRow::description, "")},
       true,
       "Error!! The Descriptions must be all differents"},
      {{ok, with(ok, &TrapRow::enable, "N")}, {}, true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(checkTrapAccessRows(lang, c.read, c.write, c.conversion), c.expected) << c.expected;
}

TEST(SnmpTrap, MBusRowsUseTheirOwnMessages) {
  const LanguageTable lang;
  TrapRow a = trap("String", "0", "20", "flow");
  TrapRow b = a;
  b.description = "Flow";
  EXPECT_EQ(checkMBusTrapRows(lang, {a, b}),
            "Error row 2!! Description is not correct (allowed characters are \"a\"..\"z\", "
            "\"A\"..\"Z\" and \"0\"..\"9\")");
  b.description = "flow";
  EXPECT_EQ(checkMBusTrapRows(lang, {a, b}), "Error!! The Descriptions must be all differents");
  b.description = "heat";
  b.onTimer = "Y";
  EXPECT_EQ(checkMBusTrapRows(lang, {a, b}),
            "Error row 2!! Time must be between 1 and 1000000000 ms");
  b.time = "5";
  b.ipAddress = "1.2.3";
  EXPECT_EQ(checkMBusTrapRows(lang, {a, b}),
            "Error row 2!! IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)");
}

TEST(SnmpTrap, ColumnsAndPagesPerProduct) {
  struct Case {
    Variant variant;
    std::string parGen; // "-": no ParGen.xml
    bool onCommand, conversion, writePage;
  } cases[] = {
      {15, "", true, false, true},
      {16, "", true, false, true},
      {17, "-", true, true, true},
      {17, "", true, false, true},
      {18, "<SNMP_MapType>1</SNMP_MapType>", false, true, true},
      {19, "<SNMP_MapType>0</SNMP_MapType>", false, false, true},
      {20, "", false, false, true},
      {21, "", false, true, false},
      {30, "", false, true, true},
      {32, "", true, false, true},
      {33, "", false, true, true},
      {34, "", true, false, true},
      {35, "", false, true, true},
      {37, "", true, false, true},
      {1018, "", false, true, true},
  };
  const ListSchema& s = snmpTrapSchema();
  for (const Case& c : cases) {
    const TableEnv env = envOf(c.variant, c.parGen == "-" ? "" : c.parGen, c.parGen != "-");
    EXPECT_EQ(!s.grids[0].hidden(5, env), c.onCommand) << c.variant;
    EXPECT_EQ(!s.grids[0].hidden(13, env), c.conversion) << c.variant;
    EXPECT_EQ(!s.grids[1].hidden(8, env), c.conversion) << c.variant;
    EXPECT_EQ(!s.grids[1].pageHidden(env), c.writePage) << c.variant;
  }
  EXPECT_EQ(s.version(37), "1.202");
  EXPECT_EQ(s.version(16), "1.103");
  EXPECT_EQ(s.grids[0].columnCount() + 1, 15);
  EXPECT_EQ(s.grids[1].columnCount() + 1, 10);
}

TEST(SnmpTrap, RowNumbersCountEnabledRowsOnly) {
  const ListSchema& s = snmpTrapSchema();
  TableData data = emptyTable(s, envOf(15));
  data[0].rows[1][0] = "N";
  data[0].rows[2][0] = "y";
  EXPECT_EQ(s.grids[0].rowLabel(data[0], 1), "1");
  EXPECT_EQ(s.grids[0].rowLabel(data[0], 2), "");
  EXPECT_EQ(s.grids[0].rowLabel(data[0], 3), "2");
}

TEST(SnmpTrap, LoadingDefaultsAndTheHiddenWritePageOfTheMBusProduct) {
  test::TempDir dir;
  const auto path = dir.path() / "SNMP_Trap.xml";
  test::writeText(path, "<SNMP_Trap><SNMP_Trap_Read><row Community_Name=\"Public\"/>"
                        "</SNMP_Trap_Read><SNMP_Trap_Write><row Community_Name=\"Private\"/>"
                        "</SNMP_Trap_Write></SNMP_Trap>");
  const ListSchema& s = snmpTrapSchema();
  for (Variant v : {15, 21}) {
    const TableEnv env = envOf(v);
    TableData data = emptyTable(s, env);
    ASSERT_TRUE(loadTable(s, env, path, data).ok());
    const std::vector<std::string>& r = data[0].rows[0];
    EXPECT_EQ(r[0], "Y");
    EXPECT_EQ(r[3] + r[4] + r[5], "NNN");
    EXPECT_EQ(r[12], "None");
    EXPECT_EQ(r[6], "");
    EXPECT_EQ(data[1].rows[0][1], v == 21 ? "" : "Private");
    const ListFile out = tableListFile(s, env, data);
    EXPECT_EQ(out.sections[1].rows.size(), v == 21 ? 0u : 1u);
    EXPECT_EQ(out.sections[0].rows[0].attributes.size(), 14u);
  }
}

// ---- DMX ----

TEST(DmxDefault, ChannelsFollowParGenAndValuesAreChecked) {
  const LanguageTable lang;
  const ListSchema& s = dmxDefaultSchema();
  EXPECT_EQ(dmxChannelCount(envOf(22, "<PROFINET_NB_IN>16</PROFINET_NB_IN>")), 16);
  EXPECT_EQ(dmxChannelCount(envOf(22, "", false)), 512);
  EXPECT_EQ(dmxChannelCount(envOf(22, "<PROFINET_NB_IN>abc</PROFINET_NB_IN>")), 512);
  EXPECT_EQ(dmxChannelCount(envOf(22, "<PROFINET_NB_IN>5000</PROFINET_NB_IN>")), 512);
  const TableEnv env = envOf(29, "<PROFINET_NB_IN>16</PROFINET_NB_IN>");
  TableData data = emptyTable(s, env);
  ASSERT_EQ(data[0].rowCount(), 16);
  EXPECT_EQ(data[0].rows[15][0], "0");
  const struct {
    std::string value, expected;
  } cases[] = {{"255", ""},
               {"$FF", ""},
               {"256", "Error row 16!! Default Value must be between 0 and 255"},
               {"", "Error row 16!! Default Value must be between 0 and 255"},
               {"-1", "Error row 16!! Default Value must be between 0 and 255"}};
  for (const auto& c : cases) {
    data[0].rows[15][0] = c.value;
    EXPECT_EQ(checkDmxDefault(CheckContext{lang, env}, data), c.expected) << c.value;
  }
}

TEST(DmxDefault, LongerFileKeepsTheFirstChannelsAndSavesAllRows) {
  test::TempDir dir;
  const auto path = dir.path() / "DMX_Default_Values.xml";
  std::string xml = "<DMX_Default_Values>";
  for (int i = 0; i < 512; ++i)
    xml += "<Row Default_Value=\"" + std::to_string(i % 256) + "\"/>";
  test::writeText(path, xml + "</DMX_Default_Values>");
  const ListSchema& s = dmxDefaultSchema();
  const TableEnv env = envOf(22, "<PROFINET_NB_IN>16</PROFINET_NB_IN>");
  TableData data = emptyTable(s, env);
  ASSERT_TRUE(loadTable(s, env, path, data).ok());
  EXPECT_EQ(data[0].rows[15][0], "15");
  EXPECT_EQ(data[0].rows[15][1], ""); // missing Mnemonic
  ASSERT_TRUE(saveTable(s, env, path, data));
  const std::string saved = test::readText(path);
  size_t rows = 0;
  for (size_t at = saved.find("<Row "); at != std::string::npos; at = saved.find("<Row ", at + 1))
    ++rows;
  EXPECT_EQ(rows, 16u);
  EXPECT_NE(saved.find("<!--SW_VERSION = 1.002-->"), std::string::npos);
}

// ---- registry ----

TEST(FieldTables, RegistryChecksTrapFileOnlyWhereItsStepIsInUse) {
  test::TempDir dir;
  const LanguageTable lang;
  const auto trapPath = dir.path() / "SNMP_Trap.xml";
  const auto parGenPath = dir.path() / "ParGen.xml";
  test::writeText(trapPath, "<SNMP_Trap><SNMP_Trap_Read><row Enable=\"Y\" "
                            "Community_Name=\"Public\" Type=\"\"/></SNMP_Trap_Read></SNMP_Trap>");
  const std::map<ProjectFile, std::filesystem::path> paths = {{ProjectFile::ParGen, parGenPath},
                                                              {ProjectFile::SnmpTrap, trapPath}};
  EXPECT_EQ(firstTableFailure(loadConfiguration(16, dir.path()), lang), "Error row 1!! [SNMP Read] Type must be selected");
  EXPECT_EQ(firstTableFailure(loadConfiguration(0, dir.path()), lang), "");  // no SNMP agent
  EXPECT_EQ(firstTableFailure(loadConfiguration(21, dir.path()), lang), ""); // M-Bus traps without SNMP_MAP "Variable"
  test::writeText(parGenPath, "<Par_Gen><SNMP_MapType>0</SNMP_MapType></Par_Gen>");
  EXPECT_EQ(firstTableFailure(loadConfiguration(18, dir.path()), lang), ""); // SNMP steps disabled
}

} // namespace
} // namespace tess

namespace tess {
namespace {

TEST(FieldTablesCli, TablesAndCheckCoverModbusTrapAndDmxFiles) {
  test::TempDir home;
  const std::string h = home.path().string();
  const auto folder = home.path() / "PROJECTS" / "Line";
  std::filesystem::create_directories(folder);
  test::writeText(folder / "SNMP_Trap.xml",
                  "<SNMP_Trap><SNMP_Trap_Read><row Enable=\"Y\" Community_Name=\"Public\" "
                  "Type=\"Int\" On_Timer=\"N\" Position=\"0\" Bit=\"0\" NumBits=\"8\" "
                  "Description=\"level\" IP_Address=\"10.0.0.9\" Conversion=\"None\"/>"
                  "</SNMP_Trap_Read><SNMP_Trap_Write/></SNMP_Trap>");
  const std::string readRow = "<row Enable=\"Y\" Slave_ID=\"1\" Type=\"Holding Register\" "
                              "Address=\"0\" NPoint=\"1\" PollTime=\"10\" MaxError=\"0\" "
                              "Position=\"0\" Bit=\"0\" Mnemonic=\"\"/>";
  test::writeText(folder / "ModbusM_SetAccess.xml",
                  "<EtherNetIP_to_Modbus><Modbus_Read>" + readRow +
                      "</Modbus_Read><Modbus_Write><row Slave_ID=\"248\" Type=\"Coil Status\" "
                      "Address=\"0\" NPoint=\"1\" PollTime=\"0\" OnChange=\"N\" MaxError=\"0\" "
                      "Position=\"0\" Bit=\"0\" Mnemonic=\"\"/></Modbus_Write>"
                      "</EtherNetIP_to_Modbus>");
  const auto tables = test::runCli({"--home", h, "--variant", "18", "tables", "Line", "--json"});
  EXPECT_EQ(tables.exitCode, 1);
  EXPECT_EQ(tables.out, "[{\"file\": \"SNMP_Trap.xml\", \"exists\": true, \"rows\": 1, "
                        "\"message\": \"\"}, {\"file\": \"ModbusM_SetAccess.xml\", \"exists\": "
                        "true, \"rows\": 2, \"message\": \"Error row 1!! [Modbus Write] Slave ID "
                        "must be between 0 and 247\"}]\n");
  const auto check = test::runCli({"--home", h, "--variant", "18", "check", "Line"});
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_EQ(check.err, "Error row 1!! [Modbus Write] Slave ID must be between 0 and 247\n");

  test::writeText(folder / "DMX_Default_Values.xml",
                  "<DMX_Default_Values><Row Default_Value=\"7\"/><Row Default_Value=\"300\"/>"
                  "</DMX_Default_Values>");
  const auto dmx = test::runCli({"--home", h, "--variant", "29", "tables", "Line"});
  EXPECT_EQ(dmx.exitCode, 1);
  EXPECT_EQ(dmx.out, "DMX_Default_Values.xml\tpresent\t512 rows\tError row 2!! Default Value "
                     "must be between 0 and 255\n");
}

} // namespace
} // namespace tess
