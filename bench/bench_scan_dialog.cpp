// Scan & Decode: building the result tree of 250 meters with 30 records each, and how long the
// window's event loop stalls at most while a scan runs through a stand-in gateway (on its own
// thread here, as a real gateway is another machine).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include "mbus/io/gateway_sim_server.h"
#include "mbus/mbus_decoder.h"
#include "mbus/ui/scan_decode_dialog.h"
#include "mbus/ui/scan_result_model.h"
#include "shell/ui/app_context.h"

#include "bench_support.h"

namespace {

using namespace tess;
using namespace tess::mbus;

// A telegram of 30 records: 16-bit values with storage numbers 0..29.
Bytes meterTelegram(int primary) {
  Bytes body = {0x68, 0,    0,    0x68, 0x08, static_cast<std::uint8_t>(primary),
                0x72, 0x78, 0x56, 0x34, 0x12, 0x42,
                0x04, 0x01, 0x07, 0x01, 0x00, 0x00,
                0x00};
  for (int r = 0; r < 30; ++r) {
    body.push_back(r & 1 ? 0x42 : 0x02); // storage bit 0 from the DIF
    body.push_back(0x13);
    body.push_back(static_cast<std::uint8_t>(r));
    body.push_back(0x01);
  }
  const auto len = static_cast<std::uint8_t>(body.size() - 4);
  body[1] = body[2] = len;
  std::uint8_t sum = 0;
  for (std::size_t i = 4; i < body.size(); ++i)
    sum = static_cast<std::uint8_t>(sum + body[i]);
  body.push_back(sum);
  body.push_back(0x16);
  return body;
}

struct Fixture {
  SilentMessages messages;
  NoFiles files;
  AppContext context{10, HomePaths{std::filesystem::temp_directory_path()}, messages, files};
};

void BM_ResultTree250Meters30Records(benchmark::State& state) {
  Fixture f;
  std::vector<TSlave_MBus> slaves;
  for (int m = 0; m < 250; ++m) {
    const DecodedTelegram t = decodeTelegram(meterTelegram(m));
    TSlave_MBus s = slaveFromTelegram(t);
    s.List_Var = t.records;
    slaves.push_back(std::move(s));
  }
  for (auto _ : state) {
    ScanResultModel model;
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setModel(&model);
    view.resize(800, 600);
    view.show();
    model.setSlaves(slaves);
    view.expandToDepth(0);         // every meter open on its records
    QApplication::processEvents(); // lay out and paint
    benchmark::DoNotOptimize(model.rowCount());
  }
}
BENCHMARK(BM_ResultTree250Meters30Records)->Unit(benchmark::kMillisecond);

// A primary scan of 251 addresses (250 meters) with 2 ms pauses through the dialog; reports the
// longest gap between 10 ms ticks of a timer on the window's thread.
void BM_ScanLongestEventLoopGap(benchmark::State& state) {
  Fixture f;
  std::vector<EmulatedMeter> meters(250);
  for (int m = 0; m < 250; ++m) {
    meters[m].primary = static_cast<std::uint8_t>(m);
    meters[m].secondary = 0x10000000u + static_cast<std::uint32_t>(m);
    meters[m].telegrams = {meterTelegram(m)};
  }
  QThread simThread;
  auto* sim = new GatewaySimServer(std::move(meters));
  sim->moveToThread(&simThread);
  simThread.start();
  quint16 port = 0;
  QMetaObject::invokeMethod(
      sim,
      [&] {
        sim->listen(QHostAddress::LocalHost, 0);
        port = sim->port();
      },
      Qt::BlockingQueuedConnection);

  qint64 longestGap = 0;
  double seconds = 0;
  for (auto _ : state) {
    TFScanDecode dialog(f.context);
    dialog.setAnalyzerPort(port);
    dialog.setTiming({2, 2, 1000});
    dialog.FormShow();
    for (int i = 0; i < 4; ++i)
      dialog.findChild<QLineEdit*>(QStringLiteral("E_IP%1").arg(i + 1))
          ->setText(QString::number(i == 0   ? 127
                                    : i == 3 ? 1
                                             : 0));
    dialog.show();
    QElapsedTimer gap;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, gap.restart()); });
    QElapsedTimer total;
    total.start();
    gap.start();
    tick.start();
    dialog.Btn_Start_ScanClick();
    while (dialog.layout() == TFScanDecode::Layout::Scanning)
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    tick.stop();
    seconds = total.elapsed() / 1000.0;
    benchmark::DoNotOptimize(dialog.resultModel().rowCount());
  }
  state.counters["longest_gap_ms"] = static_cast<double>(longestGap);
  state.counters["scan_s"] = seconds;
  QMetaObject::invokeMethod(
      sim, [sim] { delete sim; }, Qt::BlockingQueuedConnection);
  simThread.quit();
  simThread.wait();
}
BENCHMARK(BM_ScanLongestEventLoopGap)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
