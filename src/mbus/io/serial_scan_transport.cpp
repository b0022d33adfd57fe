#include "mbus/io/serial_scan_transport.h"

#include <QTimer>

#include "mbus/io/serial_line.h"
#include "mbus/messages.h"

namespace tess::mbus {

SerialScanTransport::SerialScanTransport(ScanClock& clock, QObject* parent)
    : QObject(parent), m_clock(clock) {
  m_gapTimer = new QTimer(this);
  m_gapTimer->setSingleShot(true);
  connect(m_gapTimer, &QTimer::timeout, this, &SerialScanTransport::closeAnswer);
}

SerialScanTransport::~SerialScanTransport() { close(); }

QString SerialScanTransport::portName(const std::string& comPort) {
  QString name = QString::fromStdString(comPort);
  if (name.startsWith(QStringLiteral("\\\\.\\"))) name = name.mid(4);
  return name;
}

bool SerialScanTransport::open(const ScanSettings& settings, std::string& error) {
  close();
  m_port = new SerialLine(this);
  std::string why;
  if (!m_port->open(portName(settings.ComPort), 115200, why)) {
    error = msg::cannotOpenPort(portName(settings.ComPort).toStdString(), why);
    delete m_port;
    m_port = nullptr;
    return false;
  }
  m_assembler.setInterByteTimeout(AnswerAssembler::gapForBaud(settings.Baudrate));
  connect(m_port, &SerialLine::readyRead, this, &SerialScanTransport::readBytes);
  discardAnswers();
  return true;
}

void SerialScanTransport::close() {
  m_gapTimer->stop();
  if (!m_port) return;
  m_port->close();
  m_port->disconnect(this);
  m_port->deleteLater();
  m_port = nullptr;
}

void SerialScanTransport::discardAnswers() {
  std::lock_guard lock(m_mutex);
  m_answers.clear();
  m_assembler.clear();
}

void SerialScanTransport::send(std::span<const std::uint8_t> bytes) {
  if (!m_port) return;
  m_port->write(bytes);
}

std::optional<Bytes> SerialScanTransport::takeAnswer() {
  std::lock_guard lock(m_mutex);
  if (m_answers.empty()) return std::nullopt;
  Bytes a = std::move(m_answers.front());
  m_answers.pop_front();
  return a;
}

void SerialScanTransport::readBytes() {
  if (!m_port) return;
  const QByteArray data = m_port->readAll();
  const std::int64_t now = m_clock.nowMs();
  {
    std::lock_guard lock(m_mutex);
    m_assembler.feed(std::span(reinterpret_cast<const std::uint8_t*>(data.constData()),
                               static_cast<std::size_t>(data.size())),
                     now);
  }
  closeAnswer();
}

void SerialScanTransport::closeAnswer() {
  const std::int64_t now = m_clock.nowMs();
  bool arrived = false;
  std::optional<std::int64_t> due;
  {
    std::lock_guard lock(m_mutex);
    if (auto answer = m_assembler.poll(now)) {
      m_answers.push_back(std::move(*answer));
      arrived = true;
    }
    due = m_assembler.dueAt();
  }
  if (due) m_gapTimer->start(static_cast<int>(std::max<std::int64_t>(1, *due - now)));
  if (arrived) emit answerArrived();
}

} // namespace tess::mbus
