#pragma once
#include "winapi/wlan.h"

#include <QHash>
#include <QMutex>
#include <QObject>

#include <optional>

// What Native Wifi says of one Wi-Fi interface; all zero means "not associated".
struct WifiInterfaceRecord
{
    bool associated = false;
    quint32 ssidLength = 0;
    unsigned char ssid[32] = {};
    bool securityEnabled = false;
};

// Follows the Wi-Fi interfaces of the machine through the Native Wifi client and its notifications.
// The records are written on the notification thread and read on the GUI thread, under m_lock.
class WinNativeWifi : public QObject
{
    Q_OBJECT
public:
    // Throws SystemError or Error when the client cannot be opened, registered or loaded.
    WinNativeWifi();
    ~WinNativeWifi() override;

    // A copy of the record for the LUID, or none.
    std::optional<WifiInterfaceRecord> interfaceRecord(quint64 luid) const;

signals:
    // Emitted on the notification thread after a notification changed the records.
    void interfacesChanged();

private:
    void loadInterface(const winapi::WLAN_INTERFACE_INFO& info);
    quint64 interfaceLuid(const QUuid& guid) const;
    static void wlanNotificationCallback(const winapi::WLAN_NOTIFICATION_DATA* data, void* context);
    void handleAcmNotification(quint64 luid, const winapi::WLAN_NOTIFICATION_DATA& data);
    void handleMsmNotification(quint64 luid, const winapi::WLAN_NOTIFICATION_DATA& data);

    winapi::HANDLE m_client = nullptr;
    QHash<quint64, WifiInterfaceRecord> m_records;
    mutable QMutex m_lock;
};
