// Full field-bus tables beside the CAN figures: a 62-row J1939 table, the two 500-row SDO server
// pages, and a 64-slave DeviceNet network with the offset dialog over every slave and byte.
// Opening measures create, load, show and paint; saving measures OK (check and write).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <fstream>

#include "shell/config_store.h"
#include "shell/ui/app_context.h"
#include "tables/canopen_tables.h"
#include "tables/devicenet_tables.h"
#include "tables/j1939_tables.h"
#include "tables/ui/devicenet_offset_dialog.h"
#include "tables/ui/table_dialog.h"
#include "tables/ui/table_grid.h"

#include "bench_support.h"

namespace {

using namespace tess;

// Bytes per slave and direction: 64 slaves then fill 1408 of the 1438 array bytes.
constexpr int kSlaveBytes = 22;

// A project folder on disk with an application context opened on it. The constructor order
// matters: the directory must exist before setActive points the context at it, and file() asks
// that context for its paths, so it is usable only once construction is done.
struct Folder {
  Folder(Variant variant, const char* name) {
    home = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(home / "PROJECTS" / "b");
    context = std::make_unique<AppContext>(variant, HomePaths{home}, messages, files);
    context->setActive({"b", home / "PROJECTS" / "b"});
  }
  // Deletes the whole tree under home, including whatever the save benchmarks wrote there.
  ~Folder() { std::filesystem::remove_all(home); }
  // Opening for output truncates, so files left by an interrupted run are replaced and not
  // appended to.
  std::ofstream file(ProjectFile f) const {
    return std::ofstream(context->filePath(f), std::ios::binary);
  }
  std::filesystem::path home;
  SilentMessages messages;
  NoFiles files;
  // Declared last so that it is destroyed first: messages and files, which were handed to its
  // constructor, are still alive while it goes.
  std::unique_ptr<AppContext> context;
};

// The three folder members are built before the constructor body runs, so their contexts can
// already name the files. Each file is written in its own block, whose end closes the stream;
// without that, a dialog could read a table still partly in the stream's buffer.
struct Fixtures {
  Fixtures() {
    {
      auto out = j1939.file(ProjectFile::J1939RecFrames);
      out << "<Receive_J1939>\n";
      // PGN and SA both step with i, so no two rows share an identifier. The hexadecimal base is
      // streamed in decimal: the PGNs run from 61440 to 61501.
      for (int i = 0; i < 62; ++i)
        out << "  <row DP=\"0\" PGN=\"" << 0xF000 + i << "\" SA=\"" << i
            << "\" TP=\"N\" TP_Start=\"1\" TP_NByte=\"4\" Delete=\"Y\" OnRequest=\"Y\" "
               "OnReq_Time=\"1000\" Mnemonic=\"group "
            << i << "\" />\n";
      out << "</Receive_J1939>\n<!--SW_VERSION = 1.209-->\n";
    }
    {
      auto out = canopen.file(ProjectFile::SdoServer);
      out << "<EtherNetIP_to_SDO_CANopen>\n";
      // Both sections get the same 500 objects, indexes 8192 to 8691 in decimal. Each object has
      // two bytes, the first at i and the second at i + 500, so within a section addresses 0 to
      // 999 are each used once.
      for (const char* section : {"SDO_Read", "SDO_Write"}) {
        out << "  <" << section << ">\n";
        for (int i = 0; i < 500; ++i)
          out << "    <row Index=\"" << 0x2000 + i << "\" SubIndex=\"1\" NByte=\"2\" Address_B1=\""
              << i << "\" Address_B2=\"" << i + 500 << "\" Address_B3=\"\" Address_B4=\"\" "
              << "Mnemonic=\"object " << i << "\" />\n";
        out << "  </" << section << ">\n";
      }
      out << "</EtherNetIP_to_SDO_CANopen>\n<!--SW_VERSION = 1.512-->\n";
    }
    {
      auto net = dnet.file(ProjectFile::DnetNet);
      auto off = dnet.file(ProjectFile::DnetDefOff);
      net << "<DNET_Net>\n";
      off << "<Define_Offset>\n";
      // The two files are written in step because a Nodo_DNET block carries no ID: the block at
      // position i holds the offsets of the row with ID i.
      for (int i = 0; i < 64; ++i) {
        net << "  <row ID=\"" << i << "\" NB_IN=\"" << kSlaveBytes << "\" NB_OUT=\"" << kSlaveBytes
            << "\" Reset_DeviceNet=\"N\" Reset_PROFINET=\"Y\" Mnemonic=\"slave " << i << "\" />\n";
        off << "  <Nodo_DNET>\n";
        for (const char* list : {"ByteIN", "ByteOUT"}) {
          off << "    <" << list << ">\n";
          // Offsets continue from slave to slave without gaps: slave 0 takes 0 to 21, slave 1
          // takes 22 to 43 and slave 63 ends at 1407. The input and output lists use the same
          // numbers.
          for (int k = 0; k < kSlaveBytes; ++k)
            off << "      <row Offset=\"" << i * kSlaveBytes + k << "\" Mnemonic=\"b" << k
                << "\" />\n";
          off << "    </" << list << ">\n";
        }
        off << "  </Nodo_DNET>\n";
      }
      net << "</DNET_Net>\n<!--SW_VERSION = 1.102-->\n";
      off << "</Define_Offset>\n<!--SW_VERSION = 1.102-->\n";
    }
  }
  Folder j1939{6, "tess_bench_j1939"};
  Folder canopen{8, "tess_bench_canopen"};
  Folder dnet{1, "tess_bench_dnet"};
};

// Set by main before the benchmarks run; the object itself lives on main's stack.
Fixtures* fx = nullptr;

// The dialog is built inside the timed loop, so its destruction is part of the figure too. show()
// only queues the painting; processEvents() carries it out within the measured time.
void openTable(benchmark::State& state, Folder& folder, const ListSchema& schema) {
  for (auto _ : state) {
    TableDialog dialog(*folder.context, schema);
    dialog.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(dialog.tableData()[0].cell(1, 1));
  }
}

// Building and first painting stay outside the loop, so only okClick() is timed, called again and
// again on one open dialog. A refused save ends the benchmark with the last message the folder
// recorded.
void saveTable(benchmark::State& state, Folder& folder, const ListSchema& schema) {
  TableDialog dialog(*folder.context, schema);
  dialog.show();
  QApplication::processEvents();
  for (auto _ : state)
    if (!dialog.okClick()) state.SkipWithError(folder.messages.last.toStdString().c_str());
}

void OpenJ1939Receive62Rows(benchmark::State& s) { openTable(s, fx->j1939, j1939ReceiveSchema()); }
void SaveJ1939Receive62Rows(benchmark::State& s) { saveTable(s, fx->j1939, j1939ReceiveSchema()); }
void OpenSdoServer2x500Rows(benchmark::State& s) { openTable(s, fx->canopen, sdoServerSchema()); }
void SaveSdoServer2x500Rows(benchmark::State& s) { saveTable(s, fx->canopen, sdoServerSchema()); }
void OpenDeviceNet64Slaves(benchmark::State& s) { openTable(s, fx->dnet, dnetNetSchema()); }
void SaveDeviceNet64Slaves(benchmark::State& s) { saveTable(s, fx->dnet, dnetNetSchema()); }

void OpenOffsets64Slaves(benchmark::State& state) {
  for (auto _ : state) {
    DeviceNetOffsetDialog dialog(*fx->dnet.context);
    dialog.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(dialog.slaves().size());
  }
}

// Every slave shown in turn, each time storing the pages of the one before and painting.
void SelectEveryOffsetSlave(benchmark::State& state) {
  DeviceNetOffsetDialog dialog(*fx->dnet.context);
  dialog.show();
  QApplication::processEvents();
  // The bound matches the 64 slaves written by Fixtures. Going back to slave 0 afterwards gives
  // each later iteration the same starting point, and stores the pages of slave 63 within the
  // iteration that showed them.
  for (auto _ : state) {
    for (int i = 0; i < 64; ++i) {
      dialog.selectSlave(i);
      QApplication::processEvents();
    }
    dialog.selectSlave(0);
  }
}

void SaveOffsets64Slaves(benchmark::State& state) {
  DeviceNetOffsetDialog dialog(*fx->dnet.context);
  dialog.show();
  QApplication::processEvents();
  for (auto _ : state)
    if (!dialog.okClick()) state.SkipWithError(fx->dnet.messages.last.toStdString().c_str());
}

BENCHMARK(OpenJ1939Receive62Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveJ1939Receive62Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenSdoServer2x500Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveSdoServer2x500Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenDeviceNet64Slaves)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveDeviceNet64Slaves)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenOffsets64Slaves)->Unit(benchmark::kMillisecond);
BENCHMARK(SelectEveryOffsetSlave)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveOffsets64Slaves)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform when constructed. A value already set
  // in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Destroyed when main returns, which removes the three temporary folders.
  Fixtures f;
  fx = &f;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
