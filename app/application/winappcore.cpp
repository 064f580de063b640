#include "application/winappcore.h"
#include "split/winappmonitor.h"

#include "core/appsettings.h"
#include "core/error.h"
#include "firewall/calloutdriver.h"
#include "firewall/firewallengine.h"
#include "firewall/firewallfilter.h"
#include "firewall/firewalltransaction.h"
#include "network/networkmonitor.h"
#include "network/wininterfacemonitor.h"
#include "network/winnetworkadapter.h"
#include "services/calloutdriverstart.h"
#include "services/servicemonitor.h"
#include "services/windnscachecontrol.h"
#include "winapi/kernel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QMetaEnum>
#include <QHostAddress>
#include <QSslConfiguration>

#include <functional>
#include <vector>

using namespace winapi;

namespace {

quint64 unbiasedNow()
{
    quint64 now = 0;
    QueryUnbiasedInterruptTime(&now);
    return now;
}

quint64 adapterLuid(const std::shared_ptr<NetworkAdapter>& adapter)
{
    const auto* win = dynamic_cast<const WinNetworkAdapter*>(adapter.get());
    return win ? win->luid().Value : 0;
}

const char* const kLanSubnets[10] = {"192.168.0.0/16", "172.16.0.0/12", "10.0.0.0/8", "224.0.0.0/4",
                                     "169.254.0.0/16", "255.255.255.255/32", "fc00::/7", "fe80::/10",
                                     "ff00::/8", "%1/64"};

FWP_V4_ADDR_AND_MASK v4Subnet(const QPair<QHostAddress, int>& subnet)
{
    const int prefix = subnet.second;
    return FWP_V4_ADDR_AND_MASK{subnet.first.toIPv4Address(), prefix <= 0 ? 0u : ~0u << (32 - prefix)};
}

FWP_V6_ADDR_AND_MASK v6Subnet(const QPair<QHostAddress, int>& subnet)
{
    FWP_V6_ADDR_AND_MASK out;
    const Q_IPV6ADDR a = subnet.first.toIPv6Address();
    std::copy(a.c, a.c + 16, out.addr);
    out.prefixLength = quint8(subnet.second);
    return out;
}

QString stateName(int present, int total)
{
    return present == total ? QStringLiteral("ON") : present == 0 ? QStringLiteral("OFF") : QStringLiteral("MIXED");
}

} // namespace

// Defined after the driver's own name in this file, so initialised after it.
const QString WinAppCore::calloutDriverServiceName = CalloutDriver::serviceName;

WinAppCore::WinAppCore(QObject* parent) : AppCore(parent), MessageWnd(true)
{
    m_engine = new FirewallEngine(this);
    m_appMonitor = std::make_unique<WinAppMonitor>();
    m_dnsCacheControl = std::make_unique<WinDnsCacheControl>();
    // No grace period at start: a missing adapter is reported at once.
    m_tapGraceDeadline = unbiasedNow();
    m_driverMonitor = std::make_unique<ServiceMonitor>(calloutDriverServiceName);
    setUpFirewall();

    // Qt's default TLS configuration with its CA list made explicit.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(tls.caCertificates());
    QSslConfiguration::setDefaultConfiguration(tls);

    connect(WinInterfaceMonitor::instance(), &WinInterfaceMonitor::interfacesChanged, this,
            &WinAppCore::checkTapAdapter);
    checkTapAdapter();
    if (networkMonitor())
        connect(networkMonitor(), &NetworkMonitor::networksChanged, this, &AppCore::scheduleFirewallReapply);
    connect(m_driverMonitor.get(), &ServiceMonitor::serviceStateChanged, this,
            [this](AppState::NetExtensionState s) { state().setNetExtensionState(s); });
    // Changes found while the monitor was made came before anyone listened.
    state().setNetExtensionState(m_driverMonitor->state());
    qInfo() << "Initial callout driver state:" << state().netExtensionState();
    connect(connectContr(), &ConnectionController::attemptToConnect, this, &WinAppCore::onAboutToConnect);
    connect(m_appMonitor.get(), &WinAppMonitor::appIdsChanged, this, &AppCore::scheduleFirewallReapply);
    connect(AppSettings::instance(), &AppSettings::bypassListChanged, this,
            [this] { m_appMonitor->setExcludeApps(AppSettings::instance()->bypassList()); });
    m_appMonitor->setExcludeApps(AppSettings::instance()->bypassList());
    // "With connected VPN" follows the tunnel, and the public-address state feeds the decision too.
    connect(connectContr(), &ConnectionController::statusChanged, this, &AppCore::scheduleFirewallReapply);
    connect(settingsContr()->ipInfo(), &IpInfo::stateChanged, this, &AppCore::scheduleFirewallReapply);

    connect(AppSettings::instance(), &AppSettings::bypassEnabledChanged, this, [this] {
        qDebug() << "manual check";
        m_driverMonitor->recheck();
        // Switching split tunnelling takes effect at once, not with the next unrelated request.
        scheduleFirewallReapply();
    });

    if (!IsWindowsVersionOrGreater(6, 1, 1))
        state().setSplitTunnelSupportErrors({QStringLiteral("win_version_invalid")});

    // The first rule set, which also replaces what an earlier run left, on the next turn.
    scheduleFirewallReapply();
}

void WinAppCore::setUpFirewall()
{
    if (m_engine->open() && m_engine->installProvider()) {
        // What an earlier run left in force (after a crash) is removed inside the first apply's transaction,
        // so a kill switch that held keeps holding until the new rule set replaces it.
        m_fw.earlierRunCleanupPending = true;
        return;
    }
    qCritical() << "Unable to initialize WFP firewall";
    const Error error(ZV_HERE, Error::FirewallInitializationError,
                      QStringLiteral("%1 failed with %2").arg(m_engine->lastFailedCall(),
                                                               errorCodeText(int(m_engine->lastFailure()))));
    m_firewallError = QStringLiteral("The firewall could not be set up (%1 failed with %2): the kill switch and "
                                     "leak protection are not in force.")
                          .arg(m_engine->lastFailedCall(), errorCodeText(int(m_engine->lastFailure())));
    qCritical() << error;
    m_engine->deleteLater();
    m_engine = nullptr;
}

WinAppCore::~WinAppCore()
{
    if (!m_engine) {
        qInfo() << "Firewall was not initialized, nothing to clean up";
        return;
    }
    qInfo() << "Cleaning up WFP objects";
    struct SplitObject
    {
        QUuid* key;
        const char* info;
        const char* slotName;
        bool filter;
    };
    const SplitObject split[] = {
        {&m_fw.split.ipInbound, "deactivate IpInbound object", "_filters.ipInbound", true},
        {&m_fw.split.splitCalloutIpInbound, "deactivate IpInbound callout object", "_filters.splitCalloutIpInbound", false},
        {&m_fw.split.ipOutbound, "deactivate IpOutbound object", "_filters.ipOutbound", true},
        {&m_fw.split.splitCalloutIpOutbound, "deactivate IpOutbound callout object", "_filters.splitCalloutIpOutbound", false},
    };
    for (const SplitObject& o : split) {
        if (o.key->isNull())
            continue;
        qInfo() << o.info;
        if (!(o.filter ? m_engine->removeFilter(*o.key) : m_engine->removeCallout(*o.key)))
            qWarning() << "Failed to remove WFP filter" << o.slotName;
        *o.key = QUuid();
    }
    m_engine->removeAll();
    m_engine->uninstallProvider();
    m_engine->checkLeakedObjects();
}

// --- Tunnel adapter lookup ----------------------------------------------------------------

std::shared_ptr<NetworkAdapter> WinAppCore::tapAdapter()
{
    const QList<std::shared_ptr<NetworkAdapter>> adapters = getAllNetworkAdapters(kTapAdapterDescription);
    if (!adapters.isEmpty()) {
        state().setTapAdapterMissing(false);
        return adapters.first();
    }
    const qint64 remaining = tapGraceRemaining();
    qWarning() << "TAP adapter is not installed, grace period time:" << remaining;
    state().setTapAdapterMissing(remaining == 0);
    throw Error(ZV_HERE, Error::NetworkAdapterNotFound, QStringLiteral("Unable to locate TAP adapter"));
}

void WinAppCore::checkTapAdapter()
{
    try {
        tapAdapter();
    } catch (const Error&) {
    }
}

qint64 WinAppCore::tapGraceRemaining() const
{
    const quint64 now = unbiasedNow();
    return now >= m_tapGraceDeadline ? 0 : qint64((m_tapGraceDeadline - now) / 10);
}

void WinAppCore::startTapGracePeriod()
{
    m_tapGraceDeadline = unbiasedNow() + tapGraceUnits;
}

LRESULT WinAppCore::windowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_POWERBROADCAST)
        return MessageWnd::windowProc(message, wParam, lParam);
    if (wParam == PBT_APMSUSPEND || wParam == PBT_APMRESUMEAUTOMATIC) {
        startTapGracePeriod();
        checkTapAdapter();
        qInfo() << "OS suspend/resume:" << wParam;
    }
    return 0;
}

// --- Kill-switch filters ------------------------------------------------------------------

void WinAppCore::applyFirewall(const FirewallParams& params)
{
    if (!m_engine)
        return;
    const FirewallState before = m_fw;
    FirewallTransaction transaction(m_engine);
    const bool atomic = transaction.isOpen();
    bool committed = false;
    try {
        if (m_fw.earlierRunCleanupPending) {
            m_engine->removeAll();
            m_fw.earlierRunCleanupPending = false;
        }
        applyKillSwitchRules(params);
        qInfo() << "splitTunnel enabled:" << params.enableSplitTunnel;
        SplitTunnelState split;
        split.physicalIp = params.enableSplitTunnel ? params.network.ipAddress : QString();
        split.tunnelIp = state().tunnelDeviceLocalAddress();
        split.connected = params.connected;
        split.haveConnected = params.vpnReady;
        split.vpnDefaultRoute = true;
        split.forceBypassDns = params.connected;
        split.dnsServers = existingDnsServers();
        m_fw.split.update(m_engine, split, m_appMonitor->appIds(), m_dnsCacheControl.get());
        committed = transaction.commit();
    } catch (const Error& e) {
        qCritical() << "Firewall update failed:" << e;
    } catch (const std::exception& e) {
        qCritical() << "Firewall update failed:" << e.what();
    }
    // An aborted transaction leaves WFP as it was, so the slots must say the same: the next apply then
    // rebuilds what is missing instead of trusting keys of filters that never came.
    if (atomic && !committed)
        m_fw = before;
}

void WinAppCore::applyKillSwitchRules(const FirewallParams& params)
{
    // One filter slot of a rule: its key, its log name, whether it should exist, whether its filter must be
    // remade for changed inputs, and how to add it.
    struct Slot
    {
        QUuid* key;
        QString name;
        bool on;
        bool remake;
        std::function<QUuid()> add;
    };

    auto addFilter = [this](FirewallFilter& f) { return m_engine->addFilter(f.filter); };
    // A failed removal keeps its key, so the next apply tries again (a filter already gone counts as removed).
    auto remove = [this](Slot& s) {
        if (s.key->isNull())
            return true;
        if (m_engine->removeFilter(*s.key) || m_engine->lastFailure() == FWP_E_FILTER_NOT_FOUND) {
            *s.key = QUuid();
            return true;
        }
        qWarning() << "Failed to remove WFP filter" << s.name;
        return false;
    };
    // Returns whether the slot is in line with what was asked.
    auto runSlot = [&](Slot& s) {
        if (s.remake && !s.key->isNull() && !remove(s))
            return false;
        if (!s.on) {
            const bool ok = remove(s);
            qInfo() << "Firewall rule not added";
            return ok;
        }
        if (!s.key->isNull()) {
            qInfo() << "Firewall rule not added";
            return true;
        }
        *s.key = s.add();
        if (s.key->isNull()) {
            qCritical() << "Firewall rule activate failed" << s.name;
            return false;
        }
        return true;
    };
    auto rule = [&](const char* name, bool on, bool changed, std::vector<Slot> ruleSlots) {
        int present = 0;
        for (const Slot& s : ruleSlots)
            present += s.key->isNull() ? 0 : 1;
        const QString oldState = stateName(present, int(ruleSlots.size()));
        const QString newState = on ? QStringLiteral("ON") : QStringLiteral("OFF");
        if (oldState == newState && !changed)
            qInfo().noquote() << QStringLiteral("%1: %2").arg(QLatin1String(name), newState);
        else
            qInfo().noquote() << QStringLiteral("%1: %2 -> %3").arg(QLatin1String(name), oldState, newState);
        bool ok = true;
        for (Slot& s : ruleSlots)
            ok = runSlot(s) && ok;
        return ok;
    };
    auto slotName = [](const char* base, int i) { return QStringLiteral("_filters.%1[%2]").arg(QLatin1String(base)).arg(i); };

    KillSwitchSlots& k = m_fw.killSwitch;

    // Block all: weight 0; the IPv6 one weighs 4 when made for Block IPv6.
    auto block = [&](const QUuid& layer, quint8 weight) {
        return [=] {
            FirewallFilter f(layer, FWP_ACTION_BLOCK, weight, 0);
            return m_engine->addFilter(f.filter);
        };
    };
    rule("blockAll(IPv4)", params.blockAll, false,
         {{&k.blockAll[0], slotName("blockAll", 0), params.blockAll, false, block(FWPM_LAYER_ALE_AUTH_CONNECT_V4, 0)}});
    const bool block6 = params.blockAll || params.blockIPv6;
    rule("blockAll(IPv6)", block6, false,
         {{&k.blockAll[1], slotName("blockAll", 1), block6, false,
           block(FWPM_LAYER_ALE_AUTH_CONNECT_V6, params.blockIPv6 ? 4 : 0)}});

    // The tunnel adapter, remade when the adapter changes.
    quint64 luid = adapterLuid(params.tunnelAdapter);
    const bool vpnOn = params.allowVPN && luid != 0;
    const bool luidChanged = luid != m_fw.lastAdapterLuid;
    auto adapter = [&](bool v6) {
        return [&, v6] {
            FirewallFilter f = v6 ? FirewallFilter::permitV6(2) : FirewallFilter::permitV4(2);
            f.addCondition(FWPM_CONDITION_IP_LOCAL_INTERFACE, &luid);
            return addFilter(f);
        };
    };
    if (rule("allowVPN", vpnOn, luidChanged && vpnOn,
             {{&k.permitAdapter[0], slotName("permitAdapter", 0), vpnOn, luidChanged, adapter(false)},
              {&k.permitAdapter[1], slotName("permitAdapter", 1), vpnOn, luidChanged, adapter(true)}}))
        m_fw.lastAdapterLuid = luid;

    // DHCP and DHCPv6.
    FWP_V4_ADDR_AND_MASK broadcast{0xFFFFFFFFu, 0xFFFFFFFFu};
    FWP_V6_ADDR_AND_MASK multicast6 = v6Subnet(QHostAddress::parseSubnet(QStringLiteral("ff00::/8")));
    rule("allowDHCP", params.allowDHCP, false,
         {{&k.permitDHCP[0], slotName("permitDHCP", 0), params.allowDHCP, false, [&] {
               FirewallFilter f = FirewallFilter::permitV4(6, 3);
               f.addCondition(FWPM_CONDITION_IP_LOCAL_PORT, quint16(68));
               f.addCondition(FWPM_CONDITION_IP_REMOTE_PORT, quint16(67));
               f.addCondition(FWPM_CONDITION_IP_REMOTE_ADDRESS, &broadcast);
               return addFilter(f);
           }},
          {&k.permitDHCP[1], slotName("permitDHCP", 1), params.allowDHCP, false, [&] {
               FirewallFilter f = FirewallFilter::permitV6(6, 3);
               f.addCondition(FWPM_CONDITION_IP_LOCAL_PORT, quint16(546));
               f.addCondition(FWPM_CONDITION_IP_REMOTE_PORT, quint16(547));
               f.addCondition(FWPM_CONDITION_IP_REMOTE_ADDRESS, &multicast6);
               return addFilter(f);
           }}});

    // The local networks; the last one is the /64 of the physical network's IPv6 address and follows it.
    const QString address6 = params.network.ipAddress6;
    const bool lan6Changed = !k.permitLAN[9].isNull() && address6 != m_fw.lastLanAddress6;
    std::vector<Slot> lan;
    for (int i = 0; i < 10; ++i) {
        const bool on = params.allowLAN && (i < 9 || !address6.isEmpty());
        lan.push_back({&k.permitLAN[i], slotName("permitLAN", i), on, i == 9 && lan6Changed, [&, i] {
                           const QString text = i == 9 ? QString::fromLatin1(kLanSubnets[i]).arg(address6)
                                                       : QString::fromLatin1(kLanSubnets[i]);
                           const QPair<QHostAddress, int> subnet = QHostAddress::parseSubnet(text);
                           if (i < 6) {
                               FWP_V4_ADDR_AND_MASK v4 = v4Subnet(subnet);
                               FirewallFilter f = FirewallFilter::permitV4(8);
                               f.addCondition(FWPM_CONDITION_IP_REMOTE_ADDRESS, &v4);
                               return addFilter(f);
                           }
                           if (subnet.first.isNull())
                               return QUuid();
                           FWP_V6_ADDR_AND_MASK v6 = v6Subnet(subnet);
                           FirewallFilter f = FirewallFilter::permitV6(8);
                           f.addCondition(FWPM_CONDITION_IP_REMOTE_ADDRESS, &v6);
                           if (i == 9)
                               m_fw.lastLanAddress6 = address6;
                           return addFilter(f);
                       }});
    }
    rule("allowLAN", params.allowLAN, lan6Changed, std::move(lan));
    if (k.permitLAN[9].isNull())
        m_fw.lastLanAddress6.clear();

    // The program's own executable and OpenVPN, by application id.
    auto ownExe = [&](const QString& path) {
        return [&, path] {
            FirewallFilter f = FirewallFilter::permitV4(15);
            const Status status = FwpmGetAppIdFromFileName0(path, &f.appId);
            if (status != ERROR_SUCCESS) {
                f.appId = nullptr;
                qCritical() << "FwpmGetAppIdFromFileName0 failed for" << path << SystemError(ZV_HERE, int(status));
                return QUuid();
            }
            f.addCondition(FWPM_CONDITION_ALE_APP_ID, f.appId);
            return addFilter(f);
        };
    };
    rule("allowZTV", params.allowZTV, false,
         {{&k.permitZTV[0], slotName("permitZTV", 0), params.allowZTV, false, ownExe(QCoreApplication::applicationFilePath())},
          {&k.permitZTV[1], slotName("permitZTV", 1), params.allowZTV, false, ownExe(openvpnExePath)}});

    // Loopback.
    FWP_V4_ADDR_AND_MASK loopback4{QHostAddress(QHostAddress::LocalHost).toIPv4Address(), 0xFFFFFFFFu};
    FWP_V6_ADDR_AND_MASK loopback6 = v6Subnet({QHostAddress(QHostAddress::LocalHostIPv6), 128});
    rule("allowLoopback", params.allowLoopback, false,
         {{&k.permitLocalhost[0], slotName("permitLocalhost", 0), params.allowLoopback, false, [&] {
               FirewallFilter f = FirewallFilter::permitV4(15);
               f.addCondition(FWPM_CONDITION_IP_REMOTE_ADDRESS, &loopback4);
               return addFilter(f);
           }},
          {&k.permitLocalhost[1], slotName("permitLocalhost", 1), params.allowLoopback, false, [&] {
               FirewallFilter f = FirewallFilter::permitV6(15);
               f.addCondition(FWPM_CONDITION_IP_REMOTE_ADDRESS, &loopback6);
               return addFilter(f);
           }}});
}

// --- Callout driver -----------------------------------------------------------------------------

void WinAppCore::onAboutToConnect()
{
    m_appMonitor->setExcludeApps(AppSettings::instance()->bypassList());
    m_driverMonitor->recheck();
    if (m_driverMonitor->state() == AppState::NotInstalled) {
        qInfo() << "Callout driver hasn't been installed, nothing to start.";
        return;
    }
    if (m_driverStarting) {
        qInfo() << "Callout driver start is already in progress";
        return;
    }
    qInfo() << "Starting callout driver";
    // The attempt waits for the result, but the window keeps working meanwhile.
    m_driverStarting = true;
    const QSharedPointer<CalloutDriverStart> start = CalloutDriverStart::run(calloutDriverStartBudgetMs);
    QEventLoop loop;
    start->then(&loop, [&loop](const Error&) { loop.quit(); });
    if (start->isPending())
        loop.exec();
    m_driverStarting = false;

    switch (start->result()) {
    case CalloutDriverStart::Started:
        qInfo() << "Callout driver was started successfully";
        break;
    case CalloutDriverStart::AlreadyRunning:
        qInfo() << "Callout driver is already running";
        break;
    case CalloutDriverStart::NotInstalled:
        qWarning().noquote() << "Callout driver is not installed, but monitor is in state"
                             << QMetaEnum::fromType<AppState::NetExtensionState>().valueToKey(m_driverMonitor->state());
        break;
    case CalloutDriverStart::MarkedForDeletion:
        qWarning() << "Callout driver requires system reboot";
        break;
    default:
        qWarning() << "Callout driver couldn't be started:" << start->result();
        break;
    }
}
