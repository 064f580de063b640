#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace zvtest {

// A throwaway PKI made with the openssl command: a CA with a server and a client
// certificate, and a second, unrelated CA that the server never trusts.
class OvpnTestPki
{
public:
    // Creates the files in dir; false (with the reason in error) when openssl fails.
    bool create(const QString& dir, QString* error = nullptr);

    QString dir;
    QString caCert, caKey;
    QString serverCert, serverKey;
    QString clientCert, clientKey;
    QString otherCaCert, otherCaKey;

    static QString readFile(const QString& path);
};

// A real openvpn server on 127.0.0.1: TLS, point-to-point, --dev null, one TCP and one UDP
// instance on free ports. Each instance serves one client at a time and restarts itself when
// the client goes away, so tests can connect again and again.
class OvpnTestServer
{
public:
    enum Proto { Tcp = 1, Udp = 2, Both = 3 };

    // Keeps its PKI and logs under workDir/ovpn-peer.
    explicit OvpnTestServer(const QString& workDir);
    ~OvpnTestServer();

    // Starts the chosen instances and waits until they listen.
    bool start(int protos = Both, QString* error = nullptr);
    void stop();

    quint16 tcpPort() const { return m_tcp.port; }
    quint16 udpPort() const { return m_udp.port; }
    QString serverLog(Proto proto) const;
    // How many times the instance has started listening (it listens anew after each client).
    int listenCount(Proto proto) const;
    // Waits until the instance listens for a new client: after a client leaves it restarts, and a
    // client that comes during the restart pause is refused.
    bool waitReady(Proto proto, int timeoutMs = 15000) const;
    const OvpnTestPki& pki() const { return m_pki; }

    struct ClientOptions
    {
        bool wrongCa = false;       // trust the unrelated CA: the handshake fails
        quint16 remotePort = 0;     // 0: the TCP port (the program rewrites it from the server list)
        QStringList extraLines;     // added after the first line
    };
    // The per-server configuration as the archive carries it: CR LF lines, inline <ca>, <cert>
    // and <key>, "proto tcp" and a "remote 127.0.0.1 <port>" line that the program rewrites.
    QString clientConfig(const ClientOptions& options) const;
    QString clientConfig() const { return clientConfig(ClientOptions()); }

    // A loopback port nobody listens on (for a peer that refuses TCP).
    static quint16 closedTcpPort();
    static quint16 freePort(bool udp);

    // Seconds after its start (or restart) that the server still takes a client; 0 for ever.
    void setPollTimeout(int seconds) { m_pollTimeout = seconds; }

    // The server's arguments, so scripts can run the same server.
    QStringList serverArguments(Proto proto, quint16 port) const;

private:
    struct Instance
    {
        std::unique_ptr<QProcess> process;
        quint16 port = 0;
        QByteArray log;
    };
    bool startInstance(Proto proto, Instance& inst, QString* error);

    QString m_dir;
    int m_pollTimeout = 0;
    OvpnTestPki m_pki;
    bool m_pkiReady = false;
    Instance m_tcp, m_udp;
};

// First line of every test client configuration: the stock openvpn does not know the
// directives the program appends; this leaves them harmless.
inline constexpr const char* kIgnoreUnknownLine = "ignore-unknown-option block-outside-dns obfuscate";

QString openvpnProgram();

} // namespace zvtest
