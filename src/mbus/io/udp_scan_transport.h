// Scan transport over UDP to a gateway's analyzer port: one datagram per command or frame, one
// datagram per answer. Answers are accepted only from the address and port the requests go to.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <deque>
#include <mutex>

#include "mbus/scan_engine.h"

class QUdpSocket;

namespace tess::mbus {

class UdpScanTransport : public QObject, public ScanTransport {
  Q_OBJECT
public:
  static constexpr qint64 kReadBuffer = 8192;

  explicit UdpScanTransport(QObject* parent = nullptr);
  ~UdpScanTransport() override;

  bool open(const ScanSettings& settings, std::string& error) override;
  void close() override;
  void discardAnswers() override;
  void send(std::span<const std::uint8_t> bytes) override;
  std::optional<Bytes> takeAnswer() override;

  quint16 localPort() const;
  // Datagrams dropped because they came from another address or port.
  int ignoredDatagrams() const { return m_ignored; }

signals:
  void answerArrived();

private:
  void readDatagrams();

  QUdpSocket* m_socket = nullptr;
  QHostAddress m_target;
  quint16 m_port = 0;
  std::mutex m_mutex; // guards m_answers: the hand-over between socket and engine
  std::deque<Bytes> m_answers;
  int m_ignored = 0;
};

} // namespace tess::mbus
