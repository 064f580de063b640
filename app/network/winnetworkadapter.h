#pragma once
#include "network/networkadapter.h"

#include "winapi/iphlp.h"

#include <QList>

#include <memory>

// A network adapter of this machine, made from its adapter-addresses entry.
class WinNetworkAdapter : public NetworkAdapter
{
public:
    explicit WinNetworkAdapter(const winapi::IP_ADAPTER_ADDRESSES& entry);
    ~WinNetworkAdapter() override;

    // Saves each family's metric and sets it to 3; a family already at 3 or unreadable is left alone.
    void setMetricToLowest() override;
    // Puts back what setMetricToLowest saved (0: the automatic metric).
    void restoreOriginalMetric() override;

    // 0 while the interface uses the automatic metric; -1 when it cannot be read.
    int interfaceMetric(winapi::ADDRESS_FAMILY family) const;
    // metric 0 selects the automatic metric.
    void setInterfaceMetric(winapi::ADDRESS_FAMILY family, int metric);

    winapi::NET_LUID luid() const { return m_luid; }
    quint32 ifIndex() const { return m_ifIndex; }
    QString description() const { return m_description; }
    QString friendlyName() const { return m_friendlyName; }
    int savedIpv4Metric() const { return m_savedIpv4Metric; }
    int savedIpv6Metric() const { return m_savedIpv6Metric; }

private:
    winapi::NET_LUID m_luid;
    quint32 m_ifIndex = 0;
    QString m_description;
    QString m_friendlyName;
    int m_savedIpv4Metric = -1;
    int m_savedIpv6Metric = -1;
};

// Every adapter whose description contains pattern (case-sensitive), in the system's order.
// Throws SystemError when the adapter list cannot be read.
QList<std::shared_ptr<NetworkAdapter>> getAllNetworkAdapters(const QString& pattern);

// The description the OpenVPN tunnel adapter carries.
extern const QString kTapAdapterDescription;

// The first TAP adapter of the machine. Throws Error NetworkAdapterNotFound ("Unable to locate TAP adapter")
// when there is none, SystemError when the adapter list cannot be read.
std::shared_ptr<NetworkAdapter> findTapAdapter();
