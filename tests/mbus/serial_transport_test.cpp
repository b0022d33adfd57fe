// The serial transport against a pseudo-terminal standing in for the level converter.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include "mbus/io/scan_decode.h"
#include "mbus/io/serial_scan_transport.h"
#include "mbus/mbus_frames.h"
#include "telegram_builder.h"

namespace tess::mbus {
namespace {

class PseudoTerminal {
public:
  PseudoTerminal() {
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0) m_name = name;
  }
  ~PseudoTerminal() {
    if (m_master >= 0) ::close(m_master);
    if (m_slave >= 0) ::close(m_slave);
  }
  bool ok() const { return !m_name.empty(); }
  const std::string& name() const { return m_name; }
  void write(const Bytes& bytes) const {
    ASSERT_EQ(::write(m_master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  Bytes read() const {
    Bytes out(512);
    const int flags = fcntl(m_master, F_GETFL);
    fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
    const ssize_t n = ::read(m_master, out.data(), out.size());
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
  }

private:
  int m_master = -1;
  int m_slave = -1;
  std::string m_name;
};

void waitFor(const std::function<bool()>& done, int ms = 3000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(SerialScanTransport, AssemblesBytesIntoOneAnswerPerPause) {
  PseudoTerminal pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal available";
  ElapsedClock clock;
  SerialScanTransport transport(clock);
  ScanSettings s;
  s.Select_Hardware = SelectHardware::shSerial;
  s.ComPort = pty.name();
  s.Baudrate = 9600;
  std::string error;
  ASSERT_TRUE(transport.open(s, error)) << error;
  QSignalSpy arrived(&transport, &SerialScanTransport::answerArrived);

  transport.send(sndNke(0x05));
  Bytes written;
  waitFor([&] {
    const Bytes b = pty.read();
    written.insert(written.end(), b.begin(), b.end());
    return written.size() >= 5;
  });
  EXPECT_EQ(written, sndNke(0x05));

  const Bytes t = test::buildTelegram({0x01, 0x13, 0x05});
  pty.write(Bytes(t.begin(), t.begin() + 7));
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  pty.write(Bytes(t.begin() + 7, t.end()));
  waitFor([&] { return arrived.count() > 0; });
  const auto answer = transport.takeAnswer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, t);
  EXPECT_FALSE(transport.takeAnswer());

  pty.write(Bytes{0xE5});
  waitFor([&] { return arrived.count() > 1; });
  EXPECT_EQ(transport.takeAnswer(), Bytes{0xE5});
  transport.close();
}

TEST(SerialScanTransport, UnopenablePortFailsTheScan) {
  TMBusScanDecode engine;
  QSignalSpy finished(&engine, &TMBusScanDecode::scanFinished);
  ScanSettings s;
  s.Select_Hardware = SelectHardware::shSerial;
  s.ComPort = "\\\\.\\/dev/no-such-port";
  ASSERT_TRUE(engine.Start_Scan(s));
  ASSERT_TRUE(finished.wait(5000));
  EXPECT_EQ(engine.FResult(), kResultFailed);
  EXPECT_NE(engine.lastError().find("cannot open /dev/no-such-port"), std::string::npos)
      << engine.lastError();
}

} // namespace
} // namespace tess::mbus
