// The worker-thread engine against the stand-in gateway over loopback UDP.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QUdpSocket>

#include "mbus/io/gateway_sim_server.h"
#include "mbus/io/scan_decode.h"
#include "mbus/io/udp_scan_transport.h"
#include "telegram_builder.h"

namespace tess::mbus {
namespace {

using test::buildTelegram;

TEST(ScanLoopback, PrimaryScanThroughGatewaySimFindsItsMeters) {
  const Bytes energy = {0x04, 0x03, 0xE8, 0x03, 0x00, 0x00};
  Bytes more = energy;
  more.push_back(0x1F);
  std::vector<EmulatedMeter> meters(2);
  meters[0].primary = 3;
  meters[0].secondary = 0x10000003;
  meters[0].telegrams = {buildTelegram(more), buildTelegram(energy)};
  meters[1].primary = 200;
  meters[1].secondary = 0x10000200;
  meters[1].telegrams = {buildTelegram(energy)};
  GatewaySimServer sim(std::move(meters));
  ASSERT_TRUE(sim.listen(QHostAddress::LocalHost, 0));

  ScanSettings s;
  s.IP_Address = "127.0.0.1";
  s.port = sim.port();
  s.timing.primaryPauseMs = 1; // the scan's own pauses would make this test take minutes
  TMBusScanDecode engine;
  std::vector<std::tuple<int, qint64, int, int>> events;
  QObject::connect(&engine, &TMBusScanDecode::Update_Slave_List,
                   [&](int e, qint64 v, int f, int k) { events.emplace_back(e, v, f, k); });
  QSignalSpy finished(&engine, &TMBusScanDecode::scanFinished);
  ASSERT_TRUE(engine.Start_Scan(s));
  EXPECT_TRUE(engine.FInScan());
  EXPECT_FALSE(engine.Start_Scan(s));
  ASSERT_TRUE(finished.wait(60000));
  QCoreApplication::processEvents();

  EXPECT_FALSE(engine.FInScan());
  EXPECT_EQ(engine.FResult(), kResultRunning);
  ASSERT_EQ(events.size(), 253u);
  EXPECT_EQ(events[1 + 3], std::make_tuple(2, qint64{3}, 1, 1));
  EXPECT_EQ(events[1 + 200], std::make_tuple(2, qint64{200}, 1, 1));
  EXPECT_EQ(events[1 + 4], std::make_tuple(2, qint64{4}, 0, 1));
  const auto slaves = engine.slaves();
  ASSERT_EQ(slaves.size(), 2u);
  EXPECT_EQ(slaves[0].Secondary_Addresss, "10000003");
  EXPECT_EQ(slaves[0].List_Var.size(), 3u); // energy, more-records mark, energy
  EXPECT_EQ(slaves[1].Primary_Addresss, 200);
  EXPECT_FALSE(sim.bus().analyzerEnabled());
}

TEST(ScanLoopback, AbortFromTheCallingThreadClosesTheScanPromptly) {
  GatewaySimServer sim({});
  ASSERT_TRUE(sim.listen(QHostAddress::LocalHost, 0));
  ScanSettings s;
  s.IP_Address = "127.0.0.1";
  s.port = sim.port(); // the scan's own 500 ms pauses: 251 addresses would take minutes
  TMBusScanDecode engine;
  std::vector<int> events;
  QObject::connect(&engine, &TMBusScanDecode::Update_Slave_List,
                   [&](int e, qint64, int, int) { events.push_back(e); });
  QSignalSpy finished(&engine, &TMBusScanDecode::scanFinished);
  ASSERT_TRUE(engine.Start_Scan(s));
  QElapsedTimer t;
  t.start();
  while (events.size() < 2 && t.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_EQ(events.size(), 2u);
  engine.Abort_Scan();
  ASSERT_TRUE(finished.wait(3000));
  QCoreApplication::processEvents();
  EXPECT_LT(t.elapsed(), 5000);
  EXPECT_EQ(std::count(events.begin(), events.end(), 3), 0);
  EXPECT_FALSE(sim.bus().analyzerEnabled());
  EXPECT_EQ(engine.FResult(), kResultRunning);
}

TEST(ScanLoopback, GatewayThatDoesNotAnswerIsReportedNotFound) {
  QUdpSocket silent;
  ASSERT_TRUE(silent.bind(QHostAddress::LocalHost, 0));
  ScanSettings s;
  s.IP_Address = "127.0.0.1";
  s.port = silent.localPort();
  s.timing.commandTimeoutMs = 50;
  TMBusScanDecode engine;
  QSignalSpy finished(&engine, &TMBusScanDecode::scanFinished);
  ASSERT_TRUE(engine.Start_Scan(s));
  ASSERT_TRUE(finished.wait(10000));
  EXPECT_EQ(engine.FResult(), kResultFailed);
}

TEST(UdpScanTransport, AcceptsAnswersOnlyFromTheGatewayAddressAndPort) {
  QUdpSocket gateway;
  QUdpSocket stranger;
  ASSERT_TRUE(gateway.bind(QHostAddress::LocalHost, 0));
  ASSERT_TRUE(stranger.bind(QHostAddress::LocalHost, 0));
  UdpScanTransport transport;
  ScanSettings s;
  s.IP_Address = "127.0.0.1";
  s.port = gateway.localPort();
  std::string error;
  ASSERT_TRUE(transport.open(s, error)) << error;
  QSignalSpy arrived(&transport, &UdpScanTransport::answerArrived);

  stranger.writeDatagram(QByteArray("\xE5", 1), QHostAddress::LocalHost, transport.localPort());
  QElapsedTimer t;
  t.start();
  while (transport.ignoredDatagrams() == 0 && t.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(transport.ignoredDatagrams(), 1);
  EXPECT_FALSE(transport.takeAnswer());

  gateway.writeDatagram(QByteArray("\xE5", 1), QHostAddress::LocalHost, transport.localPort());
  ASSERT_TRUE(arrived.wait(5000));
  const auto answer = transport.takeAnswer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, Bytes{0xE5});
}

} // namespace
} // namespace tess::mbus
