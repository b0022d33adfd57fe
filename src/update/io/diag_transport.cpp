#include "update/io/diag_transport.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

#include "update/messages.h"

namespace tess::diag {
namespace {

// Large enough for any reply: the error counters of 1024 polls take 4097 bytes.
constexpr qint64 kMaxDatagram = 65536;

bool isRead(std::uint8_t command) {
  return command == kReadStatus || command == kReadErrors || command == kReadTransparent;
}

} // namespace

DiagTransport::DiagTransport(QObject* parent) : QObject(parent), m_replyTimer(new QTimer(this)) {
  m_replyTimer->setSingleShot(true);
  connect(m_replyTimer, &QTimer::timeout, this, [this] {
    const int command = m_pendingCommand;
    m_pendingCommand = 0;
    if (command != 0) emit noReply(command, m_strays);
  });
}

DiagTransport::~DiagTransport() { close(); }

bool DiagTransport::open(quint16 localPort, QString* error) {
  close();
  auto* socket = new QUdpSocket(this);
  if (!socket->bind(QHostAddress::AnyIPv4, localPort)) {
    if (error)
      *error = QString::fromUtf8(msg::kCannotOpenUdpPort).arg(localPort).arg(socket->errorString());
    delete socket;
    return false;
  }
  m_socket = socket;
  connect(m_socket, &QUdpSocket::readyRead, this, &DiagTransport::readDatagrams);
  m_expected = ReplyKind::None;
  m_pendingCommand = 0;
  return true;
}

void DiagTransport::close() {
  m_replyTimer->stop();
  m_pendingCommand = 0;
  if (!m_socket) return;
  m_socket->disconnect(this);
  m_socket->close();
  delete m_socket;
  m_socket = nullptr;
}

quint16 DiagTransport::localPort() const { return m_socket ? m_socket->localPort() : 0; }

bool DiagTransport::send(const QString& address, quint16 port, const Bytes& request,
                         QString* error) {
  auto fail = [error](const QString& text) {
    if (error) *error = text;
    return false;
  };
  if (request.empty()) return fail(QString::fromUtf8(msg::kNothingToSend));
  const auto octets = parseIpv4(address.toStdString());
  if (!octets) return fail(QString::fromUtf8(msg::kNotAnIpAddress).arg(address));
  if (!m_socket) return fail(QString::fromUtf8(msg::kDiagPortNotOpen));
  const auto& o = *octets;
  m_target = QHostAddress(static_cast<quint32>(o[0]) << 24 | static_cast<quint32>(o[1]) << 16 |
                          static_cast<quint32>(o[2]) << 8 | o[3]);
  m_targetPort = port;
  const QByteArray data(reinterpret_cast<const char*>(request.data()),
                        static_cast<qsizetype>(request.size()));
  if (m_socket->writeDatagram(data, m_target, m_targetPort) != data.size())
    return fail(QString::fromUtf8(msg::kCannotSendTo)
                    .arg(m_target.toString())
                    .arg(port)
                    .arg(m_socket->errorString()));
  m_lastRequest = data;
  m_expected = expectedAfter(request[0], m_expected);
  if (isRead(request[0])) {
    m_pendingCommand = request[0];
    m_strays = 0;
    m_replyTimer->start(m_timeoutMs);
  } else if (m_expected != ReplyKind::Status && m_expected != ReplyKind::Errors &&
             m_expected != ReplyKind::Transparent) {
    // B5 and B6 change the expected kind: an earlier read can no longer be answered.
    m_replyTimer->stop();
    m_pendingCommand = 0;
  }
  return true;
}

void DiagTransport::readDatagrams() {
  while (m_socket && m_socket->hasPendingDatagrams()) {
    const QNetworkDatagram d = m_socket->receiveDatagram(kMaxDatagram);
    // Only the device the requests go to may answer.
    if (m_targetPort == 0 ||
        !d.senderAddress().isEqual(m_target, QHostAddress::ConvertV4MappedToIPv4) ||
        d.senderPort() != m_targetPort) {
      ++m_ignored;
      if (m_pendingCommand != 0) ++m_strays;
      continue;
    }
    const QByteArray data = d.data();
    // Sent to our own port (device port and local port alike on this machine): our own request.
    if (d.senderPort() == m_socket->localPort() && data == m_lastRequest) {
      ++m_ignored;
      continue;
    }
    const auto reply = parseReply(std::span(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                            static_cast<std::size_t>(data.size())),
                                  m_expected);
    if (std::holds_alternative<std::monostate>(reply)) {
      if (m_pendingCommand != 0) ++m_strays;
      continue;
    }
    m_replyTimer->stop();
    m_pendingCommand = 0;
    if (const auto* s = std::get_if<StatusReply>(&reply)) emit statusReceived(s->disabled);
    if (const auto* e = std::get_if<ErrorsReply>(&reply)) emit errorsReceived(e->counters);
    if (const auto* t = std::get_if<TransparentReply>(&reply)) emit transparentReceived(t->enabled);
  }
}

} // namespace tess::diag
