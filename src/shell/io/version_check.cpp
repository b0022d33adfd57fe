#include "shell/io/version_check.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

#include "build_settings.h"
#include "shell/version_info.h"

namespace tess {

QUrl versionRequestUrl(const QUrl& service, const QString& softwareCode) {
  QUrl url;
  url.setScheme(service.scheme());
  url.setHost(service.host());
  url.setPort(service.port());
  url.setPath(QString::fromLatin1(kVersionServicePath.data(),
                                  static_cast<qsizetype>(kVersionServicePath.size())));
  QUrlQuery query;
  query.addQueryItem(QString::fromLatin1(kVersionServiceKey.data(),
                                         static_cast<qsizetype>(kVersionServiceKey.size())),
                     softwareCode);
  url.setQuery(query);
  return url;
}

QUrl defaultVersionService() { return QUrl(QString::fromUtf8(build::kUpdateServiceUrl)); }

VersionCheck::VersionCheck(QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_timer(new QTimer(this)),
      m_service(defaultVersionService()) {
  m_timer->setSingleShot(true);
  connect(m_timer, &QTimer::timeout, this, [this] { complete(false); });
}

VersionCheck::~VersionCheck() { release(); }

void VersionCheck::start(Variant variant) {
  cancel();
  const VersionIdentity identity = versionIdentity(variant);
  m_ownVersion = QString::fromStdString(identity.version);
  m_body.clear();

  const QUrl url = versionRequestUrl(m_service, QString::fromStdString(identity.softwareCode));
  if (!url.isValid() || url.host().isEmpty() ||
      (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
    // A build without a usable service: report "no newer version" after the caller returns.
    QTimer::singleShot(0, this, [this, generation = m_generation] {
      if (generation == m_generation) emit finished(false, QByteArray());
    });
    return;
  }
  QNetworkRequest request(url);
  request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
  request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Tesselator"));
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  // Never follow a redirect from https to plain http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);

  m_reply = m_network->get(request);
  m_reply->setReadBufferSize(kMaxAnswerBytes);
  connect(m_reply, &QNetworkReply::readyRead, this, &VersionCheck::readBody);
  connect(m_reply, &QNetworkReply::finished, this, [this] {
    if (!m_reply) return;
    readBody();
    if (!m_reply) return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    complete(m_reply->error() == QNetworkReply::NoError && status >= 200 && status < 300);
  });
  m_timer->start(m_timeoutMs);
}

void VersionCheck::readBody() {
  if (!m_reply) return;
  const qint64 room = kMaxAnswerBytes - m_body.size();
  if (room > 0) m_body += m_reply->read(room);
  // The answer is a few characters; a body that keeps coming is cut at the limit.
  if (m_body.size() >= kMaxAnswerBytes) {
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    complete(status >= 200 && status < 300);
  }
}

void VersionCheck::complete(bool ok) {
  if (!m_reply) return;
  const QByteArray body = ok ? m_body : QByteArray();
  release();
  emit finished(isNewerVersion(m_ownVersion.toStdString(), body.toStdString()), body);
}

void VersionCheck::cancel() { release(); }

bool VersionCheck::isRunning() const { return !m_reply.isNull(); }

void VersionCheck::release() {
  ++m_generation;
  m_timer->stop();
  if (QNetworkReply* reply = m_reply.data()) {
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
}

} // namespace tess
