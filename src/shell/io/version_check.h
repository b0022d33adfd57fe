#pragma once
// Check_Version over HTTP: asks the vendor's version service for the product's newest version and
// reports whether it is above the program's own. Asynchronous, so the window never waits on the
// network; every failure (no network, refused, error status, time-out) counts as no newer version.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include "shell/variant_registry.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace tess {

// The request URL: scheme, host (and port) of `service`, the service path and nomesw=<code>.
QUrl versionRequestUrl(const QUrl& service, const QString& softwareCode);
// The service of this build (scheme and host of the build setting).
QUrl defaultVersionService();

class VersionCheck : public QObject {
  Q_OBJECT
public:
  static constexpr int kDefaultTimeoutMs = 5000;
  static constexpr qint64 kMaxAnswerBytes = 1024;

  explicit VersionCheck(QObject* parent = nullptr);
  ~VersionCheck() override;

  void setService(const QUrl& service) { m_service = service; }
  QUrl service() const { return m_service; }
  void setTimeoutMs(int ms) { m_timeoutMs = ms; }
  QNetworkAccessManager* network() const { return m_network; }

  // Starts a check for the variant; `finished` follows exactly once. A check still running is
  // dropped without a report.
  void start(Variant variant);
  // Drops a running check without a report.
  void cancel();
  bool isRunning() const;

signals:
  // newerVersion: the service named a version above the own one. answer: the body as received.
  void finished(bool newerVersion, const QByteArray& answer);

private:
  void readBody();
  void complete(bool ok);
  void release();

  QNetworkAccessManager* m_network;
  QTimer* m_timer;
  QUrl m_service;
  int m_timeoutMs = kDefaultTimeoutMs;
  QPointer<QNetworkReply> m_reply;
  QByteArray m_body;
  QString m_ownVersion;
  quint64 m_generation = 0; // drops the report of a check that was cancelled
};

} // namespace tess
