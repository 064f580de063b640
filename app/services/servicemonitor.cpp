/*
 * Tracks whether one named service is installed and signals each change of that answer. With
 * notifications, the manager handle stays open and a request that delivers once is renewed after
 * each delivery; without them, each recheck() opens the manager, looks and closes it.
 * checkInitialState() opens the service directly and also serves as recovery after a notification
 * error. The callback only queues the record, so the state changes in handleNotification() on the
 * object's thread. m_pending owns the record of the outstanding request, which must stay in place
 * until it is delivered or the manager is closed.
 */
#include "services/servicemonitor.h"

#include "services/winservicenotify.h"
#include "winapi/kernel.h"

#include <QDebug>
#include <QMetaObject>

using namespace winapi;

namespace {
constexpr quint32 kCreateDeleteMask = SERVICE_NOTIFY_CREATED | SERVICE_NOTIFY_DELETED;
}

ServiceMonitor::ServiceMonitor(const QString& name) : QObject(nullptr), m_name(name)
{
    if (IsWindowsVersionOrGreater(10, 0, 0)) {
        OsVersionInfo version;
        GetVersionEx(&version);
        // Build 10585 still counts as broken and 10586 does not. Systems before Windows 10 skip
        // this block and use notifications.
        if (version.buildNumber > lastBrokenBuild) {
            qInfo() << "Detected Windows 10 build" << version.buildNumber << "- using SCM notifications";
        } else {
            qInfo() << "Detected Windows 10 build" << version.buildNumber << "- assuming SCM notifications are broken";
            m_notificationsBroken = true;
        }
    }
    // Nothing can be connected to the signal yet, so the creator has to read state() for the first
    // value.
    checkInitialState();
    if (m_notificationsBroken)
        m_manager.release(); // each recheck opens its own
}

ServiceMonitor::~ServiceMonitor()
{
    // Closing the manager cancels the outstanding request before its record goes.
    m_manager.release();
    m_pending.reset();
}

void ServiceMonitor::setState(NetExtensionState state)
{
    if (m_state == state)
        return;
    // Stored before the signal, so that a slot calling state() sees the new value.
    m_state = state;
    emit serviceStateChanged(state);
}

void ServiceMonitor::checkInitialState()
{
    qInfo() << "Checking initial state";
    // The manager closes before its record is freed, as in the destructor.
    m_manager.release();
    m_pending.reset();
    m_manager.reset(OpenSCManagerW(QString(), QString(), SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE));
    if (!m_manager) {
        qWarning().noquote() << "Unable to open SCM to monitor" << m_name << "-" << ServiceHandle::errorText(GetLastError());
        setState(AppState::Unknown);
        return;
    }
    if (!m_notificationsBroken) {
        // Requested before the service is looked up, so that a creation or deletion between the
        // two steps is still reported.
        const Status result = requestNotification();
        if (result != ERROR_SUCCESS) {
            qWarning().noquote() << "Unable to monitor service changes -" << ServiceHandle::errorText(result);
            m_manager.release();
            m_pending.reset();
            setState(AppState::Unknown);
            return;
        }
    }
    if (checkService())
        return;
    qWarning() << "Cannot reopen SCM to monitor service" << m_name << "since it was just opened";
    setState(AppState::Unknown);
}

bool ServiceMonitor::checkService()
{
    ServiceHandle service(OpenServiceW(m_manager.get(), m_name, SERVICE_QUERY_STATUS));
    if (service) {
        qInfo() << "Service" << m_name << "is installed";
        service.release();
        setState(AppState::Installed);
        return true;
    }
    const Status code = GetLastError();
    // A service marked for deletion can still exist, but counts as not installed.
    if (code == ERROR_SERVICE_DOES_NOT_EXIST || code == ERROR_SERVICE_MARKED_FOR_DELETE) {
        qInfo().noquote() << "Service" << m_name << "is not installed -" << ServiceHandle::errorText(code);
        setState(AppState::NotInstalled);
        return true;
    }
    qWarning().noquote() << "Unable to open service" << m_name << "-" << ServiceHandle::errorText(code);
    // The state stays as it was; the caller turns false into Unknown.
    return false;
}

void ServiceMonitor::recheck()
{
    if (!m_notificationsBroken)
        return;
    qInfo() << "Recheck service state manually due to hint";
    checkInitialState();
    // After a successful check the manager is still open, and this mode keeps no handle between
    // checks.
    m_manager.release();
}

Status ServiceMonitor::requestNotification()
{
    // Callers come with m_pending empty, since this assignment would free a record still in use.
    // On failure the new record stays here until the caller clears it.
    m_pending = WinServiceNotify::make(&ServiceMonitor::serviceNotifyCallback, this);
    return NotifyServiceStatusChangeW(m_manager.get(), kCreateDeleteMask, &m_pending->notify);
}

void ServiceMonitor::serviceNotifyCallback(void* parameter)
{
    auto* notify = static_cast<SERVICE_NOTIFYW*>(parameter);
    if (!notify || !notify->pContext)
        return;
    auto* self = static_cast<ServiceMonitor*>(notify->pContext);
    // Emptying m_pending marks the request as delivered; shared ownership keeps the record alive
    // until the queued call has run.
    std::shared_ptr<WinServiceNotify> record(self->m_pending.release());
    if (!record) {
        qWarning() << "Notification occurred with invalid data";
        return;
    }
    QMetaObject::invokeMethod(self, [self, record] { self->handleNotification(record); }, Qt::QueuedConnection);
}

void ServiceMonitor::handleNotification(std::shared_ptr<WinServiceNotify> record)
{
    if (!m_manager) {
        qWarning() << "SCM was already closed before handling notification";
        return;
    }
    // A request made after this record was queued has taken its place, and a second one would
    // overwrite its record.
    if (m_pending) {
        qWarning() << "Already requested SCM notifications again";
        return;
    }
    const SERVICE_NOTIFYW& n = record->notify;
    if (n.dwNotificationStatus != ERROR_SUCCESS) {
        qWarning().noquote() << "Notification reported error, try to reinitialize -"
                             << ServiceHandle::errorText(n.dwNotificationStatus);
        checkInitialState();
        return;
    }
    // Renewed before the names are read, so that changes during the handling are not missed. The
    // names stay valid because record is separate from the new m_pending.
    const Status r = requestNotification();
    if (r == ERROR_SERVICE_NOTIFY_CLIENT_LAGGING) {
        qWarning() << "Couldn't resume SCM notifications, try to reinitialize -" << r;
        checkInitialState();
        return;
    }
    if (r != ERROR_SUCCESS) {
        qWarning() << "Couldn't resume SCM notifications, assuming that SCM is dead -" << r;
        m_manager.release();
        m_pending.reset();
        qInfo() << "Closed SCM";
        setState(AppState::Unknown);
        qInfo() << "Reported unknown net extension state";
        return;
    }
    if (!(n.dwNotificationTriggered & kCreateDeleteMask)) {
        qInfo() << "Not a create/delete notification -" << n.dwNotificationTriggered;
        return;
    }
    if (!n.pszServiceNames) {
        qWarning() << "Create/delete notification did not have associated service names";
        return;
    }
    // The list holds zero-terminated names and ends with an empty one; a leading '/' means
    // created. For "/Foo", "Bar" the pointer moves 5 characters, then 4, giving Foo created and
    // Bar deleted. The step is taken before the slash is removed, as it must count it.
    for (const char16_t* p = n.pszServiceNames; *p;) {
        QString name = QString::fromUtf16(p);
        p += name.size() + 1;
        const bool created = name.startsWith(QLatin1Char('/'));
        if (created)
            name.remove(0, 1);
        const bool watched = name.compare(m_name, Qt::CaseInsensitive) == 0;
        if (created) {
            if (!watched) {
                qDebug() << "Service created:" << name;
                continue;
            }
            qInfo() << "Service created:" << name;
            setState(AppState::Installed);
        } else {
            if (!watched) {
                qDebug() << "Service deleted:" << name;
                continue;
            }
            qInfo() << "Service deleted:" << name;
            setState(AppState::NotInstalled);
        }
    }
}
