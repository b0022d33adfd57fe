// gateway-sim's diagnostics port: the options and the server that answers like a Modbus master
// gateway.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QHostAddress>

class QObject;

namespace gateway_sim {

struct DiagOptions {
  QCommandLineOption port;
  QCommandLineOption off;
  QCommandLineOption table;
  QCommandLineOption slaves;
  QCommandLineOption errors;
  QCommandLineOption mode;

  DiagOptions();
  void addTo(QCommandLineParser& parser) const;
  // Starts the diagnostics server as the options say; false (message printed) when the program
  // must stop. Binding the default port may fail: that only leaves the diagnostics off.
  bool start(const QCommandLineParser& parser, const QHostAddress& address, bool verbose,
             QObject* parent) const;
};

extern const char* const kDiagHelp;

} // namespace gateway_sim
