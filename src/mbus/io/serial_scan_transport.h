// Scan transport over a serial M-Bus level converter: 115200 bit/s, 8N1, no flow control.
// Incoming bytes are assembled into whole answers (see AnswerAssembler).
#pragma once

#include <QObject>
#include <deque>
#include <mutex>

#include "mbus/answer_assembler.h"
#include "mbus/scan_engine.h"

class QTimer;

namespace tess::mbus {

class SerialLine;

class SerialScanTransport : public QObject, public ScanTransport {
  Q_OBJECT
public:
  SerialScanTransport(ScanClock& clock, QObject* parent = nullptr);
  ~SerialScanTransport() override;

  bool open(const ScanSettings& settings, std::string& error) override;
  void close() override;
  void discardAnswers() override;
  void send(std::span<const std::uint8_t> bytes) override;
  std::optional<Bytes> takeAnswer() override;

  // The port name without the "\\.\" device prefix of the settings.
  static QString portName(const std::string& comPort);

signals:
  void answerArrived();

private:
  void readBytes();
  void closeAnswer();

  ScanClock& m_clock;
  SerialLine* m_port = nullptr;
  QTimer* m_gapTimer = nullptr;
  AnswerAssembler m_assembler;
  std::mutex m_mutex; // guards m_answers
  std::deque<Bytes> m_answers;
};

} // namespace tess::mbus
