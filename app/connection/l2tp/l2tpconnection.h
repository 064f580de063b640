#pragma once
#include "connection/connection.h"

#include "winapi/ras.h"

#include <QHostAddress>
#include <QString>
#include <QTimer>

// L2TP/IPsec (with a pre-shared key) and PPTP, dialled through the Remote Access Service.
class L2TPConnection : public Connection
{
    Q_OBJECT
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString pwd READ pwd WRITE setPwd NOTIFY pwdChanged)
public:
    L2TPConnection(const Network& network, QObject* parent);
    ~L2TPConnection() override;

    void setServer(const QHostAddress& server) { m_server = server; }
    QHostAddress server() const { return m_server; }
    QString username() const { return m_username; }
    void setUsername(const QString& username);
    QString pwd() const { return m_pwd; }
    void setPwd(const QString& pwd);
    int connType() const { return m_connType; }
    void setConnType(int type);
    QString entryName() const { return m_entryName; }

    bool isConnecting() override;
    // The TAP adapter taken while preparing; while the dial is up, the PPP interface that carries it.
    std::shared_ptr<NetworkAdapter> tapAdapter() override;
    void connect() override;
    void disconnect() override;
    void onNetScanChanged() override {}

    static constexpr int statsIntervalMs = 3000;

public slots:
    void onRasInternalStateChanged(quint32 step, quint32 error, quint64 dial);

signals:
    void usernameChanged();
    void pwdChanged();
    void connTypeChanged();
    // A RAS failure as text; a RAS error code alone (decimal) picks the pages' error window.
    void errorOccurred(QString errorString);

private slots:
    void initializeNetstatBytesSended();
    void getCurrentBytesSended();
    void clearBytesAfterDisconnect();

private:
    bool prepareConnection();
    void setupRasEntry();
    // Hangs up and removes the phone-book entry with its stored key; reports failures when asked to.
    void hangUp(bool report);
    void failDial(winapi::Status error);

    winapi::HRASCONN m_rasConn = nullptr;
    QString m_entryName = QStringLiteral("Zentrava VPN");
    QHostAddress m_server;
    QString m_username;
    QString m_pwd;
    QString m_preSharedKey;
    std::shared_ptr<NetworkAdapter> m_adapter;
    QTimer m_statsTimer;
    int m_statsInterval = statsIntervalMs;
    int m_connType = ConnectionController::L2TP;
    quint64 m_dial = 0; // the dial whose reports count; 0 while none is under way
};
