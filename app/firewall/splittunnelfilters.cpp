#include "firewall/splittunnelfilters.h"

#include "firewall/calloutdriver.h"
#include "firewall/firewallappid.h"
#include "firewall/firewallengine.h"
#include "firewall/firewallfilter.h"
#include "winapi/dns.h"

#include <QHostAddress>
#include <QtEndian>

#include <algorithm>
#include <functional>

using namespace winapi;

// Logs whether the addresses are known and how many DNS servers there are, not their values. The
// saver restores the stream's spacing for whatever the caller prints next.
QDebug operator<<(QDebug d, const SplitTunnelState& s)
{
    QDebugStateSaver saver(d);
    d.nospace() << "- physical IP known:" << (s.physicalIp.isEmpty() ? 0 : 1)
                << " - tunnel IP known:" << (s.tunnelIp.isEmpty() ? 0 : 1) << " - have connected:" << int(s.haveConnected)
                << " - VPN default route:" << int(s.vpnDefaultRoute) << " - force bypass DNS:" << int(s.forceBypassDns)
                << " - existing DNS server count:" << s.dnsServers.size();
    return d;
}

// Returns the system's IPv4 DNS servers in host byte order, or an empty list when the query fails,
// which includes a list too long for the buffer.
std::vector<quint32> existingDnsServers()
{
    std::vector<quint32> servers;
    // Aligned because the raw bytes are read as an IP4_ARRAY below.
    alignas(IP4_ARRAY) char buffer[1024];
    quint32 length = sizeof(buffer);
    const Status status = DnsQueryConfig(DnsConfigDnsServerList, 0, QString(), nullptr, buffer, &length);
    if (status != ERROR_SUCCESS) {
        qWarning() << "Could not get existing DNS servers - error" << status;
        return servers;
    }
    const auto* list = reinterpret_cast<const IP4_ARRAY*>(buffer);
    // length now holds the bytes written. After the 4-byte count, each address takes 4, so 12
    // bytes hold 2 addresses; the smaller of this and AddrCount bounds the loop.
    const quint32 fits = (length - sizeof(quint32)) / sizeof(quint32);
    const quint32 count = std::min(list->AddrCount, fits);
    qInfo() << "Got" << count << "existing DNS servers";
    for (quint32 i = 0; i < count; ++i) {
        const quint32 host = qFromBigEndian(list->AddrArray[i]);
        qInfo() << " -" << i << "-" << QHostAddress(host).toString();
        servers.push_back(host);
    }
    return servers;
}

namespace {

QString dotted(quint32 a) { return QHostAddress(a).toString(); }

// One row of the callout table in update(): where the resulting key is stored, its name for the
// log, the layer, and the driver's key for that layer.
struct CalloutSlot
{
    QUuid* key;
    const char* name;
    QUuid layer;
    QUuid callout;
};

// Every filter that calls the driver: without the driver's callouts registered the platform would take
// each one as a block (every packet, for the IP-packet filters), so they let traffic pass instead.
constexpr quint32 kDriverFilterFlags = FWPM_FILTER_FLAG_PERMIT_IF_CALLOUT_UNREGISTERED;

} // namespace

void SplitTunnelFilters::drop(FirewallEngine* engine, const QUuid& key, const QString& name, bool context)
{
    if (context ? engine->removeProviderContextIfPresent(key) : engine->removeFilterIfPresent(key))
        return;
    qWarning() << "Failed to remove WFP filter" << name;
    leftovers.push_back({key, name, context});
}

bool SplitTunnelFilters::removeLeftovers(FirewallEngine* engine)
{
    // Filters before provider contexts, which the filters may still name.
    std::stable_sort(leftovers.begin(), leftovers.end(), [](const Leftover& a, const Leftover& b) { return !a.context && b.context; });
    std::vector<Leftover> old;
    old.swap(leftovers);
    for (const Leftover& l : old)
        drop(engine, l.key, l.name, l.context);
    for (const Leftover& l : leftovers)
        qCritical() << "Split tunnel object is still in force and could not be removed:" << l.name;
    return leftovers.empty();
}

void SplitTunnelFilters::teardown(FirewallEngine* engine)
{
    auto dropFilter = [&](QUuid& key, const char* info, const char* name, bool context = false) {
        if (key.isNull())
            return;
        qInfo() << info;
        drop(engine, key, QLatin1String(name), context);
        key = QUuid();
    };
    // A callout that stays is the same object the rebuild would add, so it keeps its slot; the next
    // update tears down again.
    auto dropCallout = [&](QUuid& key, const char* info, const char* name) {
        if (key.isNull())
            return;
        qInfo() << info;
        if (engine->removeCalloutIfPresent(key)) {
            key = QUuid();
            return;
        }
        qWarning() << "Failed to remove WFP filter" << name;
        complete = false;
    };
    dropFilter(ipInbound, "deactivate IpInbound object", "_filters.ipInbound");
    dropCallout(splitCalloutIpInbound, "deactivate IpInbound callout object", "_filters.splitCalloutIpInbound");
    dropFilter(ipOutbound, "deactivate IpOutbound object", "_filters.ipOutbound");
    dropCallout(splitCalloutIpOutbound, "deactivate IpOutbound callout object", "_filters.splitCalloutIpOutbound");
    dropCallout(splitCalloutConnectAuth, "deactivate ConnectAuth callout object", "_filters.splitCalloutConnectAuth");
    removeAppFilters(engine, "excluded");
    dropCallout(splitCalloutBind, "deactivate bind callout object", "_filters.splitCalloutBind");
    dropCallout(splitCalloutConnect, "deactivate connect callout object", "_filters.splitCalloutConnect");
    dropCallout(splitCalloutFlowEstablished, "deactivate flow established callout object",
                "_filters.splitCalloutFlowEstablished");
    dropFilter(providerContextKey, "deactivate exclusion provider context object", "_filters.providerContextKey", true);
}

void SplitTunnelFilters::removeAppFilters(FirewallEngine* engine, const char* reason)
{
    for (auto& entry : appFilters)
        removeApp(engine, entry.first, entry.second, reason);
    appFilters.clear();
}

void SplitTunnelFilters::removeApp(FirewallEngine* engine, const QByteArray& id, AppFilters& f, const char* reason)
{
    qInfo() << "remove" << reason << "app filters:" << appIdText(id);
    const std::pair<QUuid*, const char*> order[] = {{&f.splitAppBind, "splitAppBind"},
                                                    {&f.splitAppConnect, "splitAppConnect"},
                                                    {&f.appPermitAnyDns, "appPermitAnyDns"},
                                                    {&f.splitAppFlowEstablished, "splitAppFlowEstablished"},
                                                    {&f.permitApp, "permitApp"}};
    for (const auto& o : order)
        if (!o.first->isNull())
            drop(engine, *o.first, QStringLiteral("oldApp.second.") + QLatin1String(o.second), false);
}

bool SplitTunnelFilters::addBypassAppFilters(FirewallEngine* engine, const QByteArray& id, bool haveDns)
{
    qInfo() << "add bypass app filters:" << appIdText(id);
    if (appFilters.count(id))
        return true;
    AppFilters& f = appFilters[id];
    qInfo() << "add bypass app filters:" << true;
    QByteArray bytes = id; // the blob points into this copy while the filters are added
    FWP_BYTE_BLOB blob{quint32(bytes.size()), reinterpret_cast<quint8*>(bytes.data())};
    bool ok = true;
    auto add = [&](QUuid& key, const char* name, const QUuid& layer, quint32 action, const QUuid* callout,
                   bool context, bool dnsPort) {
        if (!ok)
            return;
        FirewallFilter filter(layer, action, 15, dnsPort ? 2 : 1);
        if (dnsPort)
            filter.addCondition(FWPM_CONDITION_IP_REMOTE_PORT, quint16(53));
        filter.addCondition(FWPM_CONDITION_ALE_APP_ID, &blob);
        if (callout) {
            filter.filter.action.calloutKey = *callout;
            filter.filter.flags |= kDriverFilterFlags;
        }
        if (context) {
            filter.filter.flags |= FWPM_FILTER_FLAG_HAS_PROVIDER_CONTEXT;
            filter.filter.providerContextKey = providerContextKey;
        }
        key = engine->addFilter(filter.filter);
        if (key.isNull()) {
            qCritical() << "Firewall rule activate failed" << name;
            ok = false;
        }
    };
    add(f.permitApp, "appFilters.permitApp", FWPM_LAYER_ALE_AUTH_CONNECT_V4, FWP_ACTION_PERMIT, nullptr, false, false);
    add(f.splitAppBind, "appFilters.splitAppBind", FWPM_LAYER_ALE_BIND_REDIRECT_V4, FWP_ACTION_CALLOUT_UNKNOWN,
        &CalloutDriver::bindRedirectKey, true, false);
    add(f.splitAppConnect, "appFilters.splitAppConnect", FWPM_LAYER_ALE_CONNECT_REDIRECT_V4, FWP_ACTION_CALLOUT_UNKNOWN,
        &CalloutDriver::connectRedirectKey, true, false);
    if (haveDns) {
        add(f.appPermitAnyDns, "appFilters.appPermitAnyDns", FWPM_LAYER_ALE_AUTH_CONNECT_V4, FWP_ACTION_PERMIT,
            nullptr, false, true);
        add(f.splitAppFlowEstablished, "appFilters.splitAppFlowEstablished", FWPM_LAYER_ALE_FLOW_ESTABLISHED_V4,
            FWP_ACTION_CALLOUT_INSPECTION, &CalloutDriver::flowEstablishedKey, true, false);
    }
    if (ok)
        return true;
    // Whole or not at all: a permit without its redirections would let the application out unredirected.
    removeApp(engine, id, f, "incomplete");
    appFilters.erase(id);
    return false;
}

SplitTunnelUpdate SplitTunnelFilters::update(FirewallEngine* engine, const SplitTunnelState& state,
                                             const std::set<QByteArray>& ids)
{
    const bool clean = removeLeftovers(engine);
    bool sameIds = appFilters.size() == ids.size();
    if (sameIds) {
        auto a = appFilters.begin();
        for (auto b = ids.begin(); b != ids.end(); ++a, ++b)
            sameIds = sameIds && a->first == *b;
    }
    if (complete && sameIds && state == lastState) {
        qInfo() << "Split tunnel rules have not changed - excluded:" << appFilters.size() << lastState;
        return SplitTunnelUpdate{clean, std::nullopt};
    }
    complete = true;
    teardown(engine);
    lastState = state;
    qInfo() << "Creating split tunnel rules with state" << state;

    const bool needed = !state.physicalIp.isEmpty() && !ids.empty();
    QHostAddress physicalAddress(state.physicalIp);
    const quint32 physical = physicalAddress.protocol() == QAbstractSocket::IPv4Protocol ? physicalAddress.toIPv4Address() : 0;
    quint32 dnsServer = 0;
    quint32 dnsInterface = 0;
    if (needed) {
        if (state.forceBypassDns) {
            if (state.dnsServers.empty()) {
                qInfo() << "Existing DNS servers not configured or not know, bypass apps will use tunnel DNS.";
            } else {
                dnsServer = state.dnsServers.front();
                dnsInterface = (dnsServer >> 24) == 127 ? 0x7F000001u : physical;
                qInfo() << "Rewrite DNS for bypass apps to" << dotted(dnsServer) << "on interface" << dotted(dnsInterface);
            }
        }
        if (physical != 0) {
            CalloutDriver::ContextData data{physical, dnsServer, dnsInterface};
            QByteArray bytes = data.toBytes();
            qInfo() << "activate bypass provider context object";
            if (providerContextKey.isNull()) {
                FirewallProviderContext record;
                initProviderContext(record, reinterpret_cast<quint8*>(bytes.data()), quint32(bytes.size()));
                providerContextKey = engine->addProviderContext(record.context);
                if (providerContextKey.isNull()) {
                    qCritical() << "Firewall rule activate failed" << "_filters.providerContextKey";
                    complete = false;
                }
            } else {
                qInfo() << "Firewall rule not added";
            }
        } else {
            qInfo() << "Not activating bypass provider context object, IP not known";
        }
        qInfo() << "activate callout objects";
        const CalloutSlot callouts[] = {
            {&splitCalloutBind, "_filters.splitCalloutBind", FWPM_LAYER_ALE_BIND_REDIRECT_V4, CalloutDriver::bindRedirectKey},
            {&splitCalloutConnect, "_filters.splitCalloutConnect", FWPM_LAYER_ALE_CONNECT_REDIRECT_V4,
             CalloutDriver::connectRedirectKey},
            {&splitCalloutFlowEstablished, "_filters.splitCalloutFlowEstablished", FWPM_LAYER_ALE_FLOW_ESTABLISHED_V4,
             CalloutDriver::flowEstablishedKey},
            {&splitCalloutConnectAuth, "_filters.splitCalloutConnectAuth", FWPM_LAYER_ALE_AUTH_CONNECT_V4,
             CalloutDriver::connectAuthKey},
            {&splitCalloutIpInbound, "_filters.splitCalloutIpInbound", FWPM_LAYER_INBOUND_IPPACKET_V4,
             CalloutDriver::ipInboundKey},
            {&splitCalloutIpOutbound, "_filters.splitCalloutIpOutbound", FWPM_LAYER_OUTBOUND_IPPACKET_V4,
             CalloutDriver::ipOutboundKey},
        };
        for (const CalloutSlot& c : callouts) {
            if (!c.key->isNull()) {
                qInfo() << "Firewall rule not added";
                continue;
            }
            FWPM_CALLOUT0 callout;
            initCallout(callout, c.layer, c.callout);
            *c.key = engine->addCallout(callout);
            if (c.key->isNull()) {
                qCritical() << "Firewall rule activate failed" << c.name;
                complete = false;
            }
        }
    } else {
        qInfo() << "Not creating callout objects; not needed: exclude:" << false;
    }

    if (dnsServer != 0) {
        auto addIp = [&](QUuid& key, const char* name, const QUuid& layer, const QUuid& callout) {
            if (!key.isNull()) {
                qInfo() << "Firewall rule not added";
                return;
            }
            FirewallFilter f(layer, FWP_ACTION_CALLOUT_UNKNOWN, 10, 0);
            f.filter.action.calloutKey = callout;
            f.filter.flags |= kDriverFilterFlags;
            // A filter never names a provider context that is not there.
            if (!providerContextKey.isNull()) {
                f.filter.flags |= FWPM_FILTER_FLAG_HAS_PROVIDER_CONTEXT;
                f.filter.providerContextKey = providerContextKey;
            }
            key = engine->addFilter(f.filter);
            if (key.isNull()) {
                qCritical() << "Firewall rule activate failed" << name;
                complete = false;
            }
        };
        addIp(ipInbound, "_filters.ipInbound", FWPM_LAYER_INBOUND_IPPACKET_V4, CalloutDriver::ipInboundKey);
        addIp(ipOutbound, "_filters.ipOutbound", FWPM_LAYER_OUTBOUND_IPPACKET_V4, CalloutDriver::ipOutboundKey);
    }

    if (needed) {
        // The callout filters need the provider context the driver reads; without one they are not made.
        if (providerContextKey.isNull()) {
            qCritical() << "Firewall rule activate failed" << "_filters.providerContextKey";
            complete = false;
        } else {
            qInfo() << "Creating exclude rules for" << ids.size() << "apps";
            for (const QByteArray& id : ids)
                complete = addBypassAppFilters(engine, id, dnsServer != 0) && complete;
        }
    } else {
        qInfo() << "Excluded rules not created";
    }
    qDebug() << "complete";
    return SplitTunnelUpdate{complete && leftovers.empty(), state.connected && dnsServer != 0};
}
