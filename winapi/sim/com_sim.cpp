/*
 * Simulates the COM entry points with per-thread apartments, a table of class factories and
 * reference-counted objects. CoCreateInstance needs an apartment on the calling thread, looks the
 * class up under the table's lock and lets the new object's QueryInterface pick the interface.
 * Apartment state is thread-local and needs no lock; the class table and the live-object count are
 * shared by all threads.
 */
#include "winapi/com.h"
#include "winapi/sim/com_control.h"
#include "winapi/sim/com_internal.h"
#include "winapi/sim/simcore.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QThread>

namespace winapi {

namespace {

struct Apartment
{
    int depth = 0; // successful CoInitializeEx calls not yet undone
    quint32 model = COINIT_MULTITHREADED;
};
thread_local Apartment t_apartment;

std::atomic<int> g_liveObjects{0};

struct ClassTable
{
    QMutex mutex;
    QHash<QUuid, sim::ComFactory> factories;
};

ClassTable& classes()
{
    static ClassTable t;
    return t;
}

void registerBuiltinClasses()
{
    // A static initializer runs once even when threads race here, and latecomers wait until it has
    // finished.
    static const bool once = [] {
        sim::registerShellClasses();
        return true;
    }();
    Q_UNUSED(once);
}

// The toolkit enters the GUI thread of a GUI application into a single-threaded apartment.
bool isGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->inherits("QGuiApplication") && QThread::currentThread() == app->thread();
}

} // namespace

HRESULT CoInitializeEx(void*, quint32 coInit)
{
    if (const Status failure = sim::enterCall("CoInitializeEx", {QString::number(coInit)}))
        return static_cast<HRESULT>(failure);
    // Only the apartment bit counts, so calls that differ in other flags still agree on the model.
    const quint32 model = coInit & COINIT_APARTMENTTHREADED;
    Apartment& a = t_apartment;
    // The GUI thread is already in an apartment that this count does not own: depth stays 0, so a
    // later CoUninitialize has nothing to undo.
    if (a.depth == 0 && isGuiThread())
        return model == COINIT_APARTMENTTHREADED ? S_FALSE : RPC_E_CHANGED_MODE;
    if (a.depth > 0 && a.model != model)
        return RPC_E_CHANGED_MODE;
    const bool first = a.depth == 0;
    a.model = model;
    ++a.depth;
    return first ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    sim::logCall("CoUninitialize");
    if (t_apartment.depth > 0)
        --t_apartment.depth;
}

HRESULT CoCreateInstance(const QUuid& clsid, IUnknown* outer, quint32, const QUuid& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (const Status failure = sim::enterCall("CoCreateInstance", {clsid.toString()}))
        return static_cast<HRESULT>(failure);
    if (!sim::comInitializedOnThisThread())
        return CO_E_NOTINITIALIZED;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    registerBuiltinClasses();
    sim::ComFactory factory;
    {
        ClassTable& t = classes();
        QMutexLocker lock(&t.mutex);
        // Copied out so the factory runs with the mutex free; one that registered a class itself
        // would otherwise deadlock.
        factory = t.factories.value(clsid);
    }
    if (!factory)
        return REGDB_E_CLASSNOTREG;
    IUnknown* unknown = factory();
    if (!unknown)
        return E_OUTOFMEMORY;
    const HRESULT hr = unknown->QueryInterface(iid, object);
    // Drops the factory's reference. For a ComObject the count goes 1, 2, 1 after a successful
    // query and the caller owns what is left; after a failed one it goes 1, 0 and the object
    // deletes itself.
    unknown->Release();
    return hr;
}

namespace sim {

ComObject::ComObject() { ++g_liveObjects; }
ComObject::~ComObject() { --g_liveObjects; }

quint32 ComObject::addRef() { return ++m_refs; }

quint32 ComObject::release()
{
    // Kept in a local because m_refs is gone after the delete.
    const quint32 left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT ComObject::queryInterface(const QUuid& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = cast(iid);
    if (!*object)
        return E_NOINTERFACE;
    addRef();
    return S_OK;
}

void registerComClass(const QUuid& clsid, ComFactory factory)
{
    ClassTable& t = classes();
    QMutexLocker lock(&t.mutex);
    t.factories.insert(clsid, std::move(factory));
}

bool comInitializedOnThisThread() { return t_apartment.depth > 0 || isGuiThread(); }

int comObjectCount() { return g_liveObjects.load(); }

int comApartment()
{
    if (t_apartment.depth > 0)
        return static_cast<int>(t_apartment.model);
    return isGuiThread() ? static_cast<int>(COINIT_APARTMENTTHREADED) : -1;
}

} // namespace sim
} // namespace winapi
