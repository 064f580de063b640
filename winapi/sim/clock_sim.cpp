#include "winapi/kernel.h"
#include "winapi/sim/clock_control.h"
#include "winapi/sim/simcore.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>

#include <cmath>
#include <cstdlib>

namespace winapi {

namespace {

// Machine time = base + host time since the rate last changed * rate, so a change of rate never makes
// the clock jump or run backwards.
struct Clock
{
    QMutex mutex;
    QElapsedTimer host;
    double rate = 1.0;
    double baseMs = 0;
    qint64 hostAtBase = 0;

    Clock()
    {
        host.start();
        baseMs = 1000000; // a machine that has been up for a while
    }
    double nowLocked() const { return baseMs + double(host.elapsed() - hostAtBase) * rate; }
};

Clock& clock()
{
    static Clock* c = [] {
        auto* created = new Clock;
        sim::addResetHook([] { sim::setClockRate(1.0); });
        return created;
    }();
    return *c;
}

} // namespace

quint64 GetTickCount64()
{
    Clock& c = clock();
    QMutexLocker lock(&c.mutex);
    return quint64(c.nowLocked());
}

void Sleep(quint32 milliseconds)
{
    sim::logCall("Sleep", {QString::number(milliseconds)});
    const qint64 hostMs = sim::hostMilliseconds(milliseconds);
    if (hostMs > 0)
        QThread::msleep(static_cast<unsigned long>(hostMs));
    else
        QThread::yieldCurrentThread();
}

void* LocalFree(void* memory)
{
    std::free(memory);
    return nullptr;
}

namespace sim {

void setClockRate(double rate)
{
    if (!(rate > 0))
        return;
    Clock& c = clock();
    QMutexLocker lock(&c.mutex);
    c.baseMs = c.nowLocked();
    c.hostAtBase = c.host.elapsed();
    c.rate = rate;
}

double clockRate()
{
    Clock& c = clock();
    QMutexLocker lock(&c.mutex);
    return c.rate;
}

qint64 hostMilliseconds(qint64 machineMs)
{
    if (machineMs <= 0)
        return 0;
    return qint64(std::ceil(double(machineMs) / clockRate()));
}

} // namespace sim

} // namespace winapi
