/*
 * Simulates the Native Wifi client functions on state held in memory, with control functions that
 * change that state and raise notifications. One Wlan object holds the service flag, interfaces
 * and clients under a single mutex. A control function changes the state under the lock, releases
 * it, then calls raiseWlanNotification(), which locks again to pick the clients and posts one call
 * for each to the simulation thread. Closing a client's gate keeps queued calls from reaching its
 * callback. Stopping the service or clearing the state drops all clients this way.
 */
#include "winapi/wlan.h"
#include "winapi/sim/callbackgate.h"
#include "winapi/sim/delivery.h"
#include "winapi/sim/scm_internal.h"
#include "winapi/sim/simcore.h"
#include "winapi/sim/wlan_control.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace winapi {

namespace {

// Declared early because the service watcher set up in wlan() calls it, while its body needs
// wlan() in turn.
void applyServiceRunning(bool running);

struct SimWlanInterface
{
    QUuid guid;
    QString description;
    // What WlanEnumInterfaces reports. Kept apart from state so that setWlanInterfaceListState()
    // can make the two disagree; connecting and disconnecting set both.
    WLAN_INTERFACE_STATE listState = wlan_interface_state_disconnected;
    // What WlanQueryInterface goes by.
    WLAN_INTERFACE_STATE state = wlan_interface_state_disconnected;
    DOT11_SSID ssid;
    bool securityEnabled = false;
};

// Held by shared_ptr, so a notification already queued keeps the client alive after its handle has
// been closed.
struct Client
{
    // Bit mask: a notification is delivered when it shares a bit with its NotificationSource. With
    // NONE, the initial value, nothing is delivered.
    std::uint32_t sources = WLAN_NOTIFICATION_SOURCE_NONE;
    WLAN_NOTIFICATION_CALLBACK callback = nullptr;
    void* context = nullptr;
    sim::CallbackGate gate;
};

// The mutex is not recursive, so it must be released before calling another function that locks
// it, raiseWlanNotification() among them.
struct Wlan
{
    std::mutex mutex;
    bool serviceRunning = true;
    std::vector<SimWlanInterface> interfaces;
    std::map<std::uintptr_t, std::shared_ptr<Client>> clients;
    // Only counts up, even across clearWlan(), so a closed handle does not become valid again for
    // another client.
    std::uintptr_t nextHandle = 0x2000;
    // Counts queued deliveries, one per client and notification, for waitForWlanNotifications().
    sim::PendingNotifications pending;
};

Wlan& wlan()
{
    // Built on first use, which is also when the reset hook and the service watcher are
    // registered, once per process.
    static Wlan* w = [] {
        auto* created = new Wlan; // outlives the simulation thread at exit
        sim::addResetHook([] { sim::clearWlan(); });
        // The Native Wifi client is served by the WLAN AutoConfig service.
        sim::watchServiceRunning(QStringLiteral("WlanSvc"), [](bool running) { applyServiceRunning(running); });
        return created;
    }();
    return *w;
}

// The caller holds w.mutex. The returned shared_ptr stays valid after the lock is released and the
// client erased.
std::shared_ptr<Client> findClient(Wlan& w, HANDLE handle)
{
    const auto it = w.clients.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == w.clients.end() ? nullptr : it->second;
}

// The caller holds w.mutex for as long as it uses the pointer: adding or removing an interface can
// move the vector's elements.
SimWlanInterface* findInterface(Wlan& w, const QUuid& guid)
{
    for (auto& itf : w.interfaces)
        if (itf.guid == guid)
            return &itf;
    return nullptr;
}

DOT11_SSID toSsid(const QByteArray& bytes)
{
    DOT11_SSID ssid;
    // The true length is kept while the copy stops at the array's size. An SSID of 40 bytes gives
    // uSSIDLength 40 with 32 bytes stored, so users of the result must not read uSSIDLength bytes
    // unchecked.
    ssid.uSSIDLength = static_cast<std::uint32_t>(bytes.size());
    std::memcpy(ssid.ucSSID, bytes.constData(), std::min<size_t>(size_t(bytes.size()), DOT11_SSID_MAX_LENGTH));
    return ssid;
}

// Called with w.mutex released, after the client has left the map, so no new notification can pick
// it.
void closeClient(const std::shared_ptr<Client>& client)
{
    if (client)
        client->gate.close();
}

WLAN_NOTIFICATION_DATA notification(std::uint32_t source, std::uint32_t code, const QUuid& guid)
{
    WLAN_NOTIFICATION_DATA data;
    data.NotificationSource = source;
    data.NotificationCode = code;
    data.InterfaceGuid = guid;
    return data;
}

WLAN_NOTIFICATION_DATA connectionNotification(std::uint32_t code, const QUuid& guid, const DOT11_SSID& ssid,
                                              bool securityEnabled)
{
    WLAN_NOTIFICATION_DATA data = notification(WLAN_NOTIFICATION_SOURCE_ACM, code, guid);
    // Shared ownership keeps the block alive until the last queued delivery has run, long after
    // this function has returned.
    auto block = std::make_shared<WLAN_CONNECTION_NOTIFICATION_DATA>();
    block->dot11Ssid = ssid;
    block->bSecurityEnabled = securityEnabled;
    data.dwDataSize = WLAN_CONNECTION_NOTIFICATION_DATA_SIZE;
    data.pConnectionData = block;
    return data;
}

} // namespace

Status WlanOpenHandle(std::uint32_t clientVersion, void* reserved, std::uint32_t* negotiatedVersion,
                      HANDLE* clientHandle)
{
    if (const Status fail = sim::enterCall("WlanOpenHandle", {QString::number(clientVersion)}))
        return fail;
    // Arguments are tested before the service state, so a bad call gives ERROR_INVALID_PARAMETER
    // even while the service is stopped.
    if (reserved || !negotiatedVersion || !clientHandle || clientVersion < 1)
        return ERROR_INVALID_PARAMETER;
    Wlan& w = wlan();
    std::lock_guard<std::mutex> lock(w.mutex);
    if (!w.serviceRunning)
        return ERROR_SERVICE_NOT_ACTIVE;
    // The new client has no callback until it registers one. The version agreed on is the lower of
    // the two: a client asking for 1 gets 1, and one asking for more than WLAN_API_VERSION_2_0
    // gets that.
    const std::uintptr_t id = w.nextHandle++;
    w.clients.emplace(id, std::make_shared<Client>());
    *negotiatedVersion = std::min<std::uint32_t>(clientVersion, WLAN_API_VERSION_2_0);
    *clientHandle = reinterpret_cast<HANDLE>(id);
    return NO_ERROR;
}

Status WlanCloseHandle(HANDLE clientHandle, void* reserved)
{
    if (const Status fail = sim::enterCall("WlanCloseHandle"))
        return fail;
    if (reserved)
        return ERROR_INVALID_PARAMETER;
    Wlan& w = wlan();
    std::shared_ptr<Client> client;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        client = findClient(w, clientHandle);
        if (!client)
            return ERROR_INVALID_HANDLE;
        // Erased under the lock, so of two threads closing the same handle one succeeds and the
        // other gets ERROR_INVALID_HANDLE.
        w.clients.erase(reinterpret_cast<std::uintptr_t>(clientHandle));
    }
    closeClient(client);
    return NO_ERROR;
}

Status WlanRegisterNotification(HANDLE clientHandle, std::uint32_t notifSource, bool ignoreDuplicate,
                                WLAN_NOTIFICATION_CALLBACK callback, void* callbackContext, void* reserved,
                                std::uint32_t* prevNotifSource)
{
    Q_UNUSED(ignoreDuplicate)
    if (const Status fail = sim::enterCall("WlanRegisterNotification", {QStringLiteral("0x%1").arg(notifSource, 0, 16)}))
        return fail;
    // A missing callback is accepted only with WLAN_NOTIFICATION_SOURCE_NONE, which is how a
    // client ends its registration.
    if (reserved || (notifSource != WLAN_NOTIFICATION_SOURCE_NONE && !callback))
        return ERROR_INVALID_PARAMETER;
    Wlan& w = wlan();
    std::lock_guard<std::mutex> lock(w.mutex);
    const std::shared_ptr<Client> client = findClient(w, clientHandle);
    if (!client)
        return ERROR_INVALID_HANDLE;
    // Read before the new value replaces it below.
    if (prevNotifSource)
        *prevNotifSource = client->sources;
    // A client has one registration; a new call replaces sources, callback and context together
    // and does not add to them.
    client->sources = notifSource;
    client->callback = callback;
    client->context = callbackContext;
    return NO_ERROR;
}

Status WlanEnumInterfaces(HANDLE clientHandle, void* reserved, std::vector<WLAN_INTERFACE_INFO>* interfaceList)
{
    if (const Status fail = sim::enterCall("WlanEnumInterfaces"))
        return fail;
    if (reserved || !interfaceList)
        return ERROR_INVALID_PARAMETER;
    Wlan& w = wlan();
    std::lock_guard<std::mutex> lock(w.mutex);
    // The client itself is not needed; the lookup only proves that the handle is open. Handles
    // dropped by a service stop fail here too.
    if (!findClient(w, clientHandle))
        return ERROR_INVALID_HANDLE;
    // Old content is discarded, so a caller may reuse the same vector. On the error returns above
    // it is left unchanged.
    interfaceList->clear();
    for (const auto& itf : w.interfaces)
        interfaceList->push_back(WLAN_INTERFACE_INFO{itf.guid, itf.description, itf.listState});
    return NO_ERROR;
}

Status WlanQueryInterface(HANDLE clientHandle, const QUuid& interfaceGuid, WLAN_INTF_OPCODE opCode, void* reserved,
                          WLAN_CONNECTION_ATTRIBUTES* data)
{
    if (const Status fail = sim::enterCall("WlanQueryInterface", {interfaceGuid.toString(), QString::number(opCode)}))
        return fail;
    // The current connection is the only query supported.
    if (reserved || !data || opCode != wlan_intf_opcode_current_connection)
        return ERROR_INVALID_PARAMETER;
    Wlan& w = wlan();
    std::lock_guard<std::mutex> lock(w.mutex);
    if (!findClient(w, clientHandle))
        return ERROR_INVALID_HANDLE;
    const SimWlanInterface* itf = findInterface(w, interfaceGuid);
    if (!itf)
        return ERROR_NOT_FOUND;
    // Tests state, not listState: an interface listed as connected can still be refused here, and
    // the reverse.
    if (itf->state != wlan_interface_state_connected)
        return ERROR_INVALID_STATE;
    *data = WLAN_CONNECTION_ATTRIBUTES{};
    data->isState = itf->state;
    data->wlanAssociationAttributes.dot11Ssid = itf->ssid;
    data->wlanSecurityAttributes.bSecurityEnabled = itf->securityEnabled;
    return NO_ERROR;
}

namespace sim {

void raiseWlanNotification(const WLAN_NOTIFICATION_DATA& data)
{
    Wlan& w = wlan();
    // The receivers are fixed at the moment of raising. Clients registering later do not get this
    // notification.
    std::vector<std::shared_ptr<Client>> targets;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        for (const auto& entry : w.clients)
            if (entry.second->callback && (entry.second->sources & data.NotificationSource))
                targets.push_back(entry.second);
    }
    // One copy serves all receivers, and is freed when the last delivery is done with it.
    auto shared = std::make_shared<const WLAN_NOTIFICATION_DATA>(data);
    for (const auto& client : targets) {
        // Counted before posting. Were it counted after, the delivery could finish first, and a
        // waiter could see no pending work while a callback is still to run.
        w.pending.begin();
        const bool queued = Delivery::simulationThread().post([client, shared] {
            // Fails once the client has been closed, so its callback is skipped. The pending count
            // is still lowered below, or waiters would hang until their time-out.
            if (client->gate.enter()) {
                client->callback(shared.get(), client->context);
                client->gate.leave();
            }
            wlan().pending.end();
        });
        // A call that was not queued will never lower the count itself.
        if (!queued)
            w.pending.end();
    }
}

void setWlanServiceRunning(bool running)
{
    // Takes effect at once, then the service's state is set to match. If the watcher repeats the
    // same value, nothing more changes: after a stop there are no clients left and new ones are
    // refused.
    applyServiceRunning(running);
    setServiceRunning(QStringLiteral("WlanSvc"), running);
}

} // namespace sim

namespace {

void applyServiceRunning(bool running)
{
    Wlan& w = wlan();
    std::map<std::uintptr_t, std::shared_ptr<Client>> dropped;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.serviceRunning = running;
        // Only stopping drops clients. They are moved out under the lock and closed after it.
        // Interfaces and their connections are kept, and starting does not bring old handles back.
        if (!running)
            dropped.swap(w.clients);
    }
    for (const auto& entry : dropped)
        closeClient(entry.second);
}

} // namespace

namespace sim {

void addWlanInterface(const QUuid& guid, const QString& description)
{
    Wlan& w = wlan();
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        // A GUID already present is left as it is, description included, and no arrival is raised.
        if (findInterface(w, guid))
            return;
        SimWlanInterface itf;
        itf.guid = guid;
        itf.description = description;
        w.interfaces.push_back(itf);
    }
    // Raised after the lock has ended, since raiseWlanNotification() takes the same mutex.
    raiseWlanNotification(notification(WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_interface_arrival, guid));
}

void removeWlanInterface(const QUuid& guid)
{
    Wlan& w = wlan();
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.interfaces.erase(std::remove_if(w.interfaces.begin(), w.interfaces.end(),
                                          [&](const SimWlanInterface& i) { return i.guid == guid; }),
                           w.interfaces.end());
    }
    // The MSM removal goes out before the ACM one. Both are raised even when the GUID matched no
    // interface.
    raiseWlanNotification(notification(WLAN_NOTIFICATION_SOURCE_MSM, wlan_notification_msm_adapter_removal, guid));
    raiseWlanNotification(notification(WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_interface_removal, guid));
}

void wlanConnect(const QUuid& guid, const QByteArray& ssid, bool securityEnabled)
{
    Wlan& w = wlan();
    const DOT11_SSID dot11 = toSsid(ssid);
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        SimWlanInterface* itf = findInterface(w, guid);
        if (!itf)
            return;
        // Set before the first notification is queued, so a callback that queries on connection
        // start already sees the connected state.
        itf->state = itf->listState = wlan_interface_state_connected;
        itf->ssid = dot11;
        // Here the length is cut to match the stored bytes, while dot11 keeps the true one for the
        // notifications: 40 bytes are announced as 40 and queried as 32.
        itf->ssid.uSSIDLength = std::min<std::uint32_t>(dot11.uSSIDLength, DOT11_SSID_MAX_LENGTH);
        itf->securityEnabled = securityEnabled;
    }
    raiseWlanNotification(connectionNotification(wlan_notification_acm_connection_start, guid, dot11, securityEnabled));
    raiseWlanNotification(notification(WLAN_NOTIFICATION_SOURCE_MSM, wlan_notification_msm_associating, guid));
    raiseWlanNotification(notification(WLAN_NOTIFICATION_SOURCE_MSM, wlan_notification_msm_associated, guid));
    // Only a secured network has this step, so a client listening to both sources gets six
    // notifications for one and five for an open network.
    if (securityEnabled)
        raiseWlanNotification(notification(WLAN_NOTIFICATION_SOURCE_MSM, wlan_notification_msm_authenticating, guid));
    raiseWlanNotification(notification(WLAN_NOTIFICATION_SOURCE_MSM, wlan_notification_msm_connected, guid));
    raiseWlanNotification(
        connectionNotification(wlan_notification_acm_connection_complete, guid, dot11, securityEnabled));
}

void wlanDisconnect(const QUuid& guid)
{
    Wlan& w = wlan();
    DOT11_SSID dot11;
    bool securityEnabled = false;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        SimWlanInterface* itf = findInterface(w, guid);
        if (!itf)
            return;
        // Saved before the reset below, because both ACM notifications name the network being
        // left. The length comes from the interface, so an SSID announced with 40 bytes on
        // connecting is reported with 32 here.
        dot11 = itf->ssid;
        securityEnabled = itf->securityEnabled;
        itf->state = itf->listState = wlan_interface_state_disconnected;
        itf->ssid = DOT11_SSID{};
        itf->securityEnabled = false;
    }
    raiseWlanNotification(connectionNotification(wlan_notification_acm_disconnecting, guid, dot11, securityEnabled));
    raiseWlanNotification(notification(WLAN_NOTIFICATION_SOURCE_MSM, wlan_notification_msm_disassociating, guid));
    raiseWlanNotification(notification(WLAN_NOTIFICATION_SOURCE_MSM, wlan_notification_msm_disconnected, guid));
    raiseWlanNotification(connectionNotification(wlan_notification_acm_disconnected, guid, dot11, securityEnabled));
}

void setWlanInterfaceListState(const QUuid& guid, WLAN_INTERFACE_STATE state)
{
    Wlan& w = wlan();
    std::lock_guard<std::mutex> lock(w.mutex);
    // Changes the listed state alone and raises nothing. It lasts until the next connect or
    // disconnect sets both states; an unknown GUID is ignored.
    if (SimWlanInterface* itf = findInterface(w, guid))
        itf->listState = state;
}

bool waitForWlanNotifications(int timeoutMs) { return wlan().pending.waitIdle(timeoutMs); }

int wlanClientCount()
{
    Wlan& w = wlan();
    std::lock_guard<std::mutex> lock(w.mutex);
    return static_cast<int>(w.clients.size());
}

void clearWlan()
{
    Wlan& w = wlan();
    std::map<std::uintptr_t, std::shared_ptr<Client>> dropped;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        // Taken out under the lock and closed after it, as when the service stops. No removal or
        // disconnect notification is raised for what is cleared.
        dropped.swap(w.clients);
        w.interfaces.clear();
        w.serviceRunning = true;
    }
    for (const auto& entry : dropped)
        closeClient(entry.second);
}

} // namespace sim

} // namespace winapi
