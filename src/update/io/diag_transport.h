#pragma once
// The diagnostics socket: one UDP socket bound to a local port (5000 unless set otherwise), one
// datagram per request to the device's port, replies taken on the thread that owns the socket.
// A reply counts only when it comes from the address and port the requests go to and fits the
// expected reply kind; a read that gets no reply within the time-out is reported.

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

#include "update/diag_codec.h"

class QTimer;
class QUdpSocket;

namespace tess::diag {

class DiagTransport : public QObject {
  Q_OBJECT
public:
  static constexpr int kDefaultReplyTimeoutMs = 3000;

  explicit DiagTransport(QObject* parent = nullptr);
  ~DiagTransport() override;

  // Binds the socket on all IPv4 interfaces; port 0 takes a free one. Resets the expected reply
  // kind. False with a message naming the port when it cannot be bound.
  bool open(quint16 localPort, QString* error = nullptr);
  void close();
  bool isOpen() const { return m_socket != nullptr; }
  quint16 localPort() const;

  // Sends one request to address:port. False with a message when the address is not four numbers
  // 0..255, the socket is not open or the platform refuses the datagram.
  bool send(const QString& address, quint16 port, const Bytes& request, QString* error = nullptr);

  ReplyKind expected() const { return m_expected; }
  void setReplyTimeoutMs(int ms) { m_timeoutMs = ms; }
  // Datagrams dropped because another address or port sent them.
  int ignoredDatagrams() const { return m_ignored; }

signals:
  void statusReceived(const std::vector<bool>& disabled);
  void errorsReceived(const std::vector<std::uint32_t>& counters);
  void transparentReceived(bool enabled);
  // The read request with this code got no reply in time; strayDatagrams came meanwhile that are
  // no reply to it (from elsewhere, of another kind, or malformed).
  void noReply(int command, int strayDatagrams);

private:
  void readDatagrams();

  QUdpSocket* m_socket = nullptr;
  QTimer* m_replyTimer;
  QHostAddress m_target;
  quint16 m_targetPort = 0;
  QByteArray m_lastRequest;
  ReplyKind m_expected = ReplyKind::None;
  int m_pendingCommand = 0; // the read awaiting its reply, 0 none
  int m_timeoutMs = kDefaultReplyTimeoutMs;
  int m_ignored = 0;
  int m_strays = 0; // datagrams since the pending read was sent that were no reply to it
};

} // namespace tess::diag
