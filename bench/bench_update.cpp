// The update dialog: creating and showing it (the first opening) and showing it again; the update
// descriptor: building its text and writing it to disk atomically, for the largest operation lists.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>

#include "shell/config_store.h"
#include "shell/file_util.h"
#include "shell/ui/app_context.h"
#include "update/descriptor.h"
#include "update/ui/boot_tcp_dialog.h"

#include "bench_support.h"

namespace {

using namespace tess;

struct Fixture {
  Fixture() {
    home = std::filesystem::temp_directory_path() / "tess_update_bench";
    std::filesystem::create_directories(home / "PROJECTS" / "b" / "bin");
    context = std::make_unique<AppContext>(0, HomePaths{home}, messages, files);
    context->setActive({"b", home / "PROJECTS" / "b"});
  }
  ~Fixture() { std::filesystem::remove_all(home); }
  std::filesystem::path home;
  SilentMessages messages;
  NoFiles files;
  std::unique_ptr<AppContext> context;
};

Fixture* fixture = nullptr;

UpdateInputs inputs(Variant v) {
  UpdateInputs in;
  in.variant = v;
  in.address = *parseDeviceAddress("192.168.2.205");
  in.masterFolder = fixture->home / "MASTER";
  in.configFolder = fixture->home / "PROJECTS" / "b";
  return in;
}

void CreateAndShowUpdateDialog(benchmark::State& state) {
  for (auto _ : state) {
    TFBootTCP dialog(*fixture->context);
    dialog.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(dialog.deviceFound());
  }
}
BENCHMARK(CreateAndShowUpdateDialog)->Unit(benchmark::kMillisecond);

void ShowUpdateDialogAgain(benchmark::State& state) {
  TFBootTCP dialog(*fixture->context);
  for (auto _ : state) {
    dialog.show();
    QApplication::processEvents();
    dialog.hide();
  }
}
BENCHMARK(ShowUpdateDialogAgain)->Unit(benchmark::kMillisecond);

// Products 0 and 21 have the longest operation lists (six writes).
void BuildDescriptorText(benchmark::State& state) {
  const UpdateInputs in = inputs(static_cast<Variant>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(descriptorXml(buildDescriptor(in)));
}
BENCHMARK(BuildDescriptorText)->Arg(0)->Arg(21)->Unit(benchmark::kMicrosecond);

void WriteDescriptor(benchmark::State& state) {
  const UpdateInputs in = inputs(static_cast<Variant>(state.range(0)));
  const std::filesystem::path target = fixture->home / kDescriptorFileName;
  for (auto _ : state) {
    std::string error;
    if (!writeFileAtomic(target, descriptorXml(buildDescriptor(in)), &error))
      state.SkipWithError(error.c_str());
  }
}
BENCHMARK(WriteDescriptor)->Arg(0)->Arg(21)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return tess::runWindowBenchmarks(argc, argv, fixture); }
