#include "core/winappcore.h"

#include "core/error.h"
#include "network/winnetworkadapter.h"
#include "winapi/kernel.h"

#include <QDebug>

namespace {

quint64 unbiasedNow()
{
    quint64 now = 0;
    winapi::QueryUnbiasedInterruptTime(&now);
    return now;
}

} // namespace

WinAppCore::WinAppCore(QObject* parent) : AppCore(parent)
{
    // No grace period at start: a missing adapter is reported at once.
    m_tapGraceDeadline = unbiasedNow();
}

WinAppCore::~WinAppCore() = default;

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
