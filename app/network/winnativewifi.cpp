/*
 * Keeps a table of Wi-Fi interface records, keyed by LUID, in step with the Native Wifi service.
 * The constructor opens a client, registers for notifications and then enumerates the interfaces
 * to fill the table. After that, wlanNotificationCallback turns the GUID of a notification into a
 * LUID and passes the data on by source: ACM notifications can change the records and emit
 * interfacesChanged, while MSM ones are at most logged. The notification thread and the readers
 * share the table under m_lock, and readers get copies.
 */
#include "network/winnativewifi.h"

#include "core/error.h"
#include "winapi/iphlp.h"
#include "network/winluid.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

namespace {

QString statusText(winapi::Status code)
{
    return QStringLiteral("%1 %2").arg(errorCodeText(static_cast<int>(code)), systemMessageText(static_cast<int>(code)));
}

void fillSsid(WifiInterfaceRecord& record, const winapi::DOT11_SSID& ssid)
{
    // The reported length is capped before the copy, so a length of 40 is stored as 32 and memcpy
    // stays inside the array. Bytes past ssidLength may be left from an earlier network and must
    // not be read.
    record.ssidLength = std::min<quint32>(ssid.uSSIDLength, winapi::DOT11_SSID_MAX_LENGTH);
    std::memcpy(record.ssid, ssid.ucSSID, record.ssidLength);
}

} // namespace

WinNativeWifi::WinNativeWifi()
{
    std::uint32_t negotiated = 0;
    winapi::Status status = winapi::WlanOpenHandle(winapi::WLAN_API_VERSION_2_0, nullptr, &negotiated, &m_client);
    if (status != winapi::NO_ERROR) {
        m_client = nullptr;
        qWarning().noquote() << "Unable to open Native Wifi client -" << statusText(status);
        throw SystemError(ZV_HERE, static_cast<int>(status));
    }
    // From here on a failure must close the client before the exception leaves the constructor.
    try {
        // Registered before the enumeration, so a change during the initial load still produces a
        // notification. The callback can therefore run while the constructor is still working,
        // which is why loadInterface takes the lock for its insert.
        status = winapi::WlanRegisterNotification(m_client,
                                                  winapi::WLAN_NOTIFICATION_SOURCE_ACM |
                                                      winapi::WLAN_NOTIFICATION_SOURCE_MSM,
                                                  true, &WinNativeWifi::wlanNotificationCallback, this, nullptr,
                                                  nullptr);
        if (status != winapi::NO_ERROR) {
            qWarning() << "Unable to enable Wifi notifications -" << status;
            throw SystemError(ZV_HERE, static_cast<int>(status));
        }
        std::vector<winapi::WLAN_INTERFACE_INFO> list;
        status = winapi::WlanEnumInterfaces(m_client, nullptr, &list);
        if (status != winapi::NO_ERROR) {
            qWarning() << "Unable to load Native Wifi initial state -" << status;
            throw SystemError(ZV_HERE, static_cast<int>(status));
        }
        // One interface that cannot be read must not cost the others their Wi-Fi data.
        for (const auto& info : list) {
            try {
                loadInterface(info);
            } catch (const Error& e) {
                // A skipped interface has no record, so connection notices for it are logged as
                // unknown until an arrival notification adds it.
                qWarning() << "Skipping Wi-Fi interface" << info.InterfaceGuid.toString() << "in initial status dump:" << e;
            }
        }
    } catch (...) {
        // C++ does not run the destructor of an object whose constructor threw, so nothing else
        // would close this handle.
        winapi::WlanCloseHandle(m_client, nullptr);
        m_client = nullptr;
        throw;
    }
}

WinNativeWifi::~WinNativeWifi()
{
    // Closing ends the registration and waits out a running callback, so the records outlive every handler.
    if (m_client)
        winapi::WlanCloseHandle(m_client, nullptr);
}

std::optional<WifiInterfaceRecord> WinNativeWifi::interfaceRecord(quint64 luid) const
{
    QMutexLocker lock(&m_lock);
    const auto it = m_records.constFind(luid);
    if (it == m_records.constEnd())
        return std::nullopt;
    // The copy is made before the lock is released, so the caller can go on using it while the
    // notification thread changes the table.
    return it.value();
}

// Returns 0 on failure. Both callers test for that before they use the value as a key, so no
// record is ever stored under 0.
quint64 WinNativeWifi::interfaceLuid(const QUuid& guid) const
{
    winapi::NET_LUID luid;
    const winapi::Status status = winapi::ConvertInterfaceGuidToLuid(guid, &luid);
    if (status != winapi::NO_ERROR) {
        qWarning().noquote() << "Unable to find interface LUID interface" << guid.toString() << "-" << statusText(status);
        return 0;
    }
    return luid.Value;
}

// Works out the first record of an interface and takes the lock only for the insert, so the system
// queries hold up neither a reader nor a notification. An interface that is not connected still
// gets a default record, which is what marks it as a known Wi-Fi interface.
void WinNativeWifi::loadInterface(const winapi::WLAN_INTERFACE_INFO& info)
{
    const quint64 luid = interfaceLuid(info.InterfaceGuid);
    if (luid == 0) {
        qWarning() << "Unable to find interface LUID for interface in initial status dump";
        throw Error(ZV_HERE, Error::Unknown);
    }
    WifiInterfaceRecord record;
    if (info.isState == winapi::wlan_interface_state_connected) {
        winapi::WLAN_CONNECTION_ATTRIBUTES attributes;
        const winapi::Status status = winapi::WlanQueryInterface(
            m_client, info.InterfaceGuid, winapi::wlan_intf_opcode_current_connection, nullptr, &attributes);
        if (status != winapi::NO_ERROR) {
            qWarning().noquote() << "Unable to get interface status for connected interface" << luidText(luid)
                                 << "in initial status dump -" << status;
            throw SystemError(ZV_HERE, static_cast<int>(status));
        }
        // The state is checked again because the connection may have ended between the enumeration
        // and this query. The record then keeps its defaults and is still inserted.
        if (attributes.isState == winapi::wlan_interface_state_connected) {
            record.associated = true;
            fillSsid(record, attributes.wlanAssociationAttributes.dot11Ssid);
            record.securityEnabled = attributes.wlanSecurityAttributes.bSecurityEnabled;
        } else {
            qInfo().noquote() << "Interface" << luidText(luid)
                              << "was connected in initial dump, but not connected in interface query";
        }
    }
    QMutexLocker lock(&m_lock);
    m_records.insert(luid, record);
}

// Receives the this pointer that was given at registration as its context. It takes no lock of its
// own; the ACM branches that use the table lock it for themselves.
void WinNativeWifi::wlanNotificationCallback(const winapi::WLAN_NOTIFICATION_DATA* data, void* context)
{
    auto* self = static_cast<WinNativeWifi*>(context);
    if (!data || !self) {
        qWarning() << "Invalid Native Wifi notification, ignoring (pData" << (data != nullptr) << "; pThis"
                   << (self != nullptr) << ")";
        return;
    }
    const quint64 luid = self->interfaceLuid(data->InterfaceGuid);
    if (luid == 0) {
        qWarning() << "Unable to find interface LUID for Native Wifi notification (source" << data->NotificationSource
                   << "code:" << data->NotificationCode << ")";
        return;
    }
    switch (data->NotificationSource) {
    case winapi::WLAN_NOTIFICATION_SOURCE_ACM:
        self->handleAcmNotification(luid, *data);
        break;
    case winapi::WLAN_NOTIFICATION_SOURCE_MSM:
        self->handleMsmNotification(luid, *data);
        break;
    default:
        qWarning().noquote() << luidText(luid) << "unknown notification source:" << data->NotificationSource
                             << "code:" << data->NotificationCode;
        break;
    }
}

// Applies one ACM notification to the table. Each branch that uses the table holds the lock inside
// its own block and sets changed only after writing to a record, adding one or removing one, so
// notices that are merely logged cause no signal.
void WinNativeWifi::handleAcmNotification(quint64 luid, const winapi::WLAN_NOTIFICATION_DATA& data)
{
    const QString itf = QStringLiteral("Interface %1").arg(luidText(luid));
    bool changed = false;
    switch (data.NotificationCode) {
    // Neither notice should find an associated record, since the disconnecting notice has normally
    // cleared it already. If one does, the record is out of date and is reset, and listeners are
    // told.
    case winapi::wlan_notification_acm_connection_start:
    case winapi::wlan_notification_acm_disconnected: {
        const char* text = data.NotificationCode == winapi::wlan_notification_acm_connection_start ? "connection start"
                                                                                                    : "disconnected";
        QMutexLocker lock(&m_lock);
        const auto it = m_records.find(luid);
        if (it == m_records.end()) {
            qWarning().noquote() << itf << text << ", but was not known";
        } else if (!it->associated) {
            qInfo().noquote() << itf << text;
        } else {
            qWarning().noquote() << itf << text << ", but was associated unexpectedly";
            *it = WifiInterfaceRecord{};
            changed = true;
        }
        break;
    }
    case winapi::wlan_notification_acm_connection_complete: {
        QMutexLocker lock(&m_lock);
        const auto it = m_records.find(luid);
        if (it == m_records.end()) {
            qWarning().noquote() << itf << "connected, but was not known";
        } else if (data.pConnectionData && data.dwDataSize < winapi::WLAN_CONNECTION_NOTIFICATION_DATA_SIZE) {
            // Fewer bytes than the full structure means its fields cannot be relied on, so the
            // record keeps its former state and no signal follows.
            qWarning().noquote() << itf << "connected, but notification was truncated - expected"
                                 << winapi::WLAN_CONNECTION_NOTIFICATION_DATA_SIZE << "bytes, got" << data.dwDataSize;
        } else if (!data.pConnectionData) {
            qWarning().noquote() << itf << "connected, but notification data were missing";
        } else {
            if (it->associated)
                qWarning().noquote() << itf << "connected, but was already associated";
            else
                qInfo().noquote() << itf << "connected";
            // Written even when the record was already associated, so a missed disconnect cannot
            // leave the security flag or SSID of the previous network in force.
            it->associated = true;
            it->securityEnabled = data.pConnectionData->bSecurityEnabled;
            fillSsid(*it, data.pConnectionData->dot11Ssid);
            changed = true;
        }
        break;
    }
    case winapi::wlan_notification_acm_interface_arrival: {
        QMutexLocker lock(&m_lock);
        // An arrival for a known interface leaves the record alone, because a fresh one would wipe
        // an association that the initial load may already have stored.
        if (!m_records.contains(luid)) {
            m_records.insert(luid, WifiInterfaceRecord{});
            qInfo().noquote() << itf << "interface connected";
            changed = true;
        } else {
            qInfo().noquote() << itf << "interface connnected - was already known, ignored";
        }
        break;
    }
    case winapi::wlan_notification_acm_interface_removal: {
        QMutexLocker lock(&m_lock);
        // remove() returns the number of entries it took out, so 0 means the interface was not in
        // the table and nobody needs to be told.
        if (m_records.remove(luid) > 0) {
            qInfo().noquote() << itf << "interface removed";
            changed = true;
        } else {
            qInfo().noquote() << itf << "interface removed - was not known, ignored";
        }
        break;
    }
    // The record is cleared as soon as the disconnect is announced, so readers stop seeing the
    // network early and the later disconnected notice usually has nothing left to change.
    case winapi::wlan_notification_acm_disconnecting: {
        QMutexLocker lock(&m_lock);
        const auto it = m_records.find(luid);
        if (it == m_records.end()) {
            qWarning().noquote() << itf << "disconnecting, but was not known";
        } else if (!it->associated) {
            qInfo().noquote() << itf << "disconnecting, but was not associated";
        } else {
            qInfo().noquote() << itf << "disconnecting";
            *it = WifiInterfaceRecord{};
            changed = true;
        }
        break;
    }
    // None of these alters a record. They are listed so that they pass silently, as the default
    // branch would log each one.
    case winapi::wlan_notification_acm_background_scan_enabled:
    case winapi::wlan_notification_acm_background_scan_disabled:
    case winapi::wlan_notification_acm_scan_complete:
    case winapi::wlan_notification_acm_profile_change:
    case winapi::wlan_notification_acm_profiles_exhausted:
    case winapi::wlan_notification_acm_network_not_available:
    case winapi::wlan_notification_acm_network_available:
    case winapi::wlan_notification_acm_scan_list_refresh:
        break;
    default:
        qInfo().noquote() << itf << "ignored ACM code" << data.NotificationCode;
        break;
    }
    // Never emit while holding the lock: every branch above has released it by now.
    if (changed)
        emit interfacesChanged();
}

// Only writes log lines. The association state is taken from the ACM notifications alone, so
// nothing here uses the table, takes the lock or emits a signal.
void WinNativeWifi::handleMsmNotification(quint64 luid, const winapi::WLAN_NOTIFICATION_DATA& data)
{
    const char* text = nullptr;
    switch (data.NotificationCode) {
    case winapi::wlan_notification_msm_associating:
        text = "MSM associating";
        break;
    case winapi::wlan_notification_msm_associated:
        text = "MSM associated";
        break;
    case winapi::wlan_notification_msm_authenticating:
        text = "MSM authenticating";
        break;
    case winapi::wlan_notification_msm_connected:
        text = "MSM connected";
        break;
    case winapi::wlan_notification_msm_disassociating:
        text = "MSM disassociating";
        break;
    case winapi::wlan_notification_msm_disconnected:
        text = "MSM disconnected";
        break;
    case winapi::wlan_notification_msm_adapter_removal:
        text = "MSM adapter removed";
        break;
    // These codes return without a log line, whereas a code not listed here is logged with its
    // number.
    case winapi::wlan_notification_msm_radio_state_change:
    case winapi::wlan_notification_msm_signal_quality_change:
    case 59:
        return;
    default:
        qInfo().noquote() << "Interface" << luidText(luid) << "MSM code" << data.NotificationCode;
        return;
    }
    qInfo().noquote() << "Interface" << luidText(luid) << text;
}
