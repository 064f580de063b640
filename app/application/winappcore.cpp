#include "application/winappcore.h"
#include "split/winappmonitor.h"

#include "core/appsettings.h"
#include "core/error.h"
#include "firewall/calloutdriver.h"
#include "firewall/firewallengine.h"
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
#include <QSslConfiguration>

#include <algorithm>

using namespace winapi;

namespace {

quint64 unbiasedNow()
{
    quint64 now = 0;
    QueryUnbiasedInterruptTime(&now);
    return now;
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
    m_firewallRetry.setSingleShot(true);
    connect(&m_firewallRetry, &QTimer::timeout, this, &AppCore::scheduleFirewallReapply);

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
        m_firewall.removeEarlierRunOnFirstApply();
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
        {&m_firewall.split().ipInbound, "deactivate IpInbound object", "_filters.ipInbound", true},
        {&m_firewall.split().splitCalloutIpInbound, "deactivate IpInbound callout object", "_filters.splitCalloutIpInbound", false},
        {&m_firewall.split().ipOutbound, "deactivate IpOutbound object", "_filters.ipOutbound", true},
        {&m_firewall.split().splitCalloutIpOutbound, "deactivate IpOutbound callout object", "_filters.splitCalloutIpOutbound", false},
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
    const FirewallApplyResult result =
        m_firewall.apply(m_engine, params, m_appMonitor->appIds(), state().tunnelDeviceLocalAddress());
    // The DNS client follows the rules in force, so it changes only with a committed apply.
    if (result.stubWanted) {
        if (*result.stubWanted)
            m_dnsCacheControl->enableStub();
        else
            m_dnsCacheControl->restore();
    }
    if (result.complete) {
        m_firewallRetry.stop();
        m_firewallRetryDelayMs = firewallRetryFirstDelayMs;
        return;
    }
    // Until one apply takes full effect, another follows, a little later each time.
    qCritical() << "Firewall rules are not fully in force; applying them again in" << m_firewallRetryDelayMs << "ms";
    m_firewallRetry.start(m_firewallRetryDelayMs);
    m_firewallRetryDelayMs = std::min(m_firewallRetryDelayMs * 2, firewallRetryMaxDelayMs);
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
    // A second attempt meanwhile waits for the start under way, then starts (or finds running) as usual.
    auto wait = [](const QSharedPointer<CalloutDriverStart>& start) {
        QEventLoop loop;
        start->then(&loop, [&loop](const Error&) { loop.quit(); });
        if (start->isPending())
            loop.exec();
    };
    if (m_driverStart && m_driverStart->isPending()) {
        qInfo() << "Waiting for the callout driver start under way";
        wait(m_driverStart);
    }
    qInfo() << "Starting callout driver";
    // The attempt waits for the result, but the window keeps working meanwhile.
    const QSharedPointer<CalloutDriverStart> start = CalloutDriverStart::run(calloutDriverStartBudgetMs);
    m_driverStart = start;
    wait(start);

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
