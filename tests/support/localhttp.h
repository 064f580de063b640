#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace zvtest {

// One HTTP/1.1 request as a loopback fake received it.
struct HttpRequest
{
    QByteArray method;
    QByteArray target;                       // as on the request line (a proxy sees an absolute URI)
    QByteArray path;                         // target without the query
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const;   // first match, case-insensitive
    QMap<QString, QString> cookies() const;             // from the Cookie header
    QUrlQuery form() const;                             // body as application/x-www-form-urlencoded
};

struct HttpResponse
{
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool dropConnection = false;             // close without answering

    void addHeader(const QByteArray& name, const QByteArray& value) { headers.append(qMakePair(name, value)); }
};

// Minimal HTTP server on 127.0.0.1 at a free port; one request per connection.
class LocalHttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    explicit LocalHttpServer(Handler handler, QObject* parent = nullptr);
    ~LocalHttpServer() override;

    bool listen();
    quint16 port() const;
    QString baseAddress() const;             // "http://127.0.0.1:<port>"
    const QList<HttpRequest>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

signals:
    void requestReceived(const zvtest::HttpRequest& request);

private:
    void onConnection();
    void onReadyRead(QTcpSocket* socket);

    Handler m_handler;
    QTcpServer* m_server;
    QList<HttpRequest> m_requests;
};

// Parses a complete request from the buffer; false while more bytes are needed.
bool parseHttpRequest(const QByteArray& buffer, HttpRequest& out, int* consumed = nullptr);
QByteArray serializeHttpResponse(const HttpResponse& response);

} // namespace zvtest
