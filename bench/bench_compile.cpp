// Compile time of the largest configuration of each family (every table at the dialogs' capacity)
// against the time pugixml needs only to parse the same XML files.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "tables/list_document.h"
#include "tables/list_file.h"

namespace {

namespace fs = std::filesystem;
using Attrs = std::vector<std::pair<std::string, std::string>>;

// Binary mode keeps each "\n" as one byte on every platform, so the benchmarks read the same bytes
// everywhere. An existing file is replaced. The parent folder has to exist already, since an
// ofstream creates no directories; writeFullConfiguration makes it first.
void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Values go in as they are, with no XML escaping, so an attribute must not hold a quote, an
// ampersand or an opening angle bracket. The attributes keep the order of the vector.
std::string rowXml(const Attrs& attrs) {
  std::string xml = "    <row";
  for (const auto& [k, v] : attrs)
    xml += " " + k + "=\"" + v + "\"";
  return xml + "/>\n";
}

// A list file: root, sections (or rows under the root when the name is empty), n rows each.
void writeList(const fs::path& path, const std::string& root,
               const std::vector<std::pair<std::string, std::vector<Attrs>>>& sections) {
  std::string xml = "<" + root + ">\n";
  for (const auto& [name, rows] : sections) {
    // An empty name leaves out both the opening and the closing section tag, so the two tests must
    // stay alike or the XML is no longer well formed.
    if (!name.empty()) xml += "  <" + name + ">\n";
    for (const Attrs& r : rows)
      xml += rowXml(r);
    if (!name.empty()) xml += "  </" + name + ">\n";
  }
  // The version comment comes after the closing root tag, where XML still allows comments, so a
  // parser accepts the file as one document.
  xml += "</" + root + ">\n<!--SW_VERSION = 1.000-->\n";
  writeFile(path, xml);
}

// Identical rows, for the tables that get by without distinct identifiers; numbered() serves the
// others.
std::vector<Attrs> repeat(std::size_t n, const Attrs& row) { return std::vector<Attrs>(n, row); }

// A valid ParGen.xml for every family: the array sizes within each product's range.
void writeParGen(const fs::path& dir, tess::Variant v) {
  // One size is used for both the input and the output array. Variant 22, for example, gets 512,
  // the number of rows writeDmx writes for it, and the CAN variants fall through to 1000, which
  // the byte mapping in writeCan relies on.
  const std::string size = v == 9 || v == 36 ? "500" : v == 13 ? "496" : v == 22 || v == 29 ? "512" : "1000";
  writeFile(
      dir / "ParGen.xml",
      "<Par_Gen>\n  <PROFINET_IP1>192</PROFINET_IP1>\n  <PROFINET_IP2>168</PROFINET_IP2>\n"
      "  <PROFINET_IP3>0</PROFINET_IP3>\n  <PROFINET_IP4>5</PROFINET_IP4>\n"
      "  <PROFINET_SM1>255</PROFINET_SM1>\n  <PROFINET_SM2>255</PROFINET_SM2>\n"
      "  <PROFINET_SM3>255</PROFINET_SM3>\n  <PROFINET_SM4>0</PROFINET_SM4>\n"
      "  <PROFINET_EN_GAT>1</PROFINET_EN_GAT>\n  <PROFINET_PORT>2000</PROFINET_PORT>\n"
      "  <PROFINET_NAME_STA>devicename1</PROFINET_NAME_STA>\n  <SNMP_VERSION3>1</SNMP_VERSION3>\n"
      "  <SNMP_VER3_SECURITY_LEVEL>Auth Priv</SNMP_VER3_SECURITY_LEVEL>\n"
      "  <SNMP_VER3_USER>user</SNMP_VER3_USER>\n"
      "  <SNMP_VER3_AUTHORITY>authority1</SNMP_VER3_AUTHORITY>\n"
      "  <SNMP_VER3_PRIVACY>privacy12</SNMP_VER3_PRIVACY>\n  <SNMP_MapType>1</SNMP_MapType>\n"
      "  <SNMP_MAP>Variable</SNMP_MAP>\n  <CAN_BAUDRATE>7</CAN_BAUDRATE>\n"
      "  <PROFINET_NB_IN>" + size + "</PROFINET_NB_IN>\n  <PROFINET_NB_OUT>" + size +
      "</PROFINET_NB_OUT>\n</Par_Gen>\n<!--SW_VERSION = 1.000-->\n");
}

// Rows numbered into one attribute: distinct identifiers where the checks want them distinct.
std::vector<Attrs> numbered(std::size_t n, const Attrs& row, const std::string& name,
                            std::size_t first, const std::string& prefix = "") {
  // Each row starts as a full copy of the template, and only the value of the named attribute is
  // replaced. The attribute must therefore be in the template already, if only with an empty value
  // as Cob_Id is in writeCan; a name that isn't there leaves the rows identical.
  std::vector<Attrs> rows(n, row);
  // Row i gets the prefix followed by first + i in decimal. With first = 0x100 and 500 rows the
  // values run from "256" to "755"; with prefix "r" and first = 0 they start at "r0".
  for (std::size_t i = 0; i < n; ++i)
    for (auto& [k, v] : rows[i])
      if (k == name) v = prefix + std::to_string(first + i);
  return rows;
}

// Four files that belong together: a frame table and a byte-mapping table for each direction, with
// 500 rows in each. Row i of an Info file is meant for frame i, so the row counts have to change
// together.
void writeCan(const fs::path& dir) {
  // The identifiers 256 to 755 stay below 2048, the limit of the 11-bit format named in Type. More
  // rows or a higher start must keep within it.
  writeList(dir / "CAN_Rec_Frames.xml", "PROFINET_to_Receive_CAN",
            {{"Receive_Frames", numbered(500,
                                         {{"Cob_Id", ""},
                                          {"Type", "2.0A (11 bits)"},
                                          {"Dimension", "8"},
                                          {"TimeOut", "1000"},
                                          {"Mnemonic", "frame"}},
                                         "Cob_Id", 0x100)}});
  // Starting at 0x1000000 gives 16777216 to 16777715, too large for 11 bits but well within 29, so
  // the identifiers fit the extended format these rows declare.
  writeList(dir / "CAN_Send_Frames.xml", "PROFINET_to_Send_CAN",
            {{"Send_Frames", numbered(500,
                                      {{"Cob_Id", ""},
                                       {"Type", "2.0B (29 bits)"},
                                       {"Dimension", "8"},
                                       {"RTR", "N"},
                                       {"Send_Type", "On Timer"},
                                       {"Timer_Send", "100"},
                                       {"Mnemonic", "frame"}},
                                      "Cob_Id", 0x1000000)}});
  // Each array byte written by one frame: as many frames as the array holds map their bytes.
  std::vector<Attrs> info;
  // The first 125 rows take eight consecutive indices each: row 2 gets 16 to 23 and row 124 gets
  // 992 to 999, which uses up the 1000 bytes writeParGen sets for these variants. From row 125 on
  // every column is "-1", so no index passes the end of the array. If the array size changes, the
  // 125 has to follow it.
  for (int i = 0; i < 500; ++i) {
    Attrs row;
    for (int b = 0; b < 8; ++b)
      row.emplace_back("B" + std::to_string(b + 1),
                       i < 125 ? std::to_string(8 * i + b) : std::string("-1"));
    info.push_back(std::move(row));
  }
  // The empty section name puts the rows straight under the root. Both directions share one
  // mapping, as the input and output arrays have the same size.
  writeList(dir / "CAN_Rec_Info.xml", "Receive_Frames_Info", {{"", info}});
  writeList(dir / "CAN_Send_Info.xml", "Send_Frames_Info", {{"", info}});
}

// One file with two sections of 512 rows, 1024 in all. Every row is the same, so the load comes
// from the number of rows and not from their variety.
void writeModbus(const fs::path& dir) {
  const Attrs read = {{"Enable", "Y"},    {"Slave_ID", "1"},  {"Type", "Holding Register"},
                      {"Address", "100"}, {"NPoint", "2"},    {"PollTime", "100"},
                      {"MaxError", "3"},  {"Position", "0"},  {"Bit", "0"},
                      {"Swap", "N"},      {"Swap_Word", "N"}, {"Format_SNMP", "Byte"},
                      {"Mnemonic", "m"}};
  // A write row is a read row with two more attributes at its end, so a change to the read columns
  // reaches both sections.
  Attrs write = read;
  write.emplace_back("OnChange", "Y");
  write.emplace_back("Force_F16", "N");
  writeList(dir / "ModbusM_SetAccess.xml", "EtherNetIP_to_Modbus",
            {{"Modbus_Read", repeat(512, read)}, {"Modbus_Write", repeat(512, write)}});
}

// The same scheme as writeModbus, but each row names its server by IP_Address and Port and has no
// Enable column. The two sections hold 480 rows each, 960 together.
void writeModbusTcp(const fs::path& dir) {
  const Attrs read = {{"IP_Address", "192.168.0.20"},
                      {"Port", "502"},
                      {"Slave_ID", "1"},
                      {"Type", "Holding Register"},
                      {"Address", "100"},
                      {"NPoint", "2"},
                      {"PollTime", "100"},
                      {"MaxError", "3"},
                      {"Position", "0"},
                      {"Bit", "0"},
                      {"Swap", "N"},
                      {"Swap_Word", "N"},
                      {"Format_SNMP", "Byte"},
                      {"Mnemonic", "m"}};
  Attrs write = read;
  write.emplace_back("OnChange", "Y");
  write.emplace_back("Force_F16", "N");
  writeList(dir / "ModbusTCPM_SetAccess.xml", "PROFINET_Master_to_Modbus_TCP_Master",
            {{"Modbus_Read", repeat(480, read)}, {"Modbus_Write", repeat(480, write)}});
}

// Fills both trap sections with 256 rows. It is called in addition to a variant's own bus tables,
// so its file name must not clash with theirs.
void writeTraps(const fs::path& dir) {
  const Attrs read = {{"Enable", "Y"},
                      {"Community_Name", "public"},
                      {"Type", "Int"},
                      {"On_Change", "Y"},
                      {"On_Command", "N"},
                      {"On_Timer", "Y"},
                      {"Time", "1000"},
                      {"Position", "0"},
                      {"Bit", "0"},
                      {"NumBits", "16"},
                      {"Description", "value"},
                      {"IP_Address", "192.168.0.100"},
                      {"Conversion", "None"},
                      {"Mnemonic", "m"}};
  // Spelled out in full and not derived from the read row, because it lacks columns from the
  // middle of it: the three On_ triggers, Time and IP_Address.
  const Attrs write = {{"Enable", "Y"},
                       {"Community_Name", "private"},
                       {"Type", "Int"},
                       {"Position", "0"},
                       {"Bit", "0"},
                       {"NumBits", "16"},
                       {"Description", "value"},
                       {"Conversion", "None"},
                       {"Mnemonic", "m"}};
  // The numbering replaces the "value" placeholder in Description. The prefixes "r" and "w" keep
  // the descriptions distinct across the two sections as well, since both count from 0 to 255.
  writeList(dir / "SNMP_Trap.xml", "SNMP_Trap",
            {{"SNMP_Trap_Read", numbered(256, read, "Description", 0, "r")},
             {"SNMP_Trap_Write", numbered(256, write, "Description", 0, "w")}});
}

// J1939 and NMEA 2000 share the same columns here, so the flag changes only the file names and the
// root element. Each file holds 62 rows directly under the root.
void writePgn(const fs::path& dir, bool j1939) {
  const Attrs rec = {{"DP", "0"},        {"PGN", "65262"},       {"SA", "0"},       {"TP", "N"},
                     {"FP", "N"},        {"TP_Start", "1"},      {"TP_NByte", "4"}, {"Delete", "N"},
                     {"OnRequest", "N"}, {"OnReq_Time", "1000"}, {"Mnemonic", "m"}};
  const Attrs send = {
      {"Priority", "6"}, {"DP", "0"},          {"PGN", "61444"},    {"SA", "0"},
      {"FP", "N"},       {"TP_NByte", "8"},    {"On_Request", "N"}, {"On_Data_Change", "N"},
      {"On_Timer", "Y"}, {"SendTimer", "100"}, {"Mnemonic", "m"}};
  const std::string root = j1939 ? "Receive_J1939" : "Receive_NMEA_2000";
  writeList(dir / (j1939 ? "J1939_Rec_Frames.xml" : "NMEA_Rec_Frames.xml"), root,
            {{"", repeat(62, rec)}});
  writeList(dir / (j1939 ? "J1939_Send_Frames.xml" : "NMEA_Send_Frames.xml"), root,
            {{"", repeat(62, send)}});
}

// Writes five files, from 500 entries per section for the SDO server down to 30 per section for
// the PDOs.
void writeCanopen(const fs::path& dir) {
  const Attrs server = {{"Index", "0x2000"}, {"SubIndex", "1"},   {"NByte", "4"},
                        {"Address_B1", "0"}, {"Address_B2", "1"}, {"Address_B3", "2"},
                        {"Address_B4", "3"}, {"Mnemonic", "m"}};
  Attrs client = {{"Device_ID", "5"}, {"Poll_Time", "100"}, {"On_Change", "N"}};
  // The client's own three columns come first and the server's columns follow, so the entry part
  // of both tables is defined once.
  client.insert(client.end(), server.begin(), server.end());
  writeList(dir / "SDO_Server_CANopen.xml", "EtherNetIP_to_SDO_CANopen",
            {{"SDO_Read", repeat(500, server)}, {"SDO_Write", repeat(500, server)}});
  writeList(dir / "SDO_Client_CANopen.xml", "EtherNetIP_to_SDO_CANopen",
            {{"SDO_Read", repeat(256, client)}, {"SDO_Write", repeat(256, client)}});
  Attrs pdo = {{"COB-ID", "0x181"}, {"ADD_ID", "N"},      {"Dimension", "8"},
               {"TimeOut", "100"},  {"Send_Time", "100"}, {"On_Change", "N"},
               {"EnableSync", "N"}, {"NumSync", "0"},     {"Mnemonic", "m"}};
  // Adds Address_B1 to Address_B8 with the values 1 to 8, one for each of the eight bytes that
  // Dimension declares. All 30 PDOs of a section therefore name the same bytes.
  for (int k = 1; k <= 8; ++k)
    pdo.emplace_back("Address_B" + std::to_string(k), std::to_string(k));
  writeList(dir / "PDO_CANopen.xml", "EtherNetIP_to_SDO_CANopen",
            {{"Receive_PDO", repeat(30, pdo)}, {"Transmit_PDO", repeat(30, pdo)}});
  writeList(dir / "ReStart_CANopen.xml", "Enable_ReStart_CANopen",
            {{"", repeat(127, {{"Enable_ReStart", "Y"}, {"Mnemonic", "m"}})}});
  writeList(dir / "NodeGuard.xml", "Node_Guarding",
            {{"", repeat(32, {{"NodeID", "5"},
                              {"GuardTime", "100"},
                              {"LifeTimeFactor", "3"},
                              {"Mnemonic", "m"}})}});
}

// Writes the node table and, for the same 64 nodes, the offsets of their bytes. The offsets file
// nests its rows two levels deep, which writeList can't express, so its text is put together by
// hand.
void writeDeviceNet(const fs::path& dir) {
  writeList(dir / "DNETM_Net.xml", "DNET_Net",
            {{"", repeat(64, {{"ID", "5"},
                              {"NB_IN", "8"},
                              {"NB_OUT", "8"},
                              {"Reset_DeviceNet", "N"},
                              {"Reset_PROFINET", "N"},
                              {"Mnemonic", "m"}})}});
  std::string xml = "<Define_Offset>\n";
  for (int n = 0; n < 64; ++n) {
    xml += "  <Nodo_DNET>\n";
    for (const char* part : {"ByteIN", "ByteOUT"}) {
      xml += std::string("    <") + part + ">\n";
      // Eight rows per node match NB_IN and NB_OUT above. The offsets run on from node to node:
      // node 2, byte 3 gets 2 * 8 + 3 = 19, and the last one is 63 * 8 + 7 = 511. Input and output
      // count separately and so use the same numbers.
      for (int k = 0; k < 8; ++k)
        xml += "      <row Offset=\"" + std::to_string(n * 8 + k) + "\" Mnemonic=\"m\"/>\n";
      xml += std::string("    </") + part + ">\n";
    }
    xml += "  </Nodo_DNET>\n";
  }
  writeFile(dir / "DNETM_DefOff.xml", xml + "</Define_Offset>\n");
}

// The row element here is "Row" with a capital letter, which rowXml doesn't produce. The two
// reading benchmarks look for this file by name and pass "Row" for it; rename the file or the
// element only together with them.
void writeDmx(const fs::path& dir) {
  std::string xml = "<DMX_Default_Values>\n";
  // The values wrap at 256 to stay within one byte: row 255 has 255, row 256 starts again at 0 and
  // row 300 has 44.
  for (int i = 0; i < 512; ++i)
    xml += "  <Row Default_Value=\"" + std::to_string(i % 256) + "\" Mnemonic=\"m\"/>\n";
  writeFile(dir / "DMX_Default_Values.xml", xml + "</DMX_Default_Values>\n");
}

// Every list file the variant reads, at the dialogs' capacity.
void writeFullConfiguration(tess::Variant v, const fs::path& dir) {
  // Creates missing parents too, so the root folder needs no step of its own. It has to come
  // before the first write.
  fs::create_directories(dir);
  writeParGen(dir, v);
  // Picks the bus tables by variant. A variant with no case here, such as 2, gets no bus table,
  // and if it isn't in the next switch either, ParGen.xml is all it has.
  switch (v) {
  case 0:
  case 15:
  case 27:
  case 34: writeCan(dir); break;
  case 4:
  case 18:
  case 25:
  case 30:
  case 1018:
  case 2004: writeModbus(dir); break;
  case 11:
  case 19: writeModbusTcp(dir); break;
  case 6:
  case 14:
  case 32: writePgn(dir, true); break;
  case 7:
  case 28: writePgn(dir, false); break;
  case 8:
  case 24:
  case 33: writeCanopen(dir); break;
  case 1: writeDeviceNet(dir); break;
  case 22:
  case 29: writeDmx(dir); break;
  default: break;
  }
  // A second switch, because traps come on top of the bus tables and not in place of them: variant
  // 15 gets the CAN files and the trap file, variant 0 the CAN files alone, variant 16 the trap
  // file alone.
  switch (v) {
  case 15:
  case 16:
  case 17:
  case 18:
  case 19:
  case 20:
  case 30:
  case 32:
  case 33:
  case 34:
  case 35:
  case 37:
  case 1018: writeTraps(dir); break;
  default: break;
  }
}

// What a benchmark needs to find its input. The folder is filled before the fixture is registered,
// and the benchmarks only read from it.
struct Fixture {
  tess::Variant variant;
  fs::path dir;
};

// A function-local static, so the list outlives main's loops. The registered benchmarks hold
// pointers to its elements, which means nothing may be added or removed once registration has
// begun.
std::vector<Fixture>& fixtures() {
  static std::vector<Fixture> f;
  return f;
}

// Times the whole path from the folder on disk to the compiled result, with the files read again
// in every iteration. A configuration that fails to compile is reported as an error, so that a
// quick failure isn't taken for a quick compile.
void BM_Compile(benchmark::State& state, const Fixture* f) {
  for (auto _ : state) {
    tess::CompileResult r = tess::compileConfiguration(f->variant, f->dir);
    if (!r.ok()) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r);
  }
}

// The shared list-file reader alone on the same files (its share of the compile time).
void BM_ReadListFiles(benchmark::State& state, const Fixture* f) {
  // Section names for the files that have sections. A file missing from this table, such as
  // CAN_Rec_Info.xml, is read with an empty list, which fits the files whose rows sit directly
  // under the root. A new sectioned file from the writers above needs an entry here.
  static const std::vector<std::pair<std::string, std::vector<std::string>>> kSections = {
      {"CAN_Rec_Frames.xml", {"Receive_Frames"}},
      {"CAN_Send_Frames.xml", {"Send_Frames"}},
      {"ModbusM_SetAccess.xml", {"Modbus_Read", "Modbus_Write"}},
      {"ModbusTCPM_SetAccess.xml", {"Modbus_Read", "Modbus_Write"}},
      {"SNMP_Trap.xml", {"SNMP_Trap_Read", "SNMP_Trap_Write"}},
      {"SDO_Server_CANopen.xml", {"SDO_Read", "SDO_Write"}},
      {"SDO_Client_CANopen.xml", {"SDO_Read", "SDO_Write"}},
      {"PDO_CANopen.xml", {"Receive_PDO", "Transmit_PDO"}}};
  std::vector<std::pair<fs::path, std::vector<std::string>>> files;
  for (const auto& e : fs::directory_iterator(f->dir)) {
    const std::string name = e.path().filename().string();
    // ParGen.xml holds single parameters and DNETM_DefOff.xml nests its rows per node, so neither
    // has the list layout. Their reading time is not part of this figure.
    if (e.path().extension() != ".xml" || name == "ParGen.xml" || name == "DNETM_DefOff.xml")
      continue;
    std::vector<std::string> sections;
    for (const auto& [file, names] : kSections)
      if (file == name) sections = names;
    // The paths and sections are settled before the timed loop, so walking the folder and
    // searching the table don't count.
    files.emplace_back(e.path(), sections);
  }
  for (auto _ : state)
    for (const auto& [path, sections] : files)
      benchmark::DoNotOptimize(tess::readListFile(
          path, sections, path.filename() == "DMX_Default_Values.xml" ? "Row" : "row"));
}

// The compiler's own reading of the same files (views into the bytes, no copies).
void BM_ReadListDocuments(benchmark::State& state, const Fixture* f) {
  // Unlike BM_ReadListFiles, this takes in DNETM_DefOff.xml and passes no section names for any
  // file, so for variant 1 the two benchmarks cover different sets of files.
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(f->dir))
    if (e.path().extension() == ".xml" && e.path().filename() != "ParGen.xml")
      files.push_back(e.path());
  for (auto _ : state)
    for (const fs::path& p : files)
      benchmark::DoNotOptimize(tess::ListDocument::read(
          p, {}, p.filename() == "DMX_Default_Values.xml" ? "Row" : "row"));
}

// The baseline: every XML file of the folder, ParGen.xml included. The document is created inside
// the loop, so building the tree and freeing it both count.
void BM_ParseXml(benchmark::State& state, const Fixture* f) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(f->dir))
    if (e.path().extension() == ".xml") files.push_back(e.path());
  for (auto _ : state) {
    for (const fs::path& p : files) {
      pugi::xml_document doc;
      benchmark::DoNotOptimize(doc.load_file(p.c_str()));
    }
  }
}

// Both in turn in every iteration, so that a busy machine slows them alike: the ratio of the
// compile time to the parse time is the figure to compare with the target (at most 2).
void BM_CompileVsParse(benchmark::State& state, const Fixture* f) {
  using Clock = std::chrono::steady_clock;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(f->dir))
    if (e.path().extension() == ".xml") files.push_back(e.path());
  // The braces matter: a duration without an initializer would start with an indeterminate value,
  // and both totals are added to in every iteration.
  Clock::duration parse{}, compile{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (const fs::path& p : files) {
      pugi::xml_document doc;
      benchmark::DoNotOptimize(doc.load_file(p.c_str()));
    }
    // Closes the parse share and opens the compile share with one reading of the clock, so no time
    // falls between them. The last document is already destroyed here, so freeing the trees counts
    // as parsing.
    const auto t1 = Clock::now();
    tess::CompileResult r = tess::compileConfiguration(f->variant, f->dir);
    if (!r.ok()) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r);
    // Taken while r is still alive, so freeing the compile result is in neither share.
    const auto t2 = Clock::now();
    parse += t1 - t0;
    compile += t2 - t1;
  }
  // Turns a total into the mean per iteration in microseconds: 600 us over 3 iterations gives 200.
  // It is called after the loop, when the iteration count is complete.
  const auto us = [&](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() /
           static_cast<double>(state.iterations());
  };
  state.counters["parse_us"] = us(parse);
  state.counters["compile_us"] = us(compile);
  // A parse time of zero gives a ratio of 0 and not a division by zero.
  state.counters["ratio"] = us(parse) > 0 ? us(compile) / us(parse) : 0;
}

} // namespace

int main(int argc, char** argv) {
  // TESS_BENCH_FIXTURES=DIR keeps the generated configurations there for a closer look.
  const char* keep = std::getenv("TESS_BENCH_FIXTURES");
  const fs::path root = keep ? fs::path(keep) : fs::temp_directory_path() / "tess-bench-compile";
  // Starts from an empty folder, because the reading benchmarks take every XML file they find and
  // leftovers from an earlier run would be counted. This also applies to a folder named in the
  // environment variable: everything in it is deleted, so name one that holds nothing else.
  fs::remove_all(root);
  const tess::Variant representatives[] = {0,  15, 1,  2,  3,  4,  18, 5,  16, 6,  32, 7, 8,
                                           33, 9,  11, 19, 12, 17, 13, 35, 20, 22, 23, 31};
  // Room for all fixtures at once, so the vector doesn't move its elements while it grows.
  fixtures().reserve(std::size(representatives));
  for (tess::Variant v : representatives) {
    fixtures().push_back({v, root / ("v" + std::to_string(v))});
    writeFullConfiguration(v, fixtures().back().dir);
  }
  // A loop of its own, run after the list is complete: the address of each element is handed to
  // five benchmarks and must stay valid until they have run.
  for (const Fixture& f : fixtures()) {
    const std::string suffix = "/variant:" + std::to_string(f.variant);
    benchmark::RegisterBenchmark(("Compile" + suffix).c_str(), BM_Compile, &f)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("ParseXml" + suffix).c_str(), BM_ParseXml, &f)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("ReadListFiles" + suffix).c_str(), BM_ReadListFiles, &f)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("ReadListDocuments" + suffix).c_str(), BM_ReadListDocuments, &f)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("CompileVsParse" + suffix).c_str(), BM_CompileVsParse, &f)
        ->Unit(benchmark::kMicrosecond);
  }
  // Follows registration and the writing of the files, so the benchmarks picked by the command
  // line are all known and find their input in place.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Only after the run, since each iteration reads the files again. A folder chosen through the
  // environment variable stays.
  if (!keep) fs::remove_all(root);
  return 0;
}
