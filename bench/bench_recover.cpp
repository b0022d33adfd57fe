// recover of the largest configuration: variant 19 with full Modbus TCP (960 rows) and trap
// (256 + 256 rows) tables, read back from its banks and compiled again to prove it. Target: under
// 20 ms of CPU time.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "compiler/recover.h"
#include "shell/configuration.h"

namespace {

using Attrs = std::vector<std::pair<std::string, std::string>>;

std::string rowsXml(const Attrs& row, int count, bool varyPosition) {
  std::string xml;
  for (int i = 0; i < count; ++i) {
    xml += "<row";
    for (const auto& [k, v] : row)
      xml += " " + k + "=\"" +
             (varyPosition && k == "Position"         ? std::to_string(i * 2)
              : k == "Description" || k == "Mnemonic" ? v + std::to_string(i)
                                                      : v) +
             "\"";
    xml += "/>";
  }
  return xml;
}

tess::CompileOutput largestBanks() {
  const Attrs access = {{"Slave_ID", "1"},       {"Type", "Holding Register"},
                        {"Address", "100"},      {"NPoint", "1"},
                        {"PollTime", "100"},     {"MaxError", "3"},
                        {"Position", "0"},       {"Bit", "0"},
                        {"Swap", "N"},           {"Swap_Word", "N"},
                        {"Format_SNMP", "Byte"}, {"IP_Address", "192.168.1.20"},
                        {"Port", "502"},         {"Mnemonic", "m"}};
  Attrs write = access;
  write.emplace_back("OnChange", "Y");
  write.emplace_back("Force_F16", "N");
  const Attrs trap = {{"Enable", "Y"},
                      {"Position", "0"},
                      {"Bit", "0"},
                      {"NumBits", "8"},
                      {"Type", "Int"},
                      {"Conversion", "None"},
                      {"On_Change", "Y"},
                      {"On_Command", "N"},
                      {"On_Timer", "N"},
                      {"Time", "0"},
                      {"Community_Name", "public"},
                      {"Description", "trap"},
                      {"IP_Address", "10.0.0.1"}};
  Attrs writeTrap = trap;
  for (auto& [k, v] : writeTrap)
    if (k == "Description") v = "written";
  std::map<tess::ProjectFile, std::string> files = {
      {tess::ProjectFile::ParGen,
       "<Par_Gen><SNMP_MapType>1</SNMP_MapType><SNMP_VERSION1>1</SNMP_VERSION1></Par_Gen>"},
      {tess::ProjectFile::ModbusTcpSetAccess,
       "<EtherNetIP_to_ModbusTCP><Modbus_Read>" + rowsXml(access, 480, true) +
           "</Modbus_Read><Modbus_Write>" + rowsXml(write, 480, true) +
           "</Modbus_Write></EtherNetIP_to_ModbusTCP>"},
      {tess::ProjectFile::SnmpTrap, "<SNMP_Trap><SNMP_Trap_Read>" + rowsXml(trap, 256, true) +
                                        "</SNMP_Trap_Read><SNMP_Trap_Write>" +
                                        rowsXml(writeTrap, 256, true) +
                                        "</SNMP_Trap_Write></SNMP_Trap>"}};
  tess::CompileOptions options;
  options.runChecks = false; // the layout is what is timed, not the sample's plausibility
  return tess::compileConfiguration(tess::configurationFromFiles(19, "big", files), options).output;
}

void BM_RecoverLargest(benchmark::State& state) {
  const tess::CompileOutput banks = largestBanks();
  if (banks.banks.empty()) {
    state.SkipWithError("the sample configuration does not compile");
    return;
  }
  std::size_t files = 0;
  for (auto _ : state) {
    const tess::RecoveredConfiguration r = tess::recoverConfiguration(19, banks.banks);
    if (!r.ok()) {
      state.SkipWithError(r.error.c_str());
      return;
    }
    files = r.files.size();
    if (!r.notRecovered.empty()) {
      state.SkipWithError(("not recovered: " + r.notRecovered.front()).c_str());
      return;
    }
    benchmark::DoNotOptimize(files);
  }
  state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_RecoverLargest)->Unit(benchmark::kMillisecond);

// The largest meter network: 255 polled meters of 16 values each, every one with a unit text.
void BM_RecoverMeters(benchmark::State& state) {
  std::string xml = "<M_Bus>";
  for (int n = 0; n < 255; ++n) {
    xml += "<Nodo Enable_Node=\"1\" Descrizione=\"meter\" Node_ID_Type=\"1\" ID_Secondary=\"" +
           std::to_string(10000000 + n) + "\" Node_State=\"1\" Ident_Num=\"1\">";
    for (int v = 0; v < 16; ++v)
      xml += "<Variabile Enable=\"1\" Desc=\"v\" Type=\"21\" Fun_Field=\"1\" Dim=\"2\" "
             "Scale=\"1\" StoNumber=\"" +
             std::to_string(v) + "\" VIF_ASCII=\"kWh\"/>";
    xml += "</Nodo>";
  }
  xml += "</M_Bus>";
  tess::CompileOptions options;
  options.runChecks = false;
  const tess::CompileOutput banks =
      tess::compileConfiguration(
          tess::configurationFromFiles(10, "meters", {{tess::ProjectFile::MBus, xml}}), options)
          .output;
  if (banks.banks.empty()) {
    state.SkipWithError("the sample configuration does not compile");
    return;
  }
  for (auto _ : state) {
    const tess::RecoveredConfiguration r = tess::recoverConfiguration(10, banks.banks);
    if (!r.ok() || !r.notRecovered.empty()) {
      state.SkipWithError(
          (r.error + (r.notRecovered.empty() ? "" : r.notRecovered.front())).c_str());
      return;
    }
    benchmark::DoNotOptimize(r.files.size());
  }
}
BENCHMARK(BM_RecoverMeters)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
