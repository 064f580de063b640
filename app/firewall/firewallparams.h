#pragma once
#include "core/appsettings.h"
#include "core/network.h"

#include <QMap>
#include <QString>
#include <memory>

class NetworkAdapter;

// One complete firewall rule set, built fresh for every re-apply.
struct FirewallParams
{
    std::shared_ptr<NetworkAdapter> tunnelAdapter;
    bool killSwitchActive = false;
    bool blockAll = false;
    bool allowVPN = true;
    bool allowDHCP = true;
    bool blockIPv6 = false;
    bool allowLAN = true;
    bool allowZTV = true; // the program's own executable and OpenVPN
    bool allowLoopback = true;
    bool connected = false;
    bool vpnReady = false;
    bool enableSplitTunnel = false;
    Network network;
    QMap<QString, QString> excludedApps; // program path -> link target
};

// What the decision reads from the settings and the state.
struct FirewallInputs
{
    bool connected = false;           // connection status is Connected
    bool vpnEnabled = false;          // AppState::vpnEnabled
    bool publicIpAvailable = false;   // public-IP information is Available
    bool loggedIn = false;
    AppSettings::KillSwitch killSwitch = AppSettings::KSNever;
    bool blockIPv6Setting = false;
    bool splitTunnelEnabled = false;
    std::shared_ptr<NetworkAdapter> tunnelAdapter;
    Network network;
    QMap<QString, QString> bypassList;
};

FirewallParams decideFirewallParams(const FirewallInputs& in);
