#pragma once
#include <QByteArray>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

namespace zvtest {

// A forwarding HTTP proxy on 127.0.0.1 that relays only to loopback targets.
class FakeHttpProxy : public QObject
{
    Q_OBJECT
public:
    explicit FakeHttpProxy(QObject* parent = nullptr);
    bool start();
    quint16 port() const { return m_server.serverPort(); }
    // When set, requests need "Proxy-Authorization: Basic" with these credentials (407 otherwise).
    void requireCredentials(const QString& user, const QString& password);

    int forwarded() const { return m_forwarded; }
    int refused() const { return m_refused; }

private:
    void onNewConnection();
    void onClientData(QTcpSocket* client);

    QTcpServer m_server;
    QByteArray m_expectedAuth;
    int m_forwarded = 0;
    int m_refused = 0;
};

} // namespace zvtest
