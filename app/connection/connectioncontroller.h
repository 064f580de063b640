/*
 * Offers the VPN's status, traffic, address and current connection as properties, with slots to
 * start and stop it. Callers set a server and a type, call connect() or disconnect(), and follow
 * the signals, since neither call returns a result. The requested type and the attempt's type are
 * kept apart, so that Auto can try several types without changing the user's choice.
 */
#pragma once
#include "core/error.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

class Connection;
class VPNServer;
struct Network;

// The one object through which the program connects and disconnects the VPN.
class ConnectionController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(State status READ status NOTIFY statusChanged)
    Q_PROPERTY(int secondsFromStart READ secondsFromStart NOTIFY startTimeChanged)
    Q_PROPERTY(QVariantList bytesInOut READ bytesInOut NOTIFY bytesInOutChanged)
    Q_PROPERTY(QString currentSelectedIP READ currentSelectedIP WRITE setCurrentSelectedIP NOTIFY currentSelectedIPChanged)
    Q_PROPERTY(ConnectType currentConType READ currentConType WRITE setCurrentConType NOTIFY currentConTypeChanged)
    Q_PROPERTY(Connection* connection READ connection NOTIFY connectionChanged)
public:
    enum State { Disconnected = 0, Connecting = 1, Connected = 2, Reconnecting = 3 };
    Q_ENUM(State)
    enum ConnectType { Auto = 1, OpenVPNTCP = 2, OpenVPNUDP = 4, L2TP = 8, PPTP = 16, WireGuard = 32 };
    // The values are powers of two, so that Auto can be combined with one other type; their rising
    // order is the order in which Auto tries them.
    Q_ENUM(ConnectType)

    explicit ConnectionController(QObject* parent = nullptr);
    ~ConnectionController() override;

    State status() const { return m_status; }
    int secondsFromStart() const;
    QVariantList bytesInOut() const { return m_bytesInOut; }
    QString currentSelectedIP() const { return m_currentSelectedIP; }
    void setCurrentSelectedIP(const QString& ip);
    ConnectType currentConType() const { return m_currentConType; }
    void setCurrentConType(ConnectType type);
    Connection* connection() const { return m_connection; }
    int attemptType() const { return m_attemptType; }
    VPNServer* server() const { return m_server; }

    void updateNetScan(const Network& network);

    // "Auto (OpenVPN TCP)", "OpenVPNUDP", ...
    static QString typeLogName(int type);
    // "%1 connection is %2" as the application log gets it.
    static QString connectionStateLine(int type, State state);

public slots:
    void connect();
    void disconnect(ConnectionController::State newState);
    // Ends the VPN for good: with Disconnected as the status, neither Auto nor a reconnect goes
    // on.
    void disconnect() { disconnect(Disconnected); }
    void setStatus(ConnectionController::State newStatus);
    void setCurrentServer(VPNServer* server) { m_server = server; }

signals:
    void statusChanged();
    void startTimeChanged();
    void bytesInOutChanged();
    void connected();
    void disconnected();
    // Sent when the connection is built but not yet started; a receiver may run an event loop
    // here.
    void attemptToConnect();
    void currentSelectedIPChanged();
    void currentConTypeChanged();
    void connectionChanged();
    void needPptpPassword();

private slots:
    void onConnected();
    void onDisconnected();
    void bytesToMb(const QList<quint64>& bytes);
    void errorOccurred();

private:
    void startAttempt();
    void failAttempt(const Error& error);
    void endWithoutConnection();
    void logConnectionState(int type, State state);

    State m_status = Disconnected;
    ConnectType m_currentConType = OpenVPNTCP;
    // An int, since it holds sums such as 5, Auto with OpenVPNUDP, which ConnectType has no name
    // for.
    int m_attemptType = OpenVPNTCP;
    QDateTime m_startTime;
    QVariantList m_bytesInOut;
    // Not owned; it must stay alive while it is set, as startAttempt() reads it.
    VPNServer* m_server = nullptr;
    QString m_currentSelectedIP;
    // Created as a child of the controller; null until the first attempt and after one has ended.
    Connection* m_connection = nullptr;
};
