#pragma once
#include "winapi/errors.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <vector>

// Native Wifi client: interfaces, their current connection, and notifications.
namespace winapi {

using HANDLE = void*;

constexpr std::uint32_t WLAN_API_VERSION_2_0 = 2;

enum WLAN_INTERFACE_STATE : int {
    wlan_interface_state_not_ready = 0,
    wlan_interface_state_connected = 1,
    wlan_interface_state_ad_hoc_network_formed = 2,
    wlan_interface_state_disconnecting = 3,
    wlan_interface_state_disconnected = 4,
    wlan_interface_state_associating = 5,
    wlan_interface_state_discovering = 6,
    wlan_interface_state_authenticating = 7,
};

constexpr std::uint32_t DOT11_SSID_MAX_LENGTH = 32;

struct DOT11_SSID
{
    std::uint32_t uSSIDLength = 0; // as the system reports it; only up to 32 bytes are meaningful
    unsigned char ucSSID[DOT11_SSID_MAX_LENGTH] = {};
};

struct WLAN_INTERFACE_INFO
{
    QUuid InterfaceGuid;
    QString strInterfaceDescription;
    WLAN_INTERFACE_STATE isState = wlan_interface_state_not_ready;
};

struct WLAN_ASSOCIATION_ATTRIBUTES
{
    DOT11_SSID dot11Ssid;
};

struct WLAN_SECURITY_ATTRIBUTES
{
    bool bSecurityEnabled = false;
};

// wlan_intf_opcode_current_connection data.
struct WLAN_CONNECTION_ATTRIBUTES
{
    WLAN_INTERFACE_STATE isState = wlan_interface_state_not_ready;
    QString strProfileName;
    WLAN_ASSOCIATION_ATTRIBUTES wlanAssociationAttributes;
    WLAN_SECURITY_ATTRIBUTES wlanSecurityAttributes;
};

enum WLAN_INTF_OPCODE : int {
    wlan_intf_opcode_current_connection = 7,
};

// Notification sources and the codes the program reads.
constexpr std::uint32_t WLAN_NOTIFICATION_SOURCE_NONE = 0;
constexpr std::uint32_t WLAN_NOTIFICATION_SOURCE_ONEX = 0x04;
constexpr std::uint32_t WLAN_NOTIFICATION_SOURCE_ACM = 0x08;
constexpr std::uint32_t WLAN_NOTIFICATION_SOURCE_MSM = 0x10;

constexpr std::uint32_t wlan_notification_acm_background_scan_enabled = 3;
constexpr std::uint32_t wlan_notification_acm_background_scan_disabled = 4;
constexpr std::uint32_t wlan_notification_acm_scan_complete = 7;
constexpr std::uint32_t wlan_notification_acm_connection_start = 9;
constexpr std::uint32_t wlan_notification_acm_connection_complete = 10;
constexpr std::uint32_t wlan_notification_acm_interface_arrival = 13;
constexpr std::uint32_t wlan_notification_acm_interface_removal = 14;
constexpr std::uint32_t wlan_notification_acm_profile_change = 15;
constexpr std::uint32_t wlan_notification_acm_profiles_exhausted = 17;
constexpr std::uint32_t wlan_notification_acm_network_not_available = 18;
constexpr std::uint32_t wlan_notification_acm_network_available = 19;
constexpr std::uint32_t wlan_notification_acm_disconnecting = 20;
constexpr std::uint32_t wlan_notification_acm_disconnected = 21;
constexpr std::uint32_t wlan_notification_acm_scan_list_refresh = 26;

constexpr std::uint32_t wlan_notification_msm_associating = 1;
constexpr std::uint32_t wlan_notification_msm_associated = 2;
constexpr std::uint32_t wlan_notification_msm_authenticating = 3;
constexpr std::uint32_t wlan_notification_msm_connected = 4;
constexpr std::uint32_t wlan_notification_msm_radio_state_change = 7;
constexpr std::uint32_t wlan_notification_msm_signal_quality_change = 8;
constexpr std::uint32_t wlan_notification_msm_disassociating = 9;
constexpr std::uint32_t wlan_notification_msm_disconnected = 10;
constexpr std::uint32_t wlan_notification_msm_adapter_removal = 13;

// The connection-notification block of ACM connection notifications, and its size on Windows.
struct WLAN_CONNECTION_NOTIFICATION_DATA
{
    QString strProfileName;
    DOT11_SSID dot11Ssid;
    bool bSecurityEnabled = false;
    std::uint32_t wlanReasonCode = 0;
};
constexpr std::uint32_t WLAN_CONNECTION_NOTIFICATION_DATA_SIZE = 572;

struct WLAN_NOTIFICATION_DATA
{
    std::uint32_t NotificationSource = WLAN_NOTIFICATION_SOURCE_NONE;
    std::uint32_t NotificationCode = 0;
    QUuid InterfaceGuid;
    // Size of the data block as the system gives it; the block is only readable when it is at least
    // the size of its type.
    std::uint32_t dwDataSize = 0;
    std::shared_ptr<const WLAN_CONNECTION_NOTIFICATION_DATA> pConnectionData;
};

// Runs on a Native Wifi system thread.
using WLAN_NOTIFICATION_CALLBACK = void (*)(const WLAN_NOTIFICATION_DATA* data, void* context);

// ERROR_SERVICE_NOT_ACTIVE while the WLAN AutoConfig service is not running.
Status WlanOpenHandle(std::uint32_t clientVersion, void* reserved, std::uint32_t* negotiatedVersion,
                      HANDLE* clientHandle);
// Ends the client's notification registration; waits for a callback that is running on another thread.
Status WlanCloseHandle(HANDLE clientHandle, void* reserved);
Status WlanRegisterNotification(HANDLE clientHandle, std::uint32_t notifSource, bool ignoreDuplicate,
                                WLAN_NOTIFICATION_CALLBACK callback, void* callbackContext, void* reserved,
                                std::uint32_t* prevNotifSource);
Status WlanEnumInterfaces(HANDLE clientHandle, void* reserved, std::vector<WLAN_INTERFACE_INFO>* interfaceList);
// Only wlan_intf_opcode_current_connection; ERROR_INVALID_STATE when the interface is not connected.
Status WlanQueryInterface(HANDLE clientHandle, const QUuid& interfaceGuid, WLAN_INTF_OPCODE opCode, void* reserved,
                          WLAN_CONNECTION_ATTRIBUTES* data);

} // namespace winapi
