/*
 * Declares a network monitor that takes change reports for routes, unicast addresses and IP
 * interfaces through three static callbacks, and the state of a WLAN service through a member
 * function.
 */
#pragma once
#include "network/networkmonitor.h"

#include "services/winservicestate.h"
#include "winapi/iphlp.h"

#include <memory>

class WinIpChangeNotification;
class WinNativeWifi;

// The network monitor of Windows: the IP Helper tables, their change notifications and the Wi-Fi data.
class WinNetworks : public NetworkMonitor
{
public:
    WinNetworks();
    // Declared here and defined elsewhere because m_wifi holds a forward-declared type, and
    // unique_ptr needs the complete type where it is destroyed.
    ~WinNetworks() override;

private:
    void refresh();
    std::vector<NetworkConnection> readNetworks() const;
    void connectNativeWifi();
    void onWlanServiceStateChanged(WinServiceState::State state, quint32 pid);
    void postRefresh();

    // Static functions carry no object, so context is the way back to one.
    static void routeChangeCallback(void* context, const winapi::MIB_IPFORWARD_ROW2* row,
                                    winapi::MIB_NOTIFICATION_TYPE type);
    static void unicastAddressChangeCallback(void* context, const winapi::MIB_UNICASTIPADDRESS_ROW* row,
                                             winapi::MIB_NOTIFICATION_TYPE type);
    static void interfaceChangeCallback(void* context, const winapi::MIB_IPINTERFACE_ROW* row,
                                        winapi::MIB_NOTIFICATION_TYPE type);

    std::unique_ptr<WinServiceState> m_wlanService;
    std::unique_ptr<WinNativeWifi> m_wifi;
    // Raw pointers: unlike the two members above, they are not freed by member destruction, so
    // their release has to be explicit.
    WinIpChangeNotification* m_routeNotification = nullptr;
    WinIpChangeNotification* m_addressNotification = nullptr;
    WinIpChangeNotification* m_interfaceNotification = nullptr;
};
