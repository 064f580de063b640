#pragma once
#include "fakebackend.h"

#include <QObject>
#include <QQueue>
#include <QStringList>

namespace zvtest {

// Stands in for the web service a VPN server offers inside the tunnel ("/api.php"), with the
// answers under the test's control.
class FakeInTunnelApi : public QObject
{
    Q_OBJECT
public:
    enum Kind { Auth, Statistics, SetAddress, Other };
    Q_ENUM(Kind)

    explicit FakeInTunnelApi(QObject* parent = nullptr);

    bool listen() { return m_server.start(); }
    QString address() const { return m_server.baseAddress(); }   // for "Service/inTunnelAddress"

    // The access code the server accepts.
    void setAccessCode(const QString& code) { m_code = code; }
    // Name and value of the session cookie handed out on a good authorisation.
    void setSessionCookie(const QByteArray& name, const QByteArray& value);
    QByteArray sessionCookie() const { return m_sessionValue; }
    // Bodies served to authorisation requests before the normal handling (e.g. "" or "Error").
    void queueAuthAnswers(const QList<QByteArray>& bodies);
    void setPrivateIps(const QStringList& ips) { m_privateIps = ips; }
    // Body of the answer to an address change ("OK", "EXECUTING_ERROR", "" ...).
    void setSetAddressAnswer(const QByteArray& body) { m_setAnswer = body; }

    QList<RecordedRequest> requests() const { return m_server.requests(); }
    QList<RecordedRequest> requests(Kind kind) const;
    static Kind kindOf(const RecordedRequest& request);

signals:
    void requestServed(zvtest::FakeInTunnelApi::Kind kind);

private:
    FakeAnswer handle(const RecordedRequest& request);
    bool sessionValid(const RecordedRequest& request) const;

    FakeBackend m_server;
    QString m_code;
    QByteArray m_sessionName = "PHPSESSID";
    QByteArray m_sessionValue = "sess-5f1c2a9e";
    QQueue<QByteArray> m_authAnswers;
    QStringList m_privateIps;
    QByteArray m_setAnswer = "OK";
};

} // namespace zvtest
