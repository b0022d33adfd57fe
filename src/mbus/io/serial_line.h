// One serial line, 8N1 without flow control: QSerialPort on POSIX systems, the Win32
// communications API on Windows (where no QtSerialPort is built).
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tess::mbus {

class SerialLine : public QObject {
  Q_OBJECT
public:
  explicit SerialLine(QObject* parent = nullptr);
  ~SerialLine() override;

  // name: "COM3", "\\.\COM12" or "/dev/ttyUSB0". On failure error says why.
  bool open(const QString& name, std::int32_t baud, std::string& error);
  void close();
  bool isOpen() const;
  void write(std::span<const std::uint8_t> bytes);
  // Everything received since the last call.
  QByteArray readAll();

signals:
  void readyRead();

private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

struct SerialPortChoice {
  QString name;     // "COM3", "ttyUSB0"
  QString location; // what open() takes
  bool inUse = false; // another program holds it
};
// The serial ports of this machine, in the system's order.
std::vector<SerialPortChoice> serialPorts();

} // namespace tess::mbus
