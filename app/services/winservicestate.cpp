/*
 * Follows one service by repeated requests to the service manager. openService opens the handles
 * and files the first request; the system's callback passes the filled record through the event
 * loop to handleNotification, which publishes the state and files the next request. A lost service
 * becomes Deleted, and a timer tries to open it again. start() and waitForStopped() return tasks
 * that listen to the same stateChanged signal. The system delivers the callback on the thread that
 * made the request, so that thread has to wait alertably.
 */
#include "services/winservicestate.h"

#include "services/winservicenotify.h"

#include <QElapsedTimer>
#include <QMetaEnum>

using namespace winapi;

namespace {

// Stopped, start pending, stop pending, running, continue pending, paused and delete pending; not pause
// pending.
constexpr quint32 kStatusMask = SERVICE_NOTIFY_STOPPED | SERVICE_NOTIFY_START_PENDING | SERVICE_NOTIFY_STOP_PENDING
    | SERVICE_NOTIFY_RUNNING | SERVICE_NOTIFY_CONTINUE_PENDING | SERVICE_NOTIFY_PAUSED | SERVICE_NOTIFY_DELETE_PENDING;

// A value outside the list gives Initializing, which the rest of this code takes as "no usable
// report": handleNotification logs it without storing it, and a waiting task ignores it.
WinServiceState::State mapState(quint32 raw)
{
    switch (raw) {
    case SERVICE_STOPPED: return WinServiceState::Stopped;
    case SERVICE_START_PENDING: return WinServiceState::StartPending;
    case SERVICE_STOP_PENDING: return WinServiceState::StopPending;
    case SERVICE_RUNNING: return WinServiceState::Running;
    case SERVICE_CONTINUE_PENDING: return WinServiceState::ContinuePending;
    case SERVICE_PAUSE_PENDING: return WinServiceState::PausePending;
    case SERVICE_PAUSED: return WinServiceState::Paused;
    default: return WinServiceState::Initializing;
    }
}

} // namespace

// The clock starts with the wait and serves just the durations in the log; the wait itself has no
// time limit here.
WinServiceStateTask::WinServiceStateTask(WinServiceState::State pending, WinServiceState::State target)
    : m_pending(pending), m_target(target)
{
    m_elapsed.start();
}

// Until the pending state has been seen, a state that is neither pending nor target counts as left
// over from before the operation. For StartPending -> Running, the reports Stopped, StartPending,
// Running resolve the task, while Stopped, StartPending, Stopped reject it at the second Stopped.
// Going straight from Stopped to Running resolves it too, as the pending state is not required for
// success.
void WinServiceStateTask::onState(WinServiceState::State s)
{
    // The connection made in waitForState lasts as long as the task, so reports still arrive after
    // it has settled and must not settle it twice.
    if (!isPending() || s == WinServiceState::Initializing)
        return;
    if (s == WinServiceState::Deleted) {
        qWarning() << "Service was deleted during start/stop operation";
        reject(Error(ZV_HERE, Error::TaskRejected));
    } else if (s == m_pending) {
        qInfo() << "Service start/stop is pending in state" << s << "after" << formatDuration(m_elapsed.elapsed());
        m_pendingSeen = true;
    } else if (s == m_target) {
        qInfo() << "Service start/stop completed in state" << s << "after" << formatDuration(m_elapsed.elapsed());
        resolve();
    } else if (m_pendingSeen) {
        qWarning() << "Service operation failed, expected" << m_pending << "->" << m_target << "- got" << s;
        reject(Error(ZV_HERE, Error::TaskRejected));
    }
}

// No receiver is connected yet, so the outcome of the first open is found in state(): Initializing
// when a request is outstanding, Deleted when the open failed and a retry is scheduled.
WinServiceState::WinServiceState(const QString& name, quint32 access) : QObject(nullptr), m_access(access), m_name(name)
{
    qRegisterMetaType<WinServiceState::State>("WinServiceState::State");
    m_reopenTimer.setSingleShot(true);
    connect(&m_reopenTimer, &QTimer::timeout, this, [this] {
        // Nothing is to be reopened if the service was regained while the timer ran.
        if (m_state != Deleted)
            return;
        qInfo() << "Reopening service" << m_name << "to monitor its state";
        openService();
        if (m_state == Deleted) {
            // Doubled before the timer is armed again: failed tries wait 1000, 2000, 4000 and so
            // on to 32000 ms, then 60000 instead of 64000. A successful open puts it back to 1000.
            m_reopenDelayMs = qMin(m_reopenDelayMs * 2, reopenMaxDelayMs);
            scheduleReopen();
        }
    });
    openService();
    if (m_state == Deleted)
        scheduleReopen();
}

WinServiceState::~WinServiceState()
{
    qInfo() << "Shutting down service state monitor for" << m_name;
    m_reopenTimer.stop();
    // Published while the object is still whole, so that a task still waiting is rejected instead
    // of waiting for a signal that can no longer come.
    setState(Deleted, 0);
    // Closing the service handle cancels the outstanding request before its record goes.
    m_service.release();
    m_manager.release();
    m_pending.reset();
}

// Writes m_state directly and emits nothing; the callers decide whether and how to announce the
// result. Starting from Deleted means that each early return leaves the right state behind.
void WinServiceState::openService()
{
    m_state = Deleted;
    m_manager.reset(OpenSCManagerW(QString(), QString(), SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE));
    if (!m_manager) {
        const Status code = GetLastError();
        qWarning().noquote() << "Unable to open SCM to monitor service" << m_name << "-" << ServiceHandle::errorText(code);
        return;
    }
    // The status right is added to the caller's rights because the notification request needs it
    // on this handle.
    m_service.reset(OpenServiceW(m_manager.get(), m_name, m_access | SERVICE_QUERY_STATUS));
    if (!m_service) {
        const Status code = GetLastError();
        qWarning().noquote() << "Unable to open service" << m_name << "to monitor state:" << ServiceHandle::errorText(code);
        m_manager.release();
        return;
    }
    // In the failing cases requestNotification has already closed both handles, so leaving the
    // state at Deleted is enough.
    switch (requestNotification()) {
    case NotifyRequest::Outstanding:
        m_state = Initializing; // the first report follows
        m_reopenDelayMs = reopenFirstDelayMs;
        break;
    case NotifyRequest::ServiceGone:
        break;
    case NotifyRequest::ClientLagging:
    case NotifyRequest::Failed:
        qWarning() << "Unable to start notifications for service" << m_name;
        break;
    }
}

// One request brings one report, so this runs again after each report. On failure it closes both
// handles and drops the record, which lets callers treat the service as lost without cleaning up.
WinServiceState::NotifyRequest WinServiceState::requestNotification()
{
    // The system writes into this record later, so it must stay at its address until the callback
    // has taken it or the service handle is closed.
    m_pending = WinServiceNotify::make(&WinServiceState::serviceNotifyCallback, this);
    const Status result = NotifyServiceStatusChangeW(m_service.get(), kStatusMask, &m_pending->notify);
    if (result == ERROR_SUCCESS)
        return NotifyRequest::Outstanding;
    closeHandles();
    m_pending.reset();
    switch (result) {
    case ERROR_SERVICE_MARKED_FOR_DELETE:
        qInfo() << "Service" << m_name << "was marked for deletion before waiting on notifications";
        return NotifyRequest::ServiceGone;
    case ERROR_SERVICE_NOTIFY_CLIENT_LAGGING:
        qWarning() << "SCM client is lagging for service" << m_name;
        return NotifyRequest::ClientLagging;
    default:
        // Nothing is outstanding after a failed request, whatever the code.
        qWarning().noquote() << "Unable to monitor service" << m_name << "-" << ServiceHandle::errorText(result);
        return NotifyRequest::Failed;
    }
}

// Does little more than take the record out of m_pending, which leaves that free for the next
// request, and queue the real work.
void WinServiceState::serviceNotifyCallback(void* parameter)
{
    auto* notify = static_cast<SERVICE_NOTIFYW*>(parameter);
    if (!notify || !notify->pContext) {
        qWarning() << "Invalid context during service notification callback:" << parameter;
        return;
    }
    auto* self = static_cast<WinServiceState*>(notify->pContext);
    // Shared ownership because the queued lambda has to be copyable, which a unique_ptr capture
    // would prevent.
    std::shared_ptr<WinServiceNotify> record(self->m_pending.release());
    if (!record) {
        qWarning() << "Unexpected notification context -" << parameter << "!=" << static_cast<void*>(nullptr);
        return;
    }
    // Queued so that receivers of stateChanged, which may start services or destroy this object,
    // run from the event loop and not inside the system's callback. Qt drops the call if the
    // object is gone by then.
    QMetaObject::invokeMethod(self, [self, record] { self->handleNotification(record); }, Qt::QueuedConnection);
}

// Publishes the report first and asks for the next one afterwards, so receivers act on a state
// before a newer one can be requested.
void WinServiceState::handleNotification(std::shared_ptr<WinServiceNotify> record)
{
    const SERVICE_NOTIFYW& n = record->notify;
    if (n.dwNotificationStatus != ERROR_SUCCESS) {
        if (n.dwNotificationStatus == ERROR_SERVICE_MARKED_FOR_DELETE)
            qWarning() << "Service" << m_name << "is marked for deletion in state" << m_state;
        else
            qWarning().noquote() << "Service" << m_name << "reported error"
                                 << ServiceHandle::errorText(n.dwNotificationStatus) << "in state" << m_state;
        setState(Deleted, 0);
        closeHandles();
        scheduleReopen();
        return;
    }

    const quint32 raw = n.ServiceStatus.dwCurrentState;
    const State newState = mapState(raw);
    if (newState == Initializing)
        qWarning() << "Unexpected service state" << raw << "for service" << m_name;
    const quint32 newPid = n.ServiceStatus.dwProcessId;
    // A restart between two reports keeps the state but not the process: report it too.
    if (newState != Initializing && (newState != m_state || newPid != m_pid)) {
        qInfo() << "Service reported state" << raw << "-" << m_state << "->" << newState;
        setState(newState, newPid);
    }

    if (!m_service)
        return; // a receiver above closed us down
    switch (requestNotification()) {
    case NotifyRequest::Outstanding:
        break;
    case NotifyRequest::ServiceGone:
    case NotifyRequest::Failed:
        qWarning() << "Couldn't request notifications for" << m_name << "- assuming service is lost";
        setState(Deleted, 0);
        scheduleReopen();
        break;
    case NotifyRequest::ClientLagging:
        qWarning() << "Couldn't request notifications for" << m_name << "due to client lagging, try to reinitialize";
        // The failed request closed the handles, so monitoring starts over with new ones, and the
        // new request brings the current state again.
        openService();
        // openService has already stored the state, so setState could see no change and stay
        // silent. Waiting tasks ignore Initializing here but are rejected by Deleted.
        emit stateChanged(m_state, 0);
        if (m_state == Deleted)
            scheduleReopen();
        break;
    }
}

// Both fields are stored before the signal, so a receiver that calls state() or pid() sees the new
// values.
void WinServiceState::setState(State newState, quint32 newPid)
{
    if (newState == m_state && newPid == m_pid)
        return;
    qInfo().nospace() << "Service " << m_name << " updated from " << m_state << " (pid " << m_pid << ") to " << newState
                      << " (pid " << newPid << ")";
    m_state = newState;
    m_pid = newPid;
    emit stateChanged(newState, newPid);
}

void WinServiceState::closeHandles()
{
    m_service.release();
    m_manager.release();
}

// A timer that is already running is left alone, so repeated losses do not push the next attempt
// back.
void WinServiceState::scheduleReopen()
{
    if (!m_reopenTimer.isActive())
        m_reopenTimer.start(m_reopenDelayMs);
}

// The current state is fed in by hand because the signal reports just changes: waiting for Stopped
// on a stopped service settles before this returns. The lambda holds a raw pointer, with the task
// as context object, so the connection does not keep the task alive and ends with it.
QSharedPointer<WinServiceStateTask> WinServiceState::waitForState(State pending, State target)
{
    QSharedPointer<WinServiceStateTask> task(new WinServiceStateTask(pending, target));
    WinServiceStateTask* raw = task.data();
    connect(this, &WinServiceState::stateChanged, raw, [raw](State s) { raw->onState(s); });
    raw->onState(m_state);
    return task;
}

// Failures come back as a task that is already rejected, so callers handle a refused start and a
// failed one in the same way.
QSharedPointer<Task<void>> WinServiceState::start()
{
    if (!m_service) {
        qWarning() << "Can't start service" << m_name << "- service was not open";
        auto rejected = Task<void>::create();
        rejected->reject(Error(ZV_HERE, Error::TaskRejected));
        return rejected;
    }
    // Success means that the start was accepted, not that the service runs; the wait covers the
    // rest. A stored state of Stopped is ignored by the new task, since no pending state was seen
    // yet.
    if (StartServiceW(m_service.get()))
        return Task<void>::create(waitForState(StartPending, Running));
    const Status code = GetLastError();
    qWarning().noquote() << "Can't start service" << m_name << "-" << ServiceHandle::errorText(code);
    auto rejected = Task<void>::create();
    // The account mismatch gets its own error code so that the caller can tell it from other
    // refusals.
    rejected->reject(Error(ZV_HERE, code == ERROR_DIFFERENT_SERVICE_ACCOUNT ? Error::WinServiceIncompatibleSidType
                                                                           : Error::TaskRejected));
    return rejected;
}

// Sends no stop request; something else has to stop the service. It settles at once if the service
// is already stopped, and fails at once if the state is Deleted.
QSharedPointer<Task<void>> WinServiceState::waitForStopped()
{
    return Task<void>::create(waitForState(StopPending, Stopped));
}

QDebug operator<<(QDebug debug, WinServiceState::State state)
{
    // Puts the caller's spacing and quoting back on return, since both are changed below.
    QDebugStateSaver saver(debug);
    const char* key = QMetaEnum::fromType<WinServiceState::State>().valueToKey(state);
    if (key)
        debug.noquote().nospace() << key;
    else
        debug.nospace() << int(state);
    return debug;
}
