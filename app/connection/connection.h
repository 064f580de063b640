#pragma once
#include "connection/connectioncontroller.h"
#include "core/error.h"
#include "core/network.h"

#include <QList>
#include <QObject>
#include <memory>

class NetworkAdapter;

// One VPN connection attempt; OvpnConnection and L2TPConnection implement it.
class Connection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ConnectionController::State currentState READ currentState WRITE setCurrentState NOTIFY currentStateChanged)
public:
    Connection(const Network& network, QObject* parent);
    ~Connection() override;

    ConnectionController::State currentState() const { return m_currentState; }
    void setCurrentState(ConnectionController::State state);

    void updateNetScan(const Network& network);
    const Network& netScan() const { return m_netScan; }
    int lastExitCode() const { return m_lastExitCode; }

    // An error found before the attempt could start, shown like the connection's own.
    void reportError(const Error& err) { emit errorOccurred(err); }

public slots:
    virtual bool isConnecting() = 0;
    virtual std::shared_ptr<NetworkAdapter> tapAdapter() = 0;
    virtual void connect() = 0;
    virtual void disconnect() = 0;
    virtual void onNetScanChanged() = 0;

signals:
    void connected();
    void disconnected();
    void currentStateChanged();
    void errorOccurred(Error err);
    // [bytes sent, bytes received]; 64-bit so that the counters go on past 4 GiB.
    void bytesCountChanged(const QList<quint64>& bytes);

protected:
    ConnectionController::State m_currentState = ConnectionController::Disconnected;
    Network m_netScan;
    int m_lastExitCode = 0;
};
