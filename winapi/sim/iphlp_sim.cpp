/*
 * Keeps one process-wide set of interfaces, addresses and routes in memory and answers the IP
 * Helper calls from it. Queries copy rows out while holding the machine's mutex. Changes edit the
 * tables under that mutex, build the affected rows there, release it, and only then raise
 * notifications. Raising picks the matching registrations and posts one task per registration to
 * the simulation thread, where the registration's gate decides whether the callback still runs. A
 * pending counter covers the time from posting to the end of the callback, so that tests can wait
 * for quiet.
 */
#include "winapi/iphlp.h"
#include "winapi/kernel.h"
#include "winapi/sim/callbackgate.h"
#include "winapi/sim/delivery.h"
#include "winapi/sim/iphlp_control.h"
#include "winapi/sim/machinestore.h"
#include "winapi/sim/simcore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace winapi {

namespace {

using sim::SimIpFamily;
using sim::SimNetworkInterface;

// Tied to its interface by LUID only. The index is looked up when a row is built, so it follows
// the interface table.
struct SimAddress
{
    NET_LUID luid;
    QHostAddress address;
    std::uint8_t prefixLength = 0;
};

// A prefix length of 0 makes this a default route, and GetAdaptersAddresses then reports its next
// hop as a gateway.
struct SimRoute
{
    NET_LUID luid;
    QHostAddress destination;
    std::uint8_t prefixLength = 0;
    QHostAddress nextHop;
    std::uint32_t metric = 0;
};

// Tells which table a registration watches, and with it the function type its callback was erased
// from.
enum class Kind { Interface, Address, Route };

// Shared between the registration map and the tasks already queued, so cancelling can erase the
// map entry while a queued task still holds a valid object.
struct Registration
{
    Kind kind = Kind::Interface;
    ADDRESS_FAMILY family = AF_UNSPEC;
    // Stored without its type. The Callback argument given to raise() must be the type that
    // belongs to kind, because deliverTo casts back to it unchecked.
    void* callback = nullptr;
    void* context = nullptr;
    // Entered around each callback and closed by CancelMibChangeNotify2, which stops tasks that
    // are still queued.
    sim::CallbackGate gate;
};

struct Machine
{
    std::mutex mutex; // guards the tables and the registrations
    std::vector<SimNetworkInterface> interfaces;
    std::vector<SimAddress> addresses;
    std::vector<SimRoute> routes;
    // Keyed by handle value. Handles are counted upwards, so walking the map queues notifications
    // in the order of registration.
    std::map<std::uintptr_t, std::shared_ptr<Registration>> registrations;
    // Counts up from a non-zero value, so a handle differs from null and a cancelled one is not
    // handed out again.
    std::uintptr_t nextHandle = 0x1000;
    // Holds one count for each posted notification until its task has ended;
    // waitForIpHelperNotifications waits on it.
    sim::PendingNotifications pending;
};

// The adapters installed on the machine, as winsim/iphlp.json lists them (scripts/run writes one so that
// the program finds a network and its TAP adapter); no file leaves the tables empty, as tests expect.
// {"interfaces": [{"index": 3, "type": 6, "description": "...", "alias": "...", "up": true,
//                  "ipv4": {"address": "192.168.56.10", "prefix": 24, "gateway": "192.168.56.1"}}]}
void loadInstalledNetwork(Machine& m)
{
    // A missing key or a value of another type becomes an empty array, and the loop then adds
    // nothing.
    const QJsonArray installed = sim::MachineStore(QStringLiteral("iphlp")).read().value(QLatin1String("interfaces")).toArray();
    for (const QJsonValue& value : installed) {
        const QJsonObject o = value.toObject();
        SimNetworkInterface itf;
        itf.index = std::uint32_t(o.value(QLatin1String("index")).toInt());
        itf.type = std::uint16_t(o.value(QLatin1String("type")).toInt(IF_TYPE_ETHERNET_CSMACD));
        // toInt() also gives 0 for a missing or non-numeric index, and indexOf() uses 0 for an
        // unknown interface, so such an entry is skipped.
        if (itf.index == 0)
            continue;
        // The LUID comes from type and index alone, so each entry in the file needs its own pair:
        // lookups by LUID stop at the first match.
        itf.luid = NET_LUID::make(itf.type, itf.index);
        // Built from index and type, so an adapter keeps its GUID from run to run. Index 3 with
        // type 6 gives a first field of 0x4d36e975 and a last byte of 6.
        itf.guid = QUuid(0x4d36e972u + itf.index, 0xe325, 0x11ce, 0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03,
                         static_cast<uchar>(itf.type));
        itf.mediaType = itf.type == IF_TYPE_IEEE80211 ? NdisMediumNative802_11 : NdisMedium802_3;
        itf.alias = o.value(QLatin1String("alias")).toString(QStringLiteral("Interface %1").arg(itf.index));
        itf.description = o.value(QLatin1String("description")).toString();
        const bool up = o.value(QLatin1String("up")).toBool(true);
        itf.operStatus = up ? IfOperStatusUp : IfOperStatusDown;
        // Both families are present on each loaded interface and follow its "up" flag, even when
        // the entry has no "ipv4" object.
        SimIpFamily family;
        family.connected = up;
        itf.ipv4 = family;
        itf.ipv6 = family;
        m.interfaces.push_back(itf);
        const QJsonObject v4 = o.value(QLatin1String("ipv4")).toObject();
        // A missing or malformed text yields a null address, whose protocol is not IPv4, so no
        // address is added. The prefix defaults to 24.
        const QHostAddress address(v4.value(QLatin1String("address")).toString());
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            m.addresses.push_back(SimAddress{itf.luid, address, std::uint8_t(v4.value(QLatin1String("prefix")).toInt(24))});
        const QHostAddress gateway(v4.value(QLatin1String("gateway")).toString());
        if (gateway.protocol() == QAbstractSocket::IPv4Protocol)
            m.routes.push_back(SimRoute{itf.luid, QHostAddress(QHostAddress::AnyIPv4), 0, gateway, 0});
    }
}

// The static initialiser runs once, on first use, and no other thread can see the tables until it
// ends, so loading takes no lock. A later reset only clears the tables; the installed adapters are
// not loaded again.
Machine& machine()
{
    static Machine* m = [] {
        auto* created = new Machine; // outlives the simulation thread at exit
        loadInstalledNetwork(*created);
        sim::addResetHook([] { sim::clearNetwork(); });
        return created;
    }();
    return *m;
}

// A null address, or one that stands for both protocols, gives AF_UNSPEC. A notification with that
// family reaches only registrations made for AF_UNSPEC.
ADDRESS_FAMILY familyOf(const QHostAddress& a)
{
    switch (a.protocol()) {
    case QAbstractSocket::IPv4Protocol:
        return AF_INET;
    case QAbstractSocket::IPv6Protocol:
        return AF_INET6;
    default:
        return AF_UNSPEC;
    }
}

bool knownFamily(ADDRESS_FAMILY f)
{
    return f == AF_UNSPEC || f == AF_INET || f == AF_INET6;
}

// Not symmetric: a wanted AF_UNSPEC accepts whatever comes, but an actual AF_UNSPEC does not match
// a wanted AF_INET or AF_INET6.
bool familyMatches(ADDRESS_FAMILY wanted, ADDRESS_FAMILY actual)
{
    return wanted == AF_UNSPEC || wanted == actual;
}

// Locked helpers.
const SimNetworkInterface* findInterface(const Machine& m, NET_LUID luid)
{
    for (const auto& itf : m.interfaces)
        if (itf.luid == luid)
            return &itf;
    return nullptr;
}

// The pointer leads into the interfaces vector, so it is good only while the mutex is held and the
// vector is not changed.
SimNetworkInterface* findInterface(Machine& m, NET_LUID luid)
{
    for (auto& itf : m.interfaces)
        if (itf.luid == luid)
            return &itf;
    return nullptr;
}

// The interface an interface entry names: by LUID, or by index when the LUID is 0.
SimNetworkInterface* findEntryInterface(Machine& m, const MIB_IPINTERFACE_ROW& row)
{
    // The row decides the key once for the whole search: with a non-zero LUID the index is
    // ignored, even if it names another interface.
    for (auto& itf : m.interfaces)
        if (row.InterfaceLuid.Value != 0 ? itf.luid == row.InterfaceLuid : itf.index == row.InterfaceIndex)
            return &itf;
    return nullptr;
}

// Gives 0 when the interface is not in the table, which can happen because addresses and routes
// may be added for a LUID that has none.
std::uint32_t indexOf(const Machine& m, NET_LUID luid)
{
    const SimNetworkInterface* itf = findInterface(m, luid);
    return itf ? itf->index : 0;
}

// Turns the stored state of one family into the row callers see. The caller holds the mutex, as
// itf and f point into the tables.
MIB_IPINTERFACE_ROW ipRow(const SimNetworkInterface& itf, ADDRESS_FAMILY family, const SimIpFamily& f)
{
    MIB_IPINTERFACE_ROW row;
    row.Family = family;
    row.InterfaceLuid = itf.luid;
    row.InterfaceIndex = itf.index;
    row.UseAutomaticMetric = f.useAutomaticMetric;
    // Reports the metric in effect. With the defaults that is 25, the automatic one; with
    // useAutomaticMetric off and metric 5 it is 5.
    row.Metric = f.useAutomaticMetric ? f.automaticMetric : f.metric;
    row.NlMtu = f.nlMtu;
    // Windows reports 64 in IPv4 rows and refuses to write it back.
    row.SitePrefixLength = family == AF_INET ? 64 : 0;
    row.Connected = f.connected;
    return row;
}

// Needs the mutex for the index lookup, so rows for notifications are built before the lock is
// released.
MIB_UNICASTIPADDRESS_ROW addressRow(const Machine& m, const SimAddress& a)
{
    MIB_UNICASTIPADDRESS_ROW row;
    row.Address = a.address;
    row.InterfaceLuid = a.luid;
    row.InterfaceIndex = indexOf(m, a.luid);
    row.OnLinkPrefixLength = a.prefixLength;
    return row;
}

// Like addressRow, this must run under the mutex, and the index is 0 if the route's interface is
// unknown.
MIB_IPFORWARD_ROW2 routeRow(const Machine& m, const SimRoute& r)
{
    MIB_IPFORWARD_ROW2 row;
    row.InterfaceLuid = r.luid;
    row.InterfaceIndex = indexOf(m, r.luid);
    row.DestinationPrefix.Prefix = r.destination;
    row.DestinationPrefix.PrefixLength = r.prefixLength;
    row.NextHop = r.nextHop;
    row.Metric = r.metric;
    return row;
}

// Runs one callback on the simulation thread unless its registration was cancelled.
template <typename Row, typename Callback>
void deliverTo(const std::shared_ptr<Registration>& reg, const std::shared_ptr<Row>& row, MIB_NOTIFICATION_TYPE type)
{
    // Only a successful enter() is paired with leave(); a refused one must return without it.
    if (!reg->gate.enter())
        return;
    // The callback gets a bare pointer that the shared row keeps valid during the call. It is null
    // for the initial notification.
    reinterpret_cast<Callback>(reg->callback)(reg->context, row.get(), type);
    reg->gate.leave();
}

// Queues a notification to every live registration of the kind whose family matches. The row's family
// decides which registrations see it; a null row goes to one registration only (the initial notification).
template <typename Row, typename Callback>
void raise(Kind kind, ADDRESS_FAMILY family, std::shared_ptr<Row> row, MIB_NOTIFICATION_TYPE type,
           std::shared_ptr<Registration> only = nullptr)
{
    Machine& m = machine();
    std::vector<std::shared_ptr<Registration>> targets;
    if (only) {
        // A single named target skips the kind and family checks and needs no lock, since the map
        // is not read.
        targets.push_back(std::move(only));
    } else {
        // The targets are copied under the lock and posted after it is released. The copies keep a
        // registration alive if it is cancelled in between, and one made later does not get this
        // notification.
        std::lock_guard<std::mutex> lock(m.mutex);
        for (const auto& entry : m.registrations)
            if (entry.second->kind == kind && familyMatches(entry.second->family, family))
                targets.push_back(entry.second);
    }
    for (const auto& reg : targets) {
        // Counted before posting, because the simulation thread may run the task and call end()
        // before post() returns.
        m.pending.begin();
        // The task owns its references to the registration and the row, so neither depends on the
        // caller's stack. All targets of one change share the same row object.
        const bool queued = sim::Delivery::simulationThread().post([reg, row, type] {
            deliverTo<Row, Callback>(reg, row, type);
            // Reached also when the gate refused the callback; otherwise a cancelled registration
            // would leave the counter up and waiting would time out.
            machine().pending.end();
        });
        // A task that was not accepted will not run, so its count is taken back here.
        if (!queued)
            m.pending.end();
    }
}

// Copies the row into shared storage, since the caller's row may be gone when the callback runs.
void raiseInterface(const MIB_IPINTERFACE_ROW& row, MIB_NOTIFICATION_TYPE type)
{
    raise<MIB_IPINTERFACE_ROW, PIPINTERFACE_CHANGE_CALLBACK>(Kind::Interface, row.Family,
                                                             std::make_shared<MIB_IPINTERFACE_ROW>(row), type);
}

void raiseAddress(const MIB_UNICASTIPADDRESS_ROW& row, MIB_NOTIFICATION_TYPE type)
{
    raise<MIB_UNICASTIPADDRESS_ROW, PUNICAST_IPADDRESS_CHANGE_CALLBACK>(
        Kind::Address, familyOf(row.Address), std::make_shared<MIB_UNICASTIPADDRESS_ROW>(row), type);
}

// The destination decides the family, not the next hop.
void raiseRoute(const MIB_IPFORWARD_ROW2& row, MIB_NOTIFICATION_TYPE type)
{
    raise<MIB_IPFORWARD_ROW2, PIPFORWARD_CHANGE_CALLBACK>(
        Kind::Route, familyOf(row.DestinationPrefix.Prefix), std::make_shared<MIB_IPFORWARD_ROW2>(row), type);
}

// The interface rows of an interface, for its add/delete notifications.
std::vector<MIB_IPINTERFACE_ROW> ipRows(const SimNetworkInterface& itf)
{
    // Holds zero to two rows. An interface with neither family comes and goes without a
    // notification.
    std::vector<MIB_IPINTERFACE_ROW> rows;
    if (itf.ipv4)
        rows.push_back(ipRow(itf, AF_INET, *itf.ipv4));
    if (itf.ipv6)
        rows.push_back(ipRow(itf, AF_INET6, *itf.ipv6));
    return rows;
}

// Common part of the three Notify functions: checks the arguments, enters the registration under a
// new handle and, if asked, queues an initial notification for this registration alone.
Status registerChange(const char* name, Kind kind, ADDRESS_FAMILY family, void* callback, void* context,
                      bool initial, HANDLE* handle)
{
    // A failure from enterCall is returned before the arguments are looked at, and nothing has
    // been registered by then.
    if (const Status fail = sim::enterCall(name, {QString::number(family), initial ? "initial" : "no-initial"}))
        return fail;
    if (!callback || !handle || !knownFamily(family))
        return ERROR_INVALID_PARAMETER;
    Machine& m = machine();
    auto reg = std::make_shared<Registration>();
    reg->kind = kind;
    reg->family = family;
    reg->callback = callback;
    reg->context = context;
    {
        // The handle is written under the same lock that publishes the registration. Since raise()
        // needs this lock to find it, the caller's handle is set before a callback can be queued.
        std::lock_guard<std::mutex> lock(m.mutex);
        const std::uintptr_t id = m.nextHandle++;
        m.registrations.emplace(id, reg);
        *handle = reinterpret_cast<HANDLE>(id);
    }
    // Queued after the lock is released, so a change made by another thread at that moment may
    // reach the callback ahead of the initial notification.
    if (initial) {
        // Each case must name the row and callback types its public function accepted, because the
        // stored pointer carries no type.
        switch (kind) {
        case Kind::Interface:
            raise<MIB_IPINTERFACE_ROW, PIPINTERFACE_CHANGE_CALLBACK>(kind, family, nullptr, MibInitialNotification, reg);
            break;
        case Kind::Address:
            raise<MIB_UNICASTIPADDRESS_ROW, PUNICAST_IPADDRESS_CHANGE_CALLBACK>(kind, family, nullptr,
                                                                                MibInitialNotification, reg);
            break;
        case Kind::Route:
            raise<MIB_IPFORWARD_ROW2, PIPFORWARD_CHANGE_CALLBACK>(kind, family, nullptr, MibInitialNotification, reg);
            break;
        }
    }
    return NO_ERROR;
}

// The family-filtered tables: the call, the argument check, then the fill under the machine lock.
template <typename Row, typename Fill>
Status readFamilyTable(const char* call, ADDRESS_FAMILY family, std::vector<Row>* table, Fill fill)
{
    if (const Status fail = sim::enterCall(call, {QString::number(family)}))
        return fail;
    if (!table || !knownFamily(family))
        return ERROR_INVALID_PARAMETER;
    Machine& m = machine();
    std::lock_guard<std::mutex> lock(m.mutex);
    // Cleared only after the checks, so a refused call leaves the caller's table as it was.
    table->clear();
    // fill runs with the mutex held and must not call anything that locks it again; std::mutex is
    // not recursive.
    fill(m);
    return NO_ERROR;
}

} // namespace

// Lists interfaces in table order, whatever their state, including those with neither IP family.
Status GetIfTable2(std::vector<MIB_IF_ROW2>* table)
{
    if (const Status fail = sim::enterCall("GetIfTable2"))
        return fail;
    if (!table)
        return ERROR_INVALID_PARAMETER;
    Machine& m = machine();
    std::lock_guard<std::mutex> lock(m.mutex);
    table->clear();
    for (const auto& itf : m.interfaces) {
        MIB_IF_ROW2 row;
        row.InterfaceLuid = itf.luid;
        row.InterfaceIndex = itf.index;
        row.InterfaceGuid = itf.guid;
        row.Alias = itf.alias;
        row.Description = itf.description;
        row.Mtu = itf.mtu;
        row.Type = itf.type;
        row.MediaType = itf.mediaType;
        row.OperStatus = itf.operStatus;
        table->push_back(row);
    }
    return NO_ERROR;
}

// With AF_UNSPEC an interface can appear twice. For A with both families and B with IPv4 only, the
// order is A IPv4, B IPv4, A IPv6.
Status GetIpInterfaceTable(ADDRESS_FAMILY family, std::vector<MIB_IPINTERFACE_ROW>* table)
{
    return readFamilyTable("GetIpInterfaceTable", family, table, [&](const Machine& m) {
        // Windows lists all IPv4 rows, then all IPv6 rows.
        if (familyMatches(family, AF_INET))
            for (const auto& itf : m.interfaces)
                if (itf.ipv4)
                    table->push_back(ipRow(itf, AF_INET, *itf.ipv4));
        if (familyMatches(family, AF_INET6))
            for (const auto& itf : m.interfaces)
                if (itf.ipv6)
                    table->push_back(ipRow(itf, AF_INET6, *itf.ipv6));
    });
}

Status GetUnicastIpAddressTable(ADDRESS_FAMILY family, std::vector<MIB_UNICASTIPADDRESS_ROW>* table)
{
    return readFamilyTable("GetUnicastIpAddressTable", family, table, [&](const Machine& m) {
        for (const auto& a : m.addresses)
            if (familyMatches(family, familyOf(a.address)))
                table->push_back(addressRow(m, a));
    });
}

// Rows come in the order in which the routes were added, not sorted by metric or prefix, and are
// filtered by the family of the destination.
Status GetIpForwardTable2(ADDRESS_FAMILY family, std::vector<MIB_IPFORWARD_ROW2>* table)
{
    return readFamilyTable("GetIpForwardTable2", family, table, [&](const Machine& m) {
        for (const auto& r : m.routes)
            if (familyMatches(family, familyOf(r.destination)))
                table->push_back(routeRow(m, r));
    });
}

// Resets the row to defaults. The caller must then set the family and a LUID or index, because the
// entry functions reject AF_UNSPEC.
void InitializeIpInterfaceEntry(MIB_IPINTERFACE_ROW* row)
{
    if (!row)
        return;
    *row = MIB_IPINTERFACE_ROW{};
    row->Family = AF_UNSPEC;
    row->UseAutomaticMetric = true;
}

// The row is both key and result: family and LUID or index are read first, then the whole row is
// overwritten. On failure it stays unchanged.
Status GetIpInterfaceEntry(MIB_IPINTERFACE_ROW* row)
{
    // Checked ahead of enterCall, whose arguments are read from the row.
    if (!row)
        return ERROR_INVALID_PARAMETER;
    if (const Status fail = sim::enterCall("GetIpInterfaceEntry",
                                           {QString::number(row->Family), QString::number(row->InterfaceLuid.Value)}))
        return fail;
    if (row->Family != AF_INET && row->Family != AF_INET6)
        return ERROR_INVALID_PARAMETER;
    Machine& m = machine();
    std::lock_guard<std::mutex> lock(m.mutex);
    const SimNetworkInterface* itf = findEntryInterface(m, *row);
    // Null means no such interface; a pointer to an empty optional means the interface lacks this
    // family. Both end in ERROR_NOT_FOUND.
    const auto* f = !itf ? nullptr : row->Family == AF_INET ? &itf->ipv4 : &itf->ipv6;
    if (!f || !*f)
        return ERROR_NOT_FOUND;
    *row = ipRow(*itf, row->Family, **f);
    return NO_ERROR;
}

// Writes only the metric settings and the MTU. Other fields, such as Connected, are ignored, and
// the notification is raised even if the values were the same before.
Status SetIpInterfaceEntry(const MIB_IPINTERFACE_ROW& row)
{
    if (const Status fail = sim::enterCall("SetIpInterfaceEntry",
                                           {QString::number(row.Family), QString::number(row.InterfaceLuid.Value),
                                            row.UseAutomaticMetric ? "auto" : QString::number(row.Metric)}))
        return fail;
    if (row.Family != AF_INET && row.Family != AF_INET6)
        return ERROR_INVALID_PARAMETER;
    // An IPv4 row read by GetIpInterfaceEntry carries 64 here, so a caller that reads, edits and
    // writes back must first set it to 0. IPv6 rows are read with 0 and are not checked.
    if (row.Family == AF_INET && row.SitePrefixLength != 0)
        return ERROR_INVALID_PARAMETER;
    Machine& m = machine();
    MIB_IPINTERFACE_ROW changed;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        SimNetworkInterface* itf = findEntryInterface(m, row);
        if (!itf)
            return ERROR_NOT_FOUND;
        auto& f = row.Family == AF_INET ? itf->ipv4 : itf->ipv6;
        if (!f)
            return ERROR_NOT_FOUND;
        f->useAutomaticMetric = row.UseAutomaticMetric;
        // With the automatic metric on, row.Metric is ignored and the stored fixed metric
        // survives. A row read as automatic with 25 therefore does not turn 25 into the fixed
        // metric.
        if (!row.UseAutomaticMetric)
            f->metric = row.Metric;
        // An MTU of 0 leaves the current one in place.
        if (row.NlMtu != 0)
            f->nlMtu = row.NlMtu;
        // Taken under the lock to show the state just written; raised after it, because raise()
        // locks the same mutex.
        changed = ipRow(*itf, row.Family, *f);
    }
    raiseInterface(changed, MibParameterNotification);
    return NO_ERROR;
}

// An unknown GUID gives the same error as a null one, and *luid is written only on success.
Status ConvertInterfaceGuidToLuid(const QUuid& guid, NET_LUID* luid)
{
    if (const Status fail = sim::enterCall("ConvertInterfaceGuidToLuid", {guid.toString()}))
        return fail;
    if (!luid || guid.isNull())
        return ERROR_INVALID_PARAMETER;
    Machine& m = machine();
    std::lock_guard<std::mutex> lock(m.mutex);
    for (const auto& itf : m.interfaces) {
        if (itf.guid == guid) {
            *luid = itf.luid;
            return NO_ERROR;
        }
    }
    return ERROR_INVALID_PARAMETER;
}

// The reverse lookup, with the same error for an unknown LUID as for a null result pointer.
Status ConvertInterfaceLuidToGuid(const NET_LUID& luid, QUuid* guid)
{
    if (const Status fail = sim::enterCall("ConvertInterfaceLuidToGuid", {QString::number(luid.Value)}))
        return fail;
    if (!guid)
        return ERROR_INVALID_PARAMETER;
    Machine& m = machine();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (const SimNetworkInterface* itf = findInterface(m, luid)) {
        *guid = itf->guid;
        return NO_ERROR;
    }
    return ERROR_INVALID_PARAMETER;
}

// Meant to be called twice: once to learn the size, then with at least that size to get the list.
// The result is built aside, so the caller's list is replaced only on success.
Status GetAdaptersAddresses(ADDRESS_FAMILY family, std::uint32_t flags, void* reserved,
                            std::vector<IP_ADAPTER_ADDRESSES>* adapterAddresses, std::uint32_t* sizePointer)
{
    if (const Status fail = sim::enterCall("GetAdaptersAddresses",
                                           {QString::number(family), QStringLiteral("0x%1").arg(flags, 0, 16),
                                            QString::number(sizePointer ? *sizePointer : 0)}))
        return fail;
    if (reserved || !sizePointer || !knownFamily(family))
        return ERROR_INVALID_PARAMETER;
    // A null list is allowed only with size 0. Each listed adapter needs at least 376 bytes, so
    // that call ends in ERROR_NO_DATA or ERROR_BUFFER_OVERFLOW before the list is written.
    if (*sizePointer != 0 && !adapterAddresses)
        return ERROR_INVALID_PARAMETER;

    Machine& m = machine();
    std::vector<IP_ADAPTER_ADDRESSES> list;
    std::uint32_t needed = 0;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        for (const auto& itf : m.interfaces) {
            // An interface is listed only if it has a family the caller asked for; with AF_UNSPEC
            // either one will do.
            const bool hasFamily = (familyMatches(family, AF_INET) && itf.ipv4) || (familyMatches(family, AF_INET6) && itf.ipv6);
            if (!hasFamily)
                continue;
            IP_ADAPTER_ADDRESSES a;
            // Both index fields depend on what the interface has, not on the requested family; 0
            // marks a missing family.
            a.IfIndex = itf.ipv4 ? itf.index : 0;
            a.Ipv6IfIndex = itf.ipv6 ? itf.index : 0;
            a.AdapterName = itf.guid.toString().toUpper().toLatin1();
            a.Description = itf.description;
            if (!(flags & GAA_FLAG_SKIP_FRIENDLY_NAME))
                a.FriendlyName = itf.alias;
            a.Mtu = itf.mtu;
            a.IfType = itf.type;
            a.OperStatus = itf.operStatus;
            a.Luid = itf.luid;
            // The entry as Windows lays it out: a fixed block, then its strings and address lists.
            std::uint32_t size = 376 + static_cast<std::uint32_t>(a.AdapterName.size() + 1) +
                                 2u * static_cast<std::uint32_t>(a.Description.size() + a.FriendlyName.size() + 3);
            if (!(flags & GAA_FLAG_SKIP_UNICAST)) {
                for (const auto& addr : m.addresses) {
                    if (addr.luid != itf.luid || !familyMatches(family, familyOf(addr.address)))
                        continue;
                    a.UnicastAddresses.push_back(addressRow(m, addr));
                    size += 48 + (familyOf(addr.address) == AF_INET ? 16 : 28);
                }
            }
            if (flags & GAA_FLAG_INCLUDE_GATEWAYS) {
                for (const auto& r : m.routes) {
                    // Only default routes count as gateways. The filter uses the destination's
                    // family, while the size below uses that of the next hop.
                    if (r.luid != itf.luid || r.prefixLength != 0 || !familyMatches(family, familyOf(r.destination)))
                        continue;
                    a.GatewayAddresses.push_back(r.nextHop);
                    size += 32 + (familyOf(r.nextHop) == AF_INET ? 16 : 28);
                }
            }
            // Rounds up to a multiple of 8. A 38-character name, a description and friendly name
            // of 3 characters each and one IPv4 address give 376 + 39 + 18 + 64 = 497, which
            // becomes 504.
            needed += (size + 7u) & ~7u;
            list.push_back(std::move(a));
        }
    }
    // Tested before the size, so with no matching adapter *sizePointer stays as it was.
    if (list.empty())
        return ERROR_NO_DATA;
    // With 100 passed and 504 needed, 504 is stored and the call fails. The tables may grow before
    // the next call, so callers should be ready to repeat this. On success the size is not
    // updated.
    if (*sizePointer < needed) {
        *sizePointer = needed;
        return ERROR_BUFFER_OVERFLOW;
    }
    *adapterAddresses = std::move(list);
    return NO_ERROR;
}

// The callback type and Kind::Interface belong together: registerChange casts the pointer back by
// kind.
Status NotifyIpInterfaceChange(ADDRESS_FAMILY family, PIPINTERFACE_CHANGE_CALLBACK callback, void* callerContext,
                               bool initialNotification, HANDLE* notificationHandle)
{
    return registerChange("NotifyIpInterfaceChange", Kind::Interface, family, reinterpret_cast<void*>(callback),
                          callerContext, initialNotification, notificationHandle);
}

Status NotifyUnicastIpAddressChange(ADDRESS_FAMILY family, PUNICAST_IPADDRESS_CHANGE_CALLBACK callback,
                                    void* callerContext, bool initialNotification, HANDLE* notificationHandle)
{
    return registerChange("NotifyUnicastIpAddressChange", Kind::Address, family, reinterpret_cast<void*>(callback),
                          callerContext, initialNotification, notificationHandle);
}

Status NotifyRouteChange2(ADDRESS_FAMILY family, PIPFORWARD_CHANGE_CALLBACK callback, void* callerContext,
                          bool initialNotification, HANDLE* notificationHandle)
{
    return registerChange("NotifyRouteChange2", Kind::Route, family, reinterpret_cast<void*>(callback), callerContext,
                          initialNotification, notificationHandle);
}

// A second cancel of the same handle finds no entry and returns ERROR_INVALID_HANDLE.
Status CancelMibChangeNotify2(HANDLE notificationHandle)
{
    if (const Status fail = sim::enterCall("CancelMibChangeNotify2"))
        return fail;
    Machine& m = machine();
    std::shared_ptr<Registration> reg;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        const auto it = m.registrations.find(reinterpret_cast<std::uintptr_t>(notificationHandle));
        if (it == m.registrations.end())
            return ERROR_INVALID_HANDLE;
        reg = it->second;
        m.registrations.erase(it);
    }
    // Closed after the mutex is released, so a callback running at this moment can still use
    // functions that take it. Tasks already queued hold the registration and are turned away at
    // the gate.
    reg->gate.close();
    return NO_ERROR;
}

namespace sim {

// Compares the old and new lists by LUID. Going from A, B to B, C raises deletes for A and adds
// for C; B stays silent even if its other fields changed.
void setNetworkInterfaces(const std::vector<SimNetworkInterface>& interfaces)
{
    Machine& m = machine();
    std::vector<MIB_IPINTERFACE_ROW> gone, came;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        for (const auto& old : m.interfaces) {
            bool kept = false;
            for (const auto& n : interfaces)
                kept = kept || n.luid == old.luid;
            if (!kept) {
                for (const auto& row : ipRows(old))
                    gone.push_back(row);
            }
        }
        for (const auto& n : interfaces) {
            // Must run before the assignment below, as findInterface still has to search the old
            // list.
            if (!findInterface(m, n.luid))
                for (const auto& row : ipRows(n))
                    came.push_back(row);
        }
        m.interfaces = interfaces;
        // Searches the new list, since the assignment is done. Addresses and routes dropped by it
        // raise no notifications of their own.
        auto known = [&](NET_LUID luid) { return findInterface(m, luid) != nullptr; };
        m.addresses.erase(std::remove_if(m.addresses.begin(), m.addresses.end(),
                                         [&](const SimAddress& a) { return !known(a.luid); }),
                          m.addresses.end());
        m.routes.erase(std::remove_if(m.routes.begin(), m.routes.end(),
                                      [&](const SimRoute& r) { return !known(r.luid); }),
                       m.routes.end());
    }
    // Raised without the lock, with the deletes queued ahead of the adds.
    for (const auto& row : gone)
        raiseInterface(row, MibDeleteInstance);
    for (const auto& row : came)
        raiseInterface(row, MibAddInstance);
}

// An interface with the same LUID is replaced and moves to the end; it keeps its addresses and
// routes and raises nothing. Reading and writing back lock separately, so changes to the interface
// list should not run in parallel with this.
void addNetworkInterface(const SimNetworkInterface& itf)
{
    std::vector<SimNetworkInterface> all = networkInterfaces();
    all.erase(std::remove_if(all.begin(), all.end(), [&](const SimNetworkInterface& i) { return i.luid == itf.luid; }),
              all.end());
    all.push_back(itf);
    setNetworkInterfaces(all);
}

// An unknown LUID writes back the same list and raises nothing.
void removeNetworkInterface(NET_LUID luid)
{
    std::vector<SimNetworkInterface> all = networkInterfaces();
    all.erase(std::remove_if(all.begin(), all.end(), [&](const SimNetworkInterface& i) { return i.luid == luid; }),
              all.end());
    setNetworkInterfaces(all);
}

std::vector<SimNetworkInterface> networkInterfaces()
{
    Machine& m = machine();
    std::lock_guard<std::mutex> lock(m.mutex);
    return m.interfaces;
}

// Returns a copy, so later changes to the table do not show in it.
std::optional<SimNetworkInterface> networkInterface(NET_LUID luid)
{
    Machine& m = machine();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (const SimNetworkInterface* itf = findInterface(m, luid))
        return *itf;
    return std::nullopt;
}

// Expects AF_INET or AF_INET6. An unknown interface or an absent family returns without a
// notification, while setting the same value again still raises one. The interface's operStatus is
// left alone.
void setIpInterfaceConnected(NET_LUID luid, ADDRESS_FAMILY family, bool connected)
{
    Machine& m = machine();
    MIB_IPINTERFACE_ROW changed;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        SimNetworkInterface* itf = findInterface(m, luid);
        if (!itf)
            return;
        auto& f = family == AF_INET ? itf->ipv4 : itf->ipv6;
        if (!f)
            return;
        f->connected = connected;
        changed = ipRow(*itf, family, *f);
    }
    raiseInterface(changed, MibParameterNotification);
}

// Neither the interface nor duplicates are checked: the same address can be entered twice, and an
// unknown LUID gives a row with index 0.
void addUnicastAddress(NET_LUID luid, const QHostAddress& address, std::uint8_t onLinkPrefixLength)
{
    Machine& m = machine();
    MIB_UNICASTIPADDRESS_ROW row;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        m.addresses.push_back(SimAddress{luid, address, onLinkPrefixLength});
        row = addressRow(m, m.addresses.back());
    }
    raiseAddress(row, MibAddInstance);
}

// Removes each matching entry and raises one delete for each, so an address added twice gives two.
// No match raises nothing.
void removeUnicastAddress(NET_LUID luid, const QHostAddress& address)
{
    Machine& m = machine();
    std::vector<MIB_UNICASTIPADDRESS_ROW> removed;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        for (auto it = m.addresses.begin(); it != m.addresses.end();) {
            if (it->luid == luid && it->address == address) {
                removed.push_back(addressRow(m, *it));
                // erase() returns the next element, so the iterator is advanced only in the other
                // branch.
                it = m.addresses.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& row : removed)
        raiseAddress(row, MibDeleteInstance);
}

void addRoute(NET_LUID luid, const QHostAddress& destination, std::uint8_t prefixLength, const QHostAddress& nextHop,
              std::uint32_t metric)
{
    Machine& m = machine();
    MIB_IPFORWARD_ROW2 row;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        m.routes.push_back(SimRoute{luid, destination, prefixLength, nextHop, metric});
        row = routeRow(m, m.routes.back());
    }
    raiseRoute(row, MibAddInstance);
}

// The metric is not part of the match: routes that differ only in it are all removed, each with
// its own notification.
void removeRoute(NET_LUID luid, const QHostAddress& destination, std::uint8_t prefixLength, const QHostAddress& nextHop)
{
    Machine& m = machine();
    std::vector<MIB_IPFORWARD_ROW2> removed;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        for (auto it = m.routes.begin(); it != m.routes.end();) {
            if (it->luid == luid && it->destination == destination && it->prefixLength == prefixLength &&
                it->nextHop == nextHop) {
                removed.push_back(routeRow(m, *it));
                it = m.routes.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& row : removed)
        raiseRoute(row, MibDeleteInstance);
}

void raiseRouteChange(const MIB_IPFORWARD_ROW2& row, MIB_NOTIFICATION_TYPE type) { raiseRoute(row, type); }

void raiseUnicastAddressChange(const MIB_UNICASTIPADDRESS_ROW& row, MIB_NOTIFICATION_TYPE type)
{
    raiseAddress(row, type);
}

void raiseIpInterfaceChange(const MIB_IPINTERFACE_ROW& row, MIB_NOTIFICATION_TYPE type) { raiseInterface(row, type); }

void raiseNetworkChange()
{
    Machine& m = machine();
    MIB_IPFORWARD_ROW2 row;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        // The empty row gets an IPv4 destination so that its family is AF_INET. With a null
        // address, only registrations for AF_UNSPEC would be told.
        if (!m.routes.empty())
            row = routeRow(m, m.routes.front());
        else
            row.DestinationPrefix.Prefix = QHostAddress(QHostAddress::AnyIPv4);
    }
    raiseRoute(row, MibParameterNotification);
}

// Registrations and the handle counter stay, so callbacks registered before a reset keep receiving
// later changes.
void clearNetwork()
{
    Machine& m = machine();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.interfaces.clear();
    m.addresses.clear();
    m.routes.clear();
}

// Not for use inside a notification callback: that callback's own count ends only after it
// returns, so the wait would run into its time-out.
bool waitForIpHelperNotifications(int timeoutMs)
{
    return machine().pending.waitIdle(timeoutMs);
}

// Falls as soon as a cancel has erased the entry, even if queued tasks still hold the
// registration.
int ipHelperRegistrationCount()
{
    Machine& m = machine();
    std::lock_guard<std::mutex> lock(m.mutex);
    return static_cast<int>(m.registrations.size());
}

} // namespace sim

} // namespace winapi
