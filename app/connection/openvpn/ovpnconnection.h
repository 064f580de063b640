#pragma once
#include "connection/connection.h"
#include "connection/openvpn/ovpnmanagementparser.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QTimer>

class QTcpServer;
class QTcpSocket;
class VPNServer;

// OpenVPN over TCP or UDP: openvpn as a child process, driven over its management interface.
class OvpnConnection : public Connection
{
    Q_OBJECT
public:
    enum OpenVpnState {
        Created = 0,
        Connecting,
        Resolve,
        TCPConnect,
        Wait,
        Auth,
        GetConfig,
        AssignIP,
        AddRoutes,
        Connected,
        Reconnecting,
        Exiting,
        Exited,
    };
    Q_ENUM(OpenVpnState)

    OvpnConnection(const Network& network, QObject* parent);
    ~OvpnConnection() override;

    void setCode(const QString& code) { m_code = code; }
    void setProto(int proto) { m_proto = proto; }
    QString serverIp() const { return m_serverIp; }
    OpenVpnState openVpnState() const { return m_openVpnState; }
    // The port openvpn was told to connect back to.
    quint16 managementPort() const;
    // The arguments of the last start.
    QStringList arguments() const { return m_process->arguments(); }

    // Writes "current.ovpn" for the server; an empty address takes the service's own.
    void createTempConfig(VPNServer* server, const QString& address);

    bool isConnecting() override;
    std::shared_ptr<NetworkAdapter> tapAdapter() override { return m_adapter; }
    void connect() override;
    void disconnect() override;
    void onNetScanChanged() override {}

    // Time the process gets to leave after "signal SIGTERM" before it is terminated.
    static constexpr int terminateDelayMs = 3000;

signals:
    void stateChanged();

private slots:
    void processFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onProcessErrorOccured(QProcess::ProcessError error);
    void onErrorOccured();
    void managementConnected();
    void managementReadyRead();
    void managementReadFinished();
    void managementBytesWritten(qint64 bytes);
    void processLine(const QString& line);
    void readStandardOutput();
    void readStandardError();

private:
    void queueCommand(const QByteArray& command);
    void flushQueue();
    void processRest();
    void setOpenVpnState(OpenVpnState state);
    void endRun(int exitCode, QProcess::ExitStatus exitStatus);
    void removeRunFiles();
    void copyLog(bool all);
    void watchLog();
    bool isOwnProcess(QTcpSocket* socket) const;
    QString masked(QString text) const;

    qint64 m_logPos = 0;
    QFileSystemWatcher m_logWatcher;
    int m_socketErrorCount = 0;
    QProcess* m_process = nullptr;
    QTcpServer* m_managementServer = nullptr;
    QTcpSocket* m_managementSocket = nullptr;
    quint16 m_managementPort = 0;
    QString m_code;
    QString m_serverIp;
    OpenVpnState m_openVpnState = Created;
    int m_proto = ConnectionController::OpenVPNTCP;
    std::shared_ptr<NetworkAdapter> m_adapter;
    OvpnManagementParser m_reader;
    QByteArray m_writeQueue;
    qint64 m_handedToSocket = 0;  // bytes at the front of the queue already given to the socket
    QTimer m_terminateTimer;
    bool m_runActive = false;     // a started run not yet ended: its end is handled once
    bool m_filesWritten = false;
};
