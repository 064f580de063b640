/*
 * Implements one-shot tasks whose outcome, connection flag and serial number share one atomic
 * word. Settling is a compare-and-swap that one caller wins; the winner stores the error, emits
 * finished and drops the connections. The then() calls build on that signal, and chained and timed
 * tasks build on then(). Tasks must be owned by a QSharedPointer, because then() and the emission
 * take a shared pointer from the object itself.
 */
#include "core/async.h"

#include <QMetaMethod>
#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex s_serialMutex;
quint32 s_serialCounter = 0;

ErrorLocation taskLocation()
{
    return ErrorLocation{QLoggingCategory::defaultCategory(), __FILE__, __LINE__};
}
} // namespace

BaseTask::BaseTask() : error(taskLocation(), Error::TaskStillPending), state(0)
{
    QMutexLocker lock(&s_serialMutex);
    // The mask keeps the serial in the low 28 bits, clear of the flags: after 0x0FFFFFFF comes 0.
    // A bare serial has no outcome bit, so a new task is pending.
    const quint32 next = (s_serialCounter + 1) & IndexMask;
    s_serialCounter = next;
    state.storeRelease(next);
}

BaseTask::~BaseTask() = default;

void BaseTask::setSerialCounter(quint32 value)
{
    QMutexLocker lock(&s_serialMutex);
    s_serialCounter = value & IndexMask;
}

bool BaseTask::trySettle(State flag)
{
    quint32 current = state.loadAcquire();
    // Any word below Resolved is pending, since Connected plus the largest serial is only
    // 0x2FFFFFFF. A failed swap reloads current, so a Connected bit set meanwhile is kept:
    // 0x20000005 resolves to 0x60000005.
    while (current < Resolved) {
        if (state.testAndSetOrdered(current, current | flag, current))
            return true;
    }
    qWarning().noquote() << "Tried to" << (flag == Resolved ? "resolve" : "reject") << "already"
                         << ((current & Resolved) ? "resolved" : "rejected") << this;
    return false;
}

void BaseTask::emitFinished()
{
    // Keeps the task alive while receivers run, even if they drop the last outside reference.
    const QSharedPointer<BaseTask> self = sharedFromThis();
    emit finished();
    // Slots made by then() hold a shared pointer to this task, so the connections form a cycle
    // that would keep it alive forever unless cut here.
    disconnect(this, &BaseTask::finished, nullptr, nullptr);
}

void BaseTask::resolve()
{
    if (!trySettle(Resolved))
        return;
    // Set before finished is emitted, because the receivers read it from the task.
    error = Error(taskLocation(), Error::Success);
    emitFinished();
}

void BaseTask::reject(const Error& e)
{
    if (!trySettle(Rejected))
        return;
    error = e;
    onRejected();
    emitFinished();
}

void BaseTask::markConnected()
{
    quint32 current = state.loadAcquire();
    while (!(current & Connected)) {
        if (state.testAndSetOrdered(current, current | Connected, current))
            break;
    }
}

void BaseTask::connectNotify(const QMetaMethod& signal)
{
    // The flag stays set after a disconnect, so the destructor can tell a task that once had a
    // receiver from one that never had.
    if (signal == QMetaMethod::fromSignal(&BaseTask::finished))
        markConnected();
}

bool BaseTask::hasFinishedReceivers() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&BaseTask::finished));
}

void BaseTask::then(QObject* context, std::function<void(const Error&)> functor, Qt::ConnectionType type)
{
    const bool pending = isPending();
    // A settled task runs the functor before then() returns if the context lives in the current
    // thread or a direct call is asked for; otherwise the call is posted to the context. With the
    // default type, context must not be null.
    const bool directAllowed = type == Qt::DirectConnection
        || (type == Qt::AutoConnection && context->thread() == QThread::currentThread());
    if (!pending && directAllowed) {
        functor(error);
        return;
    }
    QSharedPointer<BaseTask> self = sharedFromThis();
    // The error is read when the slot runs, so a pending task passes on its final error and not
    // TaskStillPending.
    auto slot = [self, functor]() { functor(self->error); };
    if (pending)
        connect(this, &BaseTask::finished, context, slot, type);
    else
        QMetaObject::invokeMethod(context, slot, Qt::ConnectionType(type & ~Qt::UniqueConnection));
}

void BaseTask::then(QObject* context, const QSharedPointer<BaseTask>& target, Qt::ConnectionType type)
{
    QSharedPointer<BaseTask> t = target;
    then(context, [t](const Error& e) {
        if (e.code() == Error::Success)
            t->resolve();
        else
            t->reject(e);
    }, type);
}

Task<void>::~Task()
{
    if (!isPending())
        return;
    // Live receivers get a rejection so they do not wait forever; if all have disconnected,
    // nothing is reported; if none ever connected, only a warning is logged.
    if (state.loadAcquire() & Connected) {
        if (hasFinishedReceivers()) {
            qWarning().noquote() << this << "destroyed while running";
            reject(Error(taskLocation(), Error::TaskDestroyedWhilePending));
        }
    } else {
        qWarning().noquote() << this << "abandoned";
    }
}

QSharedPointer<Task<void>> Task<void>::create()
{
    return QSharedPointer<Task<void>>(new Task<void>());
}

QSharedPointer<Task<void>> Task<void>::create(const QSharedPointer<BaseTask>& source)
{
    QSharedPointer<Task<void>> task = create();
    // The source's slot holds the new task strongly, so it lives until the source settles even if
    // the caller drops it.
    source->then(task.data(), task);
    return task;
}

QSharedPointer<TimeoutTask<void>> TimeoutTask<void>::create(const QSharedPointer<BaseTask>& source, qint64 timeoutMs)
{
    QSharedPointer<TimeoutTask<void>> task(new TimeoutTask<void>());
    TimeoutTask<void>* raw = task.data();
    raw->m_source = source;
    QObject::connect(&raw->m_timer, &QTimer::timeout, raw, [raw]() { raw->onTimeout(); });
    raw->m_timer.setSingleShot(true);
    // QTimer takes an int, so -5 becomes 0 and 3000000000 becomes 2147483647. Starting before
    // then() matters: an already settled source may run the functor at once and must find the
    // timer running to stop it.
    raw->m_timer.start(static_cast<int>(qBound<qint64>(0, timeoutMs, std::numeric_limits<int>::max())));
    // Only a raw pointer is captured, so the source does not keep this task alive; as the context,
    // its destruction removes the connection.
    source->then(raw, [raw](const Error& e) {
        // The source may settle after the timeout, and settling twice would log a warning.
        if (!raw->isPending())
            return;
        raw->m_timer.stop();
        if (e.code() == Error::Success)
            raw->resolve();
        else
            raw->reject(e);
    });
    return task;
}

void TimeoutTask<void>::onTimeout()
{
    // Receivers run by reject() may drop the last outside reference, and m_source is still used
    // afterwards.
    const QSharedPointer<BaseTask> self = sharedFromThis();
    if (isPending())
        reject(Error(taskLocation(), Error::TaskTimedOut));
    if (m_source) {
        // Nobody waits for the source any more; do not report it as abandoned.
        m_source->state.fetchAndOrOrdered(Connected);
        m_source.reset();
    }
}

QString formatDuration(qint64 milliseconds)
{
    // For example, 125500 gives 2 minutes and 5500 left over, printed as "2 min 5.5 sec"; 850
    // gives "0.85 sec".
    const qint64 minutes = milliseconds / 60000;
    const double seconds = double(milliseconds - minutes * 60000) / 1000.0;
    const QString sec = QString::number(seconds, 'g', QLocale::FloatingPointShortest);
    if (minutes <= 0)
        return QStringLiteral("%1 sec").arg(sec);
    return QStringLiteral("%1 min %2 sec").arg(QString::number(minutes), sec);
}

QDebug operator<<(QDebug debug, const BaseTask* task)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote();
    if (!task) {
        debug << "<nullptr>";
        return debug;
    }
    debug << "Task";
    if (const char* name = task->typeName())
        debug << "<" << name << ">";
    debug << " #" << (task->state.loadAcquire() & BaseTask::IndexMask);
    return debug;
}
