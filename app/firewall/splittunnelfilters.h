#pragma once
#include <QByteArray>
#include <QDebug>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>
#include <set>
#include <vector>

class FirewallEngine;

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

// What one update did: complete when everything asked for is in force and nothing is left to remove;
// stubWanted, when the rules were built, says whether the DNS client stub goes with them.
struct SplitTunnelUpdate
{
    bool complete = true;
    std::optional<bool> stubWanted;
};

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
    // A filter or provider context whose removal failed: still in force, removed by a later update.
    struct Leftover
    {
        QUuid key;
        QString name;
        bool context = false;
    };

    QUuid splitCalloutBind, splitCalloutConnect, splitCalloutFlowEstablished, splitCalloutConnectAuth,
        splitCalloutIpInbound, splitCalloutIpOutbound, providerContextKey, ipInbound, ipOutbound;
    std::map<QByteArray, AppFilters> appFilters; // application id bytes -> its filters
    std::vector<Leftover> leftovers;
    SplitTunnelState lastState;
    // False once a build did not reach what it was asked for, so the next call rebuilds.
    bool complete = true;

    // Removes what earlier updates could not, then rebuilds everything when the inputs differ from the
    // last build (or that build was incomplete). The DNS client is the caller's, once the rules are in force.
    SplitTunnelUpdate update(FirewallEngine* engine, const SplitTunnelState& state, const std::set<QByteArray>& ids);

private:
    bool removeLeftovers(FirewallEngine* engine);
    void teardown(FirewallEngine* engine);
    void removeAppFilters(FirewallEngine* engine, const char* reason);
    void removeApp(FirewallEngine* engine, const QByteArray& id, AppFilters& filters, const char* reason);
    bool addBypassAppFilters(FirewallEngine* engine, const QByteArray& id, bool haveDns);
    // Removes one filter or provider context; a failure keeps it as a leftover.
    void drop(FirewallEngine* engine, const QUuid& key, const QString& name, bool context);
};
