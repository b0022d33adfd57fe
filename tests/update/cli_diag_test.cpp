// tesselator-cli diag against the stand-in gateway on loopback.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QProcess>
#include <QUdpSocket>

#include "support/test_support.h"
#include "update/io/diag_sim_server.h"

namespace tess::diag {
namespace {

// Checks the diag command by running the real tesselator-cli process against a UDP device
// simulated inside the test process. The fixture opens the simulator on a free loopback port, and
// run() starts the child, pumps Qt events so the simulator can answer, then hands back exit code
// and output. Tests set up the simulated device beforehand, and compare printed text or device
// state afterwards. A second, scripted device replaces the simulator where replies must be
// malformed or never change. Exit code 0 means success, 1 a refused value or failed exchange, and
// 2 a command line that cannot be parsed.
bool startsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

class CliDiag : public testing::Test {
protected:
  // Port 0 lets the system pick a free port, which run() reads back from sim.port(). The fatal
  // assertion keeps the test body from running without a listening simulator.
  void SetUp() override { ASSERT_TRUE(sim.listen(QHostAddress::LocalHost, 0)); }

  // Runs the command line while this process keeps answering as the gateway.
  test::CliRun run(std::vector<std::string> args, quint16 port = 0) {
    // The connection options come first and the caller's arguments last, so args may start with
    // the command word or with further options. A port of 0 selects the simulator; a
    // ScriptedDevice passes its own.
    QStringList list{QStringLiteral("--home"),
                     QString::fromStdString(home.path().string()),
                     QStringLiteral("diag"),
                     QStringLiteral("--ip"),
                     QStringLiteral("127.0.0.1"),
                     QStringLiteral("--port"),
                     QString::number(port ? port : sim.port()),
                     QStringLiteral("--local-port"),
                     QStringLiteral("0")};
    for (const auto& a : args)
      list << QString::fromStdString(a);
    QProcess p;
    p.start(QStringLiteral(TESS_CLI_PATH), list);
    test::CliRun r;
    if (!p.waitForStarted(10000)) return r;
    QElapsedTimer t;
    t.start();
    // The simulator's socket lives in this thread and only answers while events are processed. One
    // long blocking wait would leave the child without replies until it timed out, hence the short
    // waits of 5 ms between event rounds.
    while (p.state() != QProcess::NotRunning && t.elapsed() < 30000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      p.waitForFinished(5);
    }
    // A crashed child becomes -1, which cannot be mistaken for the 0, 1 or 2 the tests expect.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
  }

  test::TempDir home;
  // The list gives the slave of the first polls: polls 1 and 3 belong to slave 1 and poll 2 to
  // slave 2. The slave test below depends on this layout.
  DiagSimServer sim{{1, 2, 1}};
};

TEST_F(CliDiag, StatusPrintsEveryPollAndItsState) {
  sim.device().setDisabled(2, true);
  const auto r = run({"status"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(startsWith(r.out, "1\tEnable\n2\tDisable\n3\tEnable\n")) << r.out.substr(0, 40);
  // The leading newline ties the match to a whole line, so the table must reach poll 1024.
  EXPECT_NE(r.out.find("\n1024\tEnable\n"), std::string::npos);
  const auto json = run({"status", "--json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  EXPECT_TRUE(startsWith(json.out, "{\"polls\": [{\"poll\": 1, \"state\": \"Enable\"}, "
                                   "{\"poll\": 2, \"state\": \"Disable\"}, "));
  const std::string last = ", {\"poll\": 1024, \"state\": \"Enable\"}]}\n";
  // Without this check a short output would make the unsigned subtraction below wrap, and substr
  // would throw instead of reporting a failure.
  ASSERT_GT(json.out.size(), last.size());
  EXPECT_EQ(json.out.substr(json.out.size() - last.size()), last);
}

TEST_F(CliDiag, ErrorsPrintTheCounters) {
  // 12345 is 0x3039, two different bytes, so a counter read in the wrong byte order would print
  // another number.
  sim.device().setErrors(3, 12345);
  const auto r = run({"errors", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("{\"poll\": 3, \"errors\": 12345}"), std::string::npos) << r.out;
  const auto text = run({"errors"});
  EXPECT_TRUE(startsWith(text.out, "1\t0\n2\t0\n3\t12345\n4\t0\n")) << text.out.substr(0, 40);
}

TEST_F(CliDiag, WritesAreAppliedAndReadBack) {
  auto r = run({"transparent", "on"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Transparent Mode Enable\n");
  EXPECT_TRUE(sim.device().transparent());
  r = run({"transparent", "--json"});
  EXPECT_EQ(r.out, "{\"transparent\": true, \"text\": \"Transparent Mode Enable\"}\n");

  // Switching off slave 1 disables polls 1 and 3 together, while poll 2 of slave 2 stays enabled.
  r = run({"slave", "1", "off"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(startsWith(r.out, "1\tDisable\n2\tEnable\n3\tDisable\n4\tEnable\n"))
      << r.out.substr(0, 40);

  // The command counts polls from 0 and the device model from 1, so argument 1 disables poll 2,
  // which the slave step had left enabled.
  r = run({"poll", "1", "off"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(sim.device().disabled(2));

  // The file replaces the whole table. Polls 1, 2 and 3 are still disabled from the steps above
  // and must come back enabled because the file does not list them.
  const auto file = home.path() / "polls.txt";
  test::writeText(file, "# only poll 5 off\n5 off\n");
  r = run({"write-status", file.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (int poll = 1; poll <= 1024; ++poll)
    ASSERT_EQ(sim.device().disabled(poll), poll == 5) << poll;
}

TEST_F(CliDiag, RefusesBadInputBeforeSending) {
  int exchanged = 0;
  // The slot runs inside run()'s event loop and counts into a local variable, so the simulator
  // must not process events once this test body has ended.
  QObject::connect(&sim, &DiagSimServer::exchanged, [&] { ++exchanged; });
  auto r = run({"slave", "248", "on"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Error !! Command B5 - Slave ID must be between 1 and 247\n");
  r = run({"poll", "256", "off"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Error !! Command B6 - Number Poll must be between 0 and 255\n");
  const auto file = home.path() / "bad.txt";
  test::writeText(file, "1 on\n2 perhaps\n");
  r = run({"write-status", file.string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("line 2: the state must be"), std::string::npos) << r.err;
  EXPECT_EQ(exchanged, 0);

  EXPECT_EQ(run({"status", "extra"}).exitCode, 2);
  EXPECT_EQ(run({"slave", "1", "maybe"}).exitCode, 2);
  EXPECT_EQ(run({"reboot"}).exitCode, 2);
  EXPECT_EQ(run({"status", "--timeout", "x"}).exitCode, 2);
  // run() would insert its own valid --ip, so this call builds its command line itself. The
  // address is refused before an exchange, so no simulator has to be pumped.
  const auto badIp =
      test::runCli({"--home", home.path().string(), "diag", "--ip", "1.2.3", "status"});
  EXPECT_EQ(badIp.exitCode, 1);
  EXPECT_NE(badIp.err.find("is not an IP address"), std::string::npos);
}

TEST_F(CliDiag, NoReplyExitsWithOne) {
  sim.setMode(DiagSimServer::Mode::Silent);
  const auto r = run({"status", "--timeout", "0.3"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "error: no reply from 127.0.0.1:" + std::to_string(sim.port()) + " to B0\n");
  sim.setMode(DiagSimServer::Mode::Garbage);
  EXPECT_EQ(run({"transparent", "--timeout", "0.3"}).exitCode, 1);
}

// A device that answers every read with a fixed datagram and ignores everything else: stuck in
// one transparent mode, or answering with replies that are malformed.
class ScriptedDevice {
public:
  explicit ScriptedDevice(QByteArray answer) : m_answer(std::move(answer)) {
    m_socket.bind(QHostAddress::LocalHost, 0);
    QObject::connect(&m_socket, &QUdpSocket::readyRead, [this] {
      // Qt does not emit readyRead again for datagrams left unread, so the handler drains the
      // queue.
      while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram d = m_socket.receiveDatagram();
        const QByteArray request = d.data();
        // An empty datagram maps to 0, which matches no read code, instead of indexing past the
        // end. The cast matters where char is signed: byte B0 would be -80 and never equal the
        // constant.
        const auto code = static_cast<std::uint8_t>(request.isEmpty() ? 0 : request[0]);
        if (code == kReadStatus || code == kReadErrors || code == kReadTransparent)
          m_socket.writeDatagram(m_answer, d.senderAddress(), static_cast<quint16>(d.senderPort()));
      }
    });
  }
  quint16 port() const { return m_socket.localPort(); }

private:
  QByteArray m_answer;
  QUdpSocket m_socket;
};

TEST_F(CliDiag, MalformedRepliesAndAStuckTransparentModeFail) {
  const std::string one = "1 datagram that is not a reply to ";
  // Explicit lengths keep the zero byte in the first answer. 1024 polls fill 128 bytes at one bit
  // each and 4096 at four bytes each, so the B0 answer is one byte too long and the B2 answer one
  // counter too long. The B4 answer lacks its state byte.
  const struct {
    QByteArray answer;
    std::vector<std::string> args;
    std::string out, err;
  } cases[] = {
      {QByteArray("\xB4\x00", 2),
       {"transparent", "on"},
       "Transparent Mode Disable\n",
       "error: the device still reports Transparent Mode Disable\n"},
      {QByteArray("\xB4\x01", 2),
       {"transparent", "off"},
       "Transparent Mode Enable\n",
       "error: the device still reports Transparent Mode Enable\n"},
      {QByteArray("\xB4\x01", 2), {"transparent", "on"}, "Transparent Mode Enable\n", ""},
      {QByteArray(1 + 129, '\xB0'), {"status"}, "", one + "B0"},
      {QByteArray(1 + 4 * 1025, '\xB2'), {"errors"}, "", one + "B2"},
      {QByteArray("\xB4", 1), {"transparent"}, "", one + "B4"},
  };
  for (const auto& c : cases) {
    ScriptedDevice device(c.answer);
    std::vector<std::string> args = {"--timeout", "0.5"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = run(args, device.port());
    const std::string what = c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(r.exitCode, c.err.empty() ? 0 : 1) << what << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << what;
    // The table holds only the start of these messages because the port is known only at run time.
    // The "1 datagram" in the prefix also requires that the read was sent once, as each read draws
    // one answer.
    if (c.err.rfind(one, 0) == 0)
      EXPECT_EQ(r.err, "error: " + c.err + " arrived, and no reply from 127.0.0.1:" +
                           std::to_string(device.port()) + "\n")
          << what;
    else
      EXPECT_EQ(r.err, c.err) << what;
  }
}

} // namespace
} // namespace tess::diag
