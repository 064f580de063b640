/*
 * Registers a small COM class with the simulated runtime and drives it through the ordinary COM
 * calls. The registration is made once before the tests, and they reach the class through its
 * class id. The tests cover three rules: an apartment belongs to one thread and is held by counted
 * initialisations, an object lives until its last reference is released, and a failed creation
 * hands back an error code.
 */
#include "testenv.h"
#include "winapi/com.h"
#include "winapi/sim/com_internal.h"
#include "winapi/sim/control.h"

#include <QtTest>

#include <thread>

using namespace winapi;

namespace {

const QUuid kClsid(0x5a1b7e10, 0x1111, 0x4a4a, 0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07);
const QUuid kIidProbe(0x5a1b7e11, 0x2222, 0x4a4a, 0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07);
// Serves as the unknown id in two roles: Probe's cast does not answer it as an interface, and
// nothing registers it as a class.
const QUuid kIidOther(0x5a1b7e12, 0x3333, 0x4a4a, 0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07);

class IProbe : public IUnknown
{
public:
    virtual int answer() = 0;
};

class Probe : public IProbe, public sim::ComObject
{
public:
    ZV_SIM_COM_IUNKNOWN
    int answer() override { return 42; }

protected:
    // The result travels as a bare void pointer and callers reinterpret it as IProbe or IUnknown.
    // With two base classes the address must therefore be that of the IProbe part, which the
    // static_cast gives; returning plain this would rely on the base order.
    void* cast(const QUuid& iid) override
    {
        if (iid == IID_IUnknown || iid == kIidProbe)
            return static_cast<IProbe*>(this);
        return nullptr;
    }
};

HRESULT createProbe(IProbe** probe)
{
    return CoCreateInstance(kClsid, nullptr, CLSCTX_INPROC_SERVER, kIidProbe, reinterpret_cast<void**>(probe));
}

} // namespace

class TestCom : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { sim::registerComClass(kClsid, [] { return static_cast<IUnknown*>(new Probe); }); }

    void apartmentsArePerThread()
    {
        // Runs on a plain thread: this test's main thread is the GUI thread, which starts in COM.
        std::thread([] {
            QCOMPARE(sim::comApartment(), -1);
            // Starts as a non-null value, so the null check below proves that the failed call
            // cleared the pointer.
            IProbe* probe = reinterpret_cast<IProbe*>(0x1);
            QCOMPARE(createProbe(&probe), CO_E_NOTINITIALIZED);
            QVERIFY(!probe);

            QCOMPARE(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
            // S_FALSE still counts as an open initialisation, while the refused mode change after
            // it does not. The count goes 1, 2, 2, so exactly two CoUninitialize calls bring the
            // thread back to -1.
            QCOMPARE(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
            QCOMPARE(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);
            QCOMPARE(sim::comApartment(), int(COINIT_MULTITHREADED));

            // Another thread is not in this thread's apartment.
            std::thread([] { QCOMPARE(sim::comApartment(), -1); }).join();

            CoUninitialize();
            QCOMPARE(sim::comApartment(), int(COINIT_MULTITHREADED)); // one call still open
            CoUninitialize();
            QCOMPARE(sim::comApartment(), -1);
            QCOMPARE(createProbe(&probe), CO_E_NOTINITIALIZED);
        }).join();
    }

    void guiThreadStartsSingleThreaded()
    {
        QCOMPARE(sim::comApartment(), int(COINIT_APARTMENTTHREADED));
        QCOMPARE(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        // This S_FALSE call needs the CoUninitialize below; the refused call before it needs none.
        // The apartment remains because the thread's initial entry is still open.
        QCOMPARE(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
        CoUninitialize();
        QCOMPARE(sim::comApartment(), int(COINIT_APARTMENTTHREADED));
    }

    void objectsAreCountedUntilReleased()
    {
        // Counts are compared with this starting value, so the checks hold whatever else is alive.
        const int before = sim::comObjectCount();
        IProbe* probe = nullptr;
        QCOMPARE(createProbe(&probe), S_OK);
        QCOMPARE(probe->answer(), 42);
        QCOMPARE(sim::comObjectCount(), before + 1);

        IUnknown* unknown = nullptr;
        // A successful query adds a reference: the count is now 2, so releasing probe gives 1 and
        // releasing unknown gives 0, which destroys the object.
        QCOMPARE(probe->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
        void* other = reinterpret_cast<void*>(0x1);
        QCOMPARE(probe->QueryInterface(kIidOther, &other), E_NOINTERFACE);
        QVERIFY(!other);
        QCOMPARE(probe->Release(), 1u);
        QCOMPARE(sim::comObjectCount(), before + 1);
        QCOMPARE(unknown->Release(), 0u);
        QCOMPARE(sim::comObjectCount(), before);

        // Asking for an interface the class lacks leaves nothing alive.
        QCOMPARE(CoCreateInstance(kClsid, nullptr, CLSCTX_INPROC_SERVER, kIidOther, &other), E_NOINTERFACE);
        QCOMPARE(sim::comObjectCount(), before);
    }

    void creationErrors()
    {
        void* object = nullptr;
        QCOMPARE(CoCreateInstance(kIidOther, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
                 REGDB_E_CLASSNOTREG);
        // The injected failure is used up by one call: the next creation fails, and the same call
        // after it succeeds.
        sim::failCall(QStringLiteral("CoCreateInstance"), static_cast<Status>(E_OUTOFMEMORY));
        QCOMPARE(CoCreateInstance(kClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), E_OUTOFMEMORY);
        QVERIFY(!object);
        QCOMPARE(CoCreateInstance(kClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), S_OK);
        static_cast<IUnknown*>(object)->Release();
    }
};

QTEST_MAIN(TestCom)
#include "tst_winapi_com.moc"
