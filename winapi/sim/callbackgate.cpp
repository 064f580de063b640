/*
 * Counts callbacks in flight under a mutex and wakes waiters as the count drops. Each successful
 * enter() needs one leave(), and each begin() one end(), or the waits never see zero.
 */
#include "winapi/sim/callbackgate.h"

#include <chrono>

namespace winapi::sim {

bool CallbackGate::enter()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return false;
    ++m_running;
    m_thread = std::this_thread::get_id();
    return true;
}

void CallbackGate::leave()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_running;
    }
    m_done.notify_all();
}

void CallbackGate::close()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Set before the wait gives up the mutex, so no new callback can enter and the count only
    // falls.
    m_closed = true;
    m_done.wait(lock, [this] { return m_running == 0 || m_thread == std::this_thread::get_id(); });
}

void PendingNotifications::begin()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_pending;
}

void PendingNotifications::end()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_pending;
    }
    m_idle.notify_all();
}

bool PendingNotifications::waitIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_pending == 0; });
}

} // namespace winapi::sim
