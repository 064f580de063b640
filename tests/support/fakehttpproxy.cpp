/*
 * Accepts HTTP proxy requests on a loopback port and either refuses each one or relays it to a
 * loopback target. Bytes gather in the client socket's zvBuffer property until
 * FakeBackend::parseRequest takes a whole request. Credentials and target are then checked, and an
 * upstream socket carries the rewritten request out and the raw answer back. State of a connection
 * lives in socket properties, while the object holds the expected credentials and the counters.
 */
#include "fakehttpproxy.h"

#include "fakebackend.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

namespace zvtest {

FakeHttpProxy::FakeHttpProxy(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpProxy::onNewConnection);
}

bool FakeHttpProxy::start() { return m_server.listen(QHostAddress::LocalHost, 0); }

void FakeHttpProxy::requireCredentials(const QString& user, const QString& password)
{
    // Kept in the exact form of the header value, so the check is a plain comparison: "u" and "p"
    // give "Basic dTpw".
    m_expectedAuth = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

void FakeHttpProxy::onNewConnection()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        connect(client, &QTcpSocket::readyRead, this, [this, client] { onClientData(client); });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
}

void FakeHttpProxy::onClientData(QTcpSocket* client)
{
    // Once a request is being relayed, later bytes from the client are left unread, so a
    // connection carries one request.
    if (client->property("zvRelaying").toBool())
        return;
    QByteArray buffer = client->property("zvBuffer").toByteArray() + client->readAll();
    // The parser gives the path only; a proxy needs the absolute target of the request line.
    const QByteArray target = buffer.left(buffer.indexOf("\r\n")).split(' ').value(1);
    RecordedRequest request;
    bool bad = false;
    if (!FakeBackend::parseRequest(buffer, request, &bad)) {
        client->setProperty("zvBuffer", buffer);
        if (bad)
            client->disconnectFromHost();
        return;
    }
    const QUrl url = QUrl::fromEncoded(target);
    // QHostAddress parses address literals and not names, so without this mapping a "localhost"
    // target would be refused.
    const QString hostName = url.host() == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : url.host();
    QByteArray refusal;
    // Credentials come before the target, so a request wrong in both gets 407. A target without a
    // scheme, such as "/x", gets 403.
    if (!m_expectedAuth.isEmpty() && request.header("Proxy-Authorization") != m_expectedAuth)
        refusal = "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"fake\"\r\n";
    else if (url.scheme() != QLatin1String("http") || !QHostAddress(hostName).isLoopback())
        refusal = "HTTP/1.1 403 Forbidden\r\n";
    if (!refusal.isEmpty()) {
        ++m_refused;
        client->write(refusal + "Content-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
        return;
    }

    ++m_forwarded;
    client->setProperty("zvRelaying", true);
    // Origin form for the target; the proxy's own headers stay here.
    QByteArray out = request.method + ' ' + url.path(QUrl::FullyEncoded).toUtf8();
    if (url.hasQuery())
        out += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    out += " HTTP/1.1\r\n";
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it)
        if (!it.key().startsWith("proxy-") && it.key() != "connection")
            out += it.key() + ": " + it.value() + "\r\n";
    // The answer's length is not parsed here. The target's close after answering is what ends the
    // client connection.
    out += "Connection: close\r\n\r\n" + request.body;

    auto* upstream = new QTcpSocket(client);
    connect(upstream, &QTcpSocket::connected, upstream, [upstream, out] { upstream->write(out); });
    connect(upstream, &QTcpSocket::readyRead, client, [upstream, client] {
        // A close by the target is also reported through errorOccurred. Without this mark a 502
        // would be appended to an answer already passed on.
        upstream->setProperty("zvAnswered", true);
        client->write(upstream->readAll());
    });
    connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
    connect(upstream, &QTcpSocket::errorOccurred, client, [upstream, client](QAbstractSocket::SocketError) {
        if (!upstream->property("zvAnswered").toBool())
            client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
    });
    upstream->connectToHost(QHostAddress::LocalHost, quint16(url.port(80)));
}

} // namespace zvtest
