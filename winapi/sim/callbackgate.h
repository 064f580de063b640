#pragma once
#include <condition_variable>
#include <mutex>
#include <thread>

// Simulation plumbing shared by the services whose notifications run on the simulation thread.
namespace winapi::sim {

// One notification registration as the system keeps it: callbacks pass the gate, and closing it waits
// for a callback that is running, so no callback reaches its context once the close returns. A close
// from inside the callback cannot wait for it and does not.
class CallbackGate
{
public:
    // False once closed: the callback must not run.
    bool enter();
    void leave();
    void close();

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_closed = false;
    int m_running = 0;
    std::thread::id m_thread;
};

// Counts notifications queued and not yet delivered, so tests can wait until a service is quiet.
class PendingNotifications
{
public:
    void begin();
    void end();
    bool waitIdle(int timeoutMs);

private:
    std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_pending = 0;
};

} // namespace winapi::sim
