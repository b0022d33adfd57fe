#pragma once
// A one-shot HTTP answerer on 127.0.0.1 for the version check tests: it records the request and
// answers with a fixed reply, or keeps silent.

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace tess::test {

class LoopbackHttp : public QObject {
public:
  // reply: the raw bytes sent once the request head has arrived; empty = never answer.
  explicit LoopbackHttp(QByteArray reply) : m_reply(std::move(reply)) {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
          m_request += socket->readAll();
          if (!m_request.contains("\r\n\r\n") || m_reply.isEmpty() || m_answered) return;
          m_answered = true;
          socket->write(m_reply);
          socket->disconnectFromHost();
        });
      }
    });
  }
  static QByteArray answer(int status, const QByteArray& body) {
    return "HTTP/1.0 " + QByteArray::number(status) + " X\r\nContent-Type: text/html\r\n\r\n" +
           body;
  }
  QUrl url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
  }
  const QByteArray& request() const { return m_request; }

private:
  QTcpServer m_server;
  QByteArray m_reply;
  QByteArray m_request;
  bool m_answered = false;
};

} // namespace tess::test
