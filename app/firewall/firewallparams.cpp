/*
 * Derives the rule set from settings and state without side effects; later flags build on earlier
 * ones, so the order matters.
 */
#include "firewall/firewallparams.h"

FirewallParams decideFirewallParams(const FirewallInputs& in)
{
    FirewallParams p;
    p.connected = in.connected;
    p.vpnReady = in.vpnEnabled && in.publicIpAvailable;
    // When logged out the kill switch stays inactive whatever its setting.
    p.killSwitchActive = in.loggedIn
        && (in.killSwitch == AppSettings::KSDuringAppLaunch
            || (in.killSwitch == AppSettings::KSWithConnectedVPN && p.vpnReady));
    p.tunnelAdapter = in.tunnelAdapter;
    p.enableSplitTunnel = in.splitTunnelEnabled;
    p.network = in.network;
    p.excludedApps = in.bypassList;
    p.blockAll = p.allowVPN = p.allowDHCP = p.killSwitchActive;
    // With the VPN off and the kill switch inactive, the IPv6 setting has no effect.
    p.blockIPv6 = (in.vpnEnabled || p.killSwitchActive) && in.blockIPv6Setting;
    p.allowLAN = p.allowZTV = p.blockAll || p.blockIPv6;
    p.allowLoopback = p.blockAll || p.blockIPv6 || p.enableSplitTunnel;
    return p;
}
