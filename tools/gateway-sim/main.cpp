// gateway-sim: answers the gateway's analyzer exchange over UDP from an emulated M-Bus segment
// described in a meter file, so scans can be tried without a device.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <cstdio>

#include "mbus/bus_emulator.h"
#include "mbus/io/gateway_sim_server.h"

#include "diag_part.h"
#include "serial_part.h"

namespace {

constexpr const char* kMeterFileHelp =
    "Meter file: '#' starts a comment; \"meter PRIMARY SECONDARY\" starts a meter (primary\n"
    "address 0..250, secondary address eight decimal digits); each following\n"
    "\"telegram 68 .. 16\" line adds one answer telegram (hex bytes). A meter with several\n"
    "telegrams answers them in turn as the frame-count bit toggles; a valid telegram gets the\n"
    "meter's addresses written into its header.\n";

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("gateway-sim"));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Stand-in gateway: analyzer mode over UDP with emulated M-Bus meters.\n") +
      QString::fromLatin1(kMeterFileHelp) + QString::fromLatin1(gateway_sim::kDiagHelp));
  parser.addHelpOption();
  const QCommandLineOption listen(QStringList{QStringLiteral("l"), QStringLiteral("listen")},
                                  QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                  QStringLiteral("address"), QStringLiteral("127.0.0.1"));
  const QCommandLineOption port(QStringList{QStringLiteral("p"), QStringLiteral("port")},
                                QStringLiteral("UDP port (default 10000)."), QStringLiteral("port"),
                                QStringLiteral("10000"));
  const QCommandLineOption meters(QStringList{QStringLiteral("m"), QStringLiteral("meters")},
                                  QStringLiteral("Meter file (default: no meters)."),
                                  QStringLiteral("file"));
  const QCommandLineOption delay(QStringList{QStringLiteral("d"), QStringLiteral("delay")},
                                 QStringLiteral("Added delay before each answer, ms."),
                                 QStringLiteral("ms"), QStringLiteral("0"));
  const QCommandLineOption verbose(QStringList{QStringLiteral("v"), QStringLiteral("verbose")},
                                   QStringLiteral("Print every datagram and answer."));
  const QCommandLineOption fault(
      QStringLiteral("mbus-fault"),
      QStringLiteral("Analyzer fault: none (default), silent (stops answering frames), garbage "
                     "(answers them with data that is not M-Bus) or collide (every selection "
                     "collides)."),
      QStringLiteral("fault"), QStringLiteral("none"));
  const QCommandLineOption faultAfter(
      QStringLiteral("mbus-fault-after"),
      QStringLiteral("M-Bus frames answered well before the fault starts (default 0)."),
      QStringLiteral("frames"), QStringLiteral("0"));
  const QCommandLineOption serialPty(
      QStringLiteral("serial-pty"),
      QStringLiteral("Also answer on a pseudo-terminal, as a serial level converter would "
                     "(POSIX systems); its path is printed."));
  parser.addOptions({listen, port, meters, delay, verbose, fault, faultAfter, serialPty});
  const gateway_sim::DiagOptions diag;
  diag.addTo(parser);
  parser.process(app);

  QHostAddress address;
  if (!address.setAddress(parser.value(listen))) {
    std::fprintf(stderr, "error: --listen %s is not an address\n",
                 qPrintable(parser.value(listen)));
    return 2;
  }
  bool ok = false;
  const uint portValue = parser.value(port).toUInt(&ok);
  if (!ok || portValue > 65535) {
    std::fprintf(stderr, "error: --port must be 0 to 65535\n");
    return 2;
  }
  const int delayMs = parser.value(delay).toInt(&ok);
  if (!ok || delayMs < 0) {
    std::fprintf(stderr, "error: --delay must be a number of milliseconds\n");
    return 2;
  }

  using tess::mbus::AnalyzerFault;
  AnalyzerFault faultValue = AnalyzerFault::None;
  const QString faultName = parser.value(fault);
  if (faultName == QLatin1String("silent"))
    faultValue = AnalyzerFault::Silent;
  else if (faultName == QLatin1String("garbage"))
    faultValue = AnalyzerFault::Garbage;
  else if (faultName == QLatin1String("collide"))
    faultValue = AnalyzerFault::Collide;
  else if (faultName != QLatin1String("none")) {
    std::fprintf(stderr, "error: --mbus-fault must be none, silent, garbage or collide\n");
    return 2;
  }
  const int faultAfterValue = parser.value(faultAfter).toInt(&ok);
  if (!ok || faultAfterValue < 0) {
    std::fprintf(stderr, "error: --mbus-fault-after must be a number of frames\n");
    return 2;
  }

  std::vector<tess::mbus::EmulatedMeter> meterList;
  if (parser.isSet(meters)) {
    QFile file(parser.value(meters));
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "error: cannot read %s\n", qPrintable(parser.value(meters)));
      return 1;
    }
    const QByteArray text = file.readAll();
    auto parsed = tess::mbus::parseMeterFile(
        std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    if (!parsed.error.empty()) {
      std::fprintf(stderr, "error: %s: %s\n", qPrintable(parser.value(meters)),
                   parsed.error.c_str());
      return 1;
    }
    meterList = std::move(parsed.meters);
  }
  const std::size_t meterCount = meterList.size();
  if (parser.isSet(serialPty)) {
    QString terminal;
    QString why;
    if (!gateway_sim::startSerialPart(meterList, terminal, why, &app)) {
      std::fprintf(stderr, "error: %s\n", qPrintable(why));
      return 1;
    }
    std::printf("gateway-sim serial line %s\n", qPrintable(terminal));
  }

  tess::mbus::GatewaySimServer server(std::move(meterList));
  server.setAnswerDelayMs(delayMs);
  server.setFault(faultValue, faultAfterValue);
  QString error;
  if (!server.listen(address, static_cast<quint16>(portValue), &error)) {
    std::fprintf(stderr, "error: cannot listen on %s:%u: %s\n", qPrintable(address.toString()),
                 portValue, qPrintable(error));
    return 1;
  }
  if (parser.isSet(verbose)) {
    QObject::connect(&server, &tess::mbus::GatewaySimServer::exchanged,
                     [](const QByteArray& in, const QByteArray& out) {
                       std::printf("<- %s\n-> %s\n", in.toHex(' ').constData(),
                                   out.isEmpty() ? "(silent)" : out.toHex(' ').constData());
                       std::fflush(stdout);
                     });
  }
  if (!diag.start(parser, address, parser.isSet(verbose), &app)) return 1;
  std::printf("gateway-sim listening on %s:%u with %zu meter(s)\n", qPrintable(address.toString()),
              static_cast<unsigned>(server.port()), meterCount);
  std::fflush(stdout);
  return app.exec();
}
