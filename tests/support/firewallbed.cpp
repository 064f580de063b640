/*
 * Sets up a simulated machine with one physical network and a TAP adapter, and asks what the
 * firewall's filters do with connection attempts on it. The constructors record the two LUIDs and
 * the adapter, which the other methods rely on. params turns settings into the firewall's decision
 * for this machine, while flow describes an attempt that permits, calloutsAt and bypasses put to
 * the simulated filter engine. The simulation is reached through free functions, and nothing here
 * undoes what was added to it.
 */
#include "firewallbed.h"

#include "firewall/calloutdriver.h"
#include "network/winnetworkadapter.h"
#include "simnetwork.h"
#include "testenv.h"
#include "winapi/scm.h"

#include <algorithm>

namespace zvtest {

FirewallBed::FirewallBed()
{
    openvpnExePath = binDir() + QStringLiteral("/ovpn/x86/openvpn.exe");
    const winapi::sim::SimNetworkInterface eth = simEthernet(4);
    winapi::sim::addNetworkInterface(eth);
    addPhysicalNetwork(eth);
    const winapi::sim::SimNetworkInterface tapItf = simTapAdapter(9);
    winapi::sim::addNetworkInterface(tapItf);
    useTapAdapter(tapItf);
}

// Adds no interface to the simulation, since the caller's are there already, and leaves
// openvpnExePath alone.
FirewallBed::FirewallBed(const winapi::sim::SimNetworkInterface& ethernet,
                         const winapi::sim::SimNetworkInterface& tapAdapter)
{
    addPhysicalNetwork(ethernet);
    useTapAdapter(tapAdapter);
}

void FirewallBed::addPhysicalNetwork(const winapi::sim::SimNetworkInterface& ethernet)
{
    winapi::sim::addUnicastAddress(ethernet.luid, QHostAddress(QStringLiteral("192.168.1.10")), 24);
    // Prefix length 0 makes this the default route, matching every IPv4 destination. IPv6 gets an
    // address below but no route.
    winapi::sim::addRoute(ethernet.luid, QHostAddress(QHostAddress::AnyIPv4), 0,
                          QHostAddress(QStringLiteral("192.168.1.1")), 0);
    winapi::sim::addUnicastAddress(ethernet.luid, QHostAddress(ipAddress6), 64);
    physicalLuid = ethernet.luid;
}

void FirewallBed::useTapAdapter(const winapi::sim::SimNetworkInterface& tapAdapter)
{
    tapLuid = tapAdapter.luid;
    // The lookup goes by description and takes the first match, not by LUID. It gives a null
    // pointer when nothing matches, so the TAP interface has to be in the simulation before this
    // call.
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
    // Both addresses have to stay equal to those addPhysicalNetwork puts on the interface, or the
    // decision would describe another machine.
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
    // The interface LUID is what marks the attempt as going through the tunnel or around it.
    f.localInterfaceLuid = (tunnel ? tapLuid : physicalLuid).Value;
    f.appId = winapi::sim::wfpAppId(app);
    f.remotePort = remotePort;
    f.localPort = localPort;
    return f;
}

void FirewallBed::installCalloutDriver()
{
    winapi::sim::createService(CalloutDriver::serviceName,
                               QStringLiteral("\\SystemRoot\\System32\\drivers\\ridura.sys"),
                               winapi::SERVICE_KERNEL_DRIVER);
    // The service name ties these six callout keys to the service created above.
    winapi::sim::installCalloutDriver(CalloutDriver::serviceName,
                                      {CalloutDriver::bindRedirectKey, CalloutDriver::connectRedirectKey,
                                       CalloutDriver::flowEstablishedKey, CalloutDriver::connectAuthKey,
                                       CalloutDriver::ipInboundKey, CalloutDriver::ipOutboundKey});
}

QList<winapi::sim::WfpCalloutCall> FirewallBed::calloutsAt(const QUuid& layer, const QString& app,
                                                           const QString& remote, quint16 remotePort) const
{
    winapi::sim::WfpFlow f = flow(app, remote, remotePort);
    // Replaces the connect layer that flow chose. The rest stays, including the physical interface
    // and the default local port.
    f.layer = layer;
    return winapi::sim::wfpClassify(f).callouts;
}

bool FirewallBed::bypasses(const QString& app, const QString& remote, quint16 remotePort) const
{
    // The expected bytes are made by ContextData itself, so their order agrees with its own
    // format. Four bytes hold the IPv4 address, and the rest of the context is not compared.
    const QByteArray physical = CalloutDriver::ContextData{QHostAddress(QStringLiteral("192.168.1.10")).toIPv4Address()}
                                    .toBytes()
                                    .left(4);
    auto redirected = [&](const QUuid& layer, const QUuid& callout) {
        const QList<winapi::sim::WfpCalloutCall> calls = calloutsAt(layer, app, remote, remotePort);
        return std::any_of(calls.begin(), calls.end(), [&](const winapi::sim::WfpCalloutCall& c) {
            return c.callout == callout && c.context.left(4) == physical;
        });
    };
    // One redirection alone is not enough: bind and connect must both carry the physical address.
    // The layers are the V4 ones, so remote has to be an IPv4 address.
    return redirected(winapi::FWPM_LAYER_ALE_BIND_REDIRECT_V4, CalloutDriver::bindRedirectKey)
        && redirected(winapi::FWPM_LAYER_ALE_CONNECT_REDIRECT_V4, CalloutDriver::connectRedirectKey)
        && permits(flow(app, remote, remotePort));
}

} // namespace zvtest
