/*
 * Carries datagrams between a UDP socket and the bus emulator. Each request is handled on arrival,
 * announced through exchanged() and, if there is an answer, sent back to its sender, at once or
 * after the set delay.
 */
#include "mbus/io/gateway_sim_server.h"

#include <QNetworkDatagram>
#include <QPointer>
#include <QTimer>
#include <QUdpSocket>

namespace tess::mbus {

GatewaySimServer::GatewaySimServer(std::vector<EmulatedMeter> meters, QObject* parent)
    : QObject(parent), m_bus(std::move(meters)) {
  m_socket = new QUdpSocket(this);
  connect(m_socket, &QUdpSocket::readyRead, this, &GatewaySimServer::readDatagrams);
}

GatewaySimServer::~GatewaySimServer() = default;

bool GatewaySimServer::listen(const QHostAddress& address, quint16 port, QString* error) {
  if (m_socket->bind(address, port)) return true;
  if (error) *error = m_socket->errorString();
  return false;
}

quint16 GatewaySimServer::port() const { return m_socket->localPort(); }

void GatewaySimServer::readDatagrams() {
  // Several datagrams may wait behind one readyRead signal, so the loop empties the queue.
  while (m_socket->hasPendingDatagrams()) {
    const QNetworkDatagram d = m_socket->receiveDatagram(8192);
    const QByteArray request = d.data();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(request.constData());
    const auto answer = m_bus.handle(std::span(bytes, static_cast<std::size_t>(request.size())));
    QByteArray reply;
    if (answer)
      reply = QByteArray(reinterpret_cast<const char*>(answer->data()),
                         static_cast<qsizetype>(answer->size()));
    emit exchanged(request, reply);
    // Silence is announced above with an empty reply, but nothing is sent.
    if (!answer) continue;
    const QHostAddress to = d.senderAddress();
    const quint16 toPort = static_cast<quint16>(d.senderPort());
    if (m_delayMs <= 0) {
      m_socket->writeDatagram(reply, to, toPort);
    } else {
      QPointer<QUdpSocket> socket = m_socket;
      // Reply and sender are captured by value because the locals are gone when the timer fires.
      // With this as context, destroying the server cancels the pending call.
      QTimer::singleShot(m_delayMs, this, [socket, reply, to, toPort] {
        if (socket) socket->writeDatagram(reply, to, toPort);
      });
    }
  }
}

} // namespace tess::mbus
