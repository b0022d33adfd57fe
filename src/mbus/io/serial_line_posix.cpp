#include <QSerialPort>
#include <QSerialPortInfo>

#include "mbus/io/serial_line.h"

namespace tess::mbus {

struct SerialLine::Impl {
  QSerialPort* port = nullptr;
};

SerialLine::SerialLine(QObject* parent) : QObject(parent), m(std::make_unique<Impl>()) {}

SerialLine::~SerialLine() { close(); }

bool SerialLine::open(const QString& name, std::int32_t baud, std::string& error) {
  close();
  auto* port = new QSerialPort(name, this);
  port->setBaudRate(baud);
  port->setDataBits(QSerialPort::Data8);
  port->setParity(QSerialPort::NoParity);
  port->setStopBits(QSerialPort::OneStop);
  port->setFlowControl(QSerialPort::NoFlowControl);
  port->setReadBufferSize(4096);
  if (!port->open(QIODevice::ReadWrite)) {
    error = port->errorString().toStdString();
    delete port;
    return false;
  }
  connect(port, &QSerialPort::readyRead, this, &SerialLine::readyRead);
  m->port = port;
  return true;
}

void SerialLine::close() {
  if (!m->port) return;
  m->port->close();
  m->port->disconnect(this);
  m->port->deleteLater();
  m->port = nullptr;
}

bool SerialLine::isOpen() const { return m->port != nullptr; }

void SerialLine::write(std::span<const std::uint8_t> bytes) {
  if (!m->port) return;
  m->port->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

QByteArray SerialLine::readAll() { return m->port ? m->port->readAll() : QByteArray(); }

std::vector<SerialPortChoice> serialPorts() {
  std::vector<SerialPortChoice> out;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    SerialPortChoice c{info.portName(), info.systemLocation(), false};
    QSerialPort probe(info);
    if (!probe.open(QIODevice::ReadWrite))
      c.inUse = probe.error() == QSerialPort::PermissionError ||
                probe.error() == QSerialPort::ResourceError;
    else
      probe.close();
    out.push_back(std::move(c));
  }
  return out;
}

} // namespace tess::mbus
