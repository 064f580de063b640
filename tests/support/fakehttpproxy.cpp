#include "fakehttpproxy.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

namespace zvtest {

void pipeSockets(QTcpSocket* a, QTcpSocket* b)
{
    auto forward = [](QTcpSocket* from, QTcpSocket* to) {
        QObject::connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
        QObject::connect(from, &QTcpSocket::disconnected, to, [to] {
            if (to->bytesToWrite() > 0)
                to->flush();
            to->disconnectFromHost();
        });
    };
    forward(a, b);
    forward(b, a);
    if (a->bytesAvailable())
        b->write(a->readAll());
    if (b->bytesAvailable())
        a->write(b->readAll());
}

QTcpSocket* connectLoopback(const QString& host, quint16 port, QObject* parent)
{
    QHostAddress address;
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        address = QHostAddress::LocalHost;
    else if (!address.setAddress(host) || !address.isLoopback())
        return nullptr;  // tests never reach beyond this machine
    auto* socket = new QTcpSocket(parent);
    socket->connectToHost(address, port);
    return socket;
}

FakeHttpProxy::FakeHttpProxy(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpProxy::onNewConnection);
}

bool FakeHttpProxy::start() { return m_server.listen(QHostAddress::LocalHost, 0); }

void FakeHttpProxy::requireCredentials(const QString& user, const QString& password)
{
    m_expectedAuth = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

void FakeHttpProxy::onNewConnection()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QTcpSocket::readyRead, this, [this, client] { onClientData(client); });
    }
}

void FakeHttpProxy::onClientData(QTcpSocket* client)
{
    QByteArray buffer = client->property("zvBuffer").toByteArray() + client->readAll();
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        client->setProperty("zvBuffer", buffer);
        return;
    }
    client->setProperty("zvBuffer", QVariant());
    disconnect(client, &QTcpSocket::readyRead, this, nullptr);

    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    QByteArray auth;
    for (const QByteArray& line : lines)
        if (line.toLower().startsWith("proxy-authorization:"))
            auth = line.mid(line.indexOf(':') + 1).trimmed();
    m_lastAuth = auth;

    auto refuse = [this, client](const QByteArray& status, const QByteArray& extra) {
        ++m_refused;
        client->write("HTTP/1.1 " + status + "\r\n" + extra + "Content-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
    };
    if (!m_expectedAuth.isEmpty() && auth != m_expectedAuth) {
        refuse("407 Proxy Authentication Required", "Proxy-Authenticate: Basic realm=\"fake\"\r\n");
        return;
    }
    if (requestLine.size() < 3) {
        refuse("400 Bad Request", QByteArray());
        return;
    }
    const bool tunnel = requestLine.at(0) == "CONNECT";
    QString host;
    quint16 port = 0;
    if (tunnel) {
        const QList<QByteArray> target = requestLine.at(1).split(':');
        host = QString::fromLatin1(target.value(0));
        port = quint16(target.value(1).toUInt());
    } else {
        const QUrl url = QUrl::fromEncoded(requestLine.at(1));
        host = url.host();
        port = quint16(url.port(80));
    }
    QTcpSocket* upstream = connectLoopback(host, port, client);
    if (!upstream) {
        refuse("403 Forbidden", QByteArray());
        return;
    }
    ++m_forwarded;
    connect(upstream, &QTcpSocket::connected, client, [client, upstream, buffer, tunnel] {
        if (tunnel) {
            client->write("HTTP/1.1 200 Connection established\r\n\r\n");
            upstream->write(buffer.mid(buffer.indexOf("\r\n\r\n") + 4));
        } else {
            upstream->write(buffer);
        }
        pipeSockets(client, upstream);
    });
    connect(upstream, &QTcpSocket::errorOccurred, client, [client] { client->disconnectFromHost(); });
}

} // namespace zvtest
