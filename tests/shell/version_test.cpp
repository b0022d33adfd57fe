#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/io/version_check.h"
#include "shell/loopback_http.h"
#include "shell/version_info.h"

namespace tess {
namespace {

TEST(ConvVersion, ReadsTheDigitsAroundThePoint) {
  const struct {
    const char* text;
    int expected;
  } cases[] = {
      {"VER. 1.116", 1116},     {"1.115", 1115},        {"ver. 1.200", 1200},
      {"VER.   1.116  ", 1116}, {"VER. 1.116 x", 1116}, {"2.0001", 2000},
      {"VER. 1.2", -1},         {"VER.", -1},           {"", -1},
      {"VER. a.bcd", -1},       {"VERSION1.116", -1},   {"VER. -.123", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(convVersion(c.text), c.expected) << c.text;
}

TEST(IsNewerVersion, ComparesTheAnswerWithTheOwnVersion) {
  const struct {
    const char* own;
    const char* answer;
    bool newer;
  } cases[] = {
      {"1.115", "ver. 1.200", true},
      {"1.115", "VER. 1.115", false},
      {"1.115", "1.116", true},
      {"1.115", "VER. 1.114", false},
      {"1.115", "VER. 0.000", false},
      {"1.115", "  ver. 0.000\r\n", false},
      {"1.115", "", false},
      {"1.115", "<html>error</html>", false},
      {"1.115", "\r\nVER. 1.116\r\n", true},
      {"bad", "VER. 9.999", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isNewerVersion(c.own, c.answer), c.newer) << c.answer;
}

TEST(VersionIdentity, OemEditionsAskAboutVariantZero) {
  EXPECT_EQ(versionIdentity(0).softwareCode, "SWX00");
  EXPECT_EQ(versionIdentity(0).version, "1.115");
  EXPECT_EQ(versionIdentity(4).softwareCode, "SWX04");
  EXPECT_EQ(versionIdentity(1018).softwareCode, "SWX00");
  EXPECT_EQ(versionIdentity(2004).version, "1.115");
  EXPECT_EQ(versionIdentity(99).softwareCode, "SWX00");
  EXPECT_EQ(downloadAnchorCode(7), "HDX07");
  EXPECT_EQ(downloadAnchorCode(2004), "HDX00");
}

TEST(VersionRequestUrl, KeepsSchemeHostAndPortOfTheService) {
  EXPECT_EQ(versionRequestUrl(QUrl("https://vendor.example/ignored?a=1"), "SWX00").toString(),
            "https://vendor.example/home/download/GetversionSW.asp?nomesw=SWX00");
  EXPECT_EQ(versionRequestUrl(QUrl("http://127.0.0.1:8080"), "SWX12").toString(),
            "http://127.0.0.1:8080/home/download/GetversionSW.asp?nomesw=SWX12");
}

struct CheckOutcome {
  bool newer = false;
  QByteArray answer;
  bool reported = false;
};

CheckOutcome runCheck(const QUrl& service, Variant variant, int timeoutMs = 3000) {
  VersionCheck check;
  check.network()->setProxy(QNetworkProxy::NoProxy);
  check.setService(service);
  check.setTimeoutMs(timeoutMs);
  QSignalSpy spy(&check, &VersionCheck::finished);
  check.start(variant);
  CheckOutcome out;
  out.reported = spy.wait(timeoutMs + 3000);
  if (out.reported) {
    out.newer = spy.at(0).at(0).toBool();
    out.answer = spy.at(0).at(1).toByteArray();
  }
  QTest::qWait(50);
  EXPECT_LE(spy.count(), 1);
  return out;
}

TEST(VersionCheck, AnswersOfALoopbackServiceDecideTheResult) {
  using test::LoopbackHttp;
  const struct {
    const char* name;
    QByteArray reply;
    bool newer;
  } cases[] = {
      {"newer", LoopbackHttp::answer(200, "VER. 1.116"), true},
      {"unknown", LoopbackHttp::answer(200, "VER. 0.000"), false},
      {"same", LoopbackHttp::answer(200, "VER. 1.115\r\n"), false},
      {"garbage", LoopbackHttp::answer(200, "\x01\xff garbage"), false},
      {"error status", LoopbackHttp::answer(500, "VER. 9.999"), false},
      {"not found", LoopbackHttp::answer(404, "VER. 9.999"), false},
      {"not http", "VER. 9.999", false},
  };
  for (const auto& c : cases) {
    LoopbackHttp server(c.reply);
    const CheckOutcome out = runCheck(server.url(), 0, 1000);
    EXPECT_TRUE(out.reported) << c.name;
    EXPECT_EQ(out.newer, c.newer) << c.name;
  }
}

TEST(VersionCheck, SendsTheServiceRequestWithoutCookies) {
  test::LoopbackHttp server(test::LoopbackHttp::answer(200, "VER. 1.116"));
  const CheckOutcome out = runCheck(server.url(), 1018);
  ASSERT_TRUE(out.reported);
  EXPECT_TRUE(out.newer);
  const QByteArray& request = server.request();
  EXPECT_TRUE(request.startsWith("GET /home/download/GetversionSW.asp?nomesw=SWX00 HTTP/1."))
      << request.constData();
  EXPECT_TRUE(request.contains(
      "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"))
      << request.constData();
  EXPECT_FALSE(request.toLower().contains("\r\ncookie:"));
}

TEST(VersionCheck, SilentServiceTimesOutAsNoNewerVersion) {
  test::LoopbackHttp server{QByteArray()};
  QElapsedTimer clock;
  clock.start();
  const CheckOutcome out = runCheck(server.url(), 0, 300);
  EXPECT_TRUE(out.reported);
  EXPECT_FALSE(out.newer);
  EXPECT_LT(clock.elapsed(), 2500);
}

TEST(VersionCheck, RefusedConnectionCountsAsNoNewerVersion) {
  QUrl url;
  {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort()));
  }
  const CheckOutcome out = runCheck(url, 0);
  EXPECT_TRUE(out.reported);
  EXPECT_FALSE(out.newer);
}

TEST(VersionCheck, LongAnswerIsCutAtTheLimit) {
  test::LoopbackHttp server(
      test::LoopbackHttp::answer(200, "VER. 1.116 " + QByteArray(100000, 'x')));
  const CheckOutcome out = runCheck(server.url(), 0);
  ASSERT_TRUE(out.reported);
  EXPECT_EQ(out.answer.size(), VersionCheck::kMaxAnswerBytes);
  EXPECT_TRUE(out.newer);
}

TEST(VersionCheck, UnusableServiceReportsNoNewerVersionWithoutNetwork) {
  for (const char* service : {"", "ftp://vendor.example", "not a url"}) {
    const CheckOutcome out = runCheck(QUrl(service), 0);
    EXPECT_TRUE(out.reported) << service;
    EXPECT_FALSE(out.newer) << service;
  }
}

TEST(VersionCheck, CancelledCheckNeverReports) {
  test::LoopbackHttp server(test::LoopbackHttp::answer(200, "VER. 1.116"));
  VersionCheck check;
  check.network()->setProxy(QNetworkProxy::NoProxy);
  check.setService(server.url());
  QSignalSpy spy(&check, &VersionCheck::finished);
  check.start(0);
  EXPECT_TRUE(check.isRunning());
  check.cancel();
  EXPECT_FALSE(check.isRunning());
  EXPECT_FALSE(spy.wait(300));
}

} // namespace
} // namespace tess
