/*
 * Keeps a process-wide table of event handles and wakes the EventNotifier objects attached to
 * them. Setting an event marks its entry, copies the notifier list under the mutex and, after
 * unlocking, queues a check() to each notifier. The check takes the signal from the table and
 * emits activated, so the table and not the queued call decides whether a notifier fires. Other
 * kernel objects share the table as manual-reset entries.
 */
#include "winapi/event.h"
#include "winapi/kernel.h"
#include "winapi/sim/event_internal.h"
#include "winapi/sim/simcore.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>

namespace winapi {

struct EventTable
{
    struct Entry
    {
        bool manualReset = false;
        bool signalled = false;
        bool waitable = false; // stands for another kind of object, closed by its own closer
        QList<QPointer<EventNotifier>> notifiers;
    };

    QMutex mutex;
    QHash<HANDLE, Entry> events;
    // Grows by 4 per event (0x1000, 0x1004, ...) and is not wound back on close, so a stale handle
    // does not come to name a newer event.
    quintptr next = 0x1000;

    static EventTable& get()
    {
        static EventTable table;
        return table;
    }

    // Takes the signal for the notifier when the event is set; auto-reset events go back to unset.
    bool consume(HANDLE h)
    {
        QMutexLocker lock(&mutex);
        auto it = events.find(h);
        if (it == events.end() || !it->signalled)
            return false;
        // A manual-reset signal stays for other notifiers. An auto-reset one goes to the first
        // check: after two quick SetEvent calls two checks are queued, and the second finds the
        // event unset if the first took it.
        if (!it->manualReset)
            it->signalled = false;
        return true;
    }

    // The call is queued, so activated is not emitted inside SetEvent but from the event loop of
    // the notifier's thread. The QPointer is tested again there because the notifier may be
    // destroyed in between.
    void wake(const QList<QPointer<EventNotifier>>& notifiers)
    {
        for (const QPointer<EventNotifier>& n : notifiers) {
            if (n)
                QMetaObject::invokeMethod(n.data(), [n] { if (n) n->check(); }, Qt::QueuedConnection);
        }
    }
};

HANDLE CreateEventW(bool manualReset, bool initialState)
{
    if (const Status failure = sim::enterCall("CreateEvent")) {
        SetLastError(failure);
        return 0;
    }
    EventTable& t = EventTable::get();
    QMutexLocker lock(&t.mutex);
    const HANDLE h = reinterpret_cast<HANDLE>(t.next);
    t.next += 4;
    EventTable::Entry entry;
    entry.manualReset = manualReset;
    entry.signalled = initialState;
    t.events.insert(h, entry);
    SetLastError(ERROR_SUCCESS);
    return h;
}

bool SetEvent(HANDLE event)
{
    EventTable& t = EventTable::get();
    QList<QPointer<EventNotifier>> notifiers;
    {
        QMutexLocker lock(&t.mutex);
        auto it = t.events.find(event);
        if (it == t.events.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        it->signalled = true;
        notifiers = it->notifiers;
    }
    t.wake(notifiers);
    return true;
}

bool ResetEvent(HANDLE event)
{
    EventTable& t = EventTable::get();
    QMutexLocker lock(&t.mutex);
    auto it = t.events.find(event);
    if (it == t.events.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    it->signalled = false;
    return true;
}

bool CloseHandle(HANDLE handle)
{
    {
        EventTable& t = EventTable::get();
        QMutexLocker lock(&t.mutex);
        const auto it = t.events.find(handle);
        if (it != t.events.end()) {
            const bool waitable = it->waitable;
            // The iterator is dead after this, hence the copied flag. A waitable goes on to its
            // own closer, which runs after the mutex is released and decides the result.
            t.events.erase(it);
            if (!waitable)
                return true;
        }
    }
    if (sim::closeOtherHandle(handle))
        return true;
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

EventNotifier::EventNotifier(HANDLE event, QObject* parent) : QObject(parent), m_event(event)
{
    static const int handleType = qRegisterMetaType<HANDLE>("winapi::HANDLE");
    Q_UNUSED(handleType)
    EventTable& t = EventTable::get();
    bool signalled = false;
    {
        QMutexLocker lock(&t.mutex);
        auto it = t.events.find(event);
        if (it != t.events.end()) {
            it->notifiers.append(this);
            signalled = it->signalled;
        }
    }
    // An event set before the notifier existed would otherwise go unnoticed. A handle not in the
    // table attaches to nothing.
    if (signalled)
        t.wake({this});
}

EventNotifier::~EventNotifier()
{
    EventTable& t = EventTable::get();
    QMutexLocker lock(&t.mutex);
    auto it = t.events.find(m_event);
    // QObject's destructor has not yet cleared the QPointers, so comparing with this still
    // matches.
    if (it != t.events.end())
        it->notifiers.removeAll(this);
}

void EventNotifier::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // Catches a signal that arrived while disabled; if there was none, the check finds nothing to
    // take.
    if (enabled)
        EventTable::get().wake({this});
}

void EventNotifier::check()
{
    // The enabled test must come first: consume would clear an auto-reset event that a disabled
    // notifier then fails to report.
    if (m_enabled && EventTable::get().consume(m_event))
        emit activated(m_event);
}

} // namespace winapi

namespace winapi::sim {

bool isEventOpen(HANDLE event)
{
    EventTable& t = EventTable::get();
    QMutexLocker lock(&t.mutex);
    return t.events.contains(event);
}

void registerWaitable(HANDLE handle, bool signalled)
{
    EventTable& t = EventTable::get();
    QMutexLocker lock(&t.mutex);
    EventTable::Entry entry;
    entry.manualReset = true;
    entry.signalled = signalled;
    entry.waitable = true;
    // Replaces an existing entry for the same handle, including its list of notifiers.
    t.events.insert(handle, entry);
}

void signalWaitable(HANDLE handle)
{
    EventTable& t = EventTable::get();
    QList<QPointer<EventNotifier>> notifiers;
    {
        QMutexLocker lock(&t.mutex);
        auto it = t.events.find(handle);
        // Unlike SetEvent, a repeated signal wakes nobody again.
        if (it == t.events.end() || it->signalled)
            return;
        it->signalled = true;
        notifiers = it->notifiers;
    }
    t.wake(notifiers);
}

int openEventEntries()
{
    EventTable& t = EventTable::get();
    QMutexLocker lock(&t.mutex);
    return t.events.size();
}

} // namespace winapi::sim
