/*
 * Makes one attempt at a time to register a change notification through the supplied function,
 * until one succeeds or cancel() is called. start() tries at once; a refusal arms a single-shot
 * timer whose retry() calls start() again, so both paths share the handle and the growing delay.
 * registeredLate comes only from the timer path, as a direct caller of start() already has the
 * result.
 */
#include "network/winipchangenotification.h"

#include <QDebug>

#include <algorithm>

namespace {
int s_firstRetryMs = 5000;
int s_maxRetryMs = 60000;
} // namespace

WinIpChangeNotification::WinIpChangeNotification(const char* failureText, Register registerFn, QObject* parent)
    : QObject(parent), m_failureText(failureText), m_register(std::move(registerFn))
{
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &WinIpChangeNotification::retry);
}

WinIpChangeNotification::~WinIpChangeNotification() { cancel(); }

void WinIpChangeNotification::setRetryInterval(int firstMs, int maxMs)
{
    s_firstRetryMs = firstMs;
    s_maxRetryMs = std::max(firstMs, maxMs);
}

bool WinIpChangeNotification::start()
{
    if (m_handle)
        return true;
    winapi::HANDLE handle = nullptr;
    const winapi::Status status = m_register(&handle);
    if (status == winapi::NO_ERROR && handle) {
        m_handle = handle;
        m_nextDelayMs = 0;
        return true;
    }
    // With the defaults the waits are 5000, 10000, 20000, 40000 and then 60000 ms, because 80000
    // is cut to the maximum.
    m_nextDelayMs = m_nextDelayMs == 0 ? s_firstRetryMs : std::min(m_nextDelayMs * 2, s_maxRetryMs);
    qWarning().noquote() << m_failureText << status << "- retrying in" << m_nextDelayMs << "ms";
    m_retryTimer.start(m_nextDelayMs);
    return false;
}

void WinIpChangeNotification::retry()
{
    if (start()) {
        qInfo().noquote() << "Change notification registered after retry:" << m_failureText;
        emit registeredLate();
    }
}

void WinIpChangeNotification::cancel()
{
    // Stopped before the handle check, because a retry can be pending while there is no handle.
    m_retryTimer.stop();
    if (!m_handle)
        return;
    const winapi::Status status = winapi::CancelMibChangeNotify2(m_handle);
    if (status != winapi::NO_ERROR)
        qWarning() << "Unable to cancel IP Helper change notification:" << status;
    m_handle = nullptr;
}
