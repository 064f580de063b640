/*
 * Builds the list of network connections from the IP tables of the system and rebuilds it when
 * something changes. Notifications for routes, addresses and interfaces reach static callbacks,
 * which queue a refresh() on the thread of this object; refresh() reads everything anew through
 * readNetworks() and hands the result to setNetworks(). Wi-Fi details come from a client object
 * that is created when the WLAN service reports Running and dropped when it stops. The callbacks
 * hold a bare pointer to this object, so the registrations must be cancelled before it goes away.
 */
#include "network/winnetworks.h"

#include "core/error.h"
#include "network/winipchangenotification.h"
#include "network/winluid.h"
#include "network/winnativewifi.h"

#include <QDebug>
#include <QMetaObject>

#include <map>
#include <optional>

namespace {

// What one table scan learns about one interface.
struct InterfaceRoutes
{
    // An unset row means the interface has no entry for that family: its default routes are then
    // ignored and its MTU is reported as 0.
    std::optional<winapi::MIB_IPINTERFACE_ROW> ipv4Row;
    std::optional<winapi::MIB_IPINTERFACE_ROW> ipv6Row;
    // Zero in either gateway means none has been stored yet.
    std::uint32_t gateway4 = 0;
    Ipv6Address gateway6;
    std::vector<Ipv4Prefix> addresses4;
    std::vector<Ipv6Prefix> addresses6;
};

Ipv6Address toIpv6(const QHostAddress& address)
{
    Ipv6Address result;
    const Q_IPV6ADDR raw = address.toIPv6Address();
    for (int i = 0; i < 16; ++i)
        result.bytes[static_cast<size_t>(i)] = raw[i];
    return result;
}

QString typeText(winapi::MIB_NOTIFICATION_TYPE type)
{
    switch (type) {
    case winapi::MibParameterNotification:
        return QStringLiteral("modify");
    case winapi::MibAddInstance:
        return QStringLiteral("add");
    case winapi::MibDeleteInstance:
        return QStringLiteral("delete");
    case winapi::MibInitialNotification:
        return QStringLiteral("initial");
    }
    return QString::number(static_cast<int>(type));
}

} // namespace

std::unique_ptr<NetworkMonitor> createNetworkMonitor() { return std::make_unique<WinNetworks>(); }

WinNetworks::WinNetworks() : NetworkMonitor(nullptr)
{
    // Its first report follows through the service manager; Wi-Fi data comes once it says Running.
    m_wlanService = std::make_unique<WinServiceState>(QStringLiteral("WlanSvc"), 0);
    connect(m_wlanService.get(), &WinServiceState::stateChanged, this, &WinNetworks::onWlanServiceStateChanged);
    // This object is the Qt parent and so owns the notification, which keeps the lambda and calls
    // it again for each retry. The false argument asks for no initial callback, as the constructor
    // does its own first read.
    m_routeNotification = new WinIpChangeNotification(
        "Couldn't enable route change notification:",
        [this](winapi::HANDLE* handle) {
            return winapi::NotifyRouteChange2(winapi::AF_UNSPEC, &WinNetworks::routeChangeCallback, this, false, handle);
        },
        this);
    m_addressNotification = new WinIpChangeNotification(
        "Couldn't enable unicast IP address change notifications:",
        [this](winapi::HANDLE* handle) {
            return winapi::NotifyUnicastIpAddressChange(winapi::AF_UNSPEC, &WinNetworks::unicastAddressChangeCallback,
                                                        this, false, handle);
        },
        this);
    m_interfaceNotification = new WinIpChangeNotification(
        "Couldn't enable IP interface change notifications:",
        [this](winapi::HANDLE* handle) {
            return winapi::NotifyIpInterfaceChange(winapi::AF_UNSPEC, &WinNetworks::interfaceChangeCallback, this,
                                                   false, handle);
        },
        this);
    for (WinIpChangeNotification* n : {m_routeNotification, m_addressNotification, m_interfaceNotification}) {
        // Whatever changed while a registration was missing is picked up by a fresh read.
        connect(n, &WinIpChangeNotification::registeredLate, this, [this] { refresh(); });
        n->start();
    }

    // Read after the registrations, so a change that happens during this read queues another
    // refresh instead of being lost.
    refresh();
}

WinNetworks::~WinNetworks()
{
    // No callback may reach this object once destruction has begun.
    m_routeNotification->cancel();
    m_addressNotification->cancel();
    m_interfaceNotification->cancel();
    // Destroying the client ends its notifications as well. Refreshes that are still queued do no
    // harm, because Qt discards calls posted to an object that is destroyed.
    m_wifi.reset();
    m_wlanService.reset();
}

void WinNetworks::onWlanServiceStateChanged(WinServiceState::State state, quint32 pid)
{
    Q_UNUSED(pid)
    qInfo() << "WLAN AutoConfig service is now in state" << state;
    switch (state) {
    // These states neither create a client nor drop an existing one.
    case WinServiceState::Initializing:
    case WinServiceState::ContinuePending:
    case WinServiceState::PausePending:
    case WinServiceState::Paused:
        break;
    case WinServiceState::Running:
        // Running can be reported while a client exists, for example after a pause, and that
        // client is kept. A failed attempt leaves m_wifi null, so the next one comes with another
        // Running report.
        if (!m_wifi) {
            connectNativeWifi();
            if (m_wifi)
                refresh();
        }
        break;
    case WinServiceState::StartPending:
    case WinServiceState::StopPending:
    case WinServiceState::Stopped:
    case WinServiceState::Deleted:
        if (m_wifi) {
            qWarning() << "Disconnected from Native Wifi, service is down."
                       << "Wifi state will not be available.";
            m_wifi.reset();
            refresh();
        }
        break;
    }
}

void WinNetworks::connectNativeWifi()
{
    qInfo() << "Connect to Native Wifi now, service is up";
    m_wifi.reset();
    try {
        // The records are loaded by the time the constructor returns. A change that slips in
        // before the connect below is still seen, as the caller refreshes afterwards. The signal
        // is emitted on the notification thread, so the queued connection brings refresh() to the
        // thread of this object.
        m_wifi = std::make_unique<WinNativeWifi>();
        // The Wi-Fi state can change without any IP change (another network, same addresses).
        connect(m_wifi.get(), &WinNativeWifi::interfacesChanged, this, [this] { refresh(); }, Qt::QueuedConnection);
    } catch (const Error& e) {
        qWarning() << "Failed to connect to Native Wifi:" << e;
        m_wifi.reset();
    }
}

// Replaces the whole list instead of applying a single change, so the order in which notifications
// arrive does not matter. When a table cannot be read an empty list is set, so that outdated
// connections are not kept.
void WinNetworks::refresh()
{
    try {
        setNetworks(readNetworks());
    } catch (const Error& e) {
        qWarning() << "Unable to read routing table to find network connections -" << e;
        setNetworks({});
    }
}

// Joins three tables by interface LUID: interface rows create the entries, address rows add to
// them, and default routes supply the gateways and decide the default interface of each family. It
// throws if one of the tables cannot be read, so a partial list is never returned.
std::vector<NetworkConnection> WinNetworks::readNetworks() const
{
    std::vector<winapi::MIB_IPINTERFACE_ROW> interfaces;
    std::vector<winapi::MIB_UNICASTIPADDRESS_ROW> addresses;
    std::vector<winapi::MIB_IPFORWARD_ROW2> routes;
    winapi::Status status = winapi::GetIpInterfaceTable(winapi::AF_UNSPEC, &interfaces);
    if (status != winapi::NO_ERROR) {
        qWarning() << "Unable to get interfaces to read routing table -" << status;
        throw Error(ZV_HERE, Error::Unknown);
    }
    status = winapi::GetUnicastIpAddressTable(winapi::AF_UNSPEC, &addresses);
    if (status != winapi::NO_ERROR) {
        qWarning() << "Unable to get address table to read routing table -" << status;
        throw Error(ZV_HERE, Error::Unknown);
    }
    status = winapi::GetIpForwardTable2(winapi::AF_UNSPEC, &routes);
    if (status != winapi::NO_ERROR) {
        qWarning() << "Unable to read routing table -" << status;
        throw Error(ZV_HERE, Error::Unknown);
    }

    // The map is ordered, so connections come out by ascending LUID whatever order the system
    // tables have.
    std::map<quint64, InterfaceRoutes> byLuid;
    for (const auto& row : interfaces) {
        InterfaceRoutes& record = byLuid[row.InterfaceLuid.Value];
        if (row.Family == winapi::AF_INET)
            record.ipv4Row = row;
        else if (row.Family == winapi::AF_INET6)
            record.ipv6Row = row;
    }

    for (const auto& row : addresses) {
        // The tables are read one after another, so an address can belong to an interface the
        // first one did not have. find() skips it, where operator[] would create an entry without
        // any interface row.
        const auto it = byLuid.find(row.InterfaceLuid.Value);
        if (it == byLuid.end())
            continue;
        if (row.Address.protocol() == QAbstractSocket::IPv4Protocol) {
            it->second.addresses4.push_back(Ipv4Prefix{row.Address.toIPv4Address(), row.OnLinkPrefixLength});
        } else if (row.Address.protocol() == QAbstractSocket::IPv6Protocol) {
            // IPv6 link-local addresses are left out of the list; IPv4 addresses are taken without
            // such a test.
            const Ipv6Address address = toIpv6(row.Address);
            if (!isIpv6LinkLocal(address))
                it->second.addresses6.push_back(Ipv6Prefix{address, row.OnLinkPrefixLength});
        }
    }

    // A best LUID of 0 means no default route has been accepted yet. The two families are ranked
    // separately, so they can end up on different interfaces.
    quint64 best4 = 0, best6 = 0;
    std::uint32_t bestMetric4 = 0, bestMetric6 = 0;
    for (const auto& route : routes) {
        if (route.DestinationPrefix.PrefixLength != 0)
            continue;
        const quint64 luid = route.InterfaceLuid.Value;
        const QString via = route.NextHop.toString();
        const auto protocol = route.DestinationPrefix.Prefix.protocol();
        const bool v4 = protocol == QAbstractSocket::IPv4Protocol;
        const bool v6 = protocol == QAbstractSocket::IPv6Protocol;
        const auto it = byLuid.find(luid);
        // Stays null when the interface is unknown or the family is neither IPv4 nor IPv6. When
        // set, it may still point to an empty optional, because an interface can lack one family,
        // so both cases are tested below.
        const std::optional<winapi::MIB_IPINTERFACE_ROW>* itfRow = nullptr;
        if (it != byLuid.end() && (v4 || v6))
            itfRow = v4 ? &it->second.ipv4Row : &it->second.ipv6Row;
        if (!itfRow || !itfRow->has_value()) {
            qWarning().noquote() << "Ignoring gateway route via" << via << "on interface" << luidText(luid) << "="
                                 << route.InterfaceIndex << "- can't find interface";
            continue;
        }
        const winapi::MIB_IPINTERFACE_ROW& itf = **itfRow;
        if (!itf.Connected) {
            qInfo().noquote() << "Ignoring gateway route via" << via << "on interface" << luidText(luid) << "="
                              << itf.InterfaceIndex << "- interface is not connected";
            continue;
        }
        InterfaceRoutes& record = it->second;
        // Once an interface has a gateway for a family, its further default routes of that family
        // are logged and skipped without their metrics being compared.
        const bool haveGateway = v4 ? record.gateway4 != 0 : !record.gateway6.isZero();
        if (haveGateway) {
            const QString stored = v4 ? QHostAddress(record.gateway4).toString()
                                      : QHostAddress(record.gateway6.bytes.data()).toString();
            qInfo().noquote() << "Ignoring gateway route via" << via << "on interface" << luidText(luid) << "="
                              << itf.InterfaceIndex << "- already saw gateway" << stored << "for this interface";
            continue;
        }
        if (v4)
            record.gateway4 = route.NextHop.toIPv4Address();
        else
            record.gateway6 = toIpv6(route.NextHop);

        // Windows ranks routes by the sum of interface and route metric, so 25 + 0 wins over 5 +
        // 30. The strict comparison below keeps the earlier route on a tie.
        const std::uint32_t metric = itf.Metric + route.Metric;
        quint64& best = v4 ? best4 : best6;
        std::uint32_t& bestMetric = v4 ? bestMetric4 : bestMetric6;
        if (best == 0 || metric < bestMetric) {
            best = luid;
            bestMetric = metric;
        }
    }

    std::vector<NetworkConnection> result;
    result.reserve(byLuid.size());
    for (auto& entry : byLuid) {
        const quint64 luid = entry.first;
        InterfaceRoutes& record = entry.second;
        NetworkConnection connection;
        connection.id = QString::number(luid);
        connection.ipv4Default = luid == best4;
        connection.ipv6Default = luid == best6;
        connection.gateway4 = record.gateway4;
        connection.gateway6 = record.gateway6;
        // The vectors can be moved out because byLuid is not used again after this loop.
        connection.addresses4 = std::move(record.addresses4);
        connection.addresses6 = std::move(record.addresses6);
        connection.mtu4 = record.ipv4Row ? record.ipv4Row->NlMtu : 0;
        connection.mtu6 = record.ipv6Row ? record.ipv6Row->NlMtu : 0;
        // Wired is the starting value. An interface counts as Wi-Fi only when the Native Wifi
        // client has a record for it, so without a client each one is listed as wired.
        connection.medium = NetworkConnection::Wired;
        if (m_wifi) {
            if (const std::optional<WifiInterfaceRecord> wifi = m_wifi->interfaceRecord(luid)) {
                connection.medium = NetworkConnection::WiFi;
                // A known interface that is not associated is still listed as Wi-Fi, only without
                // the network details.
                if (wifi->associated) {
                    connection.wifiConnected = true;
                    connection.encrypted = wifi->securityEnabled;
                    connection.decodeSsid(wifi->ssid, wifi->ssidLength);
                }
            }
        }
        result.push_back(std::move(connection));
    }
    return result;
}

// The IP Helper callbacks run on system threads, so the work is queued to the thread of this
// object and the callback returns at once. Each notification queues its own refresh; a burst is
// not merged.
void WinNetworks::postRefresh()
{
    QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
}

// The row serves only the log line and may be null; the refresh is queued either way, since it
// reads the tables itself.
void WinNetworks::routeChangeCallback(void* context, const winapi::MIB_IPFORWARD_ROW2* row,
                                      winapi::MIB_NOTIFICATION_TYPE type)
{
    if (row)
        qInfo().noquote() << "Route change:" << typeText(type) << "-" << row->DestinationPrefix.Prefix.toString() << "/"
                          << row->DestinationPrefix.PrefixLength << "->" << row->NextHop.toString();
    static_cast<WinNetworks*>(context)->postRefresh();
}

// Addresses need a notification of their own, because one can be added or removed while the
// default routes stay as they are.
void WinNetworks::unicastAddressChangeCallback(void* context, const winapi::MIB_UNICASTIPADDRESS_ROW* row,
                                               winapi::MIB_NOTIFICATION_TYPE type)
{
    if (row)
        qInfo().noquote() << "Unicast IP change:" << typeText(type) << "-" << row->Address.toString() << "on"
                          << row->InterfaceLuid.Value << "=" << row->InterfaceIndex;
    static_cast<WinNetworks*>(context)->postRefresh();
}

// The connected flag and the interface metric both take part in the choice of the default
// connection, so a change here can move the default without any route having changed.
void WinNetworks::interfaceChangeCallback(void* context, const winapi::MIB_IPINTERFACE_ROW* row,
                                          winapi::MIB_NOTIFICATION_TYPE type)
{
    if (row)
        qInfo().noquote() << "Interface change:" << typeText(type) << row->InterfaceLuid.Value << "="
                          << row->InterfaceIndex << "connected:" << row->Connected << "metric:" << row->Metric;
    static_cast<WinNetworks*>(context)->postRefresh();
}
