// tesselator-cli mbus decode / mbus scan.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QUdpSocket>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mbus/io/gateway_sim_server.h"
#include "mbus/mbus_frames.h"
#include "support/test_support.h"
#include "telegram_builder.h"

namespace tess::mbus {
namespace {

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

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
      "{\"valid\": true, \"error\": \"\", \"address\": 5, \"ci\": 114, \"id\": \"12345678\", "
      "\"manufacturer\": \"ABB\", "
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
  // The broken frame is listed as an invalid telegram; the good one follows it.
  EXPECT_NE(r.out.find("Telegram 1:\nInvalid telegram: checksum error\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Telegram 2:\nPrimary Address = 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Value = 0.005 - Type = Volume m3"), std::string::npos) << r.out;

  tess::test::writeText(file, "68 ZZ\n");
  const auto notHex = run({"mbus", "decode", file.string()});
  EXPECT_EQ(notHex.exitCode, 1);
  EXPECT_NE(notHex.err.find("\"ZZ\" is not a hexadecimal byte"), std::string::npos);
}

TEST_F(CliMbus, DecodeMarksEveryTelegramValidOrNotAndExitsOneAfterPrintingAll) {
  const auto file = home.path() / "frames.txt";
  Bytes badSum = test::buildTelegram({0x01, 0x13, 0x05}, 3);
  badSum[badSum.size() - 2] ^= 0x01;
  const std::vector<Bytes> telegrams = {
      test::buildTelegram({0x01, 0x13, 0x05}, 1),
      test::buildFrame(0x51, {0x01, 0x13, 0x05}, 2),
      badSum,
      test::buildTelegram({0x04, 0x6D, 0x9E, 0x0D, 0x0E, 0x33}, 4),
      test::buildFrame(0x70, {0x01}, 5),
  };
  std::string text;
  for (const Bytes& t : telegrams)
    text += toHex(t) + "\n";
  tess::test::writeText(file, text);
  const auto r = run({"mbus", "decode", file.string(), "--json"});
  EXPECT_EQ(r.exitCode, 1);
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = r.out.find('\n', start)) != std::string::npos;
       start = end + 1)
    lines.push_back(r.out.substr(start, end - start));
  ASSERT_EQ(lines.size(), 5u) << r.out;
  const std::string starts[] = {
      "{\"valid\": true, \"error\": \"\", \"address\": 1, \"ci\": 114, \"id\": \"12345678\"",
      "{\"valid\": false, \"error\": \"CI $51 not supported\", \"address\": 2, \"ci\": 81, "
      "\"id\": null, \"manufacturer\": null,",
      "{\"valid\": false, \"error\": \"checksum error\", \"address\": null, \"ci\": null, "
      "\"id\": null,",
      "{\"valid\": false, \"error\": \"record 1: Date and time marked invalid by the meter\", "
      "\"address\": 4, \"ci\": 114, \"id\": \"12345678\"",
      "{\"valid\": true, \"error\": \"\", \"address\": 5, \"ci\": 112, \"id\": null,"};
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].rfind(starts[i], 0), 0u) << lines[i];
  EXPECT_NE(lines[1].find("\"records\": []}"), std::string::npos) << lines[1];
  EXPECT_NE(lines[3].find("\"value\": \"Invalid date and time\""), std::string::npos) << lines[3];
  EXPECT_NE(lines[4].find("\"application_error\": 1, \"application_error_text\": "
                          "\"Unimplemented CI-Field\""),
            std::string::npos)
      << lines[4];

  // Valid telegrams alone: exit 0.
  tess::test::writeText(file, toHex(telegrams[0]) + "\n" + toHex(telegrams[4]) + "\n");
  EXPECT_EQ(run({"mbus", "decode", file.string(), "--json"}).exitCode, 0);
}

TEST_F(CliMbus, DecodeReadsAPipeAndRefusesAFolder) {
  const auto fifo = home.path() / "frames.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string text = toHex(test::buildTelegram({0x01, 0x13, 0x05})) + "\n";
  // The writer gives up when no reader comes, so a refused pipe cannot hang the test.
  std::thread writer([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int fd = -1;
    while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
      fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd < 0) return;
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
  });
  const auto piped = run({"mbus", "decode", fifo.string()});
  writer.join();
  EXPECT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_NE(piped.out.find("Value = 0.005 - Type = Volume m3"), std::string::npos) << piped.out;

  const auto folder = run({"mbus", "decode", home.path().string()});
  EXPECT_EQ(folder.exitCode, 1);
  EXPECT_NE(folder.err.find("(Is a directory)"), std::string::npos) << folder.err;
}

// Standard input as a logger's pipe gives it: the first record is out before the input ends, and
// a log larger than any configuration file (17 MiB) is read to its end.
TEST_F(CliMbus, DecodeStreamsStandardInputOfAnySize) {
  const std::string tel = toHex(test::buildTelegram({0x01, 0x13, 0x05})) + "\n";
  QProcess p;
  p.start(QStringLiteral(TESS_CLI_PATH),
          {QStringLiteral("--home"), QString::fromStdString(home.path().string()),
           QStringLiteral("mbus"), QStringLiteral("decode"), QStringLiteral("-"),
           QStringLiteral("--json")});
  ASSERT_TRUE(p.waitForStarted(10000));
  p.write(tel.data(), static_cast<qint64>(tel.size()));
  QByteArray first;
  for (int i = 0; i < 100 && !first.contains('\n'); ++i)
    if (p.waitForReadyRead(100)) first += p.readAllStandardOutput();
  ASSERT_TRUE(first.startsWith("{\"valid\": true, \"error\": \"\", \"address\": 1,"))
      << first.toStdString();
  std::string blankLines;
  for (int i = 0; i < 1024; ++i)
    blankLines += std::string(63, ' ') + "\n";
  for (int i = 0; i < 17 * 16; ++i) { // 64 KiB each
    p.write(blankLines.data(), static_cast<qint64>(blankLines.size()));
    p.waitForBytesWritten(10000);
  }
  const std::string last = toHex(test::buildTelegram({0x01, 0x13, 0x05}, 9)) + "\n";
  p.write(last.data(), static_cast<qint64>(last.size()));
  p.closeWriteChannel();
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QByteArray rest = p.readAllStandardOutput();
  EXPECT_EQ(rest.count('\n'), 1) << rest.toStdString();
  EXPECT_TRUE(rest.startsWith("{\"valid\": true, \"error\": \"\", \"address\": 9,"))
      << rest.left(200).toStdString();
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

// mbus scan through stand-in gateways that fail: a scan that ran exits 0 (even with no meter);
// one the gateway broke off exits 1 with the reason, after listing what it had found.
TEST_F(CliMbus, ScanExitsOneWhenTheGatewayFailsAndListsWhatWasFound) {
  EmulatedMeter m;
  m.primary = 0;
  m.secondary = 0x12345678;
  m.telegrams = {test::buildTelegram({0x01, 0x13, 0x05})};
  const struct {
    const char* what;
    const char* scanBy;
    AnalyzerFault fault;
    int after; // frames answered well: SND_NKE, selections of digit 0 and 1, REQ_UD2
    int exitCode;
    int meters;
    std::string err;
  } cases[] = {
      {"a working gateway", "--secondary", AnalyzerFault::None, 0, 0, 1, ""},
      {"garbage after a meter", "--secondary", AnalyzerFault::Garbage, 4, 1, 1,
       "error: the gateway answers with data that is not M-Bus\n"},
      {"garbage from the start", "--primary", AnalyzerFault::Garbage, 0, 1, 0,
       "error: the gateway answers with data that is not M-Bus\n"},
      {"silence from the start", "--primary", AnalyzerFault::Silent, 0, 1, 0,
       "error: the gateway is not answering\n"},
  };
  for (const auto& c : cases) {
    GatewaySimServer sim({m});
    sim.setFault(c.fault, c.after);
    ASSERT_TRUE(sim.listen(QHostAddress::LocalHost, 0));
    QProcess p;
    p.start(QStringLiteral(TESS_CLI_PATH),
            {QStringLiteral("--home"), QString::fromStdString(home.path().string()),
             QStringLiteral("mbus"), QStringLiteral("scan"), QStringLiteral("--ip"),
             QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(sim.port()),
             QString::fromLatin1(c.scanBy), QStringLiteral("--baud"), QStringLiteral("38400"),
             QStringLiteral("--pause"), QStringLiteral("0")});
    ASSERT_TRUE(p.waitForStarted(10000));
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 60000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      p.waitForFinished(5);
    }
    const std::string out = p.readAllStandardOutput().toStdString();
    EXPECT_EQ(p.exitCode(), c.exitCode) << c.what;
    // The progress lines (at most one a second) are not the verdict.
    std::string err;
    for (const std::string& line : splitLines(p.readAllStandardError().toStdString()))
      if (line.rfind("Address ", 0) != 0 && line.rfind("Secondary search depth", 0) != 0 &&
          line.rfind("Preparing", 0) != 0)
        err += line + "\n";
    EXPECT_EQ(err, c.err) << c.what;
    EXPECT_NE(out.find("Meters found: " + std::to_string(c.meters) + "\n"), std::string::npos)
        << c.what << ": " << out;
    EXPECT_FALSE(sim.bus().analyzerEnabled()) << c.what << ": the analyzer mode was left";
  }
}

} // namespace
} // namespace tess::mbus
