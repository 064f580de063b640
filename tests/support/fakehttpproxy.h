#pragma once
#include "localhttp.h"

#include <QObject>

class QTcpServer;
class QTcpSocket;

namespace zvtest {

// A forwarding HTTP proxy on 127.0.0.1 that relays only to loopback targets.
class FakeHttpProxy : public QObject
{
    Q_OBJECT
public:
    explicit FakeHttpProxy(QObject* parent = nullptr);

    bool listen();
    quint16 port() const;
    // When set, requests need "Proxy-Authorization: Basic" with these credentials (407 otherwise).
    void requireCredentials(const QString& user, const QString& password);
    const QList<HttpRequest>& requests() const { return m_requests; }

private:
    void onConnection();
    void onReadyRead(QTcpSocket* client);
    void relay(QTcpSocket* client, const HttpRequest& request);

    QTcpServer* m_server;
    QByteArray m_expectedAuth;
    QList<HttpRequest> m_requests;
};

} // namespace zvtest
