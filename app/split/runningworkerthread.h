#pragma once
#include <QMetaObject>
#include <QObject>
#include <QThread>

// A started thread with a context object living on it; work goes there as functors.
class RunningWorkerThread : public QObject
{
    Q_OBJECT
public:
    explicit RunningWorkerThread(int stopTimeoutMs = defaultStopTimeoutMs);
    // Asks the thread to stop and waits for it at most stopTimeoutMs; a thread stuck in a slow call is
    // then left to end on its own (logged) rather than holding up the caller, usually the program's exit.
    ~RunningWorkerThread() override;

    static constexpr int defaultStopTimeoutMs = 5000;

    QObject* context() const { return m_context; }

    template<typename F>
    void post(F&& work)
    {
        QMetaObject::invokeMethod(m_context, std::forward<F>(work), Qt::QueuedConnection);
    }
    template<typename F>
    void runBlocking(F&& work)
    {
        QMetaObject::invokeMethod(m_context, std::forward<F>(work), Qt::BlockingQueuedConnection);
    }

    // For work on the thread: whether the owner is stopping, so long loops can end early.
    static bool stopRequested() { return QThread::currentThread()->isInterruptionRequested(); }

private:
    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;
    int m_stopTimeoutMs;
};
