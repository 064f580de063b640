#pragma once
#include <QByteArray>
#include <QDebug>
#include <QString>
#include <QUuid>

#include <map>
#include <set>
#include <vector>

class FirewallEngine;
class WinDnsCacheControl;

// The inputs of one split-tunnel build.
struct SplitTunnelState
{
    QString physicalIp;
    QString tunnelIp;
    bool connected = false;
    bool haveConnected = false;
    bool vpnDefaultRoute = false;
    bool forceBypassDns = false;
    std::vector<quint32> dnsServers; // host order

    bool operator==(const SplitTunnelState& o) const
    {
        return physicalIp == o.physicalIp && tunnelIp == o.tunnelIp && connected == o.connected
            && haveConnected == o.haveConnected && vpnDefaultRoute == o.vpnDefaultRoute
            && forceBypassDns == o.forceBypassDns && dnsServers == o.dnsServers;
    }
    bool operator!=(const SplitTunnelState& o) const { return !(*this == o); }
};
QDebug operator<<(QDebug d, const SplitTunnelState& s);

// The system's IPv4 DNS servers, host order; empty when they cannot be read.
std::vector<quint32> existingDnsServers();

// The split-tunnel objects: the driver's callouts, the provider context it reads, the per-application
// filters and the IP-packet filters. A plain value, so an aborted transaction can put the last committed
// one back.
class SplitTunnelFilters
{
public:
    struct AppFilters
    {
        QUuid permitApp, splitAppBind, splitAppConnect, appPermitAnyDns, splitAppFlowEstablished;
    };

    QUuid splitCalloutBind, splitCalloutConnect, splitCalloutFlowEstablished, splitCalloutConnectAuth,
        splitCalloutIpInbound, splitCalloutIpOutbound, providerContextKey, ipInbound, ipOutbound;
    std::map<QByteArray, AppFilters> appFilters; // application id bytes -> its filters
    SplitTunnelState lastState;
    // False once a build did not reach what it was asked for, so the next call rebuilds.
    bool complete = true;

    // Rebuilds everything when the inputs differ from the last build (or that build was incomplete).
    // dns may be null (no DNS client control).
    void update(FirewallEngine* engine, const SplitTunnelState& state, const std::set<QByteArray>& ids,
                WinDnsCacheControl* dns);

private:
    void teardown(FirewallEngine* engine);
    void removeAppFilters(FirewallEngine* engine, const char* reason);
    bool addBypassAppFilters(FirewallEngine* engine, const QByteArray& id, bool haveDns);
};
