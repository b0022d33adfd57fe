#include "serial_part.h"

#include <QTimer>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace gateway_sim {

#ifdef Q_OS_UNIX
namespace {

// A request is what arrived before a pause of a few milliseconds, as the gateway frames them.
constexpr int kGapMs = 5;

class SerialPart : public QObject {
public:
  SerialPart(std::vector<tess::mbus::EmulatedMeter> meters, int master, int slave,
             QObject* parent)
      : QObject(parent), m_bus(std::move(meters)), m_master(master), m_slave(slave) {
    m_bus.setDirect();
    m_notifier = new QSocketNotifier(master, QSocketNotifier::Read, this);
    m_gap = new QTimer(this);
    m_gap->setSingleShot(true);
    m_gap->setInterval(kGapMs);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readBytes(); });
    connect(m_gap, &QTimer::timeout, this, [this] { answer(); });
  }
  ~SerialPart() override {
    ::close(m_master);
    ::close(m_slave);
  }

private:
  void readBytes() {
    std::uint8_t buffer[4096];
    const ssize_t n = ::read(m_master, buffer, sizeof buffer);
    if (n <= 0) return;
    m_request.insert(m_request.end(), buffer, buffer + n);
    m_gap->start();
  }
  void answer() {
    const auto reply = m_bus.handle(m_request);
    m_request.clear();
    if (!reply) return;
    std::size_t done = 0;
    while (done < reply->size()) {
      const ssize_t n = ::write(m_master, reply->data() + done, reply->size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }

  tess::mbus::BusEmulator m_bus;
  int m_master;
  int m_slave; // held open so the terminal stays while no client has it
  QSocketNotifier* m_notifier = nullptr;
  QTimer* m_gap = nullptr;
  tess::mbus::Bytes m_request;
};

} // namespace

bool startSerialPart(std::vector<tess::mbus::EmulatedMeter> meters, QString& name, QString& error,
                     QObject* parent) {
  int master = -1;
  int slave = -1;
  char path[256] = {};
  if (openpty(&master, &slave, path, nullptr, nullptr) != 0) {
    error = QStringLiteral("cannot open a pseudo-terminal");
    return false;
  }
  // Raw bytes both ways: no echo, no line editing, no CR/LF translation.
  termios mode{};
  tcgetattr(slave, &mode);
  cfmakeraw(&mode);
  tcsetattr(slave, TCSANOW, &mode);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  name = QString::fromLocal8Bit(path);
  new SerialPart(std::move(meters), master, slave, parent);
  return true;
}
#else
bool startSerialPart(std::vector<tess::mbus::EmulatedMeter>, QString&, QString& error, QObject*) {
  error = QStringLiteral("--serial-pty needs a POSIX system");
  return false;
}
#endif

} // namespace gateway_sim
