// The largest meter network the budget allows (250 meters, 1439 one-byte values) and, for the
// tree, 250 meters of 30 values: compile of the M-Bus images and opening of the network editor.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>
#include <filesystem>

#include "compiler/compiler.h"
#include "mbus/mbus_network.h"
#include "mbus/ui/tf_meter_bus.h"
#include "shell/ui/app_context.h"

#include "bench_support.h"

namespace {

using namespace tess;

// `values` one-byte values spread over `meters` meters.
mbus::MBusNetwork network(int meters, int values) {
  mbus::MBusNetwork net;
  for (int n = 0; n < meters; ++n) {
    mbus::TNodo node;
    node.Node_ID_Primary = n;
    node.Description = "meter " + std::to_string(n);
    // Integer division leaves a remainder, which goes one value each to the first meters. With
    // 1439 values over 250 meters, 189 meters get 6 and the other 61 get 5. `meters` must not be
    // zero.
    const int count = values / meters + (n < values % meters ? 1 : 0);
    for (int v = 0; v < count; ++v) {
      mbus::TVariabile var;
      var.Description = "value " + std::to_string(v);
      // Cycles through types 0 to 19: a meter of 30 values has them all, one of 6 only types 0 to
      // 5.
      var.Type_Of_Data = v % 20;
      node.Var_List.push_back(var);
    }
    net.nodes.push_back(node);
  }
  return net;
}

struct Fixture {
  explicit Fixture(const char* name, int meters, int values) {
    home = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(home / "PROJECTS" / "b");
    context = std::make_unique<AppContext>(10, HomePaths{home}, messages, files);
    context->setActive({"b", home / "PROJECTS" / "b"});
    // Written once here, with the same variant number as the context above and the compile below.
    mbus::writeNetworkFile(context->filePath(ProjectFile::MBus), network(meters, values), 10);
  }
  ~Fixture() { std::filesystem::remove_all(home); }
  std::filesystem::path home;
  SilentMessages messages;
  NoFiles files;
  // Last member, hence destroyed before the messages and files given to it.
  std::unique_ptr<AppContext> context;
};

Fixture* budget = nullptr; // 250 meters, 1439 values
Fixture* wide = nullptr;   // 250 meters of 30 values

void CompileLargestNetwork(benchmark::State& state) {
  for (auto _ : state) {
    // Gets only the folder's path, so reading the network file back is part of the time.
    const CompileResult r = compileConfiguration(10, budget->context->active().path);
    if (!r.ok()) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r.output.banks.size());
  }
}
BENCHMARK(CompileLargestNetwork)->Unit(benchmark::kMillisecond);

// Timed from construction to destruction of the dialog; processEvents() makes the queued painting
// happen inside the loop.
void OpenEditor(benchmark::State& state, Fixture* f) {
  for (auto _ : state) {
    TFMeter_Bus dialog(*f->context);
    dialog.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(dialog.tree()->topLevelItemCount());
  }
}
void OpenEditorLargest(benchmark::State& state) { OpenEditor(state, budget); }
BENCHMARK(OpenEditorLargest)->Unit(benchmark::kMillisecond);

void OpenEditor7500(benchmark::State& state) { OpenEditor(state, wide); }
BENCHMARK(OpenEditor7500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Separate folder names keep the two networks apart, as each destructor deletes its whole
  // folder. Both objects stay on main's stack, so the pointers set below hold for the entire run.
  Fixture a("tess_mbus_bench_a", 250, 1439);
  Fixture b("tess_mbus_bench_b", 250, 7500);
  budget = &a;
  wide = &b;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
