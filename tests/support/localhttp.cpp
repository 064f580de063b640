/*
 * Parses HTTP requests, builds responses and runs a small loopback server that answers through a
 * handler function. Bytes of a connection gather in the socket's zvBuffer property until
 * parseHttpRequest finds a complete request. That request is recorded, announced by
 * requestReceived and given to m_handler, and the connection is closed after the answer. The
 * parser and the serialiser keep no state and work without the server.
 */
#include "localhttp.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace zvtest {

QByteArray HttpRequest::header(const QByteArray& name) const
{
    // The first match wins. A missing header and an empty one both give an empty array.
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QMap<QString, QString> HttpRequest::cookies() const
{
    QMap<QString, QString> result;
    for (const QByteArray& part : header("Cookie").split(';')) {
        const QByteArray item = part.trimmed();
        if (item.isEmpty())
            continue;
        // Only the first '=' separates, so "a=1; b; c=x=y" gives a as "1", b as empty and c as
        // "x=y". A repeated name keeps its last value.
        const int eq = item.indexOf('=');
        if (eq < 0)
            result.insert(QString::fromUtf8(item), QString());
        else
            result.insert(QString::fromUtf8(item.left(eq)), QString::fromUtf8(item.mid(eq + 1)));
    }
    return result;
}

QUrlQuery HttpRequest::form() const
{
    // '+' stands for a blank in form encoding; QUrlQuery leaves it alone.
    QByteArray copy = body;
    // A real plus sign travels as %2B and is not touched by this.
    copy.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(copy));
}

// Returns false while bytes are missing and then leaves out and consumed untouched, so the caller
// can try again with a longer buffer.
bool parseHttpRequest(const QByteArray& buffer, HttpRequest& out, int* consumed)
{
    const int headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    // Trimming removes the '\r' left by the split. value() gives an empty method or target when
    // the line is too short.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    HttpRequest req;
    req.method = requestLine.value(0);
    req.target = requestLine.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        if (colon > 0)
            req.headers.append(qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
    }
    // A missing or unreadable length counts as 0. With headEnd 40 and length 5, the buffer has to
    // hold 49 bytes.
    const int length = req.header("Content-Length").toInt();
    if (buffer.size() < headEnd + 4 + length)
        return false;
    req.body = buffer.mid(headEnd + 4, length);
    QByteArray pathAndQuery = req.target;
    if (pathAndQuery.startsWith("http://") || pathAndQuery.startsWith("https://")) {
        const QUrl url(QString::fromUtf8(pathAndQuery));
        pathAndQuery = url.path(QUrl::FullyEncoded).toUtf8();
        if (url.hasQuery())
            pathAndQuery += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    }
    const int q = pathAndQuery.indexOf('?');
    req.path = q < 0 ? pathAndQuery : pathAndQuery.left(q);
    if (q >= 0)
        req.query = QUrlQuery(QString::fromUtf8(pathAndQuery.mid(q + 1)));
    out = req;
    if (consumed)
        *consumed = headEnd + 4 + length;
    return true;
}

QByteArray serializeHttpResponse(const HttpResponse& response)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason + "\r\n";
    bool hasType = false;
    for (const auto& h : response.headers) {
        out += h.first + ": " + h.second + "\r\n";
        hasType = hasType || h.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    // A type given by the response wins over this default. The length and Connection lines below
    // are added regardless, so response.headers should not carry them.
    if (!hasType)
        out += "Content-Type: text/html; charset=UTF-8\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += response.body;
    return out;
}

LocalHttpServer::LocalHttpServer(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onConnection);
}

LocalHttpServer::~LocalHttpServer() = default;

// Port 0 lets the system pick a free port, so port() and baseAddress() are useful only after this
// succeeds.
bool LocalHttpServer::listen() { return m_server->listen(QHostAddress::LocalHost, 0); }

quint16 LocalHttpServer::port() const { return m_server->serverPort(); }

QString LocalHttpServer::baseAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void LocalHttpServer::onConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LocalHttpServer::onReadyRead(QTcpSocket* socket)
{
    QByteArray buffer = socket->property("zvBuffer").toByteArray() + socket->readAll();
    HttpRequest req;
    if (!parseHttpRequest(buffer, req)) {
        socket->setProperty("zvBuffer", buffer);
        return;
    }
    // Cleared so that later bytes do not bring the same request back.
    socket->setProperty("zvBuffer", QByteArray());
    m_requests.append(req);
    emit requestReceived(req);
    const HttpResponse response = m_handler(req);
    // With dropConnection set, the client sees the connection close without any answer.
    if (!response.dropConnection)
        socket->write(serializeHttpResponse(response));
    socket->disconnectFromHost();
}

} // namespace zvtest
