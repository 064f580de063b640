#pragma once
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

namespace zvtest {

// A tiny SOCKS5 proxy on 127.0.0.1 for tests: CONNECT to loopback targets only, with no
// authentication or, when asked, user name and password.
class FakeSocks5Proxy : public QObject
{
    Q_OBJECT
public:
    explicit FakeSocks5Proxy(QObject* parent = nullptr);
    bool start();
    quint16 port() const { return m_server.serverPort(); }
    void requireCredentials(const QString& user, const QString& password);

    int connections() const { return m_connections; }  // tunnels opened to a target
    QString lastUser() const { return m_lastUser; }

private:
    void onNewConnection();
    void onClientData(QTcpSocket* client);

    QTcpServer m_server;
    QString m_user;
    QString m_password;
    QString m_lastUser;
    int m_connections = 0;
};

} // namespace zvtest
