/*
 * Watches WMI for new processes and hands each verified child and parent to the tracker.
 * setExcludeApps turns the subscription on or off by the tracker's answer; activate connects to
 * WMI, builds a reference-counted sink and starts an asynchronous query. WMI then calls Indicate
 * on the sink, which goes through onProcessEvent to handleProcess. The sink's mutex guards its
 * owner pointer, so after detach no event reaches the monitor. If WMI ends the call by itself,
 * SetStatus queues renew on the monitor's thread.
 */
#include "split/winappmonitor.h"

#include <QDateTime>
#include <QDebug>
#include <QMetaObject>
#include <QPointer>

using namespace winapi;

namespace {

const QString kNamespace = QStringLiteral("ROOT\\CIMV2");
// WMI polls once a second for this query, so an event can arrive when the process has already
// ended or its pid belongs to another one; handleProcess has to allow for both.
const QString kQuery =
    QStringLiteral("SELECT * FROM __InstanceCreationEvent WITHIN 1 WHERE TargetInstance ISA 'Win32_Process'");

QString hr(HRESULT h) { return QStringLiteral("0x%1").arg(quint32(h), 8, 16, QLatin1Char('0')); }

template<typename T>
void releaseOnce(T*& p)
{
    if (p)
        p->Release();
    p = nullptr;
}

// Takes only S_OK as success. The caller owns the returned reference and must release it. The
// interface named by iid has to be T, since the cast from void is unchecked.
template<typename T>
T* createObject(const QUuid& clsid, quint32 context, const QUuid& iid)
{
    void* p = nullptr;
    const HRESULT h = CoCreateInstance(clsid, nullptr, context, iid, &p);
    if (h != S_OK) {
        qWarning() << "Unable to create COM object -" << hr(h);
        return nullptr;
    }
    return static_cast<T*>(p);
}

// A uint32 property, 0 when it cannot be read.
quint32 readUInt(IWbemClassObject* object, const QString& name)
{
    VARIANT v;
    HRESULT h = object->Get(name, 0, &v, nullptr, nullptr);
    if (h != WBEM_S_NO_ERROR) {
        qWarning() << "Failed to read" << name << "from new process -" << hr(h);
        return 0;
    }
    // WMI delivers uint32 properties as VT_I4, hence the conversion in place before ulVal is read.
    h = VariantChangeType(&v, &v, 0, VT_UI4);
    const quint32 value = h == S_OK ? v.ulVal : 0;
    if (h != S_OK)
        qWarning() << "Failed to convert" << name << "to VT_UI4 -" << hr(h);
    VariantClear(&v);
    return value;
}

bool creationTime(HANDLE process, FILETIME* created)
{
    FILETIME exited, kernel, user;
    return GetProcessTimes(process, created, &exited, &kernel, &user);
}

// Drops the 100 ns digit, as WMI dates stop at microseconds: 133000000000000017 becomes
// 133000000000000010. Both sides of a comparison must go through it.
quint64 toMicros(quint64 fileTime) { return fileTime / 10 * 10; }

// The limited query right is enough for GetProcessTimes; SYNCHRONIZE lets a holder of the handle
// wait for the process to exit. Null when the process cannot be opened.
HANDLE openProcess(quint32 pid) { return OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, false, pid); }

} // namespace

QString WinAppMonitor::timeText(quint64 fileTime)
{
    // FILETIME counts 100 ns steps from 1601, so dividing by 10000 gives milliseconds and the
    // constant moves the origin to 1970: 116444736000000000 becomes 0, the start of 1970.
    const qint64 ms = qint64(fileTime / 10000) - 11644473600000LL;
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    if (!t.isValid() || fileTime > quint64(0x7fffffffffffffffLL))
        return QStringLiteral("<invalid time %1 %2>").arg(quint32(fileTime >> 32)).arg(quint32(fileTime));
    QString text = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", t.date().year(), t.date().month(),
                                     t.date().day(), t.time().hour(), t.time().minute(), t.time().second(),
                                     t.time().msec());
    // A last digit of 7 adds (+700ns).
    if (fileTime % 10)
        text += QStringLiteral("(+") + QString::number(fileTime % 10) + QStringLiteral("00ns)");
    return text;
}

WinAppMonitor::WinAppMonitor()
{
    connect(&m_tracker, &WinSplitTunnelTracker::appIdsChanged, this, &WinAppMonitor::appIdsChanged);
}

WinAppMonitor::~WinAppMonitor()
{
    // Comes first because it cancels the call through m_services. Its detach also waits for an
    // event still being handled, which uses this object.
    deactivate();
    releaseOnce(m_services);
}

// Connected only when a signed rule first needs the subscription, so the program's start never waits on WMI.
bool WinAppMonitor::connectWmi()
{
    // Only one attempt is made per monitor: after a failure each later call returns false at once,
    // without waiting again.
    if (m_services || m_connectTried)
        return m_services != nullptr;
    m_connectTried = true;
    auto* locator = createObject<IWbemLocator>(CLSID_WbemLocator, CLSCTX_INPROC_SERVER, IID_IWbemLocator);
    if (!locator) {
        qWarning() << "Unable to create WMI locator";
        return false;
    }
    const HRESULT h = locator->ConnectServer(kNamespace, QString(), QString(), QString(), WBEM_FLAG_CONNECT_USE_MAX_WAIT,
                                             QString(), nullptr, &m_services);
    locator->Release();
    if (h != WBEM_S_NO_ERROR || !m_services) {
        qWarning() << "Unable to connect to WMI -" << hr(h);
        releaseOnce(m_services);
        return false;
    }
    const HRESULT b = CoSetProxyBlanket(m_services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, QString(),
                                        RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    if (b != S_OK)
        qWarning() << "Unable to configure WMI proxy -" << hr(b);
    return true;
}

void WinAppMonitor::setExcludeApps(const QMap<QString, QString>& bypass)
{
    // True means process events are needed. Both branches can be repeated: activate returns when
    // already active, deactivate when not.
    if (m_tracker.appTracker().setExcludeApps(bypass))
        activate();
    else
        deactivate();
}

void WinAppMonitor::activate()
{
    if (isActive())
        return;
    if (!connectWmi()) {
        qWarning() << "Can't activate monitor, couldn't connect to WMI";
        return;
    }
    qInfo() << "Activating monitor";
    IUnsecuredApartment* apartment = nullptr;
    ISWbemDateTime* dateTime = nullptr;
    WbemEventSink* sink = nullptr;
    IUnknown* stubUnknown = nullptr;
    IWbemObjectSink* stub = nullptr;
    // Everything made here is released on every path unless kept.
    [&] {
        // WMI calls a stub hosted by the unsecured apartment's own process, which forwards to the
        // sink, so this process need not open its COM security to callbacks.
        apartment = createObject<IUnsecuredApartment>(CLSID_UnsecuredApartment, CLSCTX_LOCAL_SERVER,
                                                      IID_IUnsecuredApartment);
        if (!apartment) {
            qWarning() << "Unable to create apartment for WMI notifications";
            return;
        }
        dateTime = createObject<ISWbemDateTime>(CLSID_SWbemDateTime, CLSCTX_INPROC_SERVER, IID_ISWbemDateTime);
        if (!dateTime) {
            qWarning() << "Unable to create WbemDateTime converter";
            return;
        }
        sink = new WbemEventSink(dateTime, this);
        dateTime = nullptr; // the sink owns it now
        // The count starts at 0, so the sink needs a reference of ours before others see it;
        // otherwise the first matching AddRef and Release by someone else would delete it.
        sink->AddRef();
        HRESULT h = apartment->CreateObjectStub(sink, &stubUnknown);
        if (h != S_OK || !stubUnknown) {
            qWarning() << "Unable to create WMI sink stub -" << hr(h);
            return;
        }
        void* p = nullptr;
        if (stubUnknown->QueryInterface(IID_IWbemObjectSink, &p) != S_OK || !p) {
            qWarning() << "Stub failed to return sink interface";
            return;
        }
        stub = static_cast<IWbemObjectSink*>(p);
        h = m_services->ExecNotificationQueryAsync(QStringLiteral("WQL"), kQuery, WBEM_FLAG_SEND_STATUS, nullptr, stub);
        if (h != WBEM_S_NO_ERROR) {
            qWarning() << "Unable to execute WMI query -" << hr(h);
            return;
        }
        qInfo() << "Successfully activated monitor";
        // Kept only once the query runs, since isActive reads these two members and a later
        // setExcludeApps tries again only while both are null.
        m_sink = sink;
        m_stub = stub;
        sink = nullptr;
        stub = nullptr;
    }();
    // A sink left over here belongs to a failed start. Another holder may still have a reference,
    // so it is cut off from the monitor before ours is dropped.
    if (sink)
        sink->detach();
    releaseOnce(stub);
    releaseOnce(sink);
    releaseOnce(stubUnknown);
    releaseOnce(dateTime);
    releaseOnce(apartment);
}

void WinAppMonitor::deactivate()
{
    if (!isActive())
        return;
    qInfo() << "Deactivating monitor";
    // The call is identified by the stub that was passed to the query, so cancelling comes before
    // the releases. Others may hold references to the sink afterwards; detach makes any late event
    // do nothing.
    if (m_services && m_stub)
        m_services->CancelAsyncCall(m_stub);
    if (m_sink)
        m_sink->detach();
    releaseOnce(m_stub);
    releaseOnce(m_sink);
}

// Runs queued, so the subscription may have changed since SetStatus posted it. endedSink is only
// compared, not dereferenced, since that sink may be gone.
void WinAppMonitor::renew(const void* endedSink)
{
    if (!isActive() || endedSink != m_sink)
        return; // a subscription already replaced or dropped
    qWarning() << "WMI ended the process subscription; subscribing again";
    // The cancelled call is gone already; drop our side without cancelling it again.
    if (m_sink)
        m_sink->detach();
    releaseOnce(m_stub);
    releaseOnce(m_sink);
    activate();
}

void WinAppMonitor::onProcessEvent(IWbemClassObject* event, ISWbemDateTime* dateTime)
{
    VARIANT target;
    HRESULT h = event->Get(QStringLiteral("TargetInstance"), 0, &target, nullptr, nullptr);
    if (h != WBEM_S_NO_ERROR) {
        qWarning() << "Failed to read target from event -" << hr(h);
        return;
    }
    h = VariantChangeType(&target, &target, 0, VT_UNKNOWN);
    if (h != S_OK || !target.punkVal) {
        qWarning() << "Failed to convert target to IUnknown -" << hr(h);
        VariantClear(&target);
        return;
    }
    void* p = nullptr;
    if (target.punkVal->QueryInterface(IID_IWbemClassObject, &p) != S_OK || !p) {
        qWarning() << "Failed to get object interface from target";
        VariantClear(&target);
        return;
    }
    // QueryInterface added a reference of its own, so process is released and target cleared
    // separately.
    auto* process = static_cast<IWbemClassObject*>(p);
    handleProcess(process, dateTime);
    process->Release();
    VariantClear(&target);
}

// A pid can be reused before this runs, so both are checked by creation time: the child's must
// equal the event's, and the parent must not be younger than the child. Any failed step drops the
// event.
void WinAppMonitor::handleProcess(IWbemClassObject* process, ISWbemDateTime* dateTime)
{
    const quint32 pid = readUInt(process, QStringLiteral("ProcessId"));
    const quint32 parentPid = readUInt(process, QStringLiteral("ParentProcessId"));
    // Zero stands for a failed read as well as for the system idle process.
    if (pid == 0 || parentPid == 0)
        return;
    qInfo() << "Parent" << parentPid << "->" << pid;

    VARIANT date;
    HRESULT h = process->Get(QStringLiteral("CreationDate"), 0, &date, nullptr, nullptr);
    if (h != WBEM_S_NO_ERROR) {
        qWarning() << "Failed to read creation date from process" << pid << "-" << hr(h);
        return;
    }
    const VARTYPE type = date.vt;
    h = VariantChangeType(&date, &date, 0, VT_BSTR);
    if (h != S_OK) {
        qWarning() << "Failed to convert creation date of process" << pid << "to VT_BSTR -" << hr(h) << "- type is"
                   << type;
        VariantClear(&date);
        return;
    }
    const QString text = date.bstrVal;
    VariantClear(&date);
    if ((h = dateTime->put_Value(text)) != S_OK) {
        qWarning() << "Failed to parse creation date of process" << pid << "-" << hr(h) << "- value is" << text;
        return;
    }
    QString fileTimeText;
    // False asks for UTC, the scale GetProcessTimes uses; the 64-bit count comes back as decimal
    // text. Text that does not parse turns into 0 and then fails the comparison with the child's
    // time.
    if ((h = dateTime->GetFileTime(false, &fileTimeText)) != S_OK) {
        qWarning() << "Failed to get creation date of process" << pid << "-" << hr(h) << "- value is" << text;
        return;
    }
    const quint64 eventTime = toMicros(fileTimeText.toULongLong());

    HANDLE child = openProcess(pid);
    if (!child) {
        qWarning() << "Unable to open process" << pid;
        return;
    }
    FILETIME childCreated;
    if (!creationTime(child, &childCreated)) {
        qWarning() << "Unable to get creation time of" << pid;
        CloseHandle(child);
        return;
    }
    // Cut to whole microseconds on both sides, so a process created at a time ending in 017
    // matches an event ending in 010.
    if (toMicros(fileTimeValue(childCreated)) != eventTime) {
        qWarning() << "Ignoring PID" << pid << "- PID was reused.  Expected creation time" << timeText(eventTime)
                   << "- got" << timeText(toMicros(fileTimeValue(childCreated)));
        CloseHandle(child);
        return;
    }
    HANDLE parent = openProcess(parentPid);
    FILETIME parentCreated;
    if (!parent || !creationTime(parent, &parentCreated)) {
        qWarning() << "Unable to get creation time of" << parentPid << "(parent of" << pid << ")";
        if (parent)
            CloseHandle(parent);
        CloseHandle(child);
        return;
    }
    if (CompareFileTime(&parentCreated, &childCreated) > 0) {
        qWarning() << "Ignoring PID" << pid << "- parent PID" << parentPid << "was reused.  Child was created at"
                   << timeText(fileTimeValue(childCreated)) << "- parent reported" << timeText(fileTimeValue(parentCreated));
        CloseHandle(parent);
        CloseHandle(child);
        return;
    }
    // Each early return above closes the handles it opened; here neither is closed, as both go on
    // to the tracker still open.
    m_tracker.onNewProcess(child, pid, parent, parentPid);
}

// ---- the event sink ------------------------------------------------------------------------------------

WinAppMonitor::WbemEventSink::WbemEventSink(ISWbemDateTime* dateTime, WinAppMonitor* owner)
    : m_dateTime(dateTime), m_owner(owner)
{
}

WinAppMonitor::WbemEventSink::~WbemEventSink() { releaseOnce(m_dateTime); }

HRESULT WinAppMonitor::WbemEventSink::QueryInterface(const QUuid& iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IWbemObjectSink) {
        *object = static_cast<IWbemObjectSink*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

quint32 WinAppMonitor::WbemEventSink::AddRef() { return ++m_refs; }

quint32 WinAppMonitor::WbemEventSink::Release()
{
    // Kept in a local because no member may be read after the delete. The atomic decrement lets
    // just one caller see 0.
    const quint32 left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

void WinAppMonitor::WbemEventSink::detach()
{
    // Indicate holds this mutex for its whole batch, so detach waits for a running batch to
    // finish. It must not be called from within one, as the mutex is not recursive.
    QMutexLocker lock(&m_mutex);
    m_owner = nullptr;
}

HRESULT WinAppMonitor::WbemEventSink::Indicate(long objectCount, IWbemClassObject** objects)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner) {
        qInfo() << "Notifications:" << objectCount;
        for (long i = 0; i < objectCount; ++i)
            m_owner->onProcessEvent(objects[i], m_dateTime);
    }
    return WBEM_S_NO_ERROR;
}

HRESULT WinAppMonitor::WbemEventSink::SetStatus(long flags, HRESULT result, const QString&, IWbemClassObject*)
{
    if (flags == WBEM_STATUS_COMPLETE)
        qInfo() << "Event sink call complete -" << hr(result);
    else if (flags == WBEM_STATUS_PROGRESS)
        qInfo() << "Event sink call progress -" << hr(result);
    else
        qInfo() << "Event sink call unexpected status" << flags << "-" << hr(result);
    QMutexLocker lock(&m_mutex);
    // A cancelled call is one that deactivate ended itself, so it must not be renewed.
    if (flags == WBEM_STATUS_COMPLETE && result != WBEM_E_CALL_CANCELLED && m_owner) {
        // Not asked for: WMI ended the call. Subscribe again once this call has returned.
        QPointer<WinAppMonitor> owner(m_owner);
        const void* self = this;
        // renew calls detach, which locks the mutex held here; a direct call would block itself.
        QMetaObject::invokeMethod(owner, [owner, self] { if (owner) owner->renew(self); }, Qt::QueuedConnection);
    }
    return WBEM_S_NO_ERROR;
}
