#include "firewall/killswitchfilters.h"

#include "core/error.h"
#include "firewall/firewallengine.h"
#include "firewall/firewallfilter.h"
#include "network/winnetworkadapter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHostAddress>

using namespace winapi;

namespace {

const char* const kLanSubnets[10] = {"192.168.0.0/16", "172.16.0.0/12", "10.0.0.0/8", "224.0.0.0/4",
                                     "169.254.0.0/16", "255.255.255.255/32", "fc00::/7", "fe80::/10",
                                     "ff00::/8", "%1/64"};

FilterCondition port(const QUuid& field, quint16 value)
{
    FilterCondition c;
    c.field = field;
    c.kind = FilterCondition::Port;
    c.value = value;
    return c;
}

FilterCondition subnet(const QUuid& field, const QPair<QHostAddress, int>& net)
{
    FilterCondition c;
    c.field = field;
    if (net.first.protocol() == QAbstractSocket::IPv6Protocol) {
        const Q_IPV6ADDR a = net.first.toIPv6Address();
        c.kind = FilterCondition::V6Subnet;
        c.address6 = QByteArray(reinterpret_cast<const char*>(a.c), 16);
        c.value = quint64(net.second);
    } else {
        c.kind = FilterCondition::V4Subnet;
        c.value = net.first.toIPv4Address();
        c.mask = net.second <= 0 ? 0u : ~0u << (32 - net.second);
    }
    return c;
}

FilterCondition remote(const QString& text) { return subnet(FWPM_CONDITION_IP_REMOTE_ADDRESS, QHostAddress::parseSubnet(text)); }

FilterSpec spec(const QUuid& layer, quint32 action, quint8 weight, std::vector<FilterCondition> conditions = {})
{
    return FilterSpec{layer, action, weight, std::move(conditions)};
}

quint64 tunnelAdapterLuid(const FirewallParams& params)
{
    const auto* win = dynamic_cast<const WinNetworkAdapter*>(params.tunnelAdapter.get());
    return win ? win->luid().Value : 0;
}

QString stateName(int present, int total)
{
    return present == total ? QStringLiteral("ON") : present == 0 ? QStringLiteral("OFF") : QStringLiteral("MIXED");
}

} // namespace

QUuid& KillSwitchSlots::at(int index)
{
    struct Group
    {
        QUuid* keys;
        int size;
    };
    const Group groups[] = {{blockAll, 2}, {permitAdapter, 2}, {permitDHCP, 2},
                            {permitLAN, 10}, {permitZTV, 2}, {permitLocalhost, 2}};
    for (const Group& g : groups) {
        if (index < g.size)
            return g.keys[index];
        index -= g.size;
    }
    Q_UNREACHABLE();
}

std::vector<KillSwitchRule> killSwitchRules(const FirewallParams& p, quint64 luid, const QString& selfPath,
                                            const QString& openvpnPath)
{
    const QUuid v4 = FWPM_LAYER_ALE_AUTH_CONNECT_V4;
    const QUuid v6 = FWPM_LAYER_ALE_AUTH_CONNECT_V6;
    auto slot = [](int index, const char* base, int i, std::optional<FilterSpec> want) {
        return KillSwitchSlotWant{index, QStringLiteral("_filters.%1[%2]").arg(QLatin1String(base)).arg(i), std::move(want)};
    };
    auto when = [](bool on, FilterSpec s) { return on ? std::optional<FilterSpec>(std::move(s)) : std::nullopt; };

    std::vector<KillSwitchRule> rules;
    // Block all, weight 0; the IPv6 one weighs 4 when made for Block IPv6.
    rules.push_back({"blockAll(IPv4)", p.blockAll, {slot(0, "blockAll", 0, when(p.blockAll, spec(v4, FWP_ACTION_BLOCK, 0)))}});
    const bool block6 = p.blockAll || p.blockIPv6;
    rules.push_back({"blockAll(IPv6)", block6,
                     {slot(1, "blockAll", 1, when(block6, spec(v6, FWP_ACTION_BLOCK, p.blockIPv6 ? 4 : 0)))}});

    // The tunnel adapter: its LUID is a condition, so another adapter is another filter.
    const bool vpnOn = p.allowVPN && luid != 0;
    FilterCondition onAdapter;
    onAdapter.field = FWPM_CONDITION_IP_LOCAL_INTERFACE;
    onAdapter.kind = FilterCondition::Value64;
    onAdapter.value = luid;
    rules.push_back({"allowVPN", vpnOn,
                     {slot(2, "permitAdapter", 0, when(vpnOn, spec(v4, FWP_ACTION_PERMIT, 2, {onAdapter}))),
                      slot(3, "permitAdapter", 1, when(vpnOn, spec(v6, FWP_ACTION_PERMIT, 2, {onAdapter})))}});

    // DHCP and DHCPv6.
    rules.push_back(
        {"allowDHCP", p.allowDHCP,
         {slot(4, "permitDHCP", 0,
               when(p.allowDHCP, spec(v4, FWP_ACTION_PERMIT, 6,
                                      {port(FWPM_CONDITION_IP_LOCAL_PORT, 68), port(FWPM_CONDITION_IP_REMOTE_PORT, 67),
                                       remote(QStringLiteral("255.255.255.255/32"))}))),
          slot(5, "permitDHCP", 1,
               when(p.allowDHCP, spec(v6, FWP_ACTION_PERMIT, 6,
                                      {port(FWPM_CONDITION_IP_LOCAL_PORT, 546), port(FWPM_CONDITION_IP_REMOTE_PORT, 547),
                                       remote(QStringLiteral("ff00::/8"))})))}});

    // The local networks; the last one is the /64 of the physical network's IPv6 address.
    const QPair<QHostAddress, int> lan6 = QHostAddress::parseSubnet(QString::fromLatin1(kLanSubnets[9]).arg(p.network.ipAddress6));
    KillSwitchRule lan{"allowLAN", p.allowLAN, {}};
    for (int i = 0; i < 10; ++i) {
        std::optional<FilterSpec> want;
        if (p.allowLAN && i < 9)
            want = spec(i < 6 ? v4 : v6, FWP_ACTION_PERMIT, 8, {remote(QString::fromLatin1(kLanSubnets[i]))});
        if (p.allowLAN && i == 9 && !lan6.first.isNull())
            want = spec(v6, FWP_ACTION_PERMIT, 8, {subnet(FWPM_CONDITION_IP_REMOTE_ADDRESS, lan6)});
        lan.wants.push_back(slot(6 + i, "permitLAN", i, std::move(want)));
    }
    rules.push_back(std::move(lan));

    // The program's own executable and OpenVPN, by application id.
    auto ownExe = [&](const QString& path) {
        FilterCondition c;
        c.field = FWPM_CONDITION_ALE_APP_ID;
        c.kind = FilterCondition::AppPath;
        c.path = path;
        return when(p.allowZTV, spec(v4, FWP_ACTION_PERMIT, 15, {c}));
    };
    rules.push_back({"allowZTV", p.allowZTV, {slot(16, "permitZTV", 0, ownExe(selfPath)), slot(17, "permitZTV", 1, ownExe(openvpnPath))}});

    // Loopback.
    rules.push_back(
        {"allowLoopback", p.allowLoopback,
         {slot(18, "permitLocalhost", 0,
               when(p.allowLoopback, spec(v4, FWP_ACTION_PERMIT, 15,
                                          {subnet(FWPM_CONDITION_IP_REMOTE_ADDRESS, {QHostAddress(QHostAddress::LocalHost), 32})}))),
          slot(19, "permitLocalhost", 1,
               when(p.allowLoopback,
                    spec(v6, FWP_ACTION_PERMIT, 15,
                         {subnet(FWPM_CONDITION_IP_REMOTE_ADDRESS, {QHostAddress(QHostAddress::LocalHostIPv6), 128})})))}});
    return rules;
}

namespace {

// A filter made from spec (application ids made on the spot); the null key when that failed.
QUuid addFilterFromSpec(FirewallEngine* engine, const FilterSpec& spec)
{
    FirewallFilter f(spec.layer, spec.action, spec.weight, int(spec.conditions.size()));
    // The values the conditions point at live until the add; reserved, so they never move.
    std::vector<quint64> values;
    std::vector<FWP_V4_ADDR_AND_MASK> v4;
    std::vector<FWP_V6_ADDR_AND_MASK> v6;
    values.reserve(spec.conditions.size());
    v4.reserve(spec.conditions.size());
    v6.reserve(spec.conditions.size());
    for (const FilterCondition& c : spec.conditions) {
        switch (c.kind) {
        case FilterCondition::Port:
            f.addCondition(c.field, quint16(c.value));
            break;
        case FilterCondition::Value64:
            values.push_back(c.value);
            f.addCondition(c.field, &values.back());
            break;
        case FilterCondition::V4Subnet:
            v4.push_back(FWP_V4_ADDR_AND_MASK{quint32(c.value), c.mask});
            f.addCondition(c.field, &v4.back());
            break;
        case FilterCondition::V6Subnet: {
            FWP_V6_ADDR_AND_MASK a;
            std::copy(c.address6.begin(), c.address6.end(), a.addr);
            a.prefixLength = quint8(c.value);
            v6.push_back(a);
            f.addCondition(c.field, &v6.back());
            break;
        }
        case FilterCondition::AppPath: {
            const Status status = FwpmGetAppIdFromFileName0(c.path, &f.appId);
            if (status != ERROR_SUCCESS) {
                f.appId = nullptr;
                qCritical() << "FwpmGetAppIdFromFileName0 failed for" << c.path << SystemError(ZV_HERE, int(status));
                return QUuid();
            }
            f.addCondition(c.field, f.appId);
            break;
        }
        }
    }
    return engine->addFilter(f.filter);
}

// One filter already gone counts as removed. A failure logs a warning naming the slot.
bool removeFirewallFilter(FirewallEngine* engine, const QUuid& key, const QString& name)
{
    if (engine->removeFilterIfPresent(key))
        return true;
    qWarning() << "Failed to remove WFP filter" << name;
    return false;
}

} // namespace

bool KillSwitchFilters::removeLeftovers(FirewallEngine* engine)
{
    std::vector<Leftover> still;
    for (const Leftover& l : m_leftovers) {
        if (!removeFirewallFilter(engine, l.key, l.name)) {
            qCritical() << "A replaced kill-switch filter is still in force:" << l.name;
            still.push_back(l);
        }
    }
    m_leftovers = std::move(still);
    return m_leftovers.empty();
}

bool KillSwitchFilters::runSlot(FirewallEngine* engine, const KillSwitchSlotWant& s)
{
    QUuid& key = m_keys.at(s.slot);
    std::optional<FilterSpec>& inForce = m_inForce[s.slot];
    if (!s.want) {
        // A failed removal keeps the key, so the next apply tries again.
        const bool removed = key.isNull() || removeFirewallFilter(engine, key, s.name);
        if (removed) {
            key = QUuid();
            inForce.reset();
        }
        qInfo() << "Firewall rule not added";
        return removed;
    }
    if (!key.isNull() && inForce == s.want) {
        qInfo() << "Firewall rule not added";
        return true;
    }
    // The new filter first: when it cannot be made, the old one keeps doing its part.
    const QUuid added = addFilterFromSpec(engine, *s.want);
    if (added.isNull()) {
        qCritical() << "Firewall rule activate failed" << s.name;
        return false;
    }
    bool ok = true;
    if (!key.isNull() && !removeFirewallFilter(engine, key, s.name)) {
        m_leftovers.push_back({key, s.name});
        ok = false;
    }
    key = added;
    inForce = s.want;
    return ok;
}

bool KillSwitchFilters::apply(FirewallEngine* engine, const FirewallParams& params)
{
    bool ok = removeLeftovers(engine);
    const quint64 luid = tunnelAdapterLuid(params);
    for (const KillSwitchRule& rule : killSwitchRules(params, luid, QCoreApplication::applicationFilePath(), openvpnExePath)) {
        int present = 0;
        bool replacing = false;
        for (const KillSwitchSlotWant& s : rule.wants) {
            const bool held = !m_keys.at(s.slot).isNull();
            present += held ? 1 : 0;
            replacing = replacing || (held && s.want && m_inForce[s.slot] != s.want);
        }
        const QString oldState = stateName(present, int(rule.wants.size()));
        const QString newState = rule.on ? QStringLiteral("ON") : QStringLiteral("OFF");
        if (oldState == newState && !replacing)
            qInfo().noquote() << QStringLiteral("%1: %2").arg(QLatin1String(rule.name), newState);
        else
            qInfo().noquote() << QStringLiteral("%1: %2 -> %3").arg(QLatin1String(rule.name), oldState, newState);
        for (const KillSwitchSlotWant& s : rule.wants)
            ok = runSlot(engine, s) && ok;
    }
    return ok;
}
