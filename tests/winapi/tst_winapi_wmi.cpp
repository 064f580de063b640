#include "testenv.h"
#include "waituntil.h"
#include "winapi/process.h"
#include "winapi/sim/control.h"
#include "winapi/wmi.h"

#include <QtTest>

#include <memory>

using namespace winapi;

namespace {

// WITHIN 1 asks WMI to look for new processes every second, so the waits below allow two.
const QString kQuery =
    QStringLiteral("SELECT * FROM __InstanceCreationEvent WITHIN 1 WHERE TargetInstance ISA 'Win32_Process'");

// Records what WMI delivers.
class Sink : public IWbemObjectSink
{
public:
    HRESULT QueryInterface(const QUuid& iid, void** object) override
    {
        // Only the two interfaces the sink implements are given out, each with a reference the
        // caller must release.
        if (iid != IID_IUnknown && iid != IID_IWbemObjectSink)
            return E_NOINTERFACE;
        *object = static_cast<IWbemObjectSink*>(this);
        AddRef();
        return S_OK;
    }
    quint32 AddRef() override { return ++refs; }
    // Nothing is deleted at zero, because the sink is a local variable of the test. The count is
    // kept only to be checked.
    quint32 Release() override { return --refs; }
    HRESULT Indicate(long count, IWbemClassObject** objects) override
    {
        for (long i = 0; i < count; ++i) {
            VARIANT target, v;
            objects[i]->Get(QStringLiteral("TargetInstance"), 0, &target, nullptr, nullptr);
            void* p = nullptr;
            // The event carries the new process as an embedded object behind IUnknown. This query
            // adds a second reference, so both inst->Release() and VariantClear(&target) are
            // needed to balance the counts.
            target.punkVal->QueryInterface(IID_IWbemClassObject, &p);
            auto* inst = static_cast<IWbemClassObject*>(p);
            inst->Get(QStringLiteral("ProcessId"), 0, &v, nullptr, nullptr);
            // Converting first makes ulVal the valid member, whatever integer type the property
            // came in. A VT_UI4 owns no memory, so v can be reused for the date.
            VariantChangeType(&v, &v, 0, VT_UI4);
            pids << v.ulVal;
            inst->Get(QStringLiteral("CreationDate"), 0, &v, nullptr, nullptr);
            dates << v.bstrVal;
            inst->Release();
            VariantClear(&target);
            VariantClear(&v);
        }
        return WBEM_S_NO_ERROR;
    }
    HRESULT SetStatus(long, HRESULT result, const QString&, IWbemClassObject*) override
    {
        statuses << result;
        return WBEM_S_NO_ERROR;
    }
    // Starts at 1 for the test's own hold, so a value of 1 at the end means every reference taken
    // since was given back.
    int refs = 1;
    QList<quint32> pids;
    QStringList dates;
    QList<HRESULT> statuses;
};

// T must be the interface that iid names, since the pointer is cast from void without a check. The
// caller owns the one reference, and a failed creation gives null.
template<typename T>
T* create(const QUuid& clsid, const QUuid& iid)
{
    void* p = nullptr;
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, &p) == S_OK ? static_cast<T*>(p) : nullptr;
}

} // namespace

class TestWmi : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
    }
    void cleanup()
    {
        // The reset comes first so that subscriptions held by the simulated machine do not count
        // as leftover objects.
        sim::resetMachine();
        QCOMPARE(sim::comObjectCount(), 0);
        m_dir.reset();
    }

    // Subscribe through a stub, hear of new processes with their creation date, cancel, restart.
    void subscriptionLifecycle()
    {
        auto* locator = create<IWbemLocator>(CLSID_WbemLocator, IID_IWbemLocator);
        QVERIFY(locator);
        IWbemServices* services = nullptr;
        QCOMPARE(locator->ConnectServer(QStringLiteral("ROOT\\FOO"), {}, {}, {}, 0, {}, nullptr, &services),
                 WBEM_E_INVALID_NAMESPACE);
        QCOMPARE(locator->ConnectServer(QStringLiteral("ROOT\\CIMV2"), {}, {}, {}, WBEM_FLAG_CONNECT_USE_MAX_WAIT,
                                        {}, nullptr, &services),
                 WBEM_S_NO_ERROR);
        locator->Release();
        QCOMPARE(CoSetProxyBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, {}, RPC_C_AUTHN_LEVEL_CALL,
                                   RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE),
                 S_OK);

        auto* apartment = create<IUnsecuredApartment>(CLSID_UnsecuredApartment, IID_IUnsecuredApartment);
        Sink sink;
        IUnknown* stub = nullptr;
        QCOMPARE(apartment->CreateObjectStub(&sink, &stub), S_OK);
        void* p = nullptr;
        QCOMPARE(stub->QueryInterface(IID_IWbemObjectSink, &p), S_OK);
        auto* stubSink = static_cast<IWbemObjectSink*>(p);
        QCOMPARE(services->ExecNotificationQueryAsync(QStringLiteral("WQL"), QStringLiteral("SELECT 1"), 0, nullptr,
                                                      stubSink),
                 WBEM_E_INVALID_QUERY);
        QCOMPARE(services->ExecNotificationQueryAsync(QStringLiteral("WQL"), kQuery, WBEM_FLAG_SEND_STATUS, nullptr,
                                                      stubSink),
                 WBEM_S_NO_ERROR);
        QCOMPARE(sim::wmiSubscriptions(), 1);

        const quint64 created = 132000000001234567ull;
        const quint32 pid = sim::startProcess({QStringLiteral("C:\\a.exe"), 0, created});
        QVERIFY(zvtest::waitUntil([&] { return sink.pids.size() == 1; }, 20000));
        QCOMPARE(sink.pids.at(0), pid);

        // The converter reads the CIM date back as microseconds of the FILETIME count.
        auto* dt = create<ISWbemDateTime>(CLSID_SWbemDateTime, IID_ISWbemDateTime);
        QCOMPARE(dt->put_Value(sink.dates.at(0)), S_OK);
        QString text;
        QCOMPARE(dt->GetFileTime(false, &text), S_OK);
        QCOMPARE(text.toULongLong(), created / 10 * 10);
        QVERIFY(dt->put_Value(QStringLiteral("garbage")) != S_OK);
        dt->Release();

        QCOMPARE(services->CancelAsyncCall(stubSink), WBEM_S_NO_ERROR);
        QCOMPARE(sim::wmiSubscriptions(), 0);
        sim::startProcess({QStringLiteral("C:\\b.exe")});
        QVERIFY(zvtest::waitUntil([&] { return sink.statuses.size() == 1; }, 20000));
        QCOMPARE(sink.statuses.at(0), WBEM_E_CALL_CANCELLED);
        QCOMPARE(sink.pids.size(), 1);

        // A restart of WMI ends a subscription with a status.
        services->ExecNotificationQueryAsync(QStringLiteral("WQL"), kQuery, 0, nullptr, stubSink);
        sim::restartWmi();
        QVERIFY(zvtest::waitUntil([&] { return sink.statuses.size() == 2; }, 20000));
        QCOMPARE(sink.statuses.at(1), WBEM_E_SHUTTING_DOWN);

        stubSink->Release();
        stub->Release();
        apartment->Release();
        services->Release();
        QCOMPARE(sim::comObjectCount(), 0);
        QCOMPARE(sink.refs, 1);
    }

private:
    std::unique_ptr<zvtest::TestWorkDir> m_dir;
};

QTEST_MAIN(TestWmi)
#include "tst_winapi_wmi.moc"
