// The diagnostics requests and replies, byte by byte, and the texts of the dialog.
#include <gtest/gtest.h>

#include <cstdint>

#include "support/test_support.h"
#include "update/diag_codec.h"

namespace tess::diag {
namespace {

Bytes bytes(std::initializer_list<int> list) {
  Bytes b;
  for (int v : list)
    b.push_back(static_cast<std::uint8_t>(v));
  return b;
}

TEST(DiagRequests, AreBuiltByteByByte) {
  const struct {
    Bytes request, expected;
  } cases[] = {
      {readStatusRequest(), bytes({0xB0})},
      {readErrorsRequest(), bytes({0xB2})},
      {readTransparentRequest(), bytes({0xB4})},
      {writeTransparentRequest(true), bytes({0xB3, 0x01})},
      {writeTransparentRequest(false), bytes({0xB3, 0x00})},
      {slavePollsRequest(1, true), bytes({0xB5, 0x01, 0x00})},
      {slavePollsRequest(247, false), bytes({0xB5, 0xF7, 0x01})},
      {onePollRequest(0, false), bytes({0xB6, 0x00, 0x01})},
      {onePollRequest(255, true), bytes({0xB6, 0xFF, 0x00})},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.request, c.expected);
}

TEST(DiagRequests, WriteStatusWithEveryPollEnabledIsTheCodeAnd129Zeros) {
  Bytes expected(130, 0);
  expected[0] = 0xB1;
  EXPECT_EQ(writeStatusRequest(std::vector<bool>(1024, false)), expected);
  EXPECT_EQ(writeStatusRequest({}), expected);
}

TEST(DiagRequests, WriteStatusSetsTheBitOfEachDisabledPoll) {
  std::vector<bool> disabled(1024, false);
  disabled[0] = true;    // poll 1: byte 1 bit 0
  disabled[9] = true;    // poll 10: byte 2 bit 1
  disabled[15] = true;   // poll 16: byte 2 bit 7
  disabled[1023] = true; // poll 1024: byte 128 bit 7
  const Bytes b = writeStatusRequest(disabled);
  ASSERT_EQ(b.size(), 130u);
  EXPECT_EQ(b[1], 0x01);
  EXPECT_EQ(b[2], 0x82);
  EXPECT_EQ(b[128], 0x80);
  EXPECT_EQ(b[129], 0x00);
  int setBits = 0;
  for (std::size_t i = 1; i < b.size(); ++i)
    setBits += __builtin_popcount(b[i]);
  EXPECT_EQ(setBits, 4);
}

TEST(DiagReplies, StatusBitsMarkPollsFromBitZeroOfByteOne) {
  const Bytes reply = bytes({0xB0, 0x01, 0x80});
  const Reply r = parseReply(reply, ReplyKind::Status);
  const auto* s = std::get_if<StatusReply>(&r);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->disabled.size(), 16u); // polls 17 and up are not touched
  EXPECT_TRUE(s->disabled[0]);
  for (int poll = 2; poll <= 15; ++poll)
    EXPECT_FALSE(s->disabled[poll - 1]) << poll;
  EXPECT_TRUE(s->disabled[15]);
}

// The device has 1024 polls: 128 status bytes, 1024 counters. A reply that carries more is
// malformed and changes nothing; up to the bound it is taken (a partial counter ignored).
TEST(DiagReplies, MoreStatusBytesOrCountersThanTheDeviceHasAreMalformed) {
  auto reply = [](std::uint8_t code, std::size_t body) {
    Bytes b(1 + body, 0x01);
    b[0] = code;
    return b;
  };
  const std::size_t counterBytes = 4 * static_cast<std::size_t>(kPollCount);
  const struct {
    Bytes reply;
    ReplyKind expected;
    std::size_t taken; // polls or counters; SIZE_MAX: ignored
  } cases[] = {
      {reply(0xB0, kStatusBytes), ReplyKind::Status, kPollCount},
      {reply(0xB0, kStatusBytes + 1), ReplyKind::Status, SIZE_MAX},
      {reply(0xB0, 1500), ReplyKind::Status, SIZE_MAX},
      {reply(0xB2, counterBytes), ReplyKind::Errors, kPollCount},
      {reply(0xB2, counterBytes + 3), ReplyKind::Errors, kPollCount},
      {reply(0xB2, counterBytes + 4), ReplyKind::Errors, SIZE_MAX},
      {reply(0xB2, 65000), ReplyKind::Errors, SIZE_MAX},
      {reply(0xB4, 0), ReplyKind::Transparent, SIZE_MAX},
  };
  for (const auto& c : cases) {
    const Reply r = parseReply(c.reply, c.expected);
    const std::string what =
        std::to_string(c.reply[0]) + " with " + std::to_string(c.reply.size() - 1) + " bytes";
    if (c.taken == SIZE_MAX) {
      EXPECT_TRUE(std::holds_alternative<std::monostate>(r)) << what;
    } else if (const auto* s = std::get_if<StatusReply>(&r)) {
      EXPECT_EQ(s->disabled.size(), c.taken) << what;
    } else if (const auto* e = std::get_if<ErrorsReply>(&r)) {
      EXPECT_EQ(e->counters.size(), c.taken) << what;
    } else {
      ADD_FAILURE() << what << " was not taken";
    }
  }
}

TEST(DiagReplies, NoReplySaysWhatArrivedInstead) {
  EXPECT_EQ(noReplyText(0xB0, 0, "10.0.0.7:5000"), "no reply from 10.0.0.7:5000 to B0");
  EXPECT_EQ(noReplyText(0xB2, 1, "10.0.0.7:5000"),
            "1 datagram that is not a reply to B2 arrived, and no reply from 10.0.0.7:5000");
  EXPECT_EQ(noReplyText(0xB4, 3, "10.0.0.7:5000"),
            "3 datagrams that are not a reply to B4 arrived, and no reply from 10.0.0.7:5000");
}

TEST(DiagReplies, ErrorCountersAreLittleEndianAndAPartialLastOneIsIgnored) {
  const Reply six =
      parseReply(bytes({0xB2, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06}), ReplyKind::Errors);
  ASSERT_TRUE(std::holds_alternative<ErrorsReply>(six));
  EXPECT_EQ(std::get<ErrorsReply>(six).counters, std::vector<std::uint32_t>{0x04030201u});

  const Reply two =
      parseReply(bytes({0xB2, 0xFF, 0xFF, 0xFF, 0xFF, 0x0A, 0, 0, 0}), ReplyKind::Errors);
  EXPECT_EQ(std::get<ErrorsReply>(two).counters, (std::vector<std::uint32_t>{4294967295u, 10u}));

  const Reply none = parseReply(bytes({0xB2, 0x01}), ReplyKind::Errors);
  ASSERT_TRUE(std::holds_alternative<ErrorsReply>(none));
  EXPECT_TRUE(std::get<ErrorsReply>(none).counters.empty());
}

TEST(DiagReplies, TransparentModeNeedsTwoBytesAndOnlyOneMeansEnabled) {
  const struct {
    Bytes reply;
    bool shown, enabled;
  } cases[] = {
      {bytes({0xB4, 0x00}), true, false}, {bytes({0xB4, 0x01}), true, true},
      {bytes({0xB4, 0x02}), true, false}, {bytes({0xB4, 0x01, 0x55}), true, true},
      {bytes({0xB4}), false, false},
  };
  for (const auto& c : cases) {
    const Reply r = parseReply(c.reply, ReplyKind::Transparent);
    ASSERT_EQ(std::holds_alternative<TransparentReply>(r), c.shown) << c.reply.size();
    if (c.shown) {
      EXPECT_EQ(std::get<TransparentReply>(r).enabled, c.enabled);
    }
  }
}

TEST(DiagReplies, AreIgnoredUnlessTheExpectedKindAndTheCodeMatch) {
  const struct {
    Bytes reply;
    ReplyKind expected;
  } cases[] = {
      {bytes({}), ReplyKind::Status},
      {bytes({0xB0, 0x01}), ReplyKind::None},
      {bytes({0xB0, 0x01}), ReplyKind::Errors},
      {bytes({0xB2, 1, 0, 0, 0}), ReplyKind::Status},
      {bytes({0xB4, 0x01}), ReplyKind::SlavePolls},
      {bytes({0xB5, 0x01}), ReplyKind::SlavePolls},
      {bytes({0xB6, 0x01}), ReplyKind::OnePoll},
      {bytes({0xB1, 0x01}), ReplyKind::Status},
      {bytes({0x00, 0x01}), ReplyKind::Status},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(std::holds_alternative<std::monostate>(parseReply(c.reply, c.expected)));
}

TEST(DiagReplies, ReadsAndSingleCommandsSetTheExpectedKindWritesKeepIt) {
  const struct {
    std::uint8_t command;
    ReplyKind before, after;
  } cases[] = {
      {0xB0, ReplyKind::None, ReplyKind::Status},
      {0xB2, ReplyKind::Status, ReplyKind::Errors},
      {0xB4, ReplyKind::Errors, ReplyKind::Transparent},
      {0xB5, ReplyKind::Status, ReplyKind::SlavePolls},
      {0xB6, ReplyKind::Status, ReplyKind::OnePoll},
      {0xB1, ReplyKind::Status, ReplyKind::Status},
      {0xB3, ReplyKind::Transparent, ReplyKind::Transparent},
      {0xB1, ReplyKind::None, ReplyKind::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(expectedAfter(c.command, c.before), c.after);
}

TEST(DiagChecks, SlaveIdAndPollNumberRanges) {
  const LanguageTable lang;
  const std::string b5 = "Error !! Command B5 - Slave ID must be between 1 and 247";
  const std::string b6 = "Error !! Command B6 - Number Poll must be between 0 and 255";
  const struct {
    bool slave;
    const char* text;
    int value;
    std::string error;
  } cases[] = {
      {true, "1", 1, ""},      {true, "247", 247, ""}, {true, "0x10", 16, ""}, {true, "248", 0, b5},
      {true, "0", 0, b5},      {true, "", 0, b5},      {true, "1a", 0, b5},    {false, "0", 0, ""},
      {false, "255", 255, ""}, {false, "256", 0, b6},  {false, "-1", 0, b6},   {false, "x", 0, b6},
  };
  for (const auto& c : cases) {
    const CheckedNumber n = c.slave ? checkB5(lang, c.text) : checkB6(lang, c.text);
    EXPECT_EQ(n.error, c.error) << c.text;
    if (c.error.empty()) {
      EXPECT_EQ(n.value, c.value) << c.text;
    }
  }
}

TEST(DiagDescriptions, ListReadThenWriteEntriesAsTheDeviceCountsThem) {
  const std::string xml =
      "<EtherNetIP_to_Modbus><!--SW_VERSION = 1.817-->"
      "<Modbus_Read>"
      "<row Enable=\"Y\" Slave_ID=\"1\" Type=\"Holding Register\" Address=\"100\" NPoint=\"2\" "
      "PollTime=\"100\" MaxError=\"0\" Position=\"0\" Bit=\"0\" Swap=\"N\" Swap_Word=\"N\" "
      "Mnemonic=\"Temp\"/>"
      "<row Enable=\"N\" Slave_ID=\"2\" Type=\"Coil Status\" Address=\"5\" NPoint=\"8\" "
      "Mnemonic=\"off\"/>"
      "<row Slave_ID=\"4\" Type=\"Input Register\" Address=\"9\" NPoint=\"1\" Mnemonic=\"\"/>"
      "</Modbus_Read>"
      "<Modbus_Write>"
      "<row Enable=\"Y\" Slave_ID=\"3\" Type=\"Coil Status\" Address=\"7\" NPoint=\"1\" "
      "Mnemonic=\"Valve\"/>"
      "</Modbus_Write></EtherNetIP_to_Modbus>";
  test::TempDir dir;
  test::writeText(dir.path() / "ModbusM_SetAccess.xml", xml);
  const ModbusPollList doc = readModbusPolls(dir.path() / "ModbusM_SetAccess.xml");
  ASSERT_EQ(doc.error, "");
  const LanguageTable lang;
  const std::vector<std::string> expected = {
      "Read; Slave ID = 1; Type = Holding Register; Address = 100; NPoint = 2; Mnemonic = Temp; ",
      "Read; Slave ID = 4; Type = Input Register; Address = 9; NPoint = 1; Mnemonic = ; ",
      "Write; Slave ID = 3; Type = Coil Status; Address = 7; NPoint = 1; Mnemonic = Valve; ",
  };
  EXPECT_EQ(pollDescriptions(lang, doc), expected);
  EXPECT_EQ(pollSlaveIds(doc), (std::vector<int>{1, 4, 3}));
}

TEST(DiagDescriptions, UseTheLabelsOfTheLanguageTable) {
  LanguageTable lang;
  lang.set(849, "Lettura");
  lang.set(256, "ID Slave");
  lang.set(266, "Slave W");
  ModbusPollList doc;
  doc.polls.resize(2);
  doc.polls[0].slaveId = "9";
  doc.polls[1].write = true;
  doc.polls[1].slaveId = "8";
  const auto texts = pollDescriptions(lang, doc);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Lettura; ID Slave = 9; Type = ; Address = ; NPoint = ; Mnemonic = ; ");
  EXPECT_EQ(texts[1], "Write; Slave W = 8; Type = ; Address = ; NPoint = ; Mnemonic = ; ");
}

TEST(DiagAddress, ComesFromTheProfinetAddressOfParGen) {
  EXPECT_EQ(defaultDeviceAddress(ParGenFile{}), "192.168.0.5");
  EXPECT_EQ(defaultDeviceAddress(parseParGen("<Par_Gen><PROFINET_IP1>10</PROFINET_IP1>"
                                             "<PROFINET_IP4>7</PROFINET_IP4></Par_Gen>")),
            "10.168.0.7");
}

TEST(DiagAddress, IsFourNumbersUpTo255) {
  const struct {
    const char* text;
    bool ok;
  } cases[] = {
      {"127.0.0.1", true},   {" 10.0.0.255 ", true}, {"192.168.1", false}, {"192.168.1.256", false},
      {"1.2.3.4.5", false},  {"a.b.c.d", false},     {"", false},          {"1..2.3", false},
      {"0001.2.3.4", false}, {"1.2.3.-4", false}};
  for (const auto& c : cases)
    EXPECT_EQ(parseIpv4(c.text).has_value(), c.ok) << c.text;
  EXPECT_EQ(*parseIpv4("10.1.2.254"), (std::array<std::uint8_t, 4>{10, 1, 2, 254}));
}

TEST(DiagStatusList, ReadsNumberedStatesAndReportsTheFirstBadLine) {
  const StatusList ok = parseStatusList("# polls\n1\tDisable\n2 Enable\r\n16 off\n\n3 ON\n");
  ASSERT_EQ(ok.error, "");
  EXPECT_TRUE(ok.disabled[0]);
  EXPECT_FALSE(ok.disabled[1]);
  EXPECT_FALSE(ok.disabled[2]);
  EXPECT_TRUE(ok.disabled[15]);
  EXPECT_EQ(writeStatusRequest(ok.disabled)[1], 0x01);
  EXPECT_EQ(writeStatusRequest(ok.disabled)[2], 0x80);

  EXPECT_EQ(parseStatusList("1 on\n1025 off\n").error,
            "line 2: the poll number must be between 1 and 1024");
  EXPECT_EQ(parseStatusList("7 maybe\n").error,
            "line 1: the state must be on, off, Enable or Disable");
  EXPECT_EQ(parseStatusList("7\n").error, "line 1: the state must be on, off, Enable or Disable");
}

} // namespace
} // namespace tess::diag
