#pragma once
#include <QByteArray>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

namespace zvtest {

// A tiny HTTP proxy on 127.0.0.1 for tests: forwards absolute-URL requests and CONNECT tunnels,
// to loopback targets only, optionally asking for Basic credentials.
class FakeHttpProxy : public QObject
{
    Q_OBJECT
public:
    explicit FakeHttpProxy(QObject* parent = nullptr);
    bool start();
    quint16 port() const { return m_server.serverPort(); }
    void requireCredentials(const QString& user, const QString& password);

    int forwarded() const { return m_forwarded; }      // requests passed on to their target
    int refused() const { return m_refused; }          // answered 407 or 403
    QByteArray lastProxyAuthorization() const { return m_lastAuth; }

private:
    void onNewConnection();
    void onClientData(QTcpSocket* client);

    QTcpServer m_server;
    QByteArray m_expectedAuth;
    QByteArray m_lastAuth;
    int m_forwarded = 0;
    int m_refused = 0;
};

// Joins two sockets both ways until either side closes.
void pipeSockets(QTcpSocket* a, QTcpSocket* b);
// Opens a connection to host:port when the host is a loopback address (or "localhost").
QTcpSocket* connectLoopback(const QString& host, quint16 port, QObject* parent);

} // namespace zvtest
