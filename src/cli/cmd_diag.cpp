// diag: the run-time commands of the Modbus master gateways over UDP.

#include <QCoreApplication>
#include <QEventLoop>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>

#include "cli/cli_registry.h"
#include "shell/file_util.h"
#include "shell/text_util.h"
#include "update/io/diag_transport.h"

namespace tess::cli {
namespace {

using namespace tess::diag;

// Carries one diagnostics command to a device and prints what the device reports afterwards.
// runDiag parses the arguments, builds any write request and only then opens the transport; it
// sends the write first and follows it with a read whose reply is printed. The exchange method of
// DiagRun makes the transport's signals look like a blocking call by running a local event loop,
// and the print methods are built on it. A write is not waited for, so its effect shows only in
// the read that follows.
const char* const kDiagUsage =
    "usage: diag --ip A.B.C.D [--port P] [--local-port P] [--timeout S] [--json] COMMAND\n"
    "  status               the enable state of every poll (B0)\n"
    "  errors               the error counter of every poll (B2)\n"
    "  transparent          the transparent mode (B4)\n"
    "  transparent on|off   switches the transparent mode (B3), then reads it back\n"
    "  write-status FILE    enables the polls of FILE marked on or Enable, disables those marked\n"
    "                       off or Disable, enables the others (B1), then reads the status\n"
    "                       (FILE: one \"N STATE\" per line, as status prints them)\n"
    "  slave ID on|off      the polls of one slave, ID 1 to 247 (B5), then reads the status\n"
    "  poll N on|off        one poll, N 0 to 255 as the device counts (B6), then reads the status\n"
    "  --port P        the device's diagnostics port (default 5000)\n"
    "  --local-port P  the port this side binds (default 5000; 0 any free port)\n"
    "  --timeout S     seconds to wait for a reply (default 3)\n"
    "exit 1 when the device does not answer, or still reports the old transparent mode\n";

// Holds references to the context and the transport, so an instance must not outlive either of
// them. Address and port stay the same for the write and the read of one run.
struct DiagRun {
  CliContext& c;
  DiagTransport& transport;
  QString address;
  quint16 port;
  bool json;

  // Sends a request; for a read, waits for its reply. False (message printed) on failure.
  bool exchange(const Bytes& request, std::vector<bool>* status = nullptr,
                std::vector<std::uint32_t>* errors = nullptr, bool* transparent = nullptr) {
    // The loop is also the context object of the connections below, so they end when it is
    // destroyed on return. The transport lives on to the next exchange, and a connection left
    // behind would write into locals that no longer exist.
    QEventLoop loop;
    bool answered = false;
    bool silent = false;
    QObject::connect(&transport, &DiagTransport::statusReceived, &loop,
                     [&](const std::vector<bool>& d) {
                       if (status) *status = d;
                       answered = true;
                       loop.quit();
                     });
    QObject::connect(&transport, &DiagTransport::errorsReceived, &loop,
                     [&](const std::vector<std::uint32_t>& e) {
                       if (errors) *errors = e;
                       answered = true;
                       loop.quit();
                     });
    QObject::connect(&transport, &DiagTransport::transparentReceived, &loop, [&](bool on) {
      if (transparent) *transparent = on;
      answered = true;
      loop.quit();
    });
    int strays = 0;
    // The stray datagram count is kept for the error text, which is composed after the loop has
    // ended.
    QObject::connect(&transport, &DiagTransport::noReply, &loop, [&](int, int strayDatagrams) {
      silent = true;
      strays = strayDatagrams;
      loop.quit();
    });
    QString error;
    if (!transport.send(address, port, request, &error)) {
      c.err << "error: " << error.toStdString() << "\n";
      return false;
    }
    // With no place to put a reply the request is a write, and true means only that it was sent.
    // The caller has to read the state back to learn whether the device acted on it.
    if (!status && !errors && !transparent) return true;
    loop.exec();
    // Testing answered as well covers a loop that ended without a reply or a timeout, for instance
    // because the application quit. The message is chosen by the first byte of the request, so a
    // request must not be empty.
    if (silent || !answered) {
      c.err << "error: "
            << noReplyText(request[0], strays, address.toStdString() + ":" + std::to_string(port))
            << "\n";
      return false;
    }
    return true;
  }

  // The reply holds true for a disabled poll, the reverse of an enable flag. Polls are numbered
  // from 1 in the output: element 0 is printed as poll 1.
  int printStatus() {
    std::vector<bool> disabled;
    if (!exchange(readStatusRequest(), &disabled)) return kRefused;
    if (json) {
      c.out << "{\"polls\": [";
      // The separator goes in front of each item but the first, so an empty reply still gives a
      // valid empty array.
      for (std::size_t i = 0; i < disabled.size(); ++i)
        c.out << (i ? ", " : "") << "{\"poll\": " << i + 1 << ", \"state\": \""
              << (disabled[i] ? kDisableText : kEnableText) << "\"}";
      c.out << "]}\n";
    } else {
      for (std::size_t i = 0; i < disabled.size(); ++i)
        c.out << i + 1 << "\t" << (disabled[i] ? kDisableText : kEnableText) << "\n";
    }
    return kDone;
  }

  // Counters are matched to polls by position alone, with the same numbering from 1 as the status
  // list.
  int printErrors() {
    std::vector<std::uint32_t> counters;
    if (!exchange(readErrorsRequest(), nullptr, &counters)) return kRefused;
    if (json) {
      c.out << "{\"polls\": [";
      for (std::size_t i = 0; i < counters.size(); ++i)
        c.out << (i ? ", " : "") << "{\"poll\": " << i + 1 << ", \"errors\": " << counters[i]
              << "}";
      c.out << "]}\n";
    } else {
      for (std::size_t i = 0; i < counters.size(); ++i)
        c.out << i + 1 << "\t" << counters[i] << "\n";
    }
    return kDone;
  }

  // The mode read back; after a switch (wanted set) the command fails unless it took effect.
  int printTransparent(std::optional<bool> wanted = std::nullopt) {
    bool on = false;
    if (!exchange(readTransparentRequest(), nullptr, nullptr, &on)) return kRefused;
    if (json)
      c.out << "{\"transparent\": " << (on ? "true" : "false")
            << ", \"text\": " << jsonQuote(c.lang[on ? 852 : 851]) << "}\n";
    else
      c.out << c.lang[on ? 852 : 851] << "\n";
    // Checked after the mode has been printed, so the output shows the real state even on failure.
    // With "transparent on" and a device that still reads off, the off text goes to out, the error
    // to err, and the result is kRefused.
    if (wanted && *wanted != on) {
      c.err << "error: the device still reports " << c.lang[on ? 852 : 851] << "\n";
      return kRefused;
    }
    return kDone;
  }
};

// "on" / "off": true for on; nullopt for anything else.
std::optional<bool> onOff(const std::string& word) {
  // The comparison is exact: "On" or "1" gives nullopt, which runDiag answers with the usage text.
  if (word == "on") return true;
  if (word == "off") return false;
  return std::nullopt;
}

// Returns true only when the option was given and valid. A bad value also clears ok, and port is
// left untouched, so the caller's default survives when the option is absent.
bool portOption(CliArgs& args, const std::string& name, bool allowZero, quint16& port, bool& ok) {
  std::string text;
  if (!takeOption(args, name, text, ok)) return false;
  const auto value = parseInteger(text);
  // The range is tested on the wide integer before the cast, because 65536 would wrap to 0 in a
  // quint16. Zero passes only with allowZero: "--local-port 0" is accepted, "--port 0" is not.
  if (!value || *value < (allowZero ? 0 : 1) || *value > 65535) {
    ok = false;
    return false;
  }
  port = static_cast<quint16>(*value);
  return true;
}

int runDiag(CliContext& c, const CliArgs& argsIn) {
  // A copy is needed because taking an option removes it; what remains must be the command and its
  // operands.
  CliArgs args = argsIn;
  bool ok = true;
  const bool json = takeFlag(args, "--json");
  std::string ip;
  const bool haveIp = takeOption(args, "--ip", ip, ok);
  quint16 port = kDiagPort;
  quint16 localPort = kDiagPort;
  // The return values are ignored on purpose: ok carries a failure, and the port variables keep
  // kDiagPort when nothing was given.
  if (ok) portOption(args, "--port", false, port, ok);
  if (ok) portOption(args, "--local-port", true, localPort, ok);
  int timeoutMs = DiagTransport::kDefaultReplyTimeoutMs;
  std::string text;
  if (ok && takeOption(args, "--timeout", text, ok)) {
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // The number must use up the whole text, so "3s" fails at the s. The finite test refuses "inf"
    // and "nan", which strtod accepts. A value of 2.5 becomes 2500 milliseconds.
    ok = !text.empty() && end && *end == '\0' && std::isfinite(seconds) && seconds > 0 &&
         seconds <= 600;
    timeoutMs = static_cast<int>(std::lround(seconds * 1000));
  }
  if (!ok || !haveIp || args.empty()) {
    c.err << kDiagUsage;
    return kUsage;
  }
  const std::string command = args[0];
  const CliArgs rest(args.begin() + 1, args.end());
  const bool known = ((command == "status" || command == "errors") && rest.empty()) ||
                     (command == "transparent" && rest.size() <= 1) ||
                     (command == "write-status" && rest.size() == 1) ||
                     ((command == "slave" || command == "poll") && rest.size() == 2);
  // The order matters: known has fixed the operand count, so rest[0] and rest[1] exist by the time
  // they are read here.
  if (!known || (command == "transparent" && rest.size() == 1 && !onOff(rest[0])) ||
      ((command == "slave" || command == "poll") && !onOff(rest[1]))) {
    c.err << kDiagUsage;
    return kUsage;
  }
  if (!parseIpv4(ip)) {
    c.err << "error: --ip " << ip
          << " is not an IP address: four numbers 0 to 255 joined with \".\"\n";
    return kRefused;
  }

  // Everything that can be refused without the network is refused before the socket opens.
  Bytes write;
  // The request stays empty for plain reads, and that emptiness later decides whether anything is
  // written.
  if (command == "transparent" && rest.size() == 1)
    write = writeTransparentRequest(*onOff(rest[0]));
  if (command == "write-status") {
    std::string bytes, why;
    if (!readFileBytes(rest[0], bytes, &why)) {
      c.err << "error: cannot read " << rest[0] << " (" << why << ")\n";
      return kRefused;
    }
    // The whole file is parsed before anything is sent, so an error in it leaves the device's
    // polls as they were.
    const StatusList list = parseStatusList(bytes);
    if (!list.error.empty()) {
      c.err << "error: " << rest[0] << ": " << list.error << "\n";
      return kRefused;
    }
    write = writeStatusRequest(list.disabled);
  }
  if (command == "slave" || command == "poll") {
    const CheckedNumber n =
        command == "slave" ? checkB5(c.lang, rest[0]) : checkB6(c.lang, rest[0]);
    if (!n.error.empty()) {
      c.err << n.error << "\n";
      return kRefused;
    }
    // Dereferencing is allowed because the usage check above has already refused any word but on
    // and off.
    const bool on = *onOff(rest[1]);
    write = command == "slave" ? slavePollsRequest(n.value, on) : onePollRequest(n.value, on);
  }

  // The event loop needs an application object, made here only if the process has none. Its
  // arguments are static because QCoreApplication keeps referring to them. It is declared before
  // the transport and so destroyed after it.
  std::unique_ptr<QCoreApplication> app;
  if (!QCoreApplication::instance()) {
    static int argc = 1;
    static char name[] = "tesselator-cli";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  DiagTransport transport;
  transport.setReplyTimeoutMs(timeoutMs);
  QString error;
  if (!transport.open(localPort, &error)) {
    c.err << "error: " << error.toStdString() << "\n";
    return kRefused;
  }
  DiagRun run{c, transport, QString::fromStdString(trimmed(ip)), port, json};
  // A write that could not be sent ends the run here, before a read could print the old state as
  // if it were the result.
  if (!write.empty() && !run.exchange(write)) return kRefused;
  if (command == "errors") return run.printErrors();
  // Without an operand there is nothing to compare, so nullopt makes the read succeed whatever the
  // mode is.
  if (command == "transparent")
    return run.printTransparent(rest.empty() ? std::nullopt : onOff(rest[0]));
  // The commands status, write-status, slave and poll all end here, the last three to show the
  // state after their write.
  return run.printStatus();
}

const CliRegistrar kDiag{{"diag",
                          "diag --ip A.B.C.D [--port P] status|errors|transparent [on|off]|"
                          "write-status FILE|slave ID on|off|poll N on|off [--timeout S] [--json]",
                          runDiag}};

} // namespace
} // namespace tess::cli
