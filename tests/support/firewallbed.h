#pragma once
#include "core/appsettings.h"
#include "firewall/firewallparams.h"
#include "winapi/sim/control.h"

#include <QHostAddress>
#include <QString>

#include <memory>

class NetworkAdapter;

namespace zvtest {

// A machine with a physical Ethernet network (IPv4 and IPv6) and the TAP adapter, and the paths the
// firewall makes application ids from.
struct FirewallBed
{
    FirewallBed();
    // The same addresses and default route on an Ethernet interface the machine already has, next to its
    // TAP adapter.
    FirewallBed(const winapi::sim::SimNetworkInterface& ethernet, const winapi::sim::SimNetworkInterface& tapAdapter);

    winapi::NET_LUID physicalLuid;
    winapi::NET_LUID tapLuid;
    std::shared_ptr<NetworkAdapter> tap;
    QString ipAddress6 = QStringLiteral("2001:db8:5:7::10");

    // The decision for these inputs, with the machine's TAP adapter and network.
    FirewallParams params(AppSettings::KillSwitch killSwitch, bool loggedIn, bool connected, bool vpnEnabled,
                          bool publicIp, bool blockIPv6, bool splitTunnel) const;

    // What the filters in force do to a connection attempt.
    static bool permits(const winapi::sim::WfpFlow& flow) { return winapi::sim::wfpClassify(flow).permitted; }
    winapi::sim::WfpFlow flow(const QString& app, const QString& remote, quint16 remotePort, bool tunnel = false,
                              quint16 localPort = 50000) const;
    static QString otherApp() { return QStringLiteral("C:\\Program Files\\Browser\\browser.exe"); }

    // Installs the split-tunnel callout driver's kernel service, stopped; while it runs the simulation has
    // registered the driver's six callouts.
    static void installCalloutDriver();
    // The callouts a connection attempt of app to remote reaches at a layer (over the physical adapter).
    QList<winapi::sim::WfpCalloutCall> calloutsAt(const QUuid& layer, const QString& app, const QString& remote,
                                                  quint16 remotePort) const;
    // The attempt leaves outside the tunnel: the bind and connect redirections reach the driver with the
    // physical address in their context, and the filters permit it over the physical adapter.
    bool bypasses(const QString& app, const QString& remote, quint16 remotePort) const;

private:
    // The physical network's addresses and default route on the interface.
    void addPhysicalNetwork(const winapi::sim::SimNetworkInterface& ethernet);
    void useTapAdapter(const winapi::sim::SimNetworkInterface& tapAdapter);
};

} // namespace zvtest
