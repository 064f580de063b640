#pragma once
#include "network/networkconnection.h"

#include <QObject>

#include <memory>
#include <vector>

// Keeps the list of the machine's IP interfaces and reports when it changes.
class NetworkMonitor : public QObject
{
    Q_OBJECT
public:
    explicit NetworkMonitor(QObject* parent = nullptr);
    ~NetworkMonitor() override;

    const std::vector<NetworkConnection>& networks() const { return m_networks; }

signals:
    // The whole new list; only when some field of some record changed.
    void networksChanged(std::vector<NetworkConnection> newNetworks);

protected:
    void setNetworks(std::vector<NetworkConnection> networks);

private:
    std::vector<NetworkConnection> m_networks;
};

// The platform's monitor.
std::unique_ptr<NetworkMonitor> createNetworkMonitor();
