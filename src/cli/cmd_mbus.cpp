// mbus decode, mbus scan.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>

#include "cli/cli_registry.h"
#include "mbus/io/scan_decode.h"
#include "mbus/mbus_decoder.h"
#include "mbus/mbus_frames.h"
#include "mbus/telegram_report.h"
#include "shell/file_util.h"
#include "shell/text_util.h"

namespace tess::cli {
namespace {

using namespace tess::mbus;

// Ctrl-C during a scan aborts it, so the gateway still leaves its analyzer mode.
std::atomic<bool> g_interrupted{false};
extern "C" void onInterrupt(int) { g_interrupted = true; }

int runDecode(CliContext& c, CliArgs args) {
  const bool json = takeFlag(args, "--json");
  if (args.size() != 1) {
    c.err << "usage: mbus decode FILE [--json]\n";
    return kUsage;
  }
  std::string text, why;
  if (!readFileBytes(args[0], text, &why)) {
    c.err << "error: cannot read " << args[0] << " (" << why << ")\n";
    return kRefused;
  }
  const HexParse hex = parseHexBytes(text);
  if (!hex.error.empty()) {
    c.err << "error: " << args[0] << ": " << hex.error << "\n";
    return kRefused;
  }
  if (hex.bytes.empty()) {
    c.err << "error: " << args[0] << ": no bytes\n";
    return kRefused;
  }
  bool refused = false;
  int number = 0;
  DecodedTelegram t; // reused from telegram to telegram of a log
  for (const FramePiece& piece : splitFrames(hex.bytes)) {
    if (!piece.isFrame) {
      c.err << "error: " << args[0] << ": byte " << piece.offset << " (" << piece.bytes.size()
            << (piece.bytes.size() == 1 ? " byte): " : " bytes): ") << piece.error << "\n";
      refused = true;
      continue;
    }
    decodeTelegramInto(piece.bytes, t);
    ++number;
    if (json)
      c.out << telegramJson(t) << "\n";
    else
      c.out << "Telegram " << number << ":\n" << telegramText(t);
  }
  return refused ? kRefused : kDone;
}

constexpr const char* kScanUsage =
    "usage: mbus scan (--ip A.B.C.D [--port P] | --serial PORT) [--primary|--secondary]\n"
    "                 [--baud 300..38400] [--parity none|even|odd] [--app-reset] [--snd-nke]\n"
    "                 [--cut-after N] [--fix-c 5X|7X] [--remote]\n";

bool takeNumber(CliArgs& args, const std::string& name, long long low, long long high,
                long long& value, bool& ok) {
  std::string text;
  if (!takeOption(args, name, text, ok)) return false;
  const auto n = parseInteger(text);
  if (!n || *n < low || *n > high) {
    ok = false;
    return false;
  }
  value = *n;
  return true;
}

int runScan(CliContext& c, CliArgs args) {
  ScanSettings s;
  bool ok = true;
  std::string text;
  const bool haveIp = takeOption(args, "--ip", s.IP_Address, ok);
  const bool haveSerial = ok && takeOption(args, "--serial", s.ComPort, ok);
  long long number = 0;
  if (ok && takeNumber(args, "--port", 1, 65535, number, ok))
    s.port = static_cast<std::uint16_t>(number);
  const bool primary = takeFlag(args, "--primary");
  const bool secondary = takeFlag(args, "--secondary");
  if (ok && takeNumber(args, "--baud", 1, 1000000, number, ok)) {
    static const long long kRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400};
    ok = std::find(std::begin(kRates), std::end(kRates), number) != std::end(kRates);
    s.Baudrate = static_cast<std::uint32_t>(number);
  }
  if (ok && takeOption(args, "--parity", text, ok)) {
    if (text == "none")
      s.parity = Parity::None;
    else if (text == "even")
      s.parity = Parity::Even;
    else if (text == "odd")
      s.parity = Parity::Odd;
    else
      ok = false;
  }
  s.App_Reset = takeFlag(args, "--app-reset");
  s.Send_SND_NKE = takeFlag(args, "--snd-nke");
  if (ok && takeNumber(args, "--cut-after", 1, 250, number, ok))
    s.Cut_After = static_cast<int>(number);
  if (ok && takeOption(args, "--fix-c", text, ok)) {
    if (text == "5X" || text == "5x")
      s.Fix_C_Field = FixedCField::Form5X;
    else if (text == "7X" || text == "7x")
      s.Fix_C_Field = FixedCField::Form7X;
    else
      ok = false;
  }
  if (takeFlag(args, "--remote")) s.Add_TimeOut = 10000;
  if (!ok || !args.empty() || haveIp == haveSerial || (primary && secondary)) {
    c.err << kScanUsage;
    return kUsage;
  }
  s.Select_Hardware = haveIp ? SelectHardware::shEthernet : SelectHardware::shSerial;
  s.ScanType = secondary ? ScanBy::saSecondaryAddress : ScanBy::saPrimaryAddress;

  std::unique_ptr<QCoreApplication> app;
  if (!QCoreApplication::instance()) {
    static int argc = 1;
    static char name[] = "tesselator-cli";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  TMBusScanDecode engine;
  QEventLoop loop;
  QObject::connect(&engine, &TMBusScanDecode::Update_Slave_List,
                   [&](int event, qint64 value, int found, int kind) {
                     if (event == 1)
                       c.out << (kind == 2 ? c.lang[1227] : "Start Scan By Primary Address");
                     if (event == 2 && kind == 1)
                       c.out << "ID = " << value << "\t" << (found ? "" : "[NOT FOUND]");
                     if (event == 2 && kind == 2) {
                       char id[16];
                       std::snprintf(id, sizeof id, "%08llX",
                                     static_cast<unsigned long long>(value) & 0xFFFFFFFFull);
                       c.out << "ID = " << id;
                     }
                     if (event == 3)
                       c.out << (kind == 2 ? c.lang[1228] : "Finish Scan By Primary Address");
                     c.out << "\n";
                     c.out.flush();
                   });
  QObject::connect(&engine, &TMBusScanDecode::scanFinished, &loop, &QEventLoop::quit);
  g_interrupted = false;
  const auto previous = std::signal(SIGINT, onInterrupt);
  QTimer interruptWatch;
  bool aborted = false;
  QObject::connect(&interruptWatch, &QTimer::timeout, [&] {
    if (!g_interrupted.exchange(false)) return;
    aborted = true;
    engine.Abort_Scan();
  });
  interruptWatch.start(50);
  engine.Start_Scan(s);
  loop.exec();
  std::signal(SIGINT, previous);
  if (engine.FResult() == kResultFailed) {
    c.err << c.lang[1229];
    if (!engine.lastError().empty()) c.err << ": " << engine.lastError();
    c.err << "\n";
    return kRefused;
  }
  const auto slaves = engine.slaves();
  c.out << "Meters found: " << slaves.size() << "\n";
  for (const TSlave_MBus& m : slaves)
    c.out << slaveText(m);
  if (aborted) {
    c.err << "Scan aborted\n";
    return kRefused;
  }
  return kDone;
}

int runMbus(CliContext& c, const CliArgs& argsIn) {
  CliArgs args = argsIn;
  if (args.empty()) {
    c.err << "usage: mbus decode FILE [--json] | mbus scan --ip A.B.C.D ...\n";
    return kUsage;
  }
  const std::string sub = args[0];
  args.erase(args.begin());
  if (sub == "decode") return runDecode(c, args);
  if (sub == "scan") return runScan(c, args);
  c.err << "error: unknown mbus command '" << sub << "'\n";
  return kUsage;
}

const CliRegistrar kMbus{
    {"mbus", "mbus decode FILE [--json] | mbus scan (--ip A.B.C.D | --serial PORT) ...", runMbus}};

} // namespace
} // namespace tess::cli
