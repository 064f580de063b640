/*
 * Answers requests to /api.php from values the test has set, after sorting them by path, method
 * and action. A good authorisation hands out the session value, and statistics and address changes
 * then need that value in their "auth" cookie. Refusals of these three kinds are told by the body
 * text, not by a status code set here.
 */
#include "fakeintunnelapi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zvtest {

FakeInTunnelApi::FakeInTunnelApi(QObject* parent) : QObject(parent)
{
    m_server.setHandler(QStringLiteral("/api.php"), [this](const RecordedRequest& r) { return handle(r); });
}

void FakeInTunnelApi::setSessionCookie(const QByteArray& name, const QByteArray& value)
{
    m_sessionName = name;
    m_sessionValue = value;
}

void FakeInTunnelApi::queueAuthAnswers(const QList<QByteArray>& bodies)
{
    for (const QByteArray& b : bodies)
        m_authAnswers.enqueue(b);
}

// The place of the action tells the two POST kinds apart: "set" in the query changes the address,
// "set" in the form authorises. The query is tested first, so a POST with both counts as
// SetAddress.
FakeInTunnelApi::Kind FakeInTunnelApi::kindOf(const RecordedRequest& r)
{
    if (r.path != QLatin1String("/api.php"))
        return Other;
    const QString action = r.queryValue(QStringLiteral("action"));
    if (r.method == "GET" && action == QLatin1String("stat"))
        return Statistics;
    if (r.method == "POST" && action == QLatin1String("set"))
        return SetAddress;
    if (r.method == "POST" && r.formValue(QStringLiteral("action")) == QLatin1String("set"))
        return Auth;
    return Other;
}

QList<RecordedRequest> FakeInTunnelApi::requests(Kind kind) const
{
    QList<RecordedRequest> result;
    for (const RecordedRequest& r : m_server.requests())
        if (kindOf(r) == kind)
            result.append(r);
    return result;
}

bool FakeInTunnelApi::sessionValid(const RecordedRequest& r) const
{
    // The session value is read from the cookie that carries the access code during authorisation,
    // whatever m_sessionName is.
    return r.cookies.value(QStringLiteral("auth")) == QString::fromUtf8(m_sessionValue);
}

FakeAnswer FakeInTunnelApi::handle(const RecordedRequest& r)
{
    FakeAnswer answer;
    const Kind kind = kindOf(r);
    switch (kind) {
    case Auth: {
        // A queued body replaces the code check and comes without a session cookie. Each serves
        // one request, oldest first.
        if (!m_authAnswers.isEmpty()) {
            answer.body = m_authAnswers.dequeue();
            break;
        }
        const QString formCode = r.formValue(QStringLiteral("c"));
        const QString cookieCode = r.cookies.value(QStringLiteral("auth"));
        // The code has to arrive in both the form and the cookie. The test for an empty m_code
        // stops a request with neither from matching.
        if (m_code.isEmpty() || formCode != m_code || cookieCode != m_code) {
            answer.body = "Error: access denied";
            break;
        }
        answer.headers.append(qMakePair(QByteArray("Set-Cookie"), m_sessionName + '=' + m_sessionValue + "; path=/"));
        answer.body = "Authorized";
        break;
    }
    case Statistics:
        if (!sessionValid(r)) {
            answer.body = "Error: not authorized";
            break;
        }
        answer.contentType = "text/javascript";
        answer.body = QJsonDocument(QJsonObject{{QStringLiteral("private_ips"),
                                                 QJsonArray::fromStringList(m_privateIps)}})
                          .toJson(QJsonDocument::Compact);
        break;
    case SetAddress:
        answer.body = sessionValid(r) ? m_setAnswer : QByteArray("Error: not authorized");
        break;
    case Other:
        answer = FakeAnswer::text("not found", 404);
        break;
    }
    // Refused requests are announced too, and before the answer is returned.
    emit requestServed(kind);
    return answer;
}

} // namespace zvtest
