#include "core/winappcore.h"

#include "connection/connectioncontroller.h"
#include "core/appsettings.h"
#include "core/error.h"
#include "services/calloutdriverstart.h"
#include "services/servicemonitor.h"
#include "services/windnscachecontrol.h"
#include "network/winnetworkadapter.h"
#include "winapi/kernel.h"

#include <QDebug>
#include <QEventLoop>
#include <QMetaEnum>

namespace {

quint64 unbiasedNow()
{
    quint64 now = 0;
    winapi::QueryUnbiasedInterruptTime(&now);
    return now;
}

} // namespace

const QString WinAppCore::calloutDriverServiceName = QStringLiteral("RIDURADaduziz");

WinAppCore::WinAppCore(QObject* parent) : AppCore(parent)
{
    m_dnsCacheControl = std::make_unique<WinDnsCacheControl>();
    // No grace period at start: a missing adapter is reported at once.
    m_tapGraceDeadline = unbiasedNow();
    m_driverMonitor = std::make_unique<ServiceMonitor>(calloutDriverServiceName);

    connect(m_driverMonitor.get(), &ServiceMonitor::serviceStateChanged, this,
            [this](AppState::NetExtensionState s) { state().setNetExtensionState(s); });
    // Changes found while the monitor was made came before anyone listened.
    state().setNetExtensionState(m_driverMonitor->state());
    qInfo() << "Initial callout driver state:" << state().netExtensionState();

    connect(connectContr(), &ConnectionController::attemptToConnect, this, &WinAppCore::onAboutToConnect);
    connect(AppSettings::instance(), &AppSettings::bypassEnabledChanged, this, [this] {
        qDebug() << "manual check";
        m_driverMonitor->recheck();
    });
}

WinAppCore::~WinAppCore()
{
    m_driverMonitor.reset();
    m_dnsCacheControl.reset();
}

// --- Callout driver -----------------------------------------------------------------------------

void WinAppCore::onAboutToConnect()
{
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

// --- Tunnel adapter lookup ----------------------------------------------------------------

std::shared_ptr<NetworkAdapter> WinAppCore::tapAdapter()
{
    // With several TAP adapters the first one found is used.
    const QList<std::shared_ptr<NetworkAdapter>> adapters = getAllNetworkAdapters(kTapAdapterDescription);
    if (!adapters.isEmpty()) {
        state().setTapAdapterMissing(false);
        return adapters.first();
    }
    const qint64 remaining = tapGraceRemaining();
    qWarning() << "TAP adapter is not installed, grace period time:" << remaining;
    // During the grace period the flag is held at false, but the exception below is thrown either
    // way, so a caller that needs the adapter fails at once.
    state().setTapAdapterMissing(remaining == 0);
    throw Error(ZV_HERE, Error::NetworkAdapterNotFound, QStringLiteral("Unable to locate TAP adapter"));
}

void WinAppCore::checkTapAdapter()
{
    // tapAdapter() has set the flag before it throws, so the exception carries nothing more for
    // this caller and is dropped.
    try {
        tapAdapter();
    } catch (const Error&) {
    }
}

qint64 WinAppCore::tapGraceRemaining() const
{
    const quint64 now = unbiasedNow();
    // The comparison comes first because the values are unsigned: a deadline already passed would
    // wrap to a huge remainder. Dividing by 10 turns 100-ns units into microseconds, so a full
    // period of 600000000 units gives 60000000, or 60 seconds.
    return now >= m_tapGraceDeadline ? 0 : qint64((m_tapGraceDeadline - now) / 10);
}

void WinAppCore::startTapGracePeriod()
{
    // Replaces any earlier deadline, so the period counts from the latest suspend or resume.
    m_tapGraceDeadline = unbiasedNow() + tapGraceUnits;
}
