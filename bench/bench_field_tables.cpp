// Full Modbus access (512 + 512 rows) and SNMP trap (256 + 256 rows) tables: opening their
// dialogs (create, load, show, paint) and saving them (OK: check and write).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <fstream>

#include "shell/config_store.h"
#include "shell/ui/app_context.h"
#include "tables/modbus_access.h"
#include "tables/snmp_trap.h"
#include "tables/ui/table_dialog.h"

#include "bench_support.h"

namespace {

using namespace tess;

// A home folder of its own under the temporary directory, with one project "b" made active in its
// context. The folder is removed again on destruction. The names passed in must differ, or two
// objects would share and delete the same folder.
struct Configuration {
  Configuration(Variant variant, const char* name) {
    home = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(home / "PROJECTS" / "b");
    context = std::make_unique<AppContext>(variant, HomePaths{home}, messages, files);
    context->setActive({"b", home / "PROJECTS" / "b"});
  }
  ~Configuration() { std::filesystem::remove_all(home); }
  std::filesystem::path home;
  SilentMessages messages;
  NoFiles files;
  std::unique_ptr<AppContext> context;
};

// Benchmarks registered through the macro take only the state, so they reach their configuration
// through these pointers. Main sets them before the run, to objects that live until it returns.
Configuration* modbus = nullptr;
Configuration* traps = nullptr;

void writeModbus(const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary);
  out << "<EtherNetIP_to_Modbus>\n";
  for (const char* section : {"Modbus_Read", "Modbus_Write"}) {
    // "Modbus_" is seven characters long, so index 7 is the "R" of Read or the "W" of Write. The
    // flag adds the two columns that only write rows have.
    const bool write = section[7] == 'W';
    out << "  <" << section << ">\n";
    // Slave_ID cycles through 1 to 247: row 246 has 247 and row 247 starts again at 1. Position
    // takes the even numbers 0 to 510 and then repeats, so row 300 gets 44 * 2 = 88.
    for (int i = 0; i < 512; ++i)
      out << "    <row Enable=\"Y\" Slave_ID=\"" << 1 + i % 247
          << "\" Type=\"Holding Register\" Address=\"" << i << "\" NPoint=\"1\" PollTime=\"100\" "
          << (write ? "OnChange=\"N\" " : "") << "MaxError=\"3\" Position=\"" << (i % 256) * 2
          << "\" Bit=\"0\" Swap=\"N\" Swap_Word=\"N\" " << (write ? "Force_F16=\"N\" " : "")
          << "Mnemonic=\"poll number " << i << "\" />\n";
    out << "  </" << section << ">\n";
  }
  out << "</EtherNetIP_to_Modbus>\n<!--SW_VERSION = 1.817-->\n";
}

void writeTraps(const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary);
  out << "<SNMP_Trap>\n  <SNMP_Trap_Read>\n";
  for (int i = 0; i < 256; ++i)
    out << "    <row Enable=\"Y\" Community_Name=\"Public\" Type=\"Int\" On_Change=\"Y\" "
           "On_Command=\"N\" On_Timer=\"Y\" Time=\"1000\" Position=\""
        << i << "\" Bit=\"0\" NumBits=\"8\" Description=\"read" << i
        << "\" IP_Address=\"192.168.1.10\" Conversion=\"None\" Mnemonic=\"trap " << i << "\" />\n";
  out << "  </SNMP_Trap_Read>\n  <SNMP_Trap_Write>\n";
  // Write positions begin at 256, where the read rows end with 255, so no position occurs in both
  // sections.
  for (int i = 0; i < 256; ++i)
    out << "    <row Enable=\"Y\" Community_Name=\"Private\" Type=\"Int\" Position=\"" << 256 + i
        << "\" Bit=\"0\" NumBits=\"8\" Description=\"write" << i
        << "\" Conversion=\"None\" Mnemonic=\"set " << i << "\" />\n";
  out << "  </SNMP_Trap_Write>\n</SNMP_Trap>\n<!--SW_VERSION = 1.202-->\n";
}

void open(benchmark::State& state, Configuration& c, const ListSchema& schema) {
  for (auto _ : state) {
    // Created and destroyed in every iteration, so closing the dialog is timed along with loading
    // and painting it.
    TableDialog dialog(*c.context, schema);
    dialog.show();
    QApplication::processEvents();
    // Reads the last row of the second table, which must not be empty, since back() needs an
    // element. Both writers above fill both sections.
    benchmark::DoNotOptimize(dialog.tableData()[1].rows.back());
  }
}

void save(benchmark::State& state, Configuration& c, const ListSchema& schema) {
  // Opened once, outside the timing. The loop then presses OK again and again on the same loaded
  // dialog, so only the check and the write are measured; a refused check is reported as an error.
  TableDialog dialog(*c.context, schema);
  dialog.show();
  QApplication::processEvents();
  for (auto _ : state)
    if (!dialog.okClick()) state.SkipWithError("check failed");
}

void OpenAndShowFullModbusTable(benchmark::State& s) { open(s, *modbus, modbusSetAccessSchema()); }
void SaveFullModbusTable(benchmark::State& s) { save(s, *modbus, modbusSetAccessSchema()); }
void OpenAndShowFullTrapTable(benchmark::State& s) { open(s, *traps, snmpTrapSchema()); }
void SaveFullTrapTable(benchmark::State& s) { save(s, *traps, snmpTrapSchema()); }
BENCHMARK(OpenAndShowFullModbusTable)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveFullModbusTable)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenAndShowFullTrapTable)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveFullTrapTable)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  // Allows a run without a display but leaves a platform chosen by the user alone. It must come
  // before the QApplication, which reads the variable when it is constructed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Created after the QApplication and so destroyed before it. The constructors also make the
  // project folders that the two writers below need.
  Configuration m(4, "tess_modbus_bench");
  Configuration t(15, "tess_traps_bench");
  writeModbus(m.context->filePath(ProjectFile::ModbusSetAccess));
  writeTraps(t.context->filePath(ProjectFile::SnmpTrap));
  // The last step before the library starts: the files are written and the benchmark bodies can
  // now follow the pointers.
  modbus = &m;
  traps = &t;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
