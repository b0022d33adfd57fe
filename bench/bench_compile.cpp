// Compile time of the largest configuration of each family (every table at the dialogs' capacity)
// against the time pugixml needs only to parse the same XML files.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "compiler/compiler.h"

namespace {

namespace fs = std::filesystem;
using Attrs = std::vector<std::pair<std::string, std::string>>;

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string rowXml(const Attrs& attrs) {
  std::string xml = "    <row";
  for (const auto& [k, v] : attrs) xml += " " + k + "=\"" + v + "\"";
  return xml + "/>\n";
}

// A list file: root, sections (or rows under the root when the name is empty), n rows each.
void writeList(const fs::path& path, const std::string& root,
               const std::vector<std::pair<std::string, std::vector<Attrs>>>& sections) {
  std::string xml = "<" + root + ">\n";
  for (const auto& [name, rows] : sections) {
    if (!name.empty()) xml += "  <" + name + ">\n";
    for (const Attrs& r : rows) xml += rowXml(r);
    if (!name.empty()) xml += "  </" + name + ">\n";
  }
  xml += "</" + root + ">\n<!--SW_VERSION = 1.000-->\n";
  writeFile(path, xml);
}

std::vector<Attrs> repeat(std::size_t n, const Attrs& row) { return std::vector<Attrs>(n, row); }

void writeParGen(const fs::path& dir) {
  writeFile(dir / "ParGen.xml",
            "<Par_Gen>\n  <PROFINET_IP1>192</PROFINET_IP1>\n  <PROFINET_IP2>168</PROFINET_IP2>\n"
            "  <PROFINET_IP3>0</PROFINET_IP3>\n  <PROFINET_IP4>5</PROFINET_IP4>\n"
            "  <PROFINET_SM1>255</PROFINET_SM1>\n  <PROFINET_SM2>255</PROFINET_SM2>\n"
            "  <PROFINET_SM3>255</PROFINET_SM3>\n  <PROFINET_SM4>0</PROFINET_SM4>\n"
            "  <PROFINET_EN_GAT>1</PROFINET_EN_GAT>\n  <PROFINET_PORT>2000</PROFINET_PORT>\n"
            "  <PROFINET_NAME_STA>devicename1</PROFINET_NAME_STA>\n  <SNMP_VERSION3>1</SNMP_VERSION3>\n"
            "  <SNMP_VER3_SECURITY_LEVEL>Auth Priv</SNMP_VER3_SECURITY_LEVEL>\n"
            "  <SNMP_VER3_USER>user</SNMP_VER3_USER>\n  <SNMP_MapType>1</SNMP_MapType>\n"
            "  <SNMP_MAP>Variable</SNMP_MAP>\n  <CAN_BAUDRATE>7</CAN_BAUDRATE>\n"
            "  <PROFINET_NB_IN>1000</PROFINET_NB_IN>\n  <PROFINET_NB_OUT>1000</PROFINET_NB_OUT>\n"
            "</Par_Gen>\n<!--SW_VERSION = 1.000-->\n");
}

void writeCan(const fs::path& dir) {
  writeList(dir / "CAN_Rec_Frames.xml", "PROFINET_to_Receive_CAN",
            {{"Receive_Frames", repeat(500, {{"Cob_Id", "0x123"}, {"Type", "2.0A (11 bits)"}, {"Dimension", "8"},
                                             {"TimeOut", "1000"}, {"Mnemonic", "frame"}})}});
  writeList(dir / "CAN_Send_Frames.xml", "PROFINET_to_Send_CAN",
            {{"Send_Frames", repeat(500, {{"Cob_Id", "0x1234567"}, {"Type", "2.0B (29 bits)"}, {"Dimension", "8"},
                                          {"RTR", "N"}, {"Send_Type", "On Timer"}, {"Timer_Send", "100"},
                                          {"Mnemonic", "frame"}})}});
  const Attrs info = {{"B1", "0"}, {"B2", "1"}, {"B3", "2"}, {"B4", "3"},
                      {"B5", "4"}, {"B6", "5"}, {"B7", "6"}, {"B8", "7"}};
  writeList(dir / "CAN_Rec_Info.xml", "Receive_Frames_Info", {{"", repeat(500, info)}});
  writeList(dir / "CAN_Send_Info.xml", "Send_Frames_Info", {{"", repeat(500, info)}});
}

// Every list file the variant reads, at the dialogs' capacity.
void writeFullConfiguration(tess::Variant v, const fs::path& dir) {
  fs::create_directories(dir);
  writeParGen(dir);
  if (v == 0 || v == 15 || v == 27 || v == 34) writeCan(dir);
}

struct Fixture {
  tess::Variant variant;
  fs::path dir;
};

std::vector<Fixture>& fixtures() {
  static std::vector<Fixture> f;
  return f;
}

void BM_Compile(benchmark::State& state, const Fixture* f) {
  for (auto _ : state) {
    tess::CompileResult r = tess::compileConfiguration(f->variant, f->dir);
    if (!r.ok()) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r);
  }
}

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

} // namespace

int main(int argc, char** argv) {
  const fs::path root = fs::temp_directory_path() / "tess-bench-compile";
  fs::remove_all(root);
  const tess::Variant representatives[] = {0, 15, 1, 2, 3, 4, 18, 5, 16, 6, 32, 7, 8, 33, 9, 11,
                                           19, 12, 17, 13, 35, 20, 22, 23, 31};
  fixtures().reserve(std::size(representatives));
  for (tess::Variant v : representatives) {
    fixtures().push_back({v, root / ("v" + std::to_string(v))});
    writeFullConfiguration(v, fixtures().back().dir);
  }
  for (const Fixture& f : fixtures()) {
    const std::string suffix = "/variant:" + std::to_string(f.variant);
    benchmark::RegisterBenchmark(("Compile" + suffix).c_str(), BM_Compile, &f)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("ParseXml" + suffix).c_str(), BM_ParseXml, &f)->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(root);
  return 0;
}
