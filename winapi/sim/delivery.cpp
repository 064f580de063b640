/*
 * Gives queued calls a QObject to aim at, since Qt runs a queued call on the thread its target
 * lives in. The simulation thread has one anchor, created with the thread on first use, while
 * currentThread() makes one per calling thread. A Delivery holds its target weakly, so post() can
 * tell when it is gone.
 */
#include "winapi/sim/delivery.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QThread>
#include <QThreadStorage>

namespace winapi::sim {

namespace {

class SimulationThread
{
public:
    ~SimulationThread() { stop(); }

    QObject* anchor()
    {
        QMutexLocker lock(&m_mutex);
        if (!m_thread) {
            m_thread = new QThread;
            m_thread->setObjectName(QStringLiteral("winsim"));
            m_anchor = new QObject;
            m_anchor->moveToThread(m_thread);
            // The anchor lives on that thread, so it is deleted there; Qt still carries out
            // deferred deletes as a thread finishes.
            QObject::connect(m_thread, &QThread::finished, m_anchor, &QObject::deleteLater);
            m_thread->start();
            // Stop with the application, while Qt is still whole; the destructor covers a run without one.
            if (QCoreApplication::instance())
                qAddPostRoutine([] { instance().stop(); });
        }
        return m_anchor;
    }

    QThread* thread()
    {
        anchor();
        return m_thread;
    }

    void stop()
    {
        QThread* thread = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            thread = m_thread;
            // Cleared under the lock so a second stop() finds null and returns. The wait comes
            // after unlocking, because a call still running on the thread may need anchor() and
            // its mutex.
            m_thread = nullptr;
            m_anchor = nullptr;
        }
        if (!thread)
            return;
        thread->quit();
        thread->wait();
        delete thread;
    }

    static SimulationThread& instance()
    {
        static SimulationThread s;
        return s;
    }

private:
    QMutex m_mutex;
    QThread* m_thread = nullptr;
    QObject* m_anchor = nullptr;
};

// One context object per thread for queued calls; deleted when its thread ends.
QThreadStorage<QObject*>& threadAnchor()
{
    static QThreadStorage<QObject*> storage;
    return storage;
}

} // namespace

Delivery Delivery::simulationThread() { return Delivery(SimulationThread::instance().anchor()); }

QThread* Delivery::simulationQThread() { return SimulationThread::instance().thread(); }

Delivery Delivery::currentThread()
{
    QThreadStorage<QObject*>& anchors = threadAnchor();
    if (!anchors.hasLocalData())
        anchors.setLocalData(new QObject);
    return Delivery(anchors.localData());
}

Delivery Delivery::toObject(QObject* obj) { return Delivery(obj); }

bool Delivery::post(std::function<void()> fn) const
{
    QObject* target = m_target.data();
    if (!target)
        return false;
    return QMetaObject::invokeMethod(target, std::move(fn), Qt::QueuedConnection);
}

} // namespace winapi::sim
