#include <algorithm>
#include <gtest/gtest.h>

#include "mbus/mbus_frames.h"
#include "scan_fakes.h"
#include "telegram_builder.h"

namespace tess::mbus {
namespace {

using test::buildTelegram;
using test::Event;

// One record: 32-bit energy 1000 Wh. The second variant marks "more records follow".
const Bytes kEnergy = {0x04, 0x03, 0xE8, 0x03, 0x00, 0x00};
Bytes withMore(Bytes records) {
  records.push_back(0x1F);
  return records;
}

EmulatedMeter meter(std::uint8_t primary, std::uint32_t secondary, std::vector<Bytes> telegrams) {
  EmulatedMeter m;
  m.primary = primary;
  m.secondary = secondary;
  m.telegrams = std::move(telegrams);
  return m;
}

ScanSettings primarySettings() {
  ScanSettings s;
  s.IP_Address = "192.0.2.1";
  s.Baudrate = 2400;
  s.parity = Parity::Even;
  return s;
}

ScanSettings secondarySettings() {
  ScanSettings s = primarySettings();
  s.ScanType = ScanBy::saSecondaryAddress;
  return s;
}

class ScanEngineTest : public ::testing::Test {
protected:
  void SetUp() { bus = std::make_unique<BusEmulator>(); }
  void useMeters(std::vector<EmulatedMeter> meters) {
    bus = std::make_unique<BusEmulator>(std::move(meters));
  }
  std::vector<Event> scan(const ScanSettings& s) {
    transport = std::make_unique<test::EmulatorTransport>(*bus);
    engine = std::make_unique<ScanEngine>(*transport, clock);
    return test::runScan(*engine, clock, s);
  }
  // Frames sent, without the gateway's text commands.
  std::vector<Bytes> framesSent() const {
    std::vector<Bytes> out;
    for (const Bytes& b : transport->sent)
      if (b[0] == 0x10 || b[0] == 0x68) out.push_back(b);
    return out;
  }

  test::FakeClock clock;
  std::unique_ptr<BusEmulator> bus;
  std::unique_ptr<test::EmulatorTransport> transport;
  std::unique_ptr<ScanEngine> engine;
};

TEST_F(ScanEngineTest, EmptyBusPrimaryScanReportsEveryAddressNotFound) {
  const auto events = scan(primarySettings());
  ASSERT_EQ(events.size(), 1u + 251u + 1u);
  EXPECT_EQ(events.front(), Event(1, 0, 0, 1));
  for (int a = 0; a <= 250; ++a)
    EXPECT_EQ(events[1 + a], Event(2, a, 0, 1));
  EXPECT_EQ(events.back(), Event(3, 0, 0, 1));
  EXPECT_EQ(engine->FResult(), kResultRunning);
  EXPECT_TRUE(engine->slaves().empty());

  // Enable, set the line (2400 baud big-endian, 0x2C, even parity as 2), frames, disable.
  const Bytes setLine = {'B', 'r', 'e',  'v',  'o',  'n',  '_',  'S', '_',
                         'M', ':', 0x00, 0x00, 0x09, 0x60, 0x2C, 0x02};
  ASSERT_GE(transport->sent.size(), 3u);
  EXPECT_EQ(transport->sent[0], textCommand("Brevon_Enable_Analyzer_Mode"));
  EXPECT_EQ(transport->sent[1], setLine);
  EXPECT_EQ(transport->sent.back(), textCommand("Brevon_Disable_Analyzer_Mode"));
  const auto frames = framesSent();
  ASSERT_EQ(frames.size(), 1u + 251u);
  EXPECT_EQ(frames[0], (Bytes{0x10, 0x40, 0xFF, 0x3F, 0x16}));
  EXPECT_EQ(frames[6], (Bytes{0x10, 0x7B, 0x05, 0x80, 0x16}));
  EXPECT_EQ(transport->closes, 1);
  EXPECT_FALSE(engine->FInScan());
}

TEST_F(ScanEngineTest, MeterMarkingMoreRecordsIsReadWithToggledFcbUntilCutAfter) {
  useMeters({meter(7, 0x11111111,
                   {buildTelegram(withMore(kEnergy)), buildTelegram(withMore(kEnergy)),
                    buildTelegram(withMore(kEnergy)), buildTelegram(withMore(kEnergy))})});
  ScanSettings s = primarySettings();
  s.Cut_After = 3;
  const auto events = scan(s);
  EXPECT_EQ(events[1 + 7], Event(2, 7, 1, 1));
  ASSERT_EQ(engine->slaves().size(), 1u);
  const TSlave_MBus& m = engine->slaves()[0];
  EXPECT_EQ(m.Primary_Addresss, 7);
  EXPECT_EQ(m.Secondary_Addresss, "11111111");
  EXPECT_EQ(m.descManufacture, "ABB");
  // Three telegrams of two records (energy, manufacturer mark) each.
  EXPECT_EQ(m.List_Var.size(), 6u);
  std::vector<std::uint8_t> cFields;
  for (const Bytes& f : framesSent())
    if (f[0] == 0x10 && f[2] == 7) cFields.push_back(f[1]);
  EXPECT_EQ(cFields, (std::vector<std::uint8_t>{0x7B, 0x5B, 0x7B}));
}

TEST_F(ScanEngineTest, ReadingStopsAtTheTelegramWithoutMoreRecordsMark) {
  useMeters({meter(3, 0x22222222, {buildTelegram(withMore(kEnergy)), buildTelegram(kEnergy)})});
  ScanSettings s = primarySettings();
  s.Cut_After = 10;
  scan(s);
  ASSERT_EQ(engine->slaves().size(), 1u);
  EXPECT_EQ(engine->slaves()[0].List_Var.size(), 3u);
}

TEST_F(ScanEngineTest, TwoMetersDifferingInTheLastDigitAreSeparatedAtLevelEight) {
  useMeters({meter(1, 0x12345670, {buildTelegram(kEnergy)}),
             meter(2, 0x12345671, {buildTelegram(kEnergy)})});
  const auto events = scan(secondarySettings());
  ASSERT_EQ(engine->slaves().size(), 2u);
  EXPECT_EQ(engine->slaves()[0].Secondary_Addresss, "12345670");
  EXPECT_EQ(engine->slaves()[1].Secondary_Addresss, "12345671");
  const std::vector<Event> expected = {Event(1, 0, 0, 2), Event(2, 0x12345670, 1, 2),
                                       Event(2, 0x12345671, 1, 2), Event(3, 0, 0, 2)};
  EXPECT_EQ(events, expected);
  // The selection that picked the first meter: digits 1234567 and 0, ID0 = 0x70 ... ID3 = 0x12.
  const Bytes select = {0x68, 0x0B, 0x0B, 0x68, 0x73, 0xFD, 0x52, 0x70, 0x56,
                        0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xCA, 0x16};
  const auto frames = framesSent();
  EXPECT_NE(std::find(frames.begin(), frames.end(), select), frames.end());
}

TEST_F(ScanEngineTest, NoSlaveAnswerMeansNoMeterNotACollision) {
  const auto events = scan(secondarySettings());
  EXPECT_EQ(events, (std::vector<Event>{Event(1, 0, 0, 2), Event(3, 0, 0, 2)}));
  int selections = 0;
  for (const Bytes& f : framesSent())
    if (f.size() == 17 && f[6] == 0x52) ++selections;
  EXPECT_EQ(selections, 10); // digit 1 from 0 to 9, never descending
}

TEST_F(ScanEngineTest, CollisionAtLevelEightIsTreatedAsNoMeter) {
  // Two meters with the same identification number cannot be separated.
  useMeters({meter(1, 0x55555555, {buildTelegram(kEnergy)}),
             meter(2, 0x55555555, {buildTelegram(kEnergy)})});
  const auto events = scan(secondarySettings());
  EXPECT_TRUE(engine->slaves().empty());
  EXPECT_EQ(events.back(), Event(3, 0, 0, 2));
}

TEST_F(ScanEngineTest, FixedCFieldFormsUseTheirCFieldInResetAndRequest) {
  useMeters({meter(5, 0x33333333, {buildTelegram(kEnergy)})});
  ScanSettings s = primarySettings();
  s.App_Reset = true;
  s.Send_SND_NKE = true;
  s.Fix_C_Field = FixedCField::Form5X;
  scan(s);
  const auto frames = framesSent();
  // Reset to 5: C 0x53, checksum 0x53 + 0x05 + 0x50 = 0xA8.
  const Bytes reset5 = {0x68, 0x03, 0x03, 0x68, 0x53, 0x05, 0x50, 0xA8, 0x16};
  const auto at = std::find(frames.begin(), frames.end(), reset5);
  ASSERT_NE(at, frames.end());
  EXPECT_EQ(*(at + 1), (Bytes{0x10, 0x40, 0x05, 0x45, 0x16}));
  EXPECT_EQ(*(at + 2), (Bytes{0x10, 0x5B, 0x05, 0x60, 0x16}));
  ASSERT_EQ(engine->slaves().size(), 1u);
}

TEST_F(ScanEngineTest, GatewayWithoutAnalyzerFailsAfterThreeDisableAttempts) {
  transport = std::make_unique<test::EmulatorTransport>(*bus);
  transport->silent = true;
  engine = std::make_unique<ScanEngine>(*transport, clock);
  const auto events = test::runScan(*engine, clock, primarySettings());
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(engine->FResult(), kResultFailed);
  EXPECT_FALSE(engine->FInScan());
  int disables = 0;
  for (const Bytes& b : transport->sent)
    if (b == textCommand(kDisableAnalyzerCommand)) ++disables;
  EXPECT_EQ(disables, 3);
  EXPECT_EQ(clock.now, 4 * 1000); // enable and three disables, 1000 ms each
}

TEST_F(ScanEngineTest, AbortGoesToClosingWithoutCompletionEvent) {
  transport = std::make_unique<test::EmulatorTransport>(*bus);
  engine = std::make_unique<ScanEngine>(*transport, clock);
  std::vector<Event> events;
  engine->Start_Scan(primarySettings(),
                     [&](int e, std::int64_t v, int f, int k) { events.emplace_back(e, v, f, k); });
  for (int i = 0; i < 20; ++i)
    clock.now = std::max(clock.now, engine->run());
  ASSERT_TRUE(engine->FInScan());
  engine->Abort_Scan();
  while (engine->FInScan())
    clock.now = std::max(clock.now, engine->run());
  ASSERT_FALSE(events.empty());
  EXPECT_NE(std::get<0>(events.back()), 3);
  EXPECT_EQ(transport->sent.back(), textCommand(kDisableAnalyzerCommand));
  EXPECT_FALSE(bus->analyzerEnabled());
}

TEST_F(ScanEngineTest, StopEndsPrimaryScanWithCompletionButSecondaryWithout) {
  for (const bool secondary : {false, true}) {
    SCOPED_TRACE(secondary);
    bus = std::make_unique<BusEmulator>();
    transport = std::make_unique<test::EmulatorTransport>(*bus);
    engine = std::make_unique<ScanEngine>(*transport, clock);
    std::vector<Event> events;
    engine->Start_Scan(
        secondary ? secondarySettings() : primarySettings(),
        [&](int e, std::int64_t v, int f, int k) { events.emplace_back(e, v, f, k); });
    while (events.empty())
      clock.now = std::max(clock.now, engine->run());
    engine->Stop_Scan();
    while (engine->FInScan())
      clock.now = std::max(clock.now, engine->run());
    EXPECT_EQ(std::get<0>(events.back()) == 3, !secondary);
  }
}

TEST_F(ScanEngineTest, ExceptionsOfTheProgressCallbackAreSwallowed) {
  transport = std::make_unique<test::EmulatorTransport>(*bus);
  engine = std::make_unique<ScanEngine>(*transport, clock);
  int calls = 0;
  engine->Start_Scan(primarySettings(), [&](int, std::int64_t, int, int) {
    ++calls;
    throw std::runtime_error("listener failed");
  });
  while (engine->FInScan())
    clock.now = std::max(clock.now, engine->run());
  EXPECT_EQ(calls, 253);
}

TEST_F(ScanEngineTest, StartWhileScanningIsRefusedAndUnopenedPortFails) {
  transport = std::make_unique<test::EmulatorTransport>(*bus);
  engine = std::make_unique<ScanEngine>(*transport, clock);
  ASSERT_TRUE(engine->Start_Scan(primarySettings(), {}));
  EXPECT_FALSE(engine->Start_Scan(primarySettings(), {}));
  engine->Abort_Scan();
  while (engine->FInScan())
    clock.now = std::max(clock.now, engine->run());

  transport->failOpen = true;
  ScanSettings s = primarySettings();
  s.Select_Hardware = SelectHardware::shSerial;
  ASSERT_TRUE(engine->Start_Scan(s, {}));
  EXPECT_FALSE(engine->FInScan());
  EXPECT_EQ(engine->FResult(), kResultFailed);
  EXPECT_EQ(engine->lastError(), "port busy");
}

TEST_F(ScanEngineTest, TimeOutsFollowTheBaudRateAndRemoteScan) {
  transport = std::make_unique<test::EmulatorTransport>(*bus);
  engine = std::make_unique<ScanEngine>(*transport, clock);
  ScanSettings s = primarySettings();
  s.Baudrate = 300;
  s.Add_TimeOut = 10000;
  engine->Start_Scan(s, {});
  EXPECT_EQ(engine->commandTimeoutMs(), 11000);
  EXPECT_EQ(engine->shortFrameTimeoutMs(), 1100 + 450 + 10000);
  EXPECT_EQ(engine->requestTimeoutMs(), 10816 + 450 + 10000);
  engine->Abort_Scan();
  while (engine->FInScan())
    clock.now = std::max(clock.now, engine->run());
}

// The position hook: every primary address tried with the meters found before it, and every
// secondary mask with the digit being raised.
TEST_F(ScanEngineTest, ReportsEachAddressAndMaskAsItIsTried) {
  useMeters({meter(5, 0x12345670, {buildTelegram(kEnergy)}),
             meter(6, 0x12345671, {buildTelegram(kEnergy)})});
  for (const ScanSettings& s : {primarySettings(), secondarySettings()}) {
    transport = std::make_unique<test::EmulatorTransport>(*bus);
    engine = std::make_unique<ScanEngine>(*transport, clock);
    std::vector<ScanPosition> positions;
    engine->setPositionReport([&](const ScanPosition& p) { positions.push_back(p); });
    test::runScan(*engine, clock, s);
    ASSERT_FALSE(positions.empty());
    if (s.ScanType == ScanBy::saPrimaryAddress) {
      ASSERT_EQ(positions.size(), 251u);
      for (int a = 0; a <= 250; ++a) {
        EXPECT_EQ(positions[a].kind, 1);
        EXPECT_EQ(positions[a].address, a);
        EXPECT_EQ(positions[a].found, a <= 5 ? 0 : a == 6 ? 1 : 2) << a;
      }
      continue;
    }
    EXPECT_EQ(positions.front().kind, 2);
    EXPECT_EQ(positions.front().depth, 1);
    EXPECT_EQ(positions.front().mask, "0FFFFFFF");
    const auto second = std::find_if(positions.begin(), positions.end(), [](const auto& p) {
      return p.mask == "12345671" && p.depth == 8;
    });
    ASSERT_NE(second, positions.end());
    EXPECT_EQ(second->found, 1);
    EXPECT_EQ(positions.back().found, 2);
  }
}

} // namespace
} // namespace tess::mbus
