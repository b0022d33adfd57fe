// tesselator-cli mbus decode / mbus scan.
#include <gtest/gtest.h>

#include <QUdpSocket>

#include "mbus/mbus_frames.h"
#include "support/test_support.h"
#include "telegram_builder.h"

namespace tess::mbus {
namespace {

class CliMbus : public ::testing::Test {
protected:
  tess::test::CliRun run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", home.path().string()});
    return tess::test::runCli(args);
  }
  tess::test::TempDir home;
};

TEST_F(CliMbus, DecodePrintsOneJsonObjectPerTelegram) {
  const auto file = home.path() / "frames.txt";
  const Bytes a = test::buildTelegram({0x12, 0x5B, 0x10, 0x00}, 5);
  const Bytes b = test::buildTelegram({0x0C, 0x13, 0x78, 0x56, 0x34, 0x12, 0x1F}, 6);
  tess::test::writeText(file, toHex(a) + "\n" + toHex(b) + "\n");
  const auto r = run({"mbus", "decode", file.string(), "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string first =
      "{\"address\": 5, \"ci\": 114, \"id\": \"12345678\", \"manufacturer\": \"ABB\", "
      "\"manufacturer_code\": 1090, \"version\": 1, \"medium\": 7, \"medium_text\": \"Water\", "
      "\"access_number\": 42, \"status\": 0, \"more_records\": false, \"records\": [{\"dif\": "
      "\"12\", \"vif\": \"5B\", \"data_field\": 2, \"function\": 1, \"storage\": 0, \"tariff\": 0, "
      "\"subunit\": 0, \"raw\": \"1000\", \"value\": \"16\", \"quantity\": \"Flow Temperature "
      "\u00B0C\", \"unit\": \"\", \"data_field_text\": \"16 Bit Integer\", \"function_text\": "
      "\"Maximum value\", \"type_index\": 12, \"vife_index\": 0, \"errata\": false, \"error\": "
      "\"\"}]}\n";
  ASSERT_GE(r.out.size(), first.size());
  EXPECT_EQ(r.out.substr(0, first.size()), first);
  const std::string second = r.out.substr(first.size());
  EXPECT_NE(second.find("\"address\": 6"), std::string::npos);
  EXPECT_NE(second.find("\"more_records\": true"), std::string::npos);
  EXPECT_NE(second.find("\"value\": \"12345.678\""), std::string::npos);
  EXPECT_EQ(second.back(), '\n');
}

TEST_F(CliMbus, DecodeReportsWhatIsNotAFrameAndStillPrintsTheFrames) {
  const auto file = home.path() / "frames.txt";
  Bytes bad = test::buildTelegram({0x01, 0x13, 0x05});
  bad[20] ^= 0x01;
  const Bytes good = test::buildTelegram({0x01, 0x13, 0x05});
  tess::test::writeText(file, toHex(bad) + "\n" + toHex(good) + " E5\n");
  const auto r = run({"mbus", "decode", file.string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("byte 0 (24 bytes): checksum error"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("byte 48 (1 byte): acknowledge 0xE5, not a telegram"), std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("Telegram 1:\nPrimary Address = 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Value = 0.005 - Type = Volume m3"), std::string::npos) << r.out;

  tess::test::writeText(file, "68 ZZ\n");
  const auto notHex = run({"mbus", "decode", file.string()});
  EXPECT_EQ(notHex.exitCode, 1);
  EXPECT_NE(notHex.err.find("\"ZZ\" is not a hexadecimal byte"), std::string::npos);
}

TEST_F(CliMbus, UsageErrorsExitWithTwo) {
  EXPECT_EQ(run({"mbus", "decode"}).exitCode, 2);
  EXPECT_EQ(run({"mbus", "scan"}).exitCode, 2);
  EXPECT_EQ(run({"mbus", "scan", "--ip", "127.0.0.1", "--baud", "1234"}).exitCode, 2);
  EXPECT_EQ(run({"mbus", "scan", "--ip", "127.0.0.1", "--primary", "--secondary"}).exitCode, 2);
  EXPECT_EQ(run({"mbus", "frobnicate"}).exitCode, 2);
}

TEST_F(CliMbus, ScanWithoutAnalyzerIsRefusedWithItsMessage) {
  QUdpSocket silent;
  ASSERT_TRUE(silent.bind(QHostAddress::LocalHost, 0));
  const auto r =
      run({"mbus", "scan", "--ip", "127.0.0.1", "--port", std::to_string(silent.localPort())});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err.rfind("Error! Device Analyzer not found", 0), 0u) << r.err;
}

} // namespace
} // namespace tess::mbus
