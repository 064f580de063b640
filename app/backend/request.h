#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>

class QAuthenticator;
class QNetworkAccessManager;
class QNetworkProxy;
class QNetworkReply;
class QUrl;

// One long-lived object per backend operation: keeps its address and parameter maps between
// transfers, runs one transfer at a time over a fresh access manager, and reports by signals.
class Request : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
public:
    explicit Request(const QString& url = QString(), QObject* parent = nullptr);
    ~Request() override;

    bool running() const;

    QString url() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }

    // The owner writes single entries; an entry is created when absent and overwritten when present.
    QVariantMap& cookies() { return m_cookies; }
    const QVariantMap& cookies() const { return m_cookies; }
    QVariantMap& query() { return m_query; }
    const QVariantMap& query() const { return m_query; }
    void setCookie(const QString& name, const QVariant& value) { m_cookies.insert(name, value); }
    void setQueryItem(const QString& key, const QVariant& value) { m_query.insert(key, value); }

    bool retryOnError() const { return m_retryOnError; }
    void setRetryOnError(bool retry) { m_retryOnError = retry; }
    int transferTimeout() const { return m_transferTimeout; }
    void setTransferTimeout(int ms) { m_transferTimeout = ms; }
    // Spacing of the resend after a failed transfer.
    int retryInterval() const { return m_retryInterval; }
    void setRetryInterval(int ms) { m_retryInterval = ms; }
    // A time-out or an oversized answer is sent again later and later: the spacing doubles with
    // each one in a row, up to this.
    static constexpr int maxRetryIntervalMs = 300000;
    // The spacing of the pending resend.
    int pendingRetryInterval() const { return m_retryTimer.interval(); }
    // Answers above this size are cut off and end as a failed transfer.
    qint64 maxAnswerSize() const { return m_maxAnswerSize; }
    void setMaxAnswerSize(qint64 bytes) { m_maxAnswerSize = bytes; }

    int lastError() const { return m_lastError; }
    QString lastErrorString() const { return m_lastErrorString; }
    QString takeErrorString();

    // Pairs in key order, "key=value", separated (and with trailing, also ended) by the separator.
    // encode: percent-encode keys and values as in an urlencoded form. An empty map gives a null text.
    static QString joinParameters(const QVariantMap& map, const QString& separator, bool trailing, bool encode);

    // An error text without the query of the address it names (the query may hold the access code).
    static QString withoutQuery(QString text, const QUrl& url);

    // The error code of a transfer cut off for its size.
    static constexpr int AnswerTooLargeError = -1;

public slots:
    virtual void send() = 0;

signals:
    void responceReceived(QNetworkReply* reply);
    void errorOccured();
    void runningChanged();
    void cleaned();

protected slots:
    void gettedRequest();

protected:
    // Decides whether a send() goes ahead: a send while a transfer with the same parameters runs
    // does nothing; with changed parameters the old transfer is dropped unreported, so the answer
    // reported is always the one to the latest parameters.
    bool beginSend();
    // The address with the joined query, TLS settings, User-Agent and Cookie header.
    QNetworkRequest prepareRequest() const;
    // A new access manager for one transfer, with the time-out and the user's proxy.
    QNetworkAccessManager* createManager();
    void startTransfer(QNetworkReply* reply);
    // Everything a transfer is made of; subclasses add their body.
    virtual QByteArray parameterSnapshot() const;

private slots:
    void onProxyAuthRequired(const QNetworkProxy& proxy, QAuthenticator* authenticator);

private:
    void applyProxy(QNetworkAccessManager* manager);
    void releaseTransfer();

    QVariantMap m_cookies;
    QVariantMap m_query;
    bool m_retryOnError = true;
    QPointer<QNetworkReply> m_reply;
    QPointer<QNetworkAccessManager> m_manager;
    QString m_url;
    int m_transferTimeout = 30000;
    QString m_lastErrorString;
    int m_lastError = 0;
    qint64 m_maxAnswerSize = 32ll * 1024 * 1024;
    bool m_cutOff = false;
    QByteArray m_sentSnapshot;
    QTimer m_retryTimer;
    int m_retryInterval = 2000;
    int m_slowFailures = 0;
};

// "VOROdo/2.0 (h-<lang>; Windows NT <kernel>; <lang>; <UTC offset>) OpenVPN/2.3.15".
QString userAgent();
// The offset part of the User-Agent for a number of seconds east of UTC: whole hours, "+0300",
// "+1100"; west of UTC "-0500".
QString utcOffsetText(qint64 secondsEastOfUtc);
// Seconds from the moment whose local time reads as the current UTC time to now.
qint64 localUtcOffsetSeconds(const QDateTime& utcNow = QDateTime::currentDateTimeUtc());
// Drops the characters that would end a header line (CR, LF, NUL) from a value sent in a header.
QString headerSafe(const QString& value);
