#include "backend/request.h"

#include "core/appsettings.h"

#include <QAuthenticator>
#include <QDataStream>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSysInfo>
#include <QUrl>

Request::Request(const QString& url, QObject* parent) : QObject(parent), m_url(url)
{
    m_retryTimer.setSingleShot(true);
    // Calls the virtual send(), so a resend takes the derived class's own path.
    connect(&m_retryTimer, &QTimer::timeout, this, [this] { send(); });
}

Request::~Request()
{
    m_retryTimer.stop();
    releaseTransfer();
    emit cleaned();
}

bool Request::running() const { return !m_reply.isNull(); }

QString Request::withoutQuery(QString text, const QUrl& url)
{
    const QUrl bare = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    // QUrl does not build a whole fully decoded address (it warns instead): decode the encoded one.
    const QString encoded = url.toString(QUrl::FullyEncoded);
    for (const QString& form : {url.toString(), encoded, url.toDisplayString(),
                                QUrl::fromPercentEncoding(encoded.toUtf8())}) {
        if (!form.isEmpty())
            text.replace(form, bare.toString());
    }
    // Any other address with a query the text may hold.
    static const QRegularExpression withQuery(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://[^\\s?#]*)[?#]\\S*"));
    text.replace(withQuery, QStringLiteral("\\1"));
    return text;
}

QString Request::takeErrorString()
{
    QString text = m_lastErrorString;
    m_lastErrorString.clear();
    return text;
}

// The map is ordered by key, so equal maps give equal text: a=1 and b=2 with "&" give "a=1&b=2",
// and "a=1&b=2&" with trailing set.
QString Request::joinParameters(const QVariantMap& map, const QString& separator, bool trailing, bool encode)
{
    if (map.isEmpty())
        return QString();
    QString joined;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it != map.constBegin())
            joined += separator;
        const QString value = it.value().toString();
        if (encode)
            joined += QString::fromLatin1(QUrl::toPercentEncoding(it.key())) + QLatin1Char('=')
                    + QString::fromLatin1(QUrl::toPercentEncoding(value));
        else
            joined += it.key() + QLatin1Char('=') + value;
    }
    if (trailing)
        joined += separator;
    return joined;
}

QByteArray Request::parameterSnapshot() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << m_url << m_query << m_cookies;
    return bytes;
}

// Returns false when a transfer with the same parameters is still running. Otherwise it drops any
// held transfer, remembers the new snapshot and lets the caller go on.
bool Request::beginSend()
{
    m_retryTimer.stop();  // this send replaces a pending resend
    const QByteArray snapshot = parameterSnapshot();
    if (m_reply && m_reply->isRunning() && snapshot == m_sentSnapshot)
        return false;
    if (m_reply) {
        // Either the parameters changed under a running transfer, or the owner sends again
        // while the last answer is being reported; the old transfer goes unreported.
        if (m_reply->isRunning())
            qDebug() << "Request parameters changed during a transfer, sending again:" << m_url;
        releaseTransfer();
        emit cleaned();
    }
    m_sentSnapshot = snapshot;
    return true;
}

QNetworkRequest Request::prepareRequest() const
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);

    QString address = m_url;
    const QString joinedQuery = joinParameters(m_query, QStringLiteral("&"), false, true);
    if (!joinedQuery.isEmpty())
        address += QLatin1Char('?') + joinedQuery;
    QNetworkRequest request(QUrl(address, QUrl::TolerantMode));
    request.setSslConfiguration(tls);
    // Redirects are not followed; the owner receives the redirect answer itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QVariantMap cookies;
    // Cookies are joined without encoding, so line breaks must be removed first or they would end
    // the header early.
    for (auto it = m_cookies.constBegin(); it != m_cookies.constEnd(); ++it)
        cookies.insert(headerSafe(it.key()), headerSafe(it.value().toString()));
    const QString joinedCookies = joinParameters(cookies, QStringLiteral(";"), true, false);
    if (!joinedCookies.isEmpty())
        request.setRawHeader("Cookie", joinedCookies.toUtf8());
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    return request;
}

// Each transfer gets its own manager with the current proxy settings; releaseTransfer() disposes
// of it together with the reply.
QNetworkAccessManager* Request::createManager()
{
    auto* manager = new QNetworkAccessManager(this);
    manager->setTransferTimeout(m_transferTimeout);
    applyProxy(manager);
    m_manager = manager;
    return manager;
}

void Request::applyProxy(QNetworkAccessManager* manager)
{
    AppSettings* settings = AppSettings::instance();
    if (!settings->getEnableProxy() || !settings->getProxyIsValid())
        return;  // the application's default proxy
    QNetworkProxy proxy(settings->getProxyType() == Zentrava::SOCKS5 ? QNetworkProxy::Socks5Proxy
                                                                      : QNetworkProxy::HttpProxy,
                        settings->getProxyHost(), settings->getProxyPort());
    if (settings->getProxyEnableAuth()) {
        proxy.setUser(settings->getProxyAuthLogin());
        proxy.setPassword(settings->getProxyAuthPwd());
    }
    connect(manager, &QNetworkAccessManager::proxyAuthenticationRequired, this, &Request::onProxyAuthRequired);
    manager->setProxy(proxy);
}

void Request::onProxyAuthRequired(const QNetworkProxy&, QAuthenticator* authenticator)
{
    AppSettings* settings = AppSettings::instance();
    authenticator->setUser(settings->getProxyAuthLogin());
    authenticator->setPassword(settings->getProxyAuthPwd());
}

void Request::startTransfer(QNetworkReply* reply)
{
    m_reply = reply;
    m_cutOff = false;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        if (received > m_maxAnswerSize && reply == m_reply && !m_cutOff) {
            // Set before abort(), which can emit finished() at once: gettedRequest() needs the
            // flag to report the size and not a cancelled operation.
            m_cutOff = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, &Request::gettedRequest);
    emit runningChanged();
}

void Request::gettedRequest()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply || reply != m_reply)
        return;  // a dropped transfer

    m_lastError = reply->error();
    m_lastErrorString = withoutQuery(reply->errorString(), reply->url());
    if (m_cutOff) {
        m_lastError = AnswerTooLargeError;
        m_lastErrorString = QStringLiteral("The answer is larger than %1 bytes").arg(m_maxAnswerSize);
    }

    if (m_lastError == QNetworkReply::NoError) {
        // m_url holds no variable parameter; the query may hold the access code.
        qDebug() << "COMPLETE REQUEST" << m_url;
        m_slowFailures = 0;
        // Slots connected directly must read the reply now, as it is released at the end of this
        // method.
        emit responceReceived(reply);
    } else {
        // Time-outs and unknown server errors too: the owner must hear of every failed transfer.
        qDebug() << "Request failed:" << m_url << m_lastError << m_lastErrorString;
        emit errorOccured();
        if (m_retryOnError) {
            // Failures that may have cost a long wait or a large download are retried ever more
            // slowly; other failures keep the plain interval and reset the count.
            const bool slow = m_lastError == QNetworkReply::OperationCanceledError
                || m_lastError == QNetworkReply::TimeoutError || m_lastError == AnswerTooLargeError;
            int interval = m_retryInterval;
            if (slow) {
                // With an interval of 1000 ms, successive slow failures wait 1000, 2000, then 4000
                // ms, as far as the maximum allows.
                for (int i = 0; i < m_slowFailures && interval < maxRetryIntervalMs; ++i)
                    interval *= 2;
                // Doubling can overshoot the maximum, so it is capped here, but a configured
                // interval above the maximum is kept as it is.
                interval = qMin(interval, qMax(maxRetryIntervalMs, m_retryInterval));
                ++m_slowFailures;
            } else {
                m_slowFailures = 0;
            }
            m_retryTimer.start(interval);
        }
    }

    // An owner may have sent again from its slot; that transfer is already the current one.
    if (m_reply == reply) {
        releaseTransfer();
        emit runningChanged();
        emit cleaned();
    }
}

void Request::releaseTransfer()
{
    if (m_reply) {
        // Disconnecting comes first, because abort() emits finished() and would otherwise report
        // the dropped transfer as a failure.
        m_reply->disconnect(this);
        if (m_reply->isRunning())
            m_reply->abort();
        // Deletion is deferred since this can run inside a signal of the same reply.
        m_reply->deleteLater();
    }
    if (m_manager)
        m_manager->deleteLater();
    m_reply = nullptr;
    m_manager = nullptr;
}

QString utcOffsetText(qint64 secondsEastOfUtc)
{
    // Division rounds towards zero: 19800 gives "+0500", -36000 gives "-1000", and -1800 gives
    // "+0000".
    const qint64 hours = secondsEastOfUtc / 3600;  // the fraction is dropped
    const QString sign = hours < 0 ? QStringLiteral("-") : QStringLiteral("+");
    const qint64 magnitude = qAbs(hours);
    return sign + (magnitude >= 10 ? QString::number(magnitude) : QLatin1Char('0') + QString::number(magnitude))
         + QStringLiteral("00");
}

qint64 localUtcOffsetSeconds(const QDateTime& utcNow)
{
    const QDateTime utc = utcNow.toUTC();
    // Reads the UTC clock time as if it were local. At two hours east, 12:00 local is 10:00 UTC,
    // so the distance to 12:00 UTC is 7200, positive to the east.
    const QDateTime sameAsLocal(utc.date(), utc.time(), Qt::LocalTime);
    return sameAsLocal.secsTo(utc);
}

QString userAgent()
{
    const QString language = uiLanguage();
    // One arg() call fills all places in a single pass, so a percent sign inside a value is not
    // taken for a placeholder.
    return QStringLiteral("VOROdo/%1 (h-%2; Windows NT %3; %4; %5) %6")
        .arg(QStringLiteral("2.0"), language, QSysInfo::kernelVersion(), language,
             utcOffsetText(localUtcOffsetSeconds()), QStringLiteral("OpenVPN/") + QStringLiteral("2.3.15"));
}

// Removes carriage returns, line feeds and null characters and joins what is left, so "a\r\nb"
// becomes "ab".
QString headerSafe(const QString& value)
{
    QString safe = value;
    safe.remove(QLatin1Char('\r'));
    safe.remove(QLatin1Char('\n'));
    safe.remove(QChar(0));
    return safe;
}
