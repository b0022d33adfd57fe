// mbus decode, mbus scan.

#ifndef TESS_CLI_CORE_ONLY
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#endif
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>

#include "cli/cli_registry.h"
#ifndef TESS_CLI_CORE_ONLY
#include "mbus/io/scan_decode.h"
#endif
#include "mbus/mbus_decoder.h"
#include "mbus/mbus_frames.h"
#include "mbus/mbus_layout.h"
#include "mbus/mbus_network.h"
#include "mbus/scan_progress.h"
#include "mbus/scan_result_xml.h"
#include "mbus/telegram_log.h"
#include "mbus/telegram_report.h"
#include "shell/file_util.h"
#include "shell/text_util.h"

namespace tess::cli {
namespace {

using namespace tess::mbus;

#ifndef TESS_CLI_CORE_ONLY
// Ctrl-C during a scan aborts it, so the gateway still leaves its analyzer mode.
std::atomic<bool> g_interrupted{false};
// Only sets the atomic flag, since very little may be done inside a signal handler. The timer in
// runScan picks the flag up and makes the actual abort call.
extern "C" void onInterrupt(int) { g_interrupted = true; }
#endif

// A threshold and not a limit: it is tested after a whole telegram has been appended, so the
// buffer can grow somewhat past 64 KiB.
constexpr std::size_t kOutputChunk = 1 << 16;
// The most bytes asked for in one read, 256 KiB; a pipe may deliver fewer.
constexpr std::size_t kInputChunk = 1 << 18;

// 68 L L 68: the start of a long frame, whatever became of the rest of it.
bool startsLongFrame(std::span<const std::uint8_t> b) {
  // The size test comes first so that the four bytes exist. 68 0B 0B 68 passes and 68 0B 0C 68
  // does not; whether the announced length really follows is not looked at.
  return b.size() >= 4 && b[0] == 0x68 && b[1] == b[2] && b[3] == 0x68;
}

// A log is read and decoded piece by piece, so its size does not matter and a pipe's reader sees
// each telegram's record as soon as the piece that completes it has arrived.
int runDecode(CliContext& c, CliArgs args) {
  const bool json = takeFlag(args, "--json");
  if (args.size() != 1) {
    c.err << "usage: mbus decode FILE|- [--json]\n";
    return kUsage;
  }
  const std::string& name = args[0];
  InputStream input;
  std::string why;
  if (!input.open(utf8Path(name), &why)) {
    c.err << "error: cannot read " << name << " (" << why << ")\n";
    return kRefused;
  }
  // Collects failures over the whole log: one bad telegram makes the exit code kRefused, but the
  // ones after it are still decoded and listed.
  bool refused = false;
  // Keeps a log made up only of unreadable lines from being reported as having no bytes at the
  // end.
  bool anyLine = false;
  int number = 0;
  DecodedTelegram t; // reused from telegram to telegram of a log
  ReportBuffer out;  // one output buffer, written out in large pieces
  // Invalid telegrams are counted too, so the numbers follow their order in the log. JSON output
  // has no such number; it puts one record on each line.
  auto list = [&] {
    ++number;
    if (json) {
      appendTelegramJson(out, t);
      out.append("\n");
    } else {
      out.append("Telegram " + std::to_string(number) + ":\n");
      appendTelegramText(out, t);
    }
  };
  // Flushing matters for a pipe, whose reader would otherwise wait for the stream's own buffer to
  // fill. Clearing afterwards lets the same buffer serve the next round.
  auto writeOut = [&] {
    if (out.size() == 0) return;
    c.out.write(out.view().data(), static_cast<std::streamsize>(out.size()));
    c.out.flush();
    out.clear();
  };
  // The callback runs inside feed and finish and works on the locals above by reference, so they
  // must stay alive as long as the reader.
  TelegramLogReader reader([&](const LogPiece& piece) {
    switch (piece.kind) {
    case LogPiece::Kind::Frame:
      decodeTelegramInto(piece.bytes, t);
      refused = refused || !t.valid;
      list();
      break;
    case LogPiece::Kind::NotAFrame:
      c.err << "error: " << name << ": line " << piece.line << ", byte " << piece.offset << " ("
            << piece.bytes.size() << (piece.bytes.size() == 1 ? " byte): " : " bytes): ")
            << piece.error << "\n";
      refused = true;
      // A broken long frame is still a telegram: listed, invalid, with the decoder's reason.
      if (!startsLongFrame(piece.bytes)) break;
      // Decoded only to be listed; the result is already refused, so t.valid need not be asked
      // again.
      decodeTelegramInto(piece.bytes, t);
      list();
      break;
    case LogPiece::Kind::BadLine:
      c.err << "error: " << name << ": " << piece.error << "\n";
      refused = true;
      anyLine = true;
      // The line stood where a telegram was due: listed as an invalid one, and the log goes on.
      decodeTelegramInto({}, t);
      // Set after decoding the empty input, so that the record gives the reason the line was bad
      // and not the decoder's complaint about missing bytes.
      t.error = piece.error;
      list();
      break;
    }
    // One input piece can hold very many telegrams, so the output is also written out in the
    // middle of a feed to keep memory bounded.
    if (out.size() >= kOutputChunk) writeOut();
  });
  // Taken from the heap because 256 KiB is a lot to ask of a stack.
  std::unique_ptr<char[]> chunk(new char[kInputChunk]);
  for (;;) {
    const std::ptrdiff_t n = input.read(chunk.get(), kInputChunk, &why);
    if (n < 0) {
      // After a read error the reader is still finished and the output written, so telegrams
      // received so far are listed before the error message appears.
      reader.finish();
      writeOut();
      c.err << "error: cannot read " << name << " (" << why << ")\n";
      return kRefused;
    }
    if (n == 0) break;
    reader.feed(std::string_view(chunk.get(), static_cast<std::size_t>(n)));
    // Written after each piece even when the buffer is small; otherwise a slow log would show
    // nothing until 64 KiB had gathered.
    writeOut();
  }
  // Finishing can still call back with what the reader was holding, so it has to come before the
  // last write and before refused is read.
  reader.finish();
  writeOut();
  if (reader.bytesRead() == 0 && !anyLine) {
    c.err << "error: " << name << ": no bytes\n";
    return kRefused;
  }
  return refused ? kRefused : kDone;
}

#ifndef TESS_CLI_CORE_ONLY
constexpr const char* kScanUsage =
    "usage: mbus scan (--ip A.B.C.D [--port P] | --serial PORT) [--primary|--secondary]\n"
    "                 [--baud 300..38400] [--parity none|even|odd] [--app-reset] [--snd-nke]\n"
    "                 [--cut-after N] [--fix-c 5X|7X] [--remote] [--pause MS]\n"
    "                 [--save NAME [--append] [--bcd-to-int]]\n";

// Both limits are inclusive. An absent option returns false and leaves ok alone, a bad one also
// clears ok, and value changes only on success, so number must be used only when this returns
// true.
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

// Options are taken out of args one by one, and each value option is tried only while ok holds, so
// the first mistake leads to the usage text. Nothing touches the network or a serial port before
// the arguments and the target of --save have been checked.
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
    // The limits given to takeNumber are only a coarse gate; the table decides. 9600 passes, while
    // 14400 lies within the limits and is still refused.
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
  // One value serves both scan types, so --pause works the same with --primary and --secondary.
  if (ok && takeNumber(args, "--pause", 0, 60000, number, ok))
    s.timing.primaryPauseMs = s.timing.secondaryPauseMs = static_cast<int>(number);
  std::string saveName;
  const bool save = ok && takeOption(args, "--save", saveName, ok);
  const bool append = takeFlag(args, "--append");
  const bool bcdToInt = takeFlag(args, "--bcd-to-int");
  // Equal flags mean that both connections were named or neither was, and exactly one is needed.
  // Anything left in args is an unknown option or a stray word, and --append and --bcd-to-int make
  // sense only with --save.
  if (!ok || !args.empty() || haveIp == haveSerial || (primary && secondary) ||
      ((append || bcdToInt) && !save)) {
    c.err << kScanUsage;
    return kUsage;
  }
  s.Select_Hardware = haveIp ? SelectHardware::shEthernet : SelectHardware::shSerial;
  // Primary addressing is the default; --primary only states it openly and can conflict with
  // --secondary.
  s.ScanType = secondary ? ScanBy::saSecondaryAddress : ScanBy::saPrimaryAddress;

  // The configuration is checked before the scan, not after minutes of scanning.
  fs::path networkFile;
  if (save) {
    if (!isMBusVariant(c.variant)) {
      c.err << "error: product " << c.variant << " has no M-Bus network to save\n";
      return kRefused;
    }
    ActiveConfiguration active;
    if (!openConfiguration(c, saveName, active)) return kRefused;
    networkFile = projectFilePath(active, ProjectFile::MBus);
  }

  // Created only when the process has no application object yet. The arguments are static since Qt
  // holds on to them, and the declaration stands before the engine and the loop so that both are
  // destroyed first.
  std::unique_ptr<QCoreApplication> app;
  if (!QCoreApplication::instance()) {
    static int argc = 1;
    static char name[] = "tesselator-cli";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  TMBusScanDecode engine;
  QEventLoop loop;
  bool began = false; // the analyzer answered and the scan itself started
  QObject::connect(&engine, &TMBusScanDecode::Update_Slave_List,
                   [&](int event, qint64 value, int found, int kind) {
                     // Stays true once a start event has come. Later it separates a gateway or
                     // port that never answered from a scan that broke off on the way.
                     began = began || event == 1;
                     if (event == 1)
                       c.out << (kind == 2 ? c.lang[1227] : "Start Scan By Primary Address");
                     // A primary scan reports each address it tried, including those without a
                     // meter, which are marked.
                     if (event == 2 && kind == 1)
                       c.out << "ID = " << value << "\t" << (found ? "" : "[NOT FOUND]");
                     if (event == 2 && kind == 2) {
                       char id[16];
                       // Keeps the low 32 bits and prints them as eight hex digits with leading
                       // zeros, so 0x1234 appears as 00001234. With the terminator that is nine
                       // characters, which fit the buffer.
                       std::snprintf(id, sizeof id, "%08llX",
                                     static_cast<unsigned long long>(value) & 0xFFFFFFFFull);
                       c.out << "ID = " << id;
                     }
                     if (event == 3)
                       c.out << (kind == 2 ? c.lang[1228] : "Finish Scan By Primary Address");
                     c.out << "\n";
                     c.out.flush();
                   });
  // Progress on stderr, at most once a second, so the output stays the scan's list.
  QElapsedTimer elapsed;
  elapsed.start();
  qint64 lastProgress = -1;
  QObject::connect(&engine, &TMBusScanDecode::scanPosition,
                   [&](int kind, int address, int depth, const QString& mask, int found) {
                     const qint64 now = elapsed.elapsed();
                     // The starting value of -1 lets the first report through at once. After one
                     // at 200 ms, the following ones are dropped until 1200 ms.
                     if (lastProgress >= 0 && now - lastProgress < 1000) return;
                     lastProgress = now;
                     ScanPosition p;
                     p.kind = kind;
                     p.address = address;
                     p.depth = depth;
                     p.mask = mask.toStdString();
                     p.found = found;
                     c.err << scanProgressText(p, now) << "\n";
                     c.err.flush();
                   });
  QObject::connect(&engine, &TMBusScanDecode::scanFinished, &loop, &QEventLoop::quit);
  // Cleared before the handler is installed, so an interrupt left over from an earlier scan in the
  // same process cannot abort this one.
  g_interrupted = false;
  const auto previous = std::signal(SIGINT, onInterrupt);
  QTimer interruptWatch;
  bool aborted = false;
  QObject::connect(&interruptWatch, &QTimer::timeout, [&] {
    // Exchange reads and clears in one step, so an interrupt arriving at that moment is not lost.
    // The abort only asks the engine to stop: the loop runs on until scanFinished, which gives the
    // engine time to leave analyzer mode.
    if (!g_interrupted.exchange(false)) return;
    aborted = true;
    engine.Abort_Scan();
  });
  // Polling every 50 ms carries the flag from the signal handler into the event loop, where
  // calling the engine is allowed.
  interruptWatch.start(50);
  engine.Start_Scan(s);
  loop.exec();
  // The earlier handler returns as soon as the scan is over, so Ctrl-C during printing and saving
  // acts as it did before.
  std::signal(SIGINT, previous);
  // The scan never started, so there is no list to print. A failure after the start goes on below
  // and shows the meters found until then.
  if (engine.FResult() == kResultFailed && !began) {
    c.err << c.lang[1229];
    if (!engine.lastError().empty()) c.err << ": " << engine.lastError();
    c.err << "\n";
    return kRefused;
  }
  // What was found is printed also when the scan stopped on a failure.
  auto slaves = engine.slaves();
  applyDefaultTicks(slaves); // saved as the window would tick them
  c.out << "Meters found: " << slaves.size() << "\n";
  for (const TSlave_MBus& m : slaves)
    c.out << slaveText(m);
  // Returns before the save, as the aborted case below does, so an incomplete scan never changes
  // the configuration.
  if (engine.FResult() == kResultFailed) {
    c.err << "error: " << engine.lastError() << "\n";
    return kRefused;
  }
  if (aborted) {
    c.err << "Scan aborted\n";
    return kRefused;
  }
  if (save) {
    // An empty result is refused, so that a scan that found nothing does not replace an existing
    // network with an empty one.
    if (slaves.empty()) {
      c.err << "error: no meter was found; " << pathText(networkFile) << " was not written\n";
      return kRefused;
    }
    const SaveConfOptions options = scanSaveOptions(c.variant, s, append, bcdToInt);
    std::string error;
    if (!Save_XML_Conf_Wired(slaves, options, networkFile, error)) {
      c.err << "error: " << error << "\n";
      return kRefused;
    }
    c.out << (append ? "Added " : "Saved ") << slaves.size()
          << (slaves.size() == 1 ? " meter to " : " meters to ") << pathText(networkFile) << "\n";
  }
  return kDone;
}

#endif

// The meter network of a configuration with its layout; false (message on err) when refused.
bool loadNetwork(CliContext& c, const std::string& name, MBusNetwork& network,
                 NetworkLayout& layout) {
  // Tested before the configuration is opened, so a product without a meter network gets this
  // message and not one about a file it does not have.
  if (c.variant != 10 && c.variant != 21) {
    c.err << "error: variant " << c.variant << " has no M-Bus network\n";
    return false;
  }
  ActiveConfiguration active;
  if (!openConfiguration(c, name, active)) return false;
  const NetworkReadResult read =
      readNetworkFile(projectFilePath(active, ProjectFile::MBus), c.variant);
  if (!read.ok()) {
    c.err << "error: " << read.error << "\n";
    return false;
  }
  network = read.network;
  const ParGenFile parGen = readParGenFile(projectFilePath(active, ProjectFile::ParGen));
  // Computed from the caller's network, and its places refer to nodes and variables by index. The
  // two belong together: changing the node list afterwards would make the layout point at the
  // wrong entries.
  layout = layoutNetwork(network, layoutOptions(c.variant, parGen));
  return true;
}

int runNetwork(CliContext& c, CliArgs args) {
  const bool json = takeFlag(args, "--json");
  if (args.size() != 1) {
    c.err << "usage: mbus network NAME [--json]\n";
    return kUsage;
  }
  MBusNetwork network;
  NetworkLayout layout;
  if (!loadNetwork(c, args[0], network, layout)) return kRefused;
  // Data positions by node and variable index; -1 where the device publishes nothing.
  std::vector<const NodePlace*> placeOf(network.nodes.size(), nullptr);
  // A node missing from the layout keeps its null pointer, which both outputs below take as not
  // polled. The pointers lead into layout.nodes, so layout must not change while they are in use.
  for (const NodePlace& np : layout.nodes)
    placeOf[np.index] = &np;
  // Searches by stored index because the layout may leave variables out: if the first one is not
  // published, entry 0 of the places can belong to variable 1. Null means the node or the variable
  // has no place.
  auto varPlace = [](const NodePlace* np, std::size_t v) -> const VariablePlace* {
    if (!np) return nullptr;
    for (const VariablePlace& vp : np->variables)
      if (vp.index == v) return &vp;
    return nullptr;
  };
  if (json) {
    c.out << "{\"bytesUsed\": " << layout.bytesUsed << ", \"nodes\": [";
    for (std::size_t n = 0; n < network.nodes.size(); ++n) {
      const TNodo& node = network.nodes[n];
      const NodePlace* np = placeOf[n];
      c.out << (n ? ", " : "") << "{\"description\": " << jsonQuote(node.Description)
            << ", \"enabled\": " << (node.Enable ? "true" : "false")
            << ", \"idType\": " << node.Node_ID_Type << ", \"primary\": " << node.Node_ID_Primary
            << ", \"secondary\": " << node.Node_ID_Secondary
            << ", \"listType\": " << node.Var_List_Type
            << ", \"polled\": " << (np ? "true" : "false");
      // A position is written only when its size is not zero; otherwise the key is left out, so a
      // reader of the JSON must treat it as optional.
      if (np && np->stateSize) c.out << ", \"nodeStatePosition\": " << np->statePosition;
      if (np && np->identSize) c.out << ", \"identPosition\": " << np->identPosition;
      c.out << ", \"variables\": [";
      for (std::size_t v = 0; v < node.Var_List.size(); ++v) {
        const TVariabile& var = node.Var_List[v];
        const VariablePlace* vp = varPlace(np, v);
        c.out << (v ? ", " : "") << "{\"description\": " << jsonQuote(var.Description)
              << ", \"enabled\": " << (var.Enable ? "true" : "false")
              << ", \"type\": " << var.Type_Of_Data << ", \"dim\": " << var.Dimension;
        // The same holds for variables: one that is not published has no position, size or scale
        // key at all.
        if (vp)
          c.out << ", \"position\": " << vp->position << ", \"size\": " << vp->size
                << ", \"scale\": " << (vp->scale ? "true" : "false");
        c.out << "}";
      }
      c.out << "]}";
    }
    c.out << "]}\n";
    return kDone;
  }
  c.out << "Nodes: " << network.nodes.size() << ", polled: " << layout.nodes.size()
        << ", bytes used: " << layout.bytesUsed << "\n";
  for (std::size_t n = 0; n < network.nodes.size(); ++n) {
    const TNodo& node = network.nodes[n];
    const NodePlace* np = placeOf[n];
    // An enabled node without a place is explained as having no enabled variable; a disabled one
    // gets only its own mark, so the two never appear together.
    c.out << "Node " << n + 1 << ": " << Get_Node_Desc(node) << (node.Enable ? "" : " [disabled]")
          << (np || !node.Enable ? "" : " [no enabled variable]")
          << (node.Var_List_Type == 1 ? " (By Position)" : " (By Type)") << "\n";
    if (np && np->stateSize)
      c.out << "  Node State: position " << np->statePosition << ", " << np->stateSize
            << " byte(s)\n";
    if (np && np->identSize)
      c.out << "  Identification Number: position " << np->identPosition << ", " << np->identSize
            << " bytes\n";
    for (std::size_t v = 0; v < node.Var_List.size(); ++v) {
      const TVariabile& var = node.Var_List[v];
      const VariablePlace* vp = varPlace(np, v);
      // Clamping keeps a type number from the file within the name list, where at would otherwise
      // throw. A type of 30 is shown with the name of entry 25, while the JSON output gives the
      // number unchanged.
      c.out << "  Variable " << v + 1 << ": " << var.Description << " ("
            << typeOfDataList().at(static_cast<std::size_t>(std::clamp(var.Type_Of_Data, 0, 25)))
            << ")";
      // The scale byte is given by its own position, taken from the layout, because it is not part
      // of the printed size.
      if (vp)
        c.out << ": position " << vp->position << ", " << vp->size << " byte(s)"
              << (vp->scale ? ", scale byte at " + std::to_string(vp->after) : "");
      else
        c.out << " [not published]";
      c.out << "\n";
    }
  }
  return kDone;
}

int runMap(CliContext& c, CliArgs args) {
  if (args.size() != 2) {
    c.err << "usage: mbus map NAME FILE\n";
    return kUsage;
  }
  MBusNetwork network;
  NetworkLayout layout;
  if (!loadNetwork(c, args[0], network, layout)) return kRefused;
  std::string error;
  // The success line is printed only after this has returned true; on failure the reason goes to
  // err and the result is kRefused.
  if (!writeFileAtomic(utf8Path(args[1]), addressMapCsv(network, layout), &error)) {
    c.err << "error: " << error << "\n";
    return kRefused;
  }
  c.out << "Address map written to " << args[1] << " (" << layout.bytesUsed << " bytes used)\n";
  return kDone;
}

int runMbus(CliContext& c, const CliArgs& argsIn) {
  CliArgs args = argsIn;
  if (args.empty()) {
    c.err << "usage: mbus decode FILE|- [--json] | mbus scan --ip A.B.C.D ... | mbus network NAME "
             "[--json] | mbus map NAME FILE\n";
    return kUsage;
  }
  // Copied and not referenced, because the erase on the next line moves the remaining arguments
  // down. The subcommands then see only their own options and operands.
  const std::string sub = args[0];
  args.erase(args.begin());
  if (sub == "decode") return runDecode(c, args);
#ifdef TESS_CLI_CORE_ONLY
  // The name is still recognized in a build without Qt, so the user learns why the scan is missing
  // instead of reading that the command is unknown.
  if (sub == "scan") {
    c.err << "error: this build of tesselator-cli has no 'mbus scan': it was built without Qt (no "
             "network or serial ports)\n";
    return kUsage;
  }
#else
  if (sub == "scan") return runScan(c, args);
#endif
  if (sub == "network") return runNetwork(c, args);
  if (sub == "map") return runMap(c, args);
  c.err << "error: unknown mbus command '" << sub << "'\n";
  return kUsage;
}

// Constructed during static initialization, which hands runMbus over together with its name and
// help text; nothing else here refers to the object.
const CliRegistrar kMbus{
    {"mbus",
     "mbus decode FILE|- [--json] | mbus scan (--ip A.B.C.D | --serial PORT) ... [--save NAME "
     "[--append]] [--pause MS] | mbus network NAME [--json] | mbus map NAME FILE",
     runMbus}};

} // namespace
} // namespace tess::cli
