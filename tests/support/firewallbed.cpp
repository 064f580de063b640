#include "firewallbed.h"

#include "network/winnetworkadapter.h"
#include "simnetwork.h"
#include "testenv.h"

namespace zvtest {

FirewallBed::FirewallBed()
{
    openvpnExePath = binDir() + QStringLiteral("/ovpn/x86/openvpn.exe");
    const winapi::sim::SimNetworkInterface eth = simEthernet(4);
    addIpv4Network(eth, QStringLiteral("192.168.1.10"), 24, QStringLiteral("192.168.1.1"));
    winapi::sim::addUnicastAddress(eth.luid, QHostAddress(ipAddress6), 64);
    physicalLuid = eth.luid;
    const winapi::sim::SimNetworkInterface tapItf = simTapAdapter(9);
    winapi::sim::addNetworkInterface(tapItf);
    tapLuid = tapItf.luid;
    tap = getAllNetworkAdapters(kTapAdapterDescription).value(0);
}

FirewallParams FirewallBed::params(AppSettings::KillSwitch killSwitch, bool loggedIn, bool connected, bool vpnEnabled,
                                   bool publicIp, bool blockIPv6, bool splitTunnel) const
{
    FirewallInputs in;
    in.killSwitch = killSwitch;
    in.loggedIn = loggedIn;
    in.connected = connected;
    in.vpnEnabled = vpnEnabled;
    in.publicIpAvailable = publicIp;
    in.blockIPv6Setting = blockIPv6;
    in.splitTunnelEnabled = splitTunnel;
    in.tunnelAdapter = tap;
    in.network.ipAddress = QStringLiteral("192.168.1.10");
    in.network.ipAddress6 = ipAddress6;
    return decideFirewallParams(in);
}

winapi::sim::WfpFlow FirewallBed::flow(const QString& app, const QString& remote, quint16 remotePort, bool tunnel,
                                       quint16 localPort) const
{
    winapi::sim::WfpFlow f;
    f.remoteAddress = QHostAddress(remote);
    f.layer = f.remoteAddress.protocol() == QAbstractSocket::IPv6Protocol ? winapi::FWPM_LAYER_ALE_AUTH_CONNECT_V6
                                                                         : winapi::FWPM_LAYER_ALE_AUTH_CONNECT_V4;
    f.localInterfaceLuid = (tunnel ? tapLuid : physicalLuid).Value;
    f.appId = winapi::sim::wfpAppId(app);
    f.remotePort = remotePort;
    f.localPort = localPort;
    return f;
}

} // namespace zvtest
