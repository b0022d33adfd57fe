// diff of two of the largest configurations (1024 Modbus access rows, 512 traps) that differ in a
// parameter, a table cell and a removed row: both compiled with their notes and compared, as
// `tesselator-cli diff A B` does. Target: under 50 ms of CPU time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/bank_diff.h"
#include "compiler/bank_folder.h"
#include "shell/configuration.h"

namespace {

namespace fs = std::filesystem;
using Attrs = std::vector<std::pair<std::string, std::string>>;

// Binary mode writes the line ends unchanged on every platform. The folder must exist beforehand.
void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Values are written without XML escaping, so they must not contain quotes, ampersands or angle
// brackets.
std::string rowsXml(const std::vector<Attrs>& rows) {
  std::string xml;
  for (const Attrs& r : rows) {
    xml += "    <row";
    for (const auto& [k, v] : r)
      xml += " " + k + "=\"" + v + "\"";
    xml += "/>\n";
  }
  return xml;
}

// Variant 18 at the dialogs' capacity; `edited` changes the address's last octet, one read row's
// poll time and drops the last write row.
void writeConfiguration(const fs::path& dir, bool edited) {
  // Both configurations come from this one function, so they are equal except where `edited` is
  // tested: the address, one poll time and the number of write rows.
  fs::create_directories(dir);
  writeFile(dir / "ParGen.xml",
            std::string("<Par_Gen>\n  <PROFINET_IP1>192</PROFINET_IP1>\n  "
                        "<PROFINET_IP2>168</PROFINET_IP2>\n  <PROFINET_IP3>0</PROFINET_IP3>\n  "
                        "<PROFINET_IP4>") +
                (edited ? "6" : "5") +
                "</PROFINET_IP4>\n  <SNMP_MapType>1</SNMP_MapType>\n  "
                "<PROFINET_NB_IN>1000</PROFINET_NB_IN>\n  <PROFINET_NB_OUT>1000</PROFINET_NB_OUT>\n"
                "</Par_Gen>\n");
  const Attrs read = {{"Enable", "Y"},    {"Slave_ID", "1"},  {"Type", "Holding Register"},
                      {"Address", "100"}, {"NPoint", "2"},    {"PollTime", "100"},
                      {"MaxError", "3"},  {"Position", "0"},  {"Bit", "0"},
                      {"Swap", "N"},      {"Swap_Word", "N"}, {"Format_SNMP", "Byte"},
                      {"Mnemonic", "m"}};
  // Copied before anything is edited, so the write rows keep their poll time of 100 in both
  // configurations.
  Attrs write = read;
  write.emplace_back("OnChange", "Y");
  write.emplace_back("Force_F16", "N");
  std::vector<Attrs> reads(512, read), writes(edited ? 511 : 512, write);
  // Goes by position: attribute 5, counted from 0, is PollTime, so inserting a column before it in
  // `read` would change a different value. Row 300 lies in the middle of the table, and its time
  // goes from 100 to 200 in the edited copy only.
  if (edited) reads[300][5].second = "200";
  writeFile(dir / "ModbusM_SetAccess.xml",
            "<EtherNetIP_to_Modbus>\n  <Modbus_Read>\n" + rowsXml(reads) +
                "  </Modbus_Read>\n  <Modbus_Write>\n" + rowsXml(writes) +
                "  </Modbus_Write>\n</EtherNetIP_to_Modbus>\n");
  std::vector<Attrs> traps;
  // The index in Description makes the rows distinct, "r0" to "r255". They are the same in both
  // configurations and so add compile and compare work but no planned difference.
  for (int i = 0; i < 256; ++i)
    traps.push_back({{"Enable", "Y"},
                     {"Community_Name", "public"},
                     {"Type", "Int"},
                     {"On_Change", "Y"},
                     {"On_Command", "N"},
                     {"On_Timer", "Y"},
                     {"Time", "1000"},
                     {"Position", "0"},
                     {"Bit", "0"},
                     {"NumBits", "16"},
                     {"Description", "r" + std::to_string(i)},
                     {"IP_Address", "192.168.0.100"},
                     {"Conversion", "None"},
                     {"Mnemonic", "m"}});
  writeFile(dir / "SNMP_Trap.xml", "<SNMP_Trap>\n  <SNMP_Trap_Read>\n" + rowsXml(traps) +
                                       "  </SNMP_Trap_Read>\n</SNMP_Trap>\n");
}

// Owns the pair of configurations on disk: written on construction, deleted on destruction. A copy
// would delete the folders under the original, so it is only used as a static object.
struct Folders {
  fs::path root, a, b;
  Folders() {
    // A clock reading in the folder name keeps apart the two objects this program creates, one per
    // benchmark, and lowers the chance of meeting another run's folder.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    root = fs::temp_directory_path() / ("tess-bench-diff-" + std::to_string(stamp));
    a = root / "A";
    b = root / "B";
    writeConfiguration(a, false);
    writeConfiguration(b, true);
  }
  ~Folders() {
    // The overload with an error code doesn't throw when a file can't be removed; an exception
    // leaving a destructor would end the program.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// Loads and compiles one folder as variant 18 with tracing on. The folder is read on every call,
// so the cost of loading is part of whatever the caller times.
tess::CompileOutput compileTraced(const fs::path& dir, benchmark::State& state) {
  tess::CompileOptions options;
  options.trace = true;
  tess::CompileResult r = tess::compileConfiguration(tess::loadConfiguration(18, dir), options);
  if (!r.ok()) state.SkipWithError(r.error.c_str());
  // The result is local and about to go, so its output is moved out and the banks needn't be
  // copied. After a failed compile the state already carries the error, and the output is whatever
  // the compiler left.
  return std::move(r.output);
}

// The whole command: load and compile both, the new configuration's layout, the comparison.
void BM_DiffLargestConfigurations(benchmark::State& state) {
  // Static, because the library may call this function several times while it settles the
  // iteration count. The files are written once, before the timed loop, and removed at program
  // exit.
  static const Folders folders;
  std::size_t changes = 0;
  for (auto _ : state) {
    const tess::CompileOutput a = compileTraced(folders.a, state);
    const tess::CompileOutput b = compileTraced(folders.b, state);
    // The new configuration's layout is built in every iteration because the command does that
    // work too. It must stay alive through diffBanks, which gets a pointer to it.
    const tess::CompileResult fresh = tess::newConfigurationLayout(18);
    const auto out = tess::diffBanks({a.banks, true}, {b.banks, true}, &fresh.output);
    // Turning the result into JSON belongs to the timed work as well.
    benchmark::DoNotOptimize(tess::diffJson(out));
    changes = out.size();
  }
  // The folders differ by design, so zero changes means the comparison or the test data has
  // broken. The run is then marked as an error and its time isn't taken for a real result.
  if (changes == 0) state.SkipWithError("the configurations compared equal");
  state.counters["changes"] = static_cast<double>(changes);
}
BENCHMARK(BM_DiffLargestConfigurations)->Unit(benchmark::kMillisecond);

// The comparison alone, on banks already compiled.
void BM_DiffBanksOnly(benchmark::State& state) {
  // A separate pair of folders from the one in BM_DiffLargestConfigurations, so either benchmark
  // can run alone under a filter.
  static const Folders folders;
  // Everything up to the loop is preparation outside the timing. The compiled outputs stay
  // unchanged, so each iteration compares the same banks.
  const tess::CompileOutput a = compileTraced(folders.a, state);
  const tess::CompileOutput b = compileTraced(folders.b, state);
  const tess::CompileResult fresh = tess::newConfigurationLayout(18);
  for (auto _ : state)
    benchmark::DoNotOptimize(tess::diffBanks({a.banks, true}, {b.banks, true}, &fresh.output));
}
BENCHMARK(BM_DiffBanksOnly)->Unit(benchmark::kMillisecond);

} // namespace

// The library's own main is enough, as nothing here opens a window or needs a QApplication.
BENCHMARK_MAIN();
