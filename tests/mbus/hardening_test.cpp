// Bad input and lost peers: hex logs with broken frame starts, a gateway that goes silent.
#include <gtest/gtest.h>

#include "mbus/mbus_frames.h"
#include "scan_fakes.h"
#include "telegram_builder.h"

namespace tess::mbus {
namespace {

// A bad frame start must not swallow the good telegram after it.
TEST(SplitFramesResync, ABadFrameStartLosesNoGoodTelegram) {
  const Bytes good = test::buildTelegram({0x04, 0x03, 0xE8, 0x03, 0x00, 0x00}, 7);
  struct Case {
    const char* name;
    Bytes before;
    std::size_t skipped; // bytes reported before the good telegram
  } cases[] = {
      {"LengthBeyondTheEnd", {0x68, 0xFF, 0xFF, 0x68, 0x00, 0x00}, 6},
      {"AckThenShortStart", {0xE5, 0x68, 0x10, 0x10, 0x68}, 5},
      {"StartWithoutStopByte", {0x68, 0x00, 0x00, 0x68, 0x01, 0x02, 0x03}, 7},
  };
  for (const Case& c : cases) {
    Bytes stream = c.before;
    stream.insert(stream.end(), good.begin(), good.end());
    const auto pieces = splitFrames(stream);
    ASSERT_FALSE(pieces.empty()) << c.name;
    const FramePiece& last = pieces.back();
    EXPECT_TRUE(last.isFrame) << c.name;
    EXPECT_EQ(last.offset, c.skipped) << c.name;
    EXPECT_EQ(last.bytes, good) << c.name;
    std::size_t reported = 0;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
      EXPECT_FALSE(pieces[i].isFrame) << c.name;
      EXPECT_FALSE(pieces[i].error.empty()) << c.name;
      reported += pieces[i].bytes.size();
    }
    EXPECT_EQ(reported, c.skipped) << c.name;
  }
}

TEST(HexText, AByteOrderMarkIsNoByteOfTheLog) {
  const HexParse r = parseHexBytes("\xEF\xBB\xBF"
                                   "E5 68\n");
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.bytes, (Bytes{0xE5, 0x68}));
}

ScanSettings ethernet(ScanBy by) {
  ScanSettings s;
  s.IP_Address = "192.0.2.1";
  s.Baudrate = 2400;
  s.ScanType = by;
  return s;
}

// In analyzer mode a present gateway answers every frame; silence means it is gone, and the scan
// ends as the gateway-not-found result after a few silences instead of running through the bus.
TEST(ScanSilence, AGatewayGoneMidScanEndsTheScanAsNotAnswering) {
  for (ScanBy by : {ScanBy::saPrimaryAddress, ScanBy::saSecondaryAddress}) {
    BusEmulator bus;
    test::EmulatorTransport transport(bus);
    transport.silentAfter = 6; // enable, set line and a few frames answered
    test::FakeClock clock;
    ScanEngine engine(transport, clock);
    const auto events = test::runScan(engine, clock, ethernet(by));
    EXPECT_FALSE(engine.FInScan());
    EXPECT_EQ(engine.FResult(), kResultFailed);
    EXPECT_NE(engine.lastError().find("not answering"), std::string::npos) << engine.lastError();
    for (const auto& e : events)
      EXPECT_NE(std::get<0>(e), 3) << "no completion event";
    // Three silent frames, then up to three disable attempts.
    EXPECT_LE(transport.sent.size(), 6u + 3u + 3u);
    EXPECT_LT(clock.now, 60000);
  }
}

TEST(ScanSilence, NoSlaveAnswersKeepAnEmptyBusScanGoing) {
  BusEmulator bus;
  test::EmulatorTransport transport(bus);
  test::FakeClock clock;
  ScanEngine engine(transport, clock);
  const auto events = test::runScan(engine, clock, ethernet(ScanBy::saPrimaryAddress));
  EXPECT_EQ(engine.FResult(), kResultRunning);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(std::get<0>(events.back()), 3);
}

} // namespace
} // namespace tess::mbus

namespace tess::mbus {
namespace {

// Gateways that fail in the middle of a scan: the scan ends with the reason, sends no completion
// event, and keeps the meters it read before. Data that is not M-Bus is no collision: the search
// does not descend on it.
TEST(ScanPeers, AFaultyGatewayEndsTheScanAndKeepsWhatWasFound) {
  const Bytes energy = {0x04, 0x03, 0xE8, 0x03, 0x00, 0x00};
  const std::string garbage = "the gateway answers with data that is not M-Bus";
  const std::string bySelections = "the scan stopped after " +
                                   std::to_string(kMaxSecondarySelections) +
                                   " selections without finishing";
  constexpr int kSlowPauseMs = 60000;
  // Frames before the meter is read: secondary SND_NKE, selections of digit 0 and 1, REQ_UD2;
  // primary SND_NKE and REQ_UD2 to address 0.
  const struct {
    const char* what;
    ScanBy by;
    AnalyzerFault fault;
    int after;
    int pauseMs;
    std::size_t meters;
    std::string error;
    int selections; // -1: not counted
  } cases[] = {
      {"garbage from the start", ScanBy::saSecondaryAddress, AnalyzerFault::Garbage, 0, 800, 0,
       garbage, kMaxForeignAnswers - 1},
      {"garbage from the start", ScanBy::saPrimaryAddress, AnalyzerFault::Garbage, 0, 500, 0,
       garbage, -1},
      {"garbage after a meter", ScanBy::saSecondaryAddress, AnalyzerFault::Garbage, 4, 800, 1,
       garbage, -1},
      {"garbage after a meter", ScanBy::saPrimaryAddress, AnalyzerFault::Garbage, 2, 500, 1,
       garbage, -1},
      {"silence after a meter", ScanBy::saSecondaryAddress, AnalyzerFault::Silent, 4, 800, 1,
       "the gateway is not answering", -1},
      {"a collision on every selection", ScanBy::saSecondaryAddress, AnalyzerFault::Collide, 0, 800,
       0, bySelections, kMaxSecondarySelections},
      // A check before each selection, one pause after the SND_NKE: the n-th is checked at n
      // pauses from the start.
      {"slow collisions", ScanBy::saSecondaryAddress, AnalyzerFault::Collide, 0, kSlowPauseMs, 0,
       "the scan stopped after 24 hours without finishing",
       static_cast<int>(kMaxSecondaryScanMs / kSlowPauseMs) - 1},
  };
  for (const auto& c : cases) {
    EmulatedMeter m;
    m.primary = 0;
    m.secondary = 0x12345678;
    m.telegrams = {test::buildTelegram(energy)};
    BusEmulator bus({m});
    bus.setFault(c.fault, c.after);
    test::EmulatorTransport transport(bus);
    test::FakeClock clock;
    ScanEngine engine(transport, clock);
    ScanSettings s;
    s.IP_Address = "192.0.2.1";
    s.ScanType = c.by;
    s.timing.primaryPauseMs = s.timing.secondaryPauseMs = c.pauseMs;
    const auto events = test::runScan(engine, clock, s, 10000000);
    const std::string what =
        std::string(c.what) + (c.by == ScanBy::saPrimaryAddress ? " (primary)" : " (secondary)");
    EXPECT_FALSE(engine.FInScan()) << what;
    EXPECT_EQ(engine.FResult(), kResultFailed) << what;
    EXPECT_EQ(engine.lastError(), c.error) << what;
    EXPECT_EQ(engine.slaves().size(), c.meters) << what;
    for (const auto& e : events)
      EXPECT_NE(std::get<0>(e), 3) << what << ": no completion event";
    EXPECT_EQ(transport.sent.back(), textCommand(kDisableAnalyzerCommand)) << what;
    if (c.selections >= 0) {
      int selections = 0;
      for (const Bytes& f : transport.sent)
        if (f.size() == 17 && f[0] == 0x68 && f[6] == 0x52) ++selections;
      EXPECT_EQ(selections, c.selections) << what;
    }
  }
}

} // namespace
} // namespace tess::mbus
