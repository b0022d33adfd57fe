// The stand-in gateway: answers the analyzer exchange on a UDP port from an emulated M-Bus.
#pragma once

#include <QHostAddress>
#include <QObject>

#include "mbus/bus_emulator.h"

class QUdpSocket;

namespace tess::mbus {

class GatewaySimServer : public QObject {
  Q_OBJECT
public:
  GatewaySimServer(std::vector<EmulatedMeter> meters, QObject* parent = nullptr);
  ~GatewaySimServer() override;

  // Binds the socket; port 0 picks a free one. False with the reason on failure.
  bool listen(const QHostAddress& address, quint16 port, QString* error = nullptr);
  quint16 port() const;
  void setAnswerDelayMs(int ms) { m_delayMs = ms; }
  // After afterFrames M-Bus frames answered well, answer them as the fault says.
  void setFault(AnalyzerFault fault, int afterFrames) { m_bus.setFault(fault, afterFrames); }
  const BusEmulator& bus() const { return m_bus; }

signals:
  // One datagram received and the answer given (empty when the gateway stays silent).
  void exchanged(const QByteArray& request, const QByteArray& answer);

private:
  void readDatagrams();

  BusEmulator m_bus;
  QUdpSocket* m_socket = nullptr;
  int m_delayMs = 0;
};

} // namespace tess::mbus
