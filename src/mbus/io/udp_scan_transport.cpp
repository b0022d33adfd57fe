#include "mbus/io/udp_scan_transport.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include "mbus/messages.h"

namespace tess::mbus {

UdpScanTransport::UdpScanTransport(QObject* parent) : QObject(parent) {}

UdpScanTransport::~UdpScanTransport() { close(); }

bool UdpScanTransport::open(const ScanSettings& settings, std::string& error) {
  close();
  QHostAddress target;
  if (!target.setAddress(QString::fromStdString(settings.IP_Address)) ||
      target.protocol() != QAbstractSocket::IPv4Protocol) {
    error = msg::notAnIpv4Address(settings.IP_Address);
    return false;
  }
  m_target = target;
  m_port = settings.port;
  m_socket = new QUdpSocket(this);
  if (!m_socket->bind(QHostAddress::AnyIPv4, 0)) {
    error = m_socket->errorString().toStdString();
    delete m_socket;
    m_socket = nullptr;
    return false;
  }
  m_socket->setReadBufferSize(kReadBuffer);
  connect(m_socket, &QUdpSocket::readyRead, this, &UdpScanTransport::readDatagrams);
  discardAnswers();
  return true;
}

quint16 UdpScanTransport::localPort() const { return m_socket ? m_socket->localPort() : 0; }

void UdpScanTransport::close() {
  if (!m_socket) return;
  m_socket->close();
  m_socket->disconnect(this);
  m_socket->deleteLater();
  m_socket = nullptr;
}

void UdpScanTransport::discardAnswers() {
  std::lock_guard lock(m_mutex);
  m_answers.clear();
}

void UdpScanTransport::send(std::span<const std::uint8_t> bytes) {
  if (!m_socket) return;
  const QByteArray data(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<qsizetype>(bytes.size()));
  m_socket->writeDatagram(data, m_target, m_port);
}

std::optional<Bytes> UdpScanTransport::takeAnswer() {
  std::lock_guard lock(m_mutex);
  if (m_answers.empty()) return std::nullopt;
  Bytes a = std::move(m_answers.front());
  m_answers.pop_front();
  return a;
}

void UdpScanTransport::readDatagrams() {
  bool arrived = false;
  while (m_socket && m_socket->hasPendingDatagrams()) {
    const QNetworkDatagram d = m_socket->receiveDatagram(kReadBuffer);
    // Only the gateway the requests went to may answer.
    if (!d.senderAddress().isEqual(m_target, QHostAddress::ConvertV4MappedToIPv4) ||
        d.senderPort() != m_port) {
      ++m_ignored;
      continue;
    }
    const QByteArray data = d.data();
    Bytes answer(data.begin(), data.end());
    {
      std::lock_guard lock(m_mutex);
      m_answers.push_back(std::move(answer));
    }
    arrived = true;
  }
  if (arrived) emit answerArrived();
}

} // namespace tess::mbus
