/*
 * Exercises the simulated filtering engine: which objects may refer to which, transactions, paged
 * enumeration, the verdict on a flow and application ids. Each test gets a reset machine and an
 * open engine handle from init, and builds up from there in a fixed order: provider, then
 * sublayer, then filters. The helpers tie these objects together through shared keys. Verdicts are
 * read with sim::wfpClassify, which takes no engine handle and so shows only what is really in
 * force.
 */
#include "testenv.h"
#include "winapi/sim/control.h"
#include "winapi/wfp.h"

#include <QtTest>

#include <memory>

using namespace winapi;

namespace {

// The keys are random per run but constant within it. Helpers and filters store pointers to
// kProvider, so it has to live for the whole program.
const QUuid kProvider = QUuid::createUuid();
const QUuid kSubLayer = QUuid::createUuid();
const QUuid kCallout = QUuid::createUuid();

// Gives 0 when the open fails, so callers can test the handle itself.
FWP_HANDLE openEngine()
{
    FWP_HANDLE h = 0;
    return FwpmEngineOpen0(nullptr, RPC_C_AUTHN_DEFAULT, nullptr, nullptr, &h) == ERROR_SUCCESS ? h : 0;
}

Status addProvider(FWP_HANDLE h, quint32 flags = FWPM_PROVIDER_FLAG_PERSISTENT)
{
    FWPM_PROVIDER0 p;
    p.providerKey = kProvider;
    p.displayData.name = QStringLiteral("provider");
    p.flags = flags;
    return FwpmProviderAdd0(h, &p, nullptr);
}

// The sublayer names kProvider as its owner, so addProvider must have succeeded first, and with a
// matching lifetime: a persistent sublayer is refused under a provider that is not persistent.
Status addSubLayer(FWP_HANDLE h, const QUuid& key = kSubLayer, quint16 weight = 100, quint16 flags = FWPM_SUBLAYER_FLAG_PERSISTENT)
{
    FWPM_SUBLAYER0 s;
    s.subLayerKey = key;
    s.displayData.name = QStringLiteral("sublayer");
    s.flags = flags;
    s.providerKey = &kProvider;
    s.weight = weight;
    return FwpmSubLayerAdd0(h, &s, nullptr);
}

// A filter of our provider and sublayer; remote is an optional IPv4 subnet condition.
struct TestFilter
{
    // f ends up pointing into cond, and cond into subnet, once remote() has run. A copied or moved
    // TestFilter would still point at the old object, so tests pass &filter.f and loop over
    // pointers.
    FWPM_FILTER0 f;
    FWPM_FILTER_CONDITION0 cond[2];
    FWP_V4_ADDR_AND_MASK subnet[2];

    // Without a call to remote() the filter has no condition and matches every flow in its layer.
    // The weight is given as FWP_UINT8, for which the engine accepts 0 to 15.
    TestFilter(quint32 action, quint8 weight, const QUuid& subLayer = kSubLayer)
    {
        f.filterKey = QUuid::createUuid();
        f.displayData.name = QStringLiteral("filter");
        f.flags = FWPM_FILTER_FLAG_PERSISTENT;
        f.providerKey = &kProvider;
        f.layerKey = FWPM_LAYER_ALE_AUTH_CONNECT_V4;
        f.subLayerKey = subLayer;
        f.weight.type = FWP_UINT8;
        f.weight.uint8 = weight;
        f.action.type = action;
    }
    // Appends one subnet condition and returns the filter for chaining. The arrays hold two
    // entries, so a third call would write past them.
    TestFilter& remote(const char* address, int prefix)
    {
        const int i = int(f.numFilterConditions++);
        subnet[i] = {QHostAddress(QString::fromLatin1(address)).toIPv4Address(), prefix ? ~0u << (32 - prefix) : 0};
        cond[i].fieldKey = FWPM_CONDITION_IP_REMOTE_ADDRESS;
        cond[i].conditionValue.type = FWP_V4_ADDR_MASK;
        cond[i].conditionValue.v4AddrMask = &subnet[i];
        f.filterCondition = cond;
        return *this;
    }
};

// Asks for the verdict on a flow to port 443 of the address. The filters here set no port
// condition, so only the address decides.
bool permits(const char* address)
{
    sim::WfpFlow flow;
    flow.remoteAddress = QHostAddress(QString::fromLatin1(address));
    flow.remotePort = 443;
    return sim::wfpClassify(flow).permitted;
}

} // namespace

class TestWfp : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
        m_h = openEngine();
        QVERIFY(m_h);
    }
    void cleanup()
    {
        // The engine is closed while the work directory still exists.
        FwpmEngineClose0(m_h);
        m_dir.reset();
    }

    void referenceRules()
    {
        // Neither provider nor sublayer exists yet, and the provider is the one reported. The same
        // filter is tried again once the provider is there, and then the sublayer is what is
        // missing.
        TestFilter orphan(FWP_ACTION_BLOCK, 1);
        QCOMPARE(FwpmFilterAdd0(m_h, &orphan.f, nullptr, nullptr), FWP_E_PROVIDER_NOT_FOUND);
        QCOMPARE(addProvider(m_h, 0), ERROR_SUCCESS); // not persistent
        QCOMPARE(addSubLayer(m_h), FWP_E_LIFETIME_MISMATCH);
        // The key has to be freed before the provider can be added again as persistent, since a
        // second add of the same key gives FWP_E_ALREADY_EXISTS.
        QCOMPARE(FwpmProviderDeleteByKey0(m_h, &kProvider), ERROR_SUCCESS);
        QCOMPARE(addProvider(m_h), ERROR_SUCCESS);
        QCOMPARE(addProvider(m_h), FWP_E_ALREADY_EXISTS);
        QCOMPARE(FwpmFilterAdd0(m_h, &orphan.f, nullptr, nullptr), FWP_E_SUBLAYER_NOT_FOUND);
        QCOMPARE(addSubLayer(m_h), ERROR_SUCCESS);

        TestFilter badLayer(FWP_ACTION_BLOCK, 1);
        badLayer.f.layerKey = QUuid::createUuid();
        QCOMPARE(FwpmFilterAdd0(m_h, &badLayer.f, nullptr, nullptr), FWP_E_LAYER_NOT_FOUND);
        // 16 is the first value above the 0 to 15 range of an FWP_UINT8 weight.
        TestFilter heavy(FWP_ACTION_BLOCK, 16);
        QCOMPARE(FwpmFilterAdd0(m_h, &heavy.f, nullptr, nullptr), FWP_E_INVALID_WEIGHT);
        TestFilter badMask(FWP_ACTION_BLOCK, 1);
        badMask.remote("10.0.0.0", 8);
        // remote() builds only contiguous masks, so one with a gap in its set bits is written in
        // afterwards. The condition points at this subnet entry and sees the change.
        badMask.subnet[0].mask = 0xFF00FF00u;
        QCOMPARE(FwpmFilterAdd0(m_h, &badMask.f, nullptr, nullptr), FWP_E_INVALID_NET_MASK);

        // A callout filter needs its callout in the same layer and its provider context.
        TestFilter callout(FWP_ACTION_CALLOUT_TERMINATING, 1);
        callout.f.action.calloutKey = kCallout;
        QCOMPARE(FwpmFilterAdd0(m_h, &callout.f, nullptr, nullptr), FWP_E_CALLOUT_NOT_FOUND);
        FWPM_CALLOUT0 c;
        c.calloutKey = kCallout;
        c.displayData.name = QStringLiteral("callout");
        c.flags = FWPM_CALLOUT_FLAG_PERSISTENT;
        c.providerKey = &kProvider;
        // The filter sits in the V4 layer, so a callout registered for V6 is found by key but does
        // not fit.
        c.applicableLayer = FWPM_LAYER_ALE_AUTH_CONNECT_V6;
        QCOMPARE(FwpmCalloutAdd0(m_h, &c, nullptr, nullptr), ERROR_SUCCESS);
        QCOMPARE(FwpmFilterAdd0(m_h, &callout.f, nullptr, nullptr), FWP_E_INCOMPATIBLE_LAYER);
        // The layer is changed by deleting the callout and adding it again under the same key. The
        // delete succeeds because the refused filter left no reference to it.
        QCOMPARE(FwpmCalloutDeleteByKey0(m_h, &kCallout), ERROR_SUCCESS);
        c.applicableLayer = FWPM_LAYER_ALE_AUTH_CONNECT_V4;
        QCOMPARE(FwpmCalloutAdd0(m_h, &c, nullptr, nullptr), ERROR_SUCCESS);
        // The flag makes the engine look up providerContextKey. The key is new, so the add fails
        // until a context is stored under that same key below.
        callout.f.flags |= FWPM_FILTER_FLAG_HAS_PROVIDER_CONTEXT;
        callout.f.providerContextKey = QUuid::createUuid();
        QCOMPARE(FwpmFilterAdd0(m_h, &callout.f, nullptr, nullptr), FWP_E_PROVIDER_CONTEXT_NOT_FOUND);
        quint8 data[4] = {1, 2, 3, 4};
        FWP_BYTE_BLOB blob{4, data};
        FWPM_PROVIDER_CONTEXT1 ctx;
        ctx.providerContextKey = callout.f.providerContextKey;
        ctx.displayData.name = QStringLiteral("context");
        ctx.flags = FWPM_PROVIDER_CONTEXT_FLAG_PERSISTENT;
        ctx.providerKey = &kProvider;
        ctx.type = FWPM_GENERAL_CONTEXT;
        ctx.dataBuffer = &blob;
        QCOMPARE(FwpmProviderContextAdd1(m_h, &ctx, nullptr, nullptr), ERROR_SUCCESS);
        QCOMPARE(FwpmFilterAdd0(m_h, &callout.f, nullptr, nullptr), ERROR_SUCCESS);

        // Nothing referenced can be deleted.
        QCOMPARE(FwpmCalloutDeleteByKey0(m_h, &kCallout), FWP_E_IN_USE);
        QCOMPARE(FwpmProviderContextDeleteByKey0(m_h, &ctx.providerContextKey), FWP_E_IN_USE);
        QCOMPARE(FwpmSubLayerDeleteByKey0(m_h, &kSubLayer), FWP_E_IN_USE);
        QCOMPARE(FwpmProviderDeleteByKey0(m_h, &kProvider), FWP_E_IN_USE);
        // The filter refers to the other four objects, so it goes first. The provider goes last
        // because the callout, the context and the sublayer all name it.
        QCOMPARE(FwpmFilterDeleteByKey0(m_h, &callout.f.filterKey), ERROR_SUCCESS);
        QCOMPARE(FwpmFilterDeleteByKey0(m_h, &callout.f.filterKey), FWP_E_FILTER_NOT_FOUND);
        QCOMPARE(FwpmCalloutDeleteByKey0(m_h, &kCallout), ERROR_SUCCESS);
        QCOMPARE(FwpmProviderContextDeleteByKey0(m_h, &ctx.providerContextKey), ERROR_SUCCESS);
        QCOMPARE(FwpmSubLayerDeleteByKey0(m_h, &kSubLayer), ERROR_SUCCESS);
        QCOMPARE(FwpmProviderDeleteByKey0(m_h, &kProvider), ERROR_SUCCESS);
        // A count of zero also proves that none of the refused adds above left an object behind.
        QCOMPARE(sim::wfpObjectCount(), 0);
    }

    void transactions()
    {
        // Added outside a transaction, these two take effect at once, so the abort below does not
        // remove them and the filter can be added again.
        QCOMPARE(addProvider(m_h), ERROR_SUCCESS);
        QCOMPARE(addSubLayer(m_h), ERROR_SUCCESS);
        QCOMPARE(FwpmTransactionCommit0(m_h), FWP_E_NO_TXN_IN_PROGRESS);
        QCOMPARE(FwpmTransactionBegin0(m_h, 0), ERROR_SUCCESS);
        QCOMPARE(FwpmTransactionBegin0(m_h, 0), FWP_E_TXN_IN_PROGRESS);
        TestFilter block(FWP_ACTION_BLOCK, 1);
        QCOMPARE(FwpmFilterAdd0(m_h, &block.f, nullptr, nullptr), ERROR_SUCCESS);
        QCOMPARE(FwpmFilterAdd0(m_h, &block.f, nullptr, nullptr), FWP_E_ALREADY_EXISTS); // does not spoil it
        QVERIFY(permits("203.0.113.1")); // nothing in force before the commit
        QCOMPARE(FwpmTransactionAbort0(m_h), ERROR_SUCCESS);
        QCOMPARE(sim::wfpFilters().size(), 0);

        QCOMPARE(FwpmTransactionBegin0(m_h, 0), ERROR_SUCCESS);
        // The same filter key is accepted again because the abort dropped the first add.
        QCOMPARE(FwpmFilterAdd0(m_h, &block.f, nullptr, nullptr), ERROR_SUCCESS);
        // The planted failure hits one commit only: the next one goes through.
        sim::failCall(QStringLiteral("FwpmTransactionCommit0"), ERROR_ACCESS_DENIED);
        QCOMPARE(FwpmTransactionCommit0(m_h), ERROR_ACCESS_DENIED);
        QVERIFY(permits("203.0.113.1"));
        QCOMPARE(FwpmTransactionCommit0(m_h), ERROR_SUCCESS); // still open after the failed commit
        QVERIFY(!permits("203.0.113.1"));

        // Closing the engine with a transaction open applies nothing of it.
        QCOMPARE(FwpmTransactionBegin0(m_h, 0), ERROR_SUCCESS);
        QCOMPARE(FwpmFilterDeleteByKey0(m_h, &block.f.filterKey), ERROR_SUCCESS);
        QCOMPARE(FwpmEngineClose0(m_h), ERROR_SUCCESS);
        // The handle is opened again because cleanup closes m_h. The block must still hold, since
        // the delete was never committed.
        m_h = openEngine();
        QVERIFY(!permits("203.0.113.1"));
    }

    // The handle fixes its result when it is created, so the 150 filters still come back after all
    // of them have been deleted.
    void enumerationPagesOverASnapshot()
    {
        QCOMPARE(addProvider(m_h), ERROR_SUCCESS);
        QCOMPARE(addSubLayer(m_h), ERROR_SUCCESS);
        QList<QUuid> keys;
        for (int i = 0; i < 150; ++i) {
            TestFilter f(FWP_ACTION_PERMIT, 1);
            QCOMPARE(FwpmFilterAdd0(m_h, &f.f, nullptr, nullptr), ERROR_SUCCESS);
            keys << f.f.filterKey;
        }
        // The template narrows the enumeration to filters of our provider in the V4 connect layer.
        FWPM_FILTER_ENUM_TEMPLATE0 t;
        t.providerKey = &kProvider;
        t.layerKey = FWPM_LAYER_ALE_AUTH_CONNECT_V4;
        FWP_HANDLE e = 0;
        QCOMPARE(FwpmFilterCreateEnumHandle0(m_h, &t, &e), ERROR_SUCCESS);
        for (const QUuid& k : keys) // deleting meanwhile does not change what the handle gives
            QCOMPARE(FwpmFilterDeleteByKey0(m_h, &k), ERROR_SUCCESS);
        QList<QUuid> seen;
        QList<quint32> pages;
        for (;;) {
            FWPM_FILTER0** entries = nullptr;
            quint32 n = 0;
            QCOMPARE(FwpmFilterEnum0(m_h, e, 100, &entries, &n), ERROR_SUCCESS);
            pages << n;
            for (quint32 i = 0; i < n; ++i)
                seen << entries[i]->filterKey;
            // The entries belong to the engine's allocation, so their keys are copied out before
            // this call, which also sets the pointer to null.
            FwpmFreeMemory0(reinterpret_cast<void**>(&entries));
            QVERIFY(!entries);
            // A short page marks the end: 150 filters give 100, then 50. An exact multiple of 100
            // would take one more, empty page.
            if (n < 100)
                break;
        }
        QCOMPARE(pages, (QList<quint32>{100, 50}));
        // Order is not part of the check. The pages add up to 150 and the sets are equal, so no
        // filter is missing or given twice.
        QCOMPARE(QSet<QUuid>(seen.begin(), seen.end()), QSet<QUuid>(keys.begin(), keys.end()));
        QCOMPARE(FwpmFilterDestroyEnumHandle0(m_h, e), ERROR_SUCCESS);
        QCOMPARE(FwpmFilterDestroyEnumHandle0(m_h, e), FWP_E_INVALID_ENUMERATOR);
    }

    void classifierArbitration()
    {
        const QUuid higher = QUuid::createUuid();
        QCOMPARE(addProvider(m_h), ERROR_SUCCESS);
        QCOMPARE(addSubLayer(m_h), ERROR_SUCCESS);
        QCOMPARE(addSubLayer(m_h, higher, 200), ERROR_SUCCESS);
        QVERIFY(permits("203.0.113.1")); // no filter: permitted

        TestFilter blockAll(FWP_ACTION_BLOCK, 0);
        TestFilter permitLan(FWP_ACTION_PERMIT, 8);
        permitLan.remote("10.0.0.0", 8).remote("192.168.0.0", 16); // one field: either subnet
        for (TestFilter* f : {&blockAll, &permitLan})
            QCOMPARE(FwpmFilterAdd0(m_h, &f->f, nullptr, nullptr), ERROR_SUCCESS);
        QVERIFY(!permits("203.0.113.1"));
        QVERIFY(permits("10.1.1.1"));
        QVERIFY(permits("192.168.7.7"));
        // permits() gives only the yes or no, so the flow is classified here directly to learn
        // which filter decided.
        const sim::WfpVerdict v = [] {
            sim::WfpFlow flow;
            flow.remoteAddress = QHostAddress(QStringLiteral("10.1.1.1"));
            return sim::wfpClassify(flow);
        }();
        QCOMPARE(v.filterKey, permitLan.f.filterKey);

        // A block in another sublayer wins over a permit in ours.
        TestFilter blockTen(FWP_ACTION_BLOCK, 0, higher);
        blockTen.remote("10.0.0.0", 8);
        QCOMPARE(FwpmFilterAdd0(m_h, &blockTen.f, nullptr, nullptr), ERROR_SUCCESS);
        QVERIFY(!permits("10.1.1.1"));
        QVERIFY(permits("192.168.7.7"));
    }

    void appIds()
    {
        FWP_BYTE_BLOB* id = nullptr;
        QCOMPARE(FwpmGetAppIdFromFileName0(QStringLiteral("/no/such/file.exe"), &id),
                 Status(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)));
        // The call needs a file that exists, and the test's own executable surely does.
        const QString self = QCoreApplication::applicationFilePath();
        QCOMPARE(FwpmGetAppIdFromFileName0(self, &id), ERROR_SUCCESS);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(id->data), int(id->size)), sim::wfpAppId(self));
        // The id does not depend on letter case, so a rule made from one spelling of a path
        // matches another.
        QCOMPARE(sim::wfpAppId(QStringLiteral("C:\\Program Files\\App.EXE")),
                 sim::wfpAppId(QStringLiteral("c:\\program files\\app.exe")));
        FwpmFreeMemory0(reinterpret_cast<void**>(&id));
        QVERIFY(!id);
    }

private:
    std::unique_ptr<zvtest::TestWorkDir> m_dir;
    FWP_HANDLE m_h = 0;
};

QTEST_GUILESS_MAIN(TestWfp)
#include "tst_winapi_wfp.moc"
