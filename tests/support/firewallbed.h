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
};

} // namespace zvtest
