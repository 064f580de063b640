/*
 * Simulates the part of WMI that reports process creation. A client creates the locator, connects
 * to get a services object and subscribes its sink there, either directly or behind a stub from
 * the apartment object. Subscriptions live in one list guarded by a mutex; each holds a reference
 * on its sink and the delivery target taken when it subscribed. Events and completion statuses go
 * out through deliver, which posts the sink call to that target. Static initialisation registers
 * the COM classes, and the VARIANT functions carry property values and their references.
 */
#include "winapi/wmi.h"
#include "winapi/kernel.h"
#include "winapi/process.h"
#include "winapi/sim/com_internal.h"
#include "winapi/sim/delivery.h"
#include "winapi/sim/scm_control.h"
#include "winapi/sim/simcore.h"
#include "winapi/sim/wmi_control.h"

#include <QDateTime>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>

namespace winapi {

namespace {

// ExecNotificationQueryAsync compares with this text exactly, so even other case or spacing in a
// client's query gives WBEM_E_INVALID_QUERY.
const QString kProcessQuery =
    QStringLiteral("SELECT * FROM __InstanceCreationEvent WITHIN 1 WHERE TargetInstance ISA 'Win32_Process'");

// A class object with fixed properties.
class WbemObject : public IWbemClassObject, public sim::ComObject
{
public:
    ZV_SIM_COM_IUNKNOWN
    ~WbemObject() override
    {
        for (VARIANT& v : m_props)
            VariantClear(&v);
    }
    // Stores a copy converted to the value's own type. For VT_UNKNOWN the copy takes its own
    // reference, so the caller still has to release the one it holds; the destructor gives up the
    // stored one.
    void put(const QString& name, const VARIANT& v)
    {
        VARIANT& slot = m_props[name];
        VariantChangeType(&slot, &v, 0, v.vt);
    }
    HRESULT Get(const QString& name, long, VARIANT* value, long* type, long*) override
    {
        if (!value)
            return WBEM_E_INVALID_PARAMETER;
        const auto it = m_props.constFind(name);
        if (it == m_props.constEnd())
            return WBEM_E_NOT_FOUND;
        // VariantInit drops what the caller's VARIANT held without releasing it, so the caller
        // clears a reused one first. The error returns above leave it untouched.
        VariantInit(value);
        VariantChangeType(value, &*it, 0, it->vt);
        if (type)
            *type = it->vt;
        return WBEM_S_NO_ERROR;
    }

protected:
    void* cast(const QUuid& iid) override
    {
        // The cast to the interface must come before the conversion to void*: with two base
        // classes, the object's address need not be that of the interface.
        return iid == IID_IUnknown || iid == IID_IWbemClassObject ? static_cast<IWbemClassObject*>(this) : nullptr;
    }

private:
    QMap<QString, VARIANT> m_props;
};

struct Subscription
{
    IWbemObjectSink* sink = nullptr; // one reference held
    sim::Delivery delivery;
    QString query;
};

struct Wmi
{
    QMutex mutex;
    QList<Subscription> subscriptions;
    static Wmi& get()
    {
        static Wmi w;
        return w;
    }
};

// Takes a reference for the call in flight, so the sink outlives its subscription until the posted
// call has run. Exactly one side gives it back: the lambda after the call, or this function when
// post returns false.
void deliver(const Subscription& s, std::function<void(IWbemObjectSink*)> call)
{
    IWbemObjectSink* sink = s.sink;
    sink->AddRef();
    if (!s.delivery.post([sink, call] {
            call(sink);
            sink->Release();
        }))
        sink->Release();
}

// Ends every subscription of the sink (all when null) with the given completion status.
void endSubscriptions(IWbemObjectSink* which, HRESULT status)
{
    QList<Subscription> ended;
    {
        Wmi& w = Wmi::get();
        QMutexLocker lock(&w.mutex);
        // Walking backwards keeps takeAt from shifting entries not yet visited, and prepend
        // restores the order of subscription. A sink subscribed twice loses both entries.
        for (int i = w.subscriptions.size() - 1; i >= 0; --i) {
            if (!which || w.subscriptions.at(i).sink == which)
                ended.prepend(w.subscriptions.takeAt(i));
        }
    }
    // Runs after the lock is gone: the mutex is not recursive, so a sink that reaches
    // CancelAsyncCall from its last Release would otherwise deadlock. deliver takes its own
    // reference before the subscription's is released.
    for (const Subscription& s : ended) {
        deliver(s, [status](IWbemObjectSink* sink) { sink->SetStatus(WBEM_STATUS_COMPLETE, status, QString(), nullptr); });
        s.sink->Release();
    }
}

class Services : public IWbemServices, public sim::ComObject
{
public:
    ZV_SIM_COM_IUNKNOWN
    HRESULT ExecNotificationQueryAsync(const QString& language, const QString& query, long, IUnknown*,
                                       IWbemObjectSink* sink) override
    {
        if (const Status f = sim::enterCall("ExecNotificationQueryAsync", {query}))
            return static_cast<HRESULT>(f);
        if (!sink)
            return WBEM_E_INVALID_PARAMETER;
        if (language != QLatin1String("WQL") || query != kProcessQuery)
            return WBEM_E_INVALID_QUERY;
        sink->AddRef();
        Wmi& w = Wmi::get();
        QMutexLocker lock(&w.mutex);
        // The delivery target has to be taken here, on the subscriber's thread; deliver runs on
        // whichever thread raises the event.
        w.subscriptions.append(Subscription{sink, sim::Delivery::currentThread(), query});
        return WBEM_S_NO_ERROR;
    }
    HRESULT CancelAsyncCall(IWbemObjectSink* sink) override
    {
        sim::logCall("CancelAsyncCall");
        if (!sink)
            return WBEM_E_INVALID_PARAMETER;
        // Matches by pointer, so the client must pass the pointer it subscribed with, which is the
        // stub if it used one. A sink with no subscription still gets WBEM_S_NO_ERROR.
        endSubscriptions(sink, WBEM_E_CALL_CANCELLED);
        return WBEM_S_NO_ERROR;
    }

protected:
    void* cast(const QUuid& iid) override
    {
        return iid == IID_IUnknown || iid == IID_IWbemServices ? static_cast<IWbemServices*>(this) : nullptr;
    }
};

class Locator : public IWbemLocator, public sim::ComObject
{
public:
    ZV_SIM_COM_IUNKNOWN
    HRESULT ConnectServer(const QString& resource, const QString&, const QString&, const QString&, long,
                          const QString&, IUnknown*, IWbemServices** services) override
    {
        if (!services)
            return WBEM_E_INVALID_PARAMETER;
        *services = nullptr;
        if (const Status f = sim::enterCall("ConnectServer", {resource}))
            return static_cast<HRESULT>(f);
        if (resource.compare(QLatin1String("ROOT\\CIMV2"), Qt::CaseInsensitive) != 0)
            return WBEM_E_INVALID_NAMESPACE;
        *services = new Services;
        return WBEM_S_NO_ERROR;
    }

protected:
    void* cast(const QUuid& iid) override
    {
        return iid == IID_IUnknown || iid == IID_IWbemLocator ? static_cast<IWbemLocator*>(this) : nullptr;
    }
};

// Forwards WMI's calls to the wrapped sink.
class SinkStub : public IWbemObjectSink, public sim::ComObject
{
public:
    ZV_SIM_COM_IUNKNOWN
    explicit SinkStub(IWbemObjectSink* target) : m_target(target) {}
    // The constructor adds no reference: it takes over the one that QueryInterface gave
    // CreateObjectStub, and this releases it.
    ~SinkStub() override { m_target->Release(); }
    HRESULT Indicate(long count, IWbemClassObject** objects) override { return m_target->Indicate(count, objects); }
    HRESULT SetStatus(long flags, HRESULT result, const QString& param, IWbemClassObject* object) override
    {
        return m_target->SetStatus(flags, result, param, object);
    }

protected:
    void* cast(const QUuid& iid) override
    {
        return iid == IID_IUnknown || iid == IID_IWbemObjectSink ? static_cast<IWbemObjectSink*>(this) : nullptr;
    }

private:
    IWbemObjectSink* m_target;
};

class Apartment : public IUnsecuredApartment, public sim::ComObject
{
public:
    ZV_SIM_COM_IUNKNOWN
    HRESULT CreateObjectStub(IUnknown* object, IUnknown** stub) override
    {
        if (!stub || !object)
            return E_POINTER;
        *stub = nullptr;
        if (const Status f = sim::enterCall("CreateObjectStub"))
            return static_cast<HRESULT>(f);
        void* sink = nullptr;
        const HRESULT hr = object->QueryInterface(IID_IWbemObjectSink, &sink);
        if (hr != S_OK)
            return hr;
        *stub = static_cast<IWbemObjectSink*>(new SinkStub(static_cast<IWbemObjectSink*>(sink)));
        return S_OK;
    }

protected:
    void* cast(const QUuid& iid) override
    {
        return iid == IID_IUnknown || iid == IID_IUnsecuredApartment ? static_cast<IUnsecuredApartment*>(this)
                                                                      : nullptr;
    }
};

// Date and time to the second, microseconds, then the sign and minutes of the offset from UTC.
const QRegularExpression kCimDate(QStringLiteral("^(\\d{14})\\.(\\d{6})([+-])(\\d{3})$"));
const qint64 kEpochMs = 11644473600000LL; // 1601-01-01 to 1970-01-01

class DateTime : public ISWbemDateTime, public sim::ComObject
{
public:
    ZV_SIM_COM_IUNKNOWN
    HRESULT put_Value(const QString& value) override
    {
        const QRegularExpressionMatch m = kCimDate.match(value);
        if (!m.hasMatch())
            return WBEM_E_INVALID_PARAMETER;
        QDateTime t = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMddHHmmss"));
        if (!t.isValid())
            return WBEM_E_INVALID_PARAMETER;
        // Keeps the clock fields and only relabels them as UTC; a conversion would shift them by
        // the machine's own time zone. The offset in the text is subtracted below.
        t.setTimeSpec(Qt::UTC);
        const qint64 offsetMin = m.captured(4).toLongLong() * (m.captured(3) == QLatin1String("-") ? -1 : 1);
        const qint64 ms = t.toMSecsSinceEpoch() - offsetMin * 60000;
        // Counts 100 ns units from 1601. For 19700101010000.500000+060, t gives 3600000 ms and the
        // offset takes off the same 3600000, so the sum is 11644473600000 * 10000 + 500000 * 10 =
        // 116444736005000000.
        m_value = quint64(ms + kEpochMs) * 10000u + m.captured(2).toULongLong() * 10u;
        m_set = true;
        return S_OK;
    }
    HRESULT GetFileTime(bool, QString* fileTime) override
    {
        if (!fileTime)
            return E_POINTER;
        if (!m_set)
            return WBEM_E_FAILED;
        *fileTime = QString::number(m_value);
        return S_OK;
    }

protected:
    void* cast(const QUuid& iid) override
    {
        return iid == IID_IUnknown || iid == IID_ISWbemDateTime ? static_cast<ISWbemDateTime*>(this) : nullptr;
    }

private:
    quint64 m_value = 0;
    // Kept apart from m_value because zero is itself a possible count; a rejected put_Value leaves
    // both as they were.
    bool m_set = false;
};

// The initialiser runs for its side effects alone: it makes the three classes known to the COM
// simulation and adds a reset hook that ends the subscriptions.
const bool kRegistered = [] {
    sim::registerComClass(CLSID_WbemLocator, [] { return static_cast<IUnknown*>(static_cast<IWbemLocator*>(new Locator)); });
    sim::registerComClass(CLSID_UnsecuredApartment,
                          [] { return static_cast<IUnknown*>(static_cast<IUnsecuredApartment*>(new Apartment)); });
    sim::registerComClass(CLSID_SWbemDateTime,
                          [] { return static_cast<IUnknown*>(static_cast<ISWbemDateTime*>(new DateTime)); });
    sim::addResetHook([] { endSubscriptions(nullptr, WBEM_E_SHUTTING_DOWN); });
    return true;
}();

// Ids above 2147483647 come out negative in lVal, 4294967295 as -1; a cast back to quint32
// restores them.
VARIANT intVariant(quint32 v)
{
    VARIANT r;
    r.vt = VT_I4; // WMI hands uint32 properties out as VT_I4
    r.lVal = qint32(v);
    return r;
}

} // namespace

void VariantInit(VARIANT* v)
{
    Q_UNUSED(kRegistered)
    if (v)
        *v = VARIANT();
}

HRESULT VariantClear(VARIANT* v)
{
    if (!v)
        return E_POINTER;
    if (v->vt == VT_UNKNOWN && v->punkVal)
        v->punkVal->Release();
    *v = VARIANT();
    return S_OK;
}

// Builds the result apart and replaces dest only at the end, so dest may be the same as src and a
// failed conversion leaves it unchanged. The AddRef for VT_UNKNOWN comes before dest is cleared,
// which could otherwise destroy an object that both share.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, quint16, VARTYPE vt)
{
    if (!dest || !src)
        return E_POINTER;
    VARIANT r;
    r.vt = vt;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
        break;
    case VT_I4:
    case VT_UI4: {
        bool ok = true;
        qint64 n = 0;
        if (src->vt == VT_I4)
            n = src->lVal;
        else if (src->vt == VT_UI4)
            n = src->ulVal;
        else if (src->vt == VT_BSTR)
            n = src->bstrVal.toLongLong(&ok);
        else
            ok = false;
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        r.lVal = qint32(n);
        r.ulVal = quint32(n);
        break;
    }
    case VT_BSTR:
        if (src->vt == VT_BSTR)
            r.bstrVal = src->bstrVal;
        else if (src->vt == VT_I4)
            r.bstrVal = QString::number(src->lVal);
        else if (src->vt == VT_UI4)
            r.bstrVal = QString::number(src->ulVal);
        else
            return DISP_E_TYPEMISMATCH;
        break;
    case VT_UNKNOWN:
        if (src->vt != VT_UNKNOWN)
            return DISP_E_TYPEMISMATCH;
        r.punkVal = src->punkVal;
        if (r.punkVal)
            r.punkVal->AddRef();
        break;
    default:
        return DISP_E_TYPEMISMATCH;
    }
    VariantClear(dest);
    *dest = r;
    return S_OK;
}

HRESULT CoSetProxyBlanket(IUnknown* proxy, quint32, quint32, const QString&, quint32, quint32, void*, quint32)
{
    if (const Status f = sim::enterCall("CoSetProxyBlanket"))
        return static_cast<HRESULT>(f);
    return proxy ? S_OK : E_INVALIDARG;
}

namespace sim {

// Inverse of DateTime::put_Value down to the microsecond: 116444736005000000 is 500 ms after the
// start of 1970, cut to the full second, plus 500000 microseconds, so 19700101000000.500000+000.
// The last decimal digit of the count, below a microsecond, is lost.
QString cimDateTime(quint64 fileTime)
{
    const qint64 ms = qint64(fileTime / 10000u) - kEpochMs;
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms - ms % 1000, Qt::UTC);
    const quint64 micros = (fileTime / 10u) % 1000000u;
    return t.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('.')
        + QStringLiteral("%1").arg(micros, 6, 10, QLatin1Char('0')) + QStringLiteral("+000");
}

int wmiSubscriptions()
{
    Wmi& w = Wmi::get();
    QMutexLocker lock(&w.mutex);
    return w.subscriptions.size();
}

QStringList wmiSubscriptionQueries()
{
    Wmi& w = Wmi::get();
    QMutexLocker lock(&w.mutex);
    QStringList list;
    for (const Subscription& s : w.subscriptions)
        list << s.query;
    return list;
}

void scriptProcessCreationEvent(quint32 processId, quint32 parentId, quint64 creationTime)
{
    QList<Subscription> subs;
    {
        Wmi& w = Wmi::get();
        QMutexLocker lock(&w.mutex);
        subs = w.subscriptions;
    }
    for (const Subscription& s : subs) {
        deliver(s, [=](IWbemObjectSink* sink) {
            auto* target = new WbemObject;
            target->put(QStringLiteral("ProcessId"), intVariant(processId));
            target->put(QStringLiteral("ParentProcessId"), intVariant(parentId));
            VARIANT date;
            date.vt = VT_BSTR;
            date.bstrVal = cimDateTime(creationTime);
            target->put(QStringLiteral("CreationDate"), date);
            auto* event = new WbemObject;
            VARIANT inst;
            inst.vt = VT_UNKNOWN;
            inst.punkVal = static_cast<IWbemClassObject*>(target);
            event->put(QStringLiteral("TargetInstance"), inst);
            // put took its own reference, so the event now owns the target alone. Releasing the
            // event after Indicate destroys both unless the sink has added references of its own.
            target->Release();
            IWbemClassObject* obj = event;
            sink->Indicate(1, &obj);
            event->Release();
        });
    }
}

void announceProcessCreation(quint32 processId)
{
    const ProcessInfo p = processInfo(processId);
    if (p.processId != 0)
        scriptProcessCreationEvent(p.processId, p.parentId, p.creationTime);
}

// No down state is kept: a client can subscribe again at once, and has to, as its old subscription
// is gone.
void restartWmi() { endSubscriptions(nullptr, WBEM_E_SHUTTING_DOWN); }

} // namespace sim
} // namespace winapi
