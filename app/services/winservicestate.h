#pragma once
#include "core/async.h"
#include "services/servicehandle.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QTimer>

#include <memory>

struct WinServiceNotify;

// Follows the run state and process id of one Windows service through the service manager's status-change
// notifications; starts it and waits (as tasks) for a start or a stop to complete.
class WinServiceStateTask;

class WinServiceState : public QObject
{
    Q_OBJECT
public:
    enum State {
        Initializing = 0,
        ContinuePending = 1,
        PausePending = 2,
        Paused = 3,
        Running = 4,
        StartPending = 5,
        StopPending = 6,
        Stopped = 7,
        Deleted = 8,
    };
    Q_ENUM(State)

    // access: rights beyond status query for the service handle (SERVICE_START to be able to start it).
    WinServiceState(const QString& name, quint32 access);
    ~WinServiceState() override;

    State state() const { return m_state; }
    quint32 pid() const { return m_pid; }
    QString name() const { return m_name; }

    // Starts the service; settles once it runs (or the start fails).
    QSharedPointer<Task<void>> start();
    // Settles once the service has stopped.
    QSharedPointer<Task<void>> waitForStopped();
    QSharedPointer<WinServiceStateTask> waitForState(State pending, State target);

    // A watcher that lost its service (deleted, notification error) reopens it after this, doubling up to
    // the maximum while it stays lost.
    static constexpr int reopenFirstDelayMs = 1000;
    static constexpr int reopenMaxDelayMs = 60000;

signals:
    void stateChanged(WinServiceState::State newState, quint32 newPid);

private:
    enum class NotifyRequest { Outstanding, ServiceGone, ClientLagging, Failed };

    void openService();
    NotifyRequest requestNotification();
    void handleNotification(std::shared_ptr<WinServiceNotify> record);
    void setState(State newState, quint32 newPid);
    void closeHandles();
    void scheduleReopen();
    static void serviceNotifyCallback(void* parameter);

    quint32 m_access;
    State m_state = Deleted;
    quint32 m_pid = 0;
    QString m_name;
    ServiceHandle m_manager;
    ServiceHandle m_service;
    std::unique_ptr<WinServiceNotify> m_pending;
    QTimer m_reopenTimer;
    int m_reopenDelayMs = reopenFirstDelayMs;
};

QDebug operator<<(QDebug debug, WinServiceState::State state);

// The wait behind start() and waitForStopped(): settles on the target state, fails on another state once
// the pending one was seen, or on deletion.
class WinServiceStateTask : public Task<void>
{
public:
    WinServiceStateTask(WinServiceState::State pending, WinServiceState::State target);
    void onState(WinServiceState::State s);

private:
    QElapsedTimer m_elapsed;
    WinServiceState::State m_pending;
    WinServiceState::State m_target;
    bool m_pendingSeen = false;
};
