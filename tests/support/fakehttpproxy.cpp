#include "fakehttpproxy.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace zvtest {

FakeHttpProxy::FakeHttpProxy(QObject* parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &FakeHttpProxy::onConnection);
}

bool FakeHttpProxy::listen() { return m_server->listen(QHostAddress::LocalHost, 0); }

quint16 FakeHttpProxy::port() const { return m_server->serverPort(); }

void FakeHttpProxy::requireCredentials(const QString& user, const QString& password)
{
    m_expectedAuth = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

void FakeHttpProxy::onConnection()
{
    while (QTcpSocket* client = m_server->nextPendingConnection()) {
        connect(client, &QTcpSocket::readyRead, this, [this, client] { onReadyRead(client); });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
}

void FakeHttpProxy::onReadyRead(QTcpSocket* client)
{
    if (client->property("zvRelaying").toBool())
        return;
    const QByteArray buffer = client->property("zvBuffer").toByteArray() + client->readAll();
    HttpRequest req;
    if (!parseHttpRequest(buffer, req)) {
        client->setProperty("zvBuffer", buffer);
        return;
    }
    m_requests.append(req);
    HttpResponse refusal;
    if (!m_expectedAuth.isEmpty() && req.header("Proxy-Authorization") != m_expectedAuth) {
        refusal.status = 407;
        refusal.reason = "Proxy Authentication Required";
        refusal.addHeader("Proxy-Authenticate", "Basic realm=\"fake\"");
    } else {
        const QUrl url(QString::fromUtf8(req.target));
        const QHostAddress host(url.host() == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : url.host());
        if (url.scheme() == QLatin1String("http") && host.isLoopback()) {
            relay(client, req);
            return;
        }
        refusal.status = 403;
        refusal.reason = "Forbidden";
    }
    client->write(serializeHttpResponse(refusal));
    client->disconnectFromHost();
}

void FakeHttpProxy::relay(QTcpSocket* client, const HttpRequest& req)
{
    client->setProperty("zvRelaying", true);
    const QUrl url(QString::fromUtf8(req.target));
    QByteArray out = req.method + ' ' + url.path(QUrl::FullyEncoded).toUtf8();
    if (url.hasQuery())
        out += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    out += " HTTP/1.1\r\n";
    for (const auto& h : req.headers) {
        if (h.first.startsWith("Proxy-") || h.first.compare("Connection", Qt::CaseInsensitive) == 0)
            continue;
        out += h.first + ": " + h.second + "\r\n";
    }
    out += "Connection: close\r\n\r\n" + req.body;

    auto* upstream = new QTcpSocket(client);
    connect(upstream, &QTcpSocket::connected, upstream, [upstream, out] { upstream->write(out); });
    connect(upstream, &QTcpSocket::readyRead, client, [upstream, client] {
        upstream->setProperty("zvAnswered", true);
        client->write(upstream->readAll());
    });
    connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
    connect(upstream, &QTcpSocket::errorOccurred, client, [upstream, client](QAbstractSocket::SocketError) {
        if (!upstream->property("zvAnswered").toBool())
            client->write(serializeHttpResponse({502, "Bad Gateway", {}, {}, false}));
        client->disconnectFromHost();
    });
    upstream->connectToHost(QHostAddress::LocalHost, quint16(url.port(80)));
}

} // namespace zvtest
