#pragma once
#include <QObject>
#include <QPointer>

#include <functional>

class QThread;

namespace winapi::sim {

// Where a simulated notification runs, as Windows delivers them: on the simulation's own thread (the
// notification threads of IP Helper, Native Wifi, RAS...), or queued to the thread that asked for it (an
// APC). A call whose target thread has ended is dropped, as an APC is. Queued calls run when the target
// thread's event loop runs (Windows runs APCs in an alertable wait).
class Delivery
{
public:
    Delivery() = default;

    // The long-lived simulation thread, started on first use and stopped at process exit.
    static Delivery simulationThread();
    // The calling thread (capture it at request time for APC-like delivery).
    static Delivery currentThread();
    // The thread obj lives in; dropped once obj is destroyed.
    static Delivery toObject(QObject* obj);

    bool isValid() const { return !m_target.isNull(); }
    // Queues fn to the target thread; false when the target is gone (fn is then dropped).
    bool post(std::function<void()> fn) const;

    static QThread* simulationQThread();

private:
    explicit Delivery(QObject* target) : m_target(target) {}
    QPointer<QObject> m_target;
};

} // namespace winapi::sim
