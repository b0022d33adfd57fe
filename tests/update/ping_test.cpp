// The presence check: echo messages, the attempt and deadline rules, and a real ping of loopback.

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "update/io/ping_probe.h"
#include "update/ping_check.h"
#include "update/ping_packet.h"
#include "update_test_util.h"

namespace tess::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(EchoPacket, RequestCarriesIdentifierSequencePayloadAndChecksum) {
  // Words 0x0800 0x1234 0x0001 0x0102 sum to 0x1B37; the checksum is its complement.
  EXPECT_EQ(echoRequest(0x1234, 1, 2),
            (Bytes{0x08, 0x00, 0xE4, 0xC8, 0x12, 0x34, 0x00, 0x01, 0x01, 0x02}));
  const Bytes full = echoRequest(7, 9);
  EXPECT_EQ(full.size(), 8u + 1024u);
  EXPECT_EQ(internetChecksum(full), 0);
}

TEST(EchoPacket, OnlyWellFormedEchoRepliesAreRead) {
  const Bytes reply = {0x00, 0x00, 0xEC, 0xC8, 0x12, 0x34, 0x00, 0x01, 0x01, 0x02};
  const auto r = parseEchoReply(reply, false);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->identifier, 0x1234);
  EXPECT_EQ(r->sequence, 1);
  EXPECT_EQ(r->dataSize, 2u);

  Bytes badSum = reply;
  badSum[9] = 0x03;
  EXPECT_FALSE(parseEchoReply(badSum, false));
  EXPECT_FALSE(parseEchoReply(Bytes(reply.begin(), reply.begin() + 7), false));
  EXPECT_FALSE(parseEchoReply(echoRequest(0x1234, 1, 2), false)); // a request is no reply
  EXPECT_FALSE(parseEchoReply(Bytes{}, false));

  // Behind an IPv4 header, as a raw socket delivers it.
  Bytes ip = {0x45, 0, 0, 30, 0, 0, 0, 0, 64, 1, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1};
  ip.insert(ip.end(), reply.begin(), reply.end());
  ASSERT_TRUE(parseEchoReply(ip, true));
  EXPECT_EQ(parseEchoReply(ip, true)->dataSize, 2u);
  Bytes longer = ip;
  longer[3] = 31; // claims a byte that is not there
  EXPECT_FALSE(parseEchoReply(longer, true));
  Bytes udp = ip;
  udp[9] = 17;
  EXPECT_FALSE(parseEchoReply(udp, true));
  Bytes shortHeader = ip;
  shortHeader[0] = 0x44;
  EXPECT_FALSE(parseEchoReply(shortHeader, true));
  EXPECT_FALSE(parseEchoReply(Bytes(ip.begin(), ip.begin() + 19), true));
}

TEST(PresenceCheck, TwoAnsweredAttemptsFindTheDevice) {
  PresenceCheck c;
  c.start(0);
  EXPECT_EQ(c.sequence(), 1);
  c.replied(1, true);
  EXPECT_TRUE(c.running()); // the next attempt waits for the end of the slot
  c.slotEnded(400);
  EXPECT_EQ(c.sequence(), 2);
  c.replied(1, true); // a late second reply to the first attempt
  EXPECT_TRUE(c.running());
  c.replied(2, true);
  EXPECT_FALSE(c.running());
  EXPECT_EQ(c.result(), PresenceResult::Found);
  EXPECT_EQ(c.successes(), 2);
}

TEST(PresenceCheck, SilenceEndsAfterTenSecondsWithOneRequestPer400Ms) {
  PresenceCheck c;
  c.start(1000);
  std::int64_t now = 1000;
  while (c.running()) {
    now += 400;
    c.slotEnded(now);
  }
  EXPECT_EQ(c.result(), PresenceResult::NotFound);
  // Slots end at 400, 800, ... ms; the first at or past 10001 ms is the 26th.
  EXPECT_EQ(c.sequence(), 26);
  EXPECT_EQ(now - 1000, 10400);
}

TEST(PresenceCheck, TheLastAttemptDecides) {
  // One answer in the last slot only: found.
  PresenceCheck late;
  late.start(0);
  for (std::int64_t t = 400; late.running(); t += 400) {
    if (late.sequence() == 26) late.replied(26, true);
    late.slotEnded(t);
  }
  EXPECT_EQ(late.result(), PresenceResult::Found);
  EXPECT_EQ(late.successes(), 1);

  // An early answer, then silence: not found.
  PresenceCheck early;
  early.start(0);
  early.replied(1, true);
  for (std::int64_t t = 400; early.running(); t += 400)
    early.slotEnded(t);
  EXPECT_EQ(early.result(), PresenceResult::NotFound);

  // Replies without data are failures.
  PresenceCheck empty;
  empty.start(0);
  for (std::int64_t t = 400; empty.running(); t += 400) {
    empty.replied(empty.sequence(), false);
    empty.slotEnded(t);
  }
  EXPECT_EQ(empty.result(), PresenceResult::NotFound);
  EXPECT_EQ(empty.successes(), 0);
}

TEST(PresenceCheck, ASendErrorEndsTheCheck) {
  PresenceCheck c;
  c.start(0);
  c.sendFailed();
  EXPECT_FALSE(c.running());
  EXPECT_EQ(c.result(), PresenceResult::SendError);
}

// A channel that cannot be opened: the check must say it could not run, not that nobody answered.
class ClosedChannel : public EchoChannel {
public:
  bool open(QString* error) override {
    *error = QStringLiteral("no ICMP here");
    return false;
  }
  bool send(std::uint32_t, std::uint16_t, QString*) override { return false; }
};

TEST(PresenceProbe, ACheckThatCannotRunIsNotAnAbsentDevice) {
  PresenceProbe probe(nullptr, [] { return std::make_unique<ClosedChannel>(); });
  QSignalSpy spy(&probe, &PresenceProbe::finished);
  probe.start(*parseDeviceAddress("10.0.0.1"));
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy[0][0].value<PresenceResult>(), PresenceResult::Unavailable);
  EXPECT_EQ(spy[0][1].toString(), QStringLiteral("no ICMP here"));
}

TEST(PresenceProbe, LoopbackAnswersARealPing) {
  PresenceProbe probe;
  QSignalSpy spy(&probe, &PresenceProbe::finished);
  QElapsedTimer clock;
  clock.start();
  probe.start(*parseDeviceAddress("127.0.0.1"));
  if (spy.isEmpty()) {
    ASSERT_TRUE(spy.wait(11000));
  }
  ASSERT_EQ(spy.count(), 1);
  const auto result = spy[0][0].value<PresenceResult>();
  // Only a program without the rights for any ICMP socket may skip.
  if (result == PresenceResult::Unavailable && !mayOpenRawSocket())
    GTEST_SKIP() << "this system allows no ICMP socket: " << spy[0][1].toString().toStdString();
  EXPECT_EQ(result, PresenceResult::Found) << spy[0][1].toString().toStdString();
  // Two attempts, the second one slot after the first.
  EXPECT_GE(clock.elapsed(), 390);
  EXPECT_LT(clock.elapsed(), 3000);
}

} // namespace
} // namespace tess::test
