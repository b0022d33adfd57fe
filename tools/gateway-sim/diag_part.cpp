#include "diag_part.h"

#include <QObject>
#include <cstdio>

#include "shell/text_util.h"
#include "update/diag_codec.h"
#include "update/io/diag_sim_server.h"

namespace gateway_sim {

using tess::diag::DiagSimServer;

const char* const kDiagHelp =
    "Diagnostics port (default 5000): keeps 1024 poll-enable bits, one error counter per poll\n"
    "and the transparent-mode flag; answers B0, B2 and B4, applies B1, B3, B5 (the polls whose\n"
    "slave ID matches, from --diag-table or --diag-slaves) and B6 (its number counts the polls\n"
    "from 0). --diag-mode silent never answers, garbage answers with bytes that are no reply.\n";

namespace {

QCommandLineOption option(const char* name, const char* help, const char* value = nullptr,
                          const char* fallback = nullptr) {
  if (!value) return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help));
  return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help),
                            QString::fromLatin1(value),
                            fallback ? QString::fromLatin1(fallback) : QString());
}

bool fail(const QString& text) {
  std::fprintf(stderr, "error: %s\n", qPrintable(text));
  return false;
}

} // namespace

DiagOptions::DiagOptions()
    : port(option("diag-port", "Diagnostics UDP port (default 5000).", "port", "5000")),
      off(option("no-diag", "Do not answer on the diagnostics port.")),
      table(option("diag-table",
                   "ModbusM_SetAccess.xml whose polls give the slave IDs for command B5.", "file")),
      slaves(option("diag-slaves", "Slave ID of each poll, poll 1 first, e.g. 1,1,2,3.", "list")),
      errors(option("diag-errors", "Preset error counters, e.g. 1=5,7=100.", "list")),
      mode(option("diag-mode", "answer (default), silent or garbage.", "mode", "answer")) {}

void DiagOptions::addTo(QCommandLineParser& parser) const {
  parser.addOptions({port, off, table, slaves, errors, mode});
}

bool DiagOptions::start(const QCommandLineParser& parser, const QHostAddress& address, bool verbose,
                        QObject* parent) const {
  if (parser.isSet(off)) return true;
  const auto portValue = tess::parseInteger(parser.value(port).toStdString());
  if (!portValue || *portValue < 0 || *portValue > 65535)
    return fail(QStringLiteral("--diag-port must be 0 to 65535"));
  DiagSimServer::Mode modeValue = DiagSimServer::Mode::Answer;
  if (parser.value(mode) == QLatin1String("silent"))
    modeValue = DiagSimServer::Mode::Silent;
  else if (parser.value(mode) == QLatin1String("garbage"))
    modeValue = DiagSimServer::Mode::Garbage;
  else if (parser.value(mode) != QLatin1String("answer"))
    return fail(QStringLiteral("--diag-mode must be answer, silent or garbage"));

  std::vector<int> pollSlaves;
  if (parser.isSet(table)) {
    const auto path = parser.value(table).toStdString();
    const tess::ModbusPollList list = tess::readModbusPolls(path);
    if (!list.exists) return fail(QStringLiteral("cannot read %1").arg(parser.value(table)));
    if (!list.error.empty()) return fail(QString::fromStdString(list.error));
    pollSlaves = tess::diag::pollSlaveIds(list);
  }
  if (parser.isSet(slaves)) {
    for (const std::string& item : tess::split(parser.value(slaves).toStdString(), ',')) {
      const auto id = tess::parseInteger(item);
      if (!id || *id < 0 || *id > 255)
        return fail(QStringLiteral("--diag-slaves: \"%1\" is not a slave ID 0 to 255")
                        .arg(QString::fromStdString(item)));
      pollSlaves.push_back(static_cast<int>(*id));
    }
  }
  auto* server = new DiagSimServer(std::move(pollSlaves), parent);
  server->setMode(modeValue);
  if (parser.isSet(errors)) {
    for (const std::string& item : tess::split(parser.value(errors).toStdString(), ',')) {
      const auto eq = item.find('=');
      const long long poll = tess::toIntDef(item.substr(0, eq), -1);
      const long long count =
          eq == std::string::npos ? -1 : tess::toIntDef(item.substr(eq + 1), -1);
      if (poll < 1 || poll > tess::diag::kPollCount || count < 0 || count > 0xFFFFFFFFll)
        return fail(QStringLiteral("--diag-errors: \"%1\" is not POLL=COUNT (poll 1 to 1024)")
                        .arg(QString::fromStdString(item)));
      server->device().setErrors(static_cast<int>(poll), static_cast<std::uint32_t>(count));
    }
  }
  QString error;
  if (!server->listen(address, static_cast<quint16>(*portValue), &error)) {
    if (parser.isSet(port))
      return fail(QStringLiteral("cannot listen on %1:%2: %3")
                      .arg(address.toString())
                      .arg(*portValue)
                      .arg(error));
    std::fprintf(stderr, "warning: diagnostics port %lld not available (%s); diagnostics off\n",
                 *portValue, qPrintable(error));
    delete server;
    return true;
  }
  if (verbose)
    QObject::connect(server, &DiagSimServer::exchanged,
                     [](const QByteArray& in, const QByteArray& out) {
                       std::printf("diag <- %s\ndiag -> %s\n", in.toHex(' ').constData(),
                                   out.isEmpty() ? "(silent)" : out.toHex(' ').constData());
                       std::fflush(stdout);
                     });
  std::printf("gateway-sim diagnostics on %s:%u (%zu poll(s) with slave IDs, %s)\n",
              qPrintable(address.toString()), static_cast<unsigned>(server->port()),
              server->device().pollSlaves().size(), qPrintable(parser.value(mode)));
  std::fflush(stdout);
  return true;
}

} // namespace gateway_sim
