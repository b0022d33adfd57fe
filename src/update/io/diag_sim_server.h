#pragma once
// The stand-in gateway's diagnostics port: a DiagDevice behind a UDP socket. For tests it can be
// told to stay silent or to answer every request with bytes that are no reply.

#include <QHostAddress>
#include <QObject>

#include "update/diag_device.h"

class QUdpSocket;

namespace tess::diag {

class DiagSimServer : public QObject {
  Q_OBJECT
public:
  enum class Mode { Answer, Silent, Garbage };

  explicit DiagSimServer(std::vector<int> pollSlaves = {}, QObject* parent = nullptr);
  ~DiagSimServer() override;

  // Binds the socket; port 0 picks a free one. False with the reason on failure.
  bool listen(const QHostAddress& address, quint16 port, QString* error = nullptr);
  quint16 port() const;
  void setMode(Mode mode) { m_mode = mode; }
  DiagDevice& device() { return m_device; }

  // The datagram sent in Garbage mode for a request that has a reply: a wrong code, an empty
  // datagram and a truncated transparent-mode reply, in turn.
  static QByteArray garbageFor(int turn);

signals:
  // One datagram received and the answer given (empty when the device stays silent).
  void exchanged(const QByteArray& request, const QByteArray& answer);

private:
  void readDatagrams();

  DiagDevice m_device;
  QUdpSocket* m_socket;
  Mode m_mode = Mode::Answer;
  int m_garbageTurn = 0;
};

} // namespace tess::diag
