#pragma once
#include "core/error.h"

#include <QAtomicInteger>
#include <QDebug>
#include <QEnableSharedFromThis>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QThread>
#include <QTimer>
#include <functional>

// A one-shot asynchronous result: pending until resolved or rejected with an Error.
class BaseTask : public QObject, public QEnableSharedFromThis<BaseTask>
{
    Q_OBJECT
public:
    enum State : quint32 {
        Pending = 0,
        Resolved = 0x40000000,
        Rejected = 0x80000000,
        StateMask = 0xC0000000,
        Connected = 0x20000000,
        IndexMask = 0x0FFFFFFF,
    };
    Q_ENUM(State)

    BaseTask();
    ~BaseTask() override;

    void resolve();
    void reject(const Error& e);

    bool isPending() const { return (state.loadAcquire() & StateMask) == 0; }
    quint32 serial() const { return state.loadAcquire() & IndexMask; }

    // Runs the functor with this task's error once the task settles, in the context's thread.
    void then(QObject* context, std::function<void(const Error&)> functor,
              Qt::ConnectionType type = Qt::AutoConnection);
    // Settles the other task the way this one settles.
    void then(QObject* context, const QSharedPointer<BaseTask>& target, Qt::ConnectionType type = Qt::AutoConnection);

    virtual const char* typeName() const { return nullptr; }

    // Sets the process-wide serial counter; the next task takes value + 1. For tests.
    static void setSerialCounter(quint32 value);

    Error error;
    QAtomicInteger<quint32> state;

signals:
    void finished();

protected:
    virtual void onRejected() {}
    void connectNotify(const QMetaMethod& signal) override;
    bool hasFinishedReceivers() const;
    void markConnected();

private:
    bool trySettle(State flag);
    void emitFinished();
};

template<typename T>
class Task;

template<>
class Task<void> : public BaseTask
{
public:
    Task() = default;
    ~Task() override;

    const char* typeName() const override { return "void"; }

    static QSharedPointer<Task<void>> create();
    // A new task that settles as the source does.
    static QSharedPointer<Task<void>> create(const QSharedPointer<BaseTask>& source);
};

template<typename T>
class TimeoutTask;

// Rejects with TaskTimedOut when the source has not settled in time.
template<>
class TimeoutTask<void> : public Task<void>
{
public:
    static QSharedPointer<TimeoutTask<void>> create(const QSharedPointer<BaseTask>& source, qint64 timeoutMs);

private:
    TimeoutTask() = default;
    void onTimeout();

    QSharedPointer<BaseTask> m_source;
    QTimer m_timer;
};

// "%1 sec" or "%1 min %2 sec".
QString formatDuration(qint64 milliseconds);

QDebug operator<<(QDebug debug, const BaseTask* task);
