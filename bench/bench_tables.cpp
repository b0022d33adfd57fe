// A full 500-row CAN send table: opening its dialog (create, load, show, paint) and saving it (OK).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <fstream>

#include "shell/config_store.h"
#include "shell/ui/app_context.h"
#include "tables/can_frames.h"
#include "tables/ui/table_dialog.h"

#include "bench_support.h"

namespace {

using namespace tess;

struct Fixture {
  Fixture() {
    home = std::filesystem::temp_directory_path() / "tess_tables_bench";
    std::filesystem::create_directories(home / "PROJECTS" / "b");
    context = std::make_unique<AppContext>(0, HomePaths{home}, messages, files);
    context->setActive({"b", home / "PROJECTS" / "b"});
    std::ofstream out(context->filePath(ProjectFile::CanSendFrames), std::ios::binary);
    out << "<PROFINET_to_Send_CAN>\n  <Send_Frames>\n";
    for (int i = 0; i < 500; ++i)
      out << "    <row Cob_Id=\"0x" << std::hex << 0x100 + i << std::dec
          << "\" Type=\"2.0A (11 bits)\" Dimension=\"8\" RTR=\"N\" Send_Type=\"On Timer\" "
             "Timer_Send=\"100\" Mnemonic=\"frame number "
          << i << "\" />\n";
    out << "  </Send_Frames>\n</PROFINET_to_Send_CAN>\n<!--SW_VERSION = 1.115-->\n";
  }
  ~Fixture() { std::filesystem::remove_all(home); }
  std::filesystem::path home;
  SilentMessages messages;
  NoFiles files;
  std::unique_ptr<AppContext> context;
};

Fixture* fixture = nullptr;

void OpenAndShow500Rows(benchmark::State& state) {
  for (auto _ : state) {
    TableDialog dialog(*fixture->context, canSendFramesSchema());
    dialog.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(dialog.tableData()[0].cell(500, 1));
  }
}
BENCHMARK(OpenAndShow500Rows)->Unit(benchmark::kMillisecond);

void Save500Rows(benchmark::State& state) {
  TableDialog dialog(*fixture->context, canSendFramesSchema());
  dialog.show();
  QApplication::processEvents();
  for (auto _ : state) {
    if (!dialog.okClick()) state.SkipWithError("check failed");
  }
}
BENCHMARK(Save500Rows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return tess::runWindowBenchmarks(argc, argv, fixture); }
