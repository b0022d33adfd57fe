#include "update/io/diag_sim_server.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace tess::diag {

DiagSimServer::DiagSimServer(std::vector<int> pollSlaves, QObject* parent)
    : QObject(parent), m_device(std::move(pollSlaves)), m_socket(new QUdpSocket(this)) {
  connect(m_socket, &QUdpSocket::readyRead, this, &DiagSimServer::readDatagrams);
}

DiagSimServer::~DiagSimServer() = default;

bool DiagSimServer::listen(const QHostAddress& address, quint16 port, QString* error) {
  if (m_socket->bind(address, port)) return true;
  if (error) *error = m_socket->errorString();
  return false;
}

quint16 DiagSimServer::port() const { return m_socket->localPort(); }

QByteArray DiagSimServer::garbageFor(int turn) {
  switch (turn % 3) {
  case 0: return QByteArray("\xA7\x01\x02\x03", 4);
  case 1: return QByteArray();
  default: return QByteArray(1, static_cast<char>(kReadTransparent));
  }
}

void DiagSimServer::readDatagrams() {
  while (m_socket->hasPendingDatagrams()) {
    const QNetworkDatagram d = m_socket->receiveDatagram(65536);
    const QByteArray request = d.data();
    const auto answer =
        m_device.handle(std::span(reinterpret_cast<const std::uint8_t*>(request.constData()),
                                  static_cast<std::size_t>(request.size())));
    QByteArray reply;
    bool send = answer.has_value() && m_mode != Mode::Silent;
    if (send && m_mode == Mode::Garbage)
      reply = garbageFor(m_garbageTurn++);
    else if (send)
      reply = QByteArray(reinterpret_cast<const char*>(answer->data()),
                         static_cast<qsizetype>(answer->size()));
    emit exchanged(request, reply);
    if (send)
      m_socket->writeDatagram(reply, d.senderAddress(), static_cast<quint16>(d.senderPort()));
  }
}

} // namespace tess::diag
