// The diagnostics socket on loopback: replies only from the device, silence reported, clear
// errors for a bad address or a port in use.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QUdpSocket>

#include "update/io/diag_sim_server.h"
#include "update/io/diag_transport.h"

namespace tess::diag {
namespace {

bool waitFor(const std::function<bool()>& done, int ms = 3000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

TEST(DiagTransport, TakesTheDevicesReplyAndIgnoresOtherSenders) {
  DiagSimServer sim;
  ASSERT_TRUE(sim.listen(QHostAddress::LocalHost, 0));
  sim.device().setDisabled(3, true);
  DiagTransport transport;
  ASSERT_TRUE(transport.open(0));
  QSignalSpy status(&transport, &DiagTransport::statusReceived);
  QString error;
  ASSERT_TRUE(transport.send(QStringLiteral("127.0.0.1"), sim.port(), readStatusRequest(), &error))
      << error.toStdString();
  ASSERT_TRUE(waitFor([&] { return status.count() == 1; }));
  const auto disabled = status.at(0).at(0).value<std::vector<bool>>();
  ASSERT_EQ(disabled.size(), 1024u);
  EXPECT_TRUE(disabled[2]);

  // A well-formed status reply from another port of the same host is not the device's.
  QUdpSocket other;
  ASSERT_TRUE(other.bind(QHostAddress::LocalHost, 0));
  const QByteArray forged("\xB0\xFF\xFF", 3);
  other.writeDatagram(forged, QHostAddress::LocalHost, transport.localPort());
  ASSERT_TRUE(waitFor([&] { return transport.ignoredDatagrams() == 1; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(status.count(), 1);
}

TEST(DiagTransport, ReportsAReadThatGetsNoReply) {
  DiagSimServer sim;
  sim.setMode(DiagSimServer::Mode::Silent);
  ASSERT_TRUE(sim.listen(QHostAddress::LocalHost, 0));
  DiagTransport transport;
  transport.setReplyTimeoutMs(150);
  ASSERT_TRUE(transport.open(0));
  QSignalSpy silence(&transport, &DiagTransport::noReply);
  ASSERT_TRUE(transport.send(QStringLiteral("127.0.0.1"), sim.port(), readErrorsRequest()));
  ASSERT_TRUE(waitFor([&] { return silence.count() == 1; }));
  EXPECT_EQ(silence.at(0).at(0).toInt(), 0xB2);
  // A write expects no reply: nothing is reported.
  ASSERT_TRUE(
      transport.send(QStringLiteral("127.0.0.1"), sim.port(), writeTransparentRequest(true)));
  waitFor([] { return false; }, 300);
  EXPECT_EQ(silence.count(), 1);
}

TEST(DiagTransport, ARequestSentToItsOwnPortIsNoReply) {
  DiagTransport transport;
  transport.setReplyTimeoutMs(200);
  ASSERT_TRUE(transport.open(0));
  QSignalSpy status(&transport, &DiagTransport::statusReceived);
  QSignalSpy silence(&transport, &DiagTransport::noReply);
  ASSERT_TRUE(
      transport.send(QStringLiteral("127.0.0.1"), transport.localPort(), readStatusRequest()));
  ASSERT_TRUE(waitFor([&] { return silence.count() == 1; }));
  EXPECT_EQ(status.count(), 0);
}

TEST(DiagTransport, GarbageIsNoReply) {
  DiagSimServer sim;
  sim.setMode(DiagSimServer::Mode::Garbage);
  ASSERT_TRUE(sim.listen(QHostAddress::LocalHost, 0));
  DiagTransport transport;
  transport.setReplyTimeoutMs(300);
  ASSERT_TRUE(transport.open(0));
  QSignalSpy transparent(&transport, &DiagTransport::transparentReceived);
  QSignalSpy silence(&transport, &DiagTransport::noReply);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(transport.send(QStringLiteral("127.0.0.1"), sim.port(), readTransparentRequest()));
    ASSERT_TRUE(waitFor([&] { return silence.count() == i + 1; }));
  }
  EXPECT_EQ(transparent.count(), 0);
}

TEST(DiagTransport, RefusesABadAddressAndAPortInUse) {
  DiagTransport transport;
  ASSERT_TRUE(transport.open(0));
  for (const char* address : {"192.168.1", "192.168.1.256", "device.local", ""}) {
    QString error;
    EXPECT_FALSE(transport.send(QString::fromLatin1(address), 5000, readStatusRequest(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("is not an IP address"))) << error.toStdString();
  }
  QUdpSocket holder;
  ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, 0));
  DiagTransport second;
  QString error;
  EXPECT_FALSE(second.open(holder.localPort(), &error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot open UDP port %1: ").arg(holder.localPort())))
      << error.toStdString();
  EXPECT_FALSE(second.send(QStringLiteral("127.0.0.1"), 5000, readStatusRequest(), &error));
}

} // namespace
} // namespace tess::diag
