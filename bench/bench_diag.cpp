// A status read of 1024 polls over loopback and the grid update it causes; the same for the error
// counters. The stand-in gateway answers in this process.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "shell/ui/app_context.h"
#include "update/io/diag_sim_server.h"
#include "update/ui/tf_advance_functions.h"

#include "bench_support.h"

namespace {

using namespace tess;

// One dialog and one simulated device, joined over loopback and shared by both benchmarks, so
// creating the window is not in the timings.
struct Fixture {
  Fixture() {
    home = std::filesystem::temp_directory_path() / "tess_diag_bench";
    std::filesystem::create_directories(home);
    context = std::make_unique<AppContext>(4, HomePaths{home}, messages, files);
    // Port 0 lets the system pick a free port, so runs side by side don't collide. sim.port()
    // below is the port to use only after this call.
    sim.listen(QHostAddress::LocalHost, 0);
    dialog = std::make_unique<TFAdvanceFunctions>(*context);
    dialog->setLocalPort(0);
    dialog->setDevicePort(sim.port());
    dialog->show();
    dialog->findChild<QLineEdit*>(QStringLiteral("E_IP_Address"))->setText("127.0.0.1");
    QApplication::processEvents();
  }
  ~Fixture() {
    // The dialog goes first, while its home folder still exists; left to the member destructors it
    // would outlive the folder.
    dialog.reset();
    std::filesystem::remove_all(home);
  }
  // Clicks the button and waits until the given cell shows the text, then paints.
  bool roundTrip(const char* button, const std::function<bool()>& arrived) {
    dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    QElapsedTimer t;
    t.start();
    // Events are processed in slices of up to 5 ms, because the click only starts the exchange and
    // this thread must keep running for the dialog to take in the reply. After 2000 ms without the
    // expected cell the caller gets false.
    while (!arrived()) {
      if (t.elapsed() > 2000) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QApplication::processEvents(); // the grid repaints
    return true;
  }
  std::filesystem::path home;
  SilentMessages messages{MsgAnswer::Ok};
  NoFiles files;
  std::unique_ptr<AppContext> context;
  diag::DiagSimServer sim;
  std::unique_ptr<TFAdvanceFunctions> dialog;
};

// Has to be set before a benchmark body runs; main passes it to runWindowBenchmarks for that.
Fixture* fixture = nullptr;

void StatusReadOf1024Polls(benchmark::State& state) {
  bool odd = false;
  for (auto _ : state) {
    // Every row changes at every read.
    odd = !odd;
    // With odd true, polls 1, 3, 5 and so on are disabled, and the next pass disables the even
    // ones. The wait below checks row 1 and row 1024, which always have opposite states, so both
    // ends of the grid must have arrived.
    for (int poll = 1; poll <= 1024; ++poll)
      fixture->sim.device().setDisabled(poll, (poll % 2) == odd);
    const std::string want = odd ? "Disable" : "Enable";
    if (!fixture->roundTrip("Btn_Read_Status", [&] {
          return fixture->dialog->statusGrid().cell(1, 1) == want &&
                 fixture->dialog->statusGrid().cell(1024, 1) != want;
        }))
      state.SkipWithError("no reply");
  }
}
BENCHMARK(StatusReadOf1024Polls)->Unit(benchmark::kMillisecond);

void ErrorsReadOf1024Polls(benchmark::State& state) {
  std::uint32_t base = 0;
  for (auto _ : state) {
    // Moves every counter by 1000 per pass. Poll 1024 reads 2024 in the first pass and 3024 in the
    // second, and that last row is the one waited for.
    base += 1000;
    for (int poll = 1; poll <= 1024; ++poll)
      fixture->sim.device().setErrors(poll, base + poll);
    const std::string want = std::to_string(base + 1024);
    if (!fixture->roundTrip("Btn_Read_Errors",
                            [&] { return fixture->dialog->errorsGrid().cell(1024, 1) == want; }))
      state.SkipWithError("no reply");
  }
}
BENCHMARK(ErrorsReadOf1024Polls)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return tess::runWindowBenchmarks(argc, argv, fixture); }
