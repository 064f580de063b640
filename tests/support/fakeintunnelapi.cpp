#include "fakeintunnelapi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zvtest {

FakeInTunnelApi::FakeInTunnelApi(QObject* parent)
    : QObject(parent), m_http([this](const HttpRequest& r) { return handle(r); })
{
}

bool FakeInTunnelApi::listen() { return m_http.listen(); }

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

FakeInTunnelApi::Kind FakeInTunnelApi::kindOf(const HttpRequest& r)
{
    if (r.path != "/api.php")
        return Other;
    const QString action = r.query.queryItemValue(QStringLiteral("action"));
    if (r.method == "GET" && action == QLatin1String("stat"))
        return Statistics;
    if (r.method == "POST" && action == QLatin1String("set"))
        return SetAddress;
    if (r.method == "POST" && r.form().queryItemValue(QStringLiteral("action")) == QLatin1String("set"))
        return Auth;
    return Other;
}

QList<HttpRequest> FakeInTunnelApi::requests(Kind kind) const
{
    QList<HttpRequest> result;
    for (const HttpRequest& r : m_http.requests())
        if (kindOf(r) == kind)
            result.append(r);
    return result;
}

bool FakeInTunnelApi::sessionValid(const HttpRequest& r) const
{
    return r.cookies().value(QStringLiteral("auth")) == QString::fromUtf8(m_sessionValue);
}

HttpResponse FakeInTunnelApi::handle(const HttpRequest& r)
{
    HttpResponse resp;
    const Kind kind = kindOf(r);
    switch (kind) {
    case Auth: {
        if (!m_authAnswers.isEmpty()) {
            resp.body = m_authAnswers.dequeue();
            break;
        }
        const QString formCode = r.form().queryItemValue(QStringLiteral("c"), QUrl::FullyDecoded);
        const QString cookieCode = r.cookies().value(QStringLiteral("auth"));
        if (m_code.isEmpty() || formCode != m_code || cookieCode != m_code) {
            resp.body = "Error: access denied";
            break;
        }
        resp.addHeader("Set-Cookie", m_sessionName + '=' + m_sessionValue + "; path=/");
        resp.body = "Authorized";
        break;
    }
    case Statistics:
        if (!sessionValid(r)) {
            resp.body = "Error: not authorized";
            break;
        }
        resp.addHeader("Content-Type", "text/javascript");
        resp.body = QJsonDocument(QJsonObject{{QStringLiteral("private_ips"),
                                               QJsonArray::fromStringList(m_privateIps)}})
                        .toJson(QJsonDocument::Compact);
        break;
    case SetAddress:
        resp.body = sessionValid(r) ? m_setAnswer : QByteArray("Error: not authorized");
        break;
    case Other:
        resp.status = 404;
        resp.reason = "Not Found";
        break;
    }
    emit requestServed(kind);
    return resp;
}

} // namespace zvtest
