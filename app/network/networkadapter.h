#pragma once
#include <QString>

#include <memory>

// The tunnel (TAP) adapter, shared by pointer between the connection and the firewall.
class NetworkAdapter
{
public:
    explicit NetworkAdapter(const QString& devNode);
    virtual ~NetworkAdapter();

    // The adapter name the system reports, as OpenVPN's --dev-node wants it.
    virtual QString devNode() const;
    // Saves the adapter's interface metrics and lowers them so the tunnel wins over the physical network.
    virtual void setMetricToLowest();
    virtual void restoreOriginalMetric();

private:
    QString m_devNode;
};
