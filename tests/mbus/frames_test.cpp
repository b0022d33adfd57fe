// Frames, answer checks, hex text, the emulated bus and serial answer assembly.
#include <gtest/gtest.h>

#include "mbus/answer_assembler.h"
#include "mbus/bus_emulator.h"
#include "mbus/mbus_decoder.h"
#include "mbus/mbus_frames.h"
#include "support/test_support.h"
#include "telegram_builder.h"

namespace tess::mbus {
namespace {

using test::buildTelegram;

TEST(Frames, ShortAndLongFramesWithTheirChecksums) {
  EXPECT_EQ(sndNke(0x05), (Bytes{0x10, 0x40, 0x05, 0x45, 0x16}));
  EXPECT_EQ(sndNke(0xFD), (Bytes{0x10, 0x40, 0xFD, 0x3D, 0x16}));
  EXPECT_EQ(applicationReset(0x05, FixedCField::None),
            (Bytes{0x68, 0x03, 0x03, 0x68, 0x73, 0x05, 0x50, 0xC8, 0x16}));
  EXPECT_EQ(applicationReset(0xFF, FixedCField::Form5X),
            (Bytes{0x68, 0x03, 0x03, 0x68, 0x53, 0xFF, 0x50, 0xA2, 0x16}));
  EXPECT_EQ(reqUd2(0xFD, 0x5B), (Bytes{0x10, 0x5B, 0xFD, 0x58, 0x16}));
  // All wildcards: 0x73 + 0xFD + 0x52 + 8 * 0xFF = 0x9BA.
  EXPECT_EQ(secondarySelection({-1, -1, -1, -1, -1, -1, -1, -1}, FixedCField::None),
            (Bytes{0x68, 0x0B, 0x0B, 0x68, 0x73, 0xFD, 0x52, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                   0xFF, 0xFF, 0xBA, 0x16}));
}

TEST(Frames, FrameCountBitAlternatesUnlessTheCFieldIsFixed) {
  const struct {
    FixedCField fixed;
    std::uint8_t c[3];
  } cases[] = {{FixedCField::None, {0x7B, 0x5B, 0x7B}},
               {FixedCField::Form5X, {0x5B, 0x5B, 0x5B}},
               {FixedCField::Form7X, {0x7B, 0x7B, 0x7B}}};
  for (const auto& c : cases)
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(reqUd2CField(i, c.fixed), c.c[i]);
}

TEST(Frames, SetLineCommandCarriesBaudRateAndGatewayParity) {
  const Bytes prefix = textCommand("Brevon_S_M:");
  const struct {
    std::uint32_t baud;
    Parity parity;
    Bytes tail;
  } cases[] = {{2400, Parity::Even, {0x00, 0x00, 0x09, 0x60, 0x2C, 0x02}},
               {38400, Parity::Odd, {0x00, 0x00, 0x96, 0x00, 0x2C, 0x01}},
               {300, Parity::None, {0x00, 0x00, 0x01, 0x2C, 0x2C, 0x00}}};
  for (const auto& c : cases) {
    Bytes expected = prefix;
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(setLineCommand(c.baud, c.parity), expected);
  }
}

TEST(Frames, AnswerChecks) {
  EXPECT_TRUE(isAck(Bytes{0xE5}));
  EXPECT_FALSE(isAck(Bytes{0xE5, 0xE5}));
  EXPECT_FALSE(isAck(Bytes{}));
  EXPECT_TRUE(isNoSlave(textCommand("NO_SLAVE\n\r")));
  EXPECT_FALSE(isNoSlave(textCommand("NO_SLAVE\r\n")));
  EXPECT_FALSE(isNoSlave(textCommand(std::string("NO_SLAVE\n\r\0", 11))));

  const Bytes good = buildTelegram({0x01, 0x13, 0x05});
  EXPECT_TRUE(isValidLongTelegram(good));
  Bytes badData = good;
  badData[20] ^= 0x01;
  Bytes badStop = good;
  badStop[badStop.size() - 1] = 0x17;
  Bytes badLength = good;
  badLength[1] = badLength[2] = static_cast<std::uint8_t>(good[1] + 1);
  const Bytes tooShort = buildTelegram({}); // 21 bytes
  for (const Bytes& f : {badData, badStop, badLength, tooShort})
    EXPECT_FALSE(isValidLongTelegram(f));
}

TEST(Frames, HexTextParsesBlankSeparatedBytes) {
  EXPECT_EQ(parseHexBytes("68 1f\n\t16\r\n").bytes, (Bytes{0x68, 0x1F, 0x16}));
  EXPECT_EQ(parseHexBytes("68 1G").error, "line 1: \"1G\" is not a hexadecimal byte");
  EXPECT_EQ(parseHexBytes("68\n681F").error, "line 2: \"681F\" is not a hexadecimal byte");
  EXPECT_EQ(toHex(Bytes{0x0A, 0xFF}), "0A FF");
}

TEST(Frames, StreamIsCutIntoFramesAndReportedPieces) {
  const Bytes a = buildTelegram({0x01, 0x13, 0x05});
  Bytes stream = a;
  stream.push_back(0xE5);
  Bytes broken = a;
  broken[20] ^= 0x01;
  stream.insert(stream.end(), broken.begin(), broken.end());
  stream.insert(stream.end(), a.begin(), a.end() - 3);
  const auto pieces = splitFrames(stream);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_TRUE(pieces[0].isFrame);
  EXPECT_EQ(pieces[1].error, "acknowledge 0xE5, not a telegram");
  EXPECT_EQ(pieces[2].error, "checksum error");
  EXPECT_EQ(pieces[3].error.rfind("truncated frame", 0), 0u);
  EXPECT_EQ(pieces[3].offset, a.size() + 1 + a.size());
}

TEST(MeterFile, ReadsMetersAndWritesTheirAddressesIntoTelegrams) {
  const Bytes t = buildTelegram({0x01, 0x13, 0x05}, 1, 0x11111111);
  const std::string file = "# segment\nmeter 12 87654321\ntelegram " + toHex(t) + "  # first\n";
  const MeterFileParse parsed = parseMeterFile(file);
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  ASSERT_EQ(parsed.meters.size(), 1u);
  const Bytes& got = parsed.meters[0].telegrams[0];
  EXPECT_EQ(got[5], 12);
  EXPECT_EQ((Bytes(got.begin() + 7, got.begin() + 11)), (Bytes{0x21, 0x43, 0x65, 0x87}));
  EXPECT_TRUE(isValidLongTelegram(got));
}

TEST(MeterFile, RefusesMalformedLines) {
  const std::pair<const char*, const char*> cases[] = {
      {"meter 251 12345678\ntelegram E5\n", "line 1: the primary address must be 0 to 250"},
      {"telegram E5\n", "line 1: a telegram before the first meter"},
      {"meter 1 1234567\n", "line 1: the secondary address must be eight decimal digits"},
      {"meter 1 12345678\ntelegram 68 XX\n", "line 2: \"XX\" is not a hexadecimal byte"},
      {"meter 1 12345678\n", "meter 1 has no telegram"},
      {"meters 1 12345678\n", "line 1: expected \"meter\" or \"telegram\""}};
  for (const auto& [text, error] : cases)
    EXPECT_EQ(parseMeterFile(text).error, error);
}

TEST(BusEmulator, AnswersOnlyInAnalyzerModeAndGarblesCollisions) {
  std::vector<EmulatedMeter> meters(2);
  meters[0].primary = 1;
  meters[0].secondary = 0x12345670;
  meters[0].telegrams = {buildTelegram({0x01, 0x13, 0x05})};
  meters[1].primary = 2;
  meters[1].secondary = 0x12345671;
  meters[1].telegrams = {buildTelegram({0x01, 0x13, 0x06})};
  BusEmulator bus(meters);
  EXPECT_FALSE(bus.handle(reqUd2(1, 0x7B)));
  EXPECT_EQ(bus.handle(textCommand(kEnableAnalyzerCommand)), textCommand(kEnableAnalyzerAnswer));
  EXPECT_FALSE(bus.handle(textCommand("Brevon_S_M:")));
  EXPECT_EQ(bus.handle(setLineCommand(9600, Parity::Odd)), textCommand(kSetLineAnswer));
  EXPECT_EQ(bus.baudRate(), 9600u);
  EXPECT_EQ(bus.parityByte(), 1);
  EXPECT_EQ(bus.handle(reqUd2(3, 0x7B)), textCommand(kNoSlaveAnswer));
  const auto answer = bus.handle(reqUd2(2, 0x7B));
  ASSERT_TRUE(answer);
  EXPECT_TRUE(isValidLongTelegram(*answer));
  EXPECT_EQ((*answer)[5], 2);

  const auto both = bus.handle(secondarySelection({1, 2, 3, 4, 5, 6, 7, -1}, FixedCField::None));
  ASSERT_TRUE(both);
  EXPECT_FALSE(isAck(*both));
  EXPECT_FALSE(isNoSlave(*both));
  EXPECT_EQ(bus.handle(secondarySelection({1, 2, 3, 4, 5, 6, 7, 1}, FixedCField::None)),
            Bytes{kAck});
  const auto selected = bus.handle(reqUd2(kSelectedAddress, 0x7B));
  ASSERT_TRUE(selected);
  EXPECT_EQ((*selected)[5], 2);
  EXPECT_EQ(bus.handle(textCommand(kDisableAnalyzerCommand)), textCommand(kDisableAnalyzerAnswer));
  EXPECT_FALSE(bus.analyzerEnabled());
}

TEST(AnswerAssembler, ClosesAnAnswerAfterThePauseAndJoinsBytesThatRunOn) {
  AnswerAssembler a(50);
  a.feed(Bytes{0xE5}, 0);
  EXPECT_FALSE(a.poll(49));
  EXPECT_EQ(a.poll(50), Bytes{0xE5});
  EXPECT_FALSE(a.poll(100));

  a.feed(Bytes{0xE5}, 200);
  a.feed(Bytes{0xE5}, 210);
  EXPECT_EQ(a.dueAt(), 260);
  EXPECT_EQ(a.poll(260), (Bytes{0xE5, 0xE5}));

  const Bytes t = buildTelegram({0x01, 0x13, 0x05});
  a.feed(std::span(t).first(10), 300);
  a.feed(std::span(t).subspan(10), 330);
  EXPECT_FALSE(a.poll(340));
  EXPECT_EQ(a.poll(380), t);

  EXPECT_EQ(AnswerAssembler::gapForBaud(2400), 33);
  EXPECT_EQ(AnswerAssembler::gapForBaud(300), 130);
}

} // namespace
} // namespace tess::mbus

namespace tess::mbus {
namespace {

TEST(MeterFile, ExampleSegmentOfGatewaySimIsValid) {
  const std::string text =
      tess::test::readText(std::filesystem::path(TESS_TEST_DATA) / ".." / ".." / "tools" /
                           "gateway-sim" / "example-meters.txt");
  const MeterFileParse parsed = parseMeterFile(text);
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  ASSERT_EQ(parsed.meters.size(), 2u);
  for (const EmulatedMeter& m : parsed.meters)
    for (const Bytes& t : m.telegrams) {
      const DecodedTelegram d = decodeTelegram(t);
      ASSERT_TRUE(d.valid);
      for (const TVariable_MBus& v : d.records)
        if (v.dif != 0x1F) {
          EXPECT_FALSE(v.errata) << v.Description;
        }
    }
}

} // namespace
} // namespace tess::mbus
