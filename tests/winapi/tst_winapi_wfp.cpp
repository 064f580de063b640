#include "testenv.h"
#include "winapi/sim/control.h"
#include "winapi/scm.h"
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

enum SubLayer { Low, High, Top };
enum Callout { NoCallout, Registered, Unregistered, RegisteredStopped };

// One filter of an arbitration row.
struct Rule
{
    SubLayer subLayer = Low;
    quint32 action = 0;
    int weight = 0; // FWP_UINT8; -1: FWP_EMPTY
    quint32 flags = 0;
    Callout callout = NoCallout;
    sim::WfpCalloutResult result = sim::WfpCalloutResult::Continue;
    quint64 weight64 = 0; // set: an FWP_UINT64 weight
    bool matches = true;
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

Q_DECLARE_METATYPE(QList<Rule>)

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

    // Each row: a few filters in two or three sublayers, one flow to 203.0.113.1, the verdict the platform gives.
    void arbitrationRules_data()
    {
        QTest::addColumn<QList<Rule>>("rules");
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<int>("calloutsReached");
        const Rule hiPermit{High, FWP_ACTION_PERMIT, 0};
        const Rule hiBlock{High, FWP_ACTION_BLOCK, 0};
        auto lo = [](quint32 action, int weight) { return Rule{Low, action, weight}; };
        auto with = [](Rule r, quint32 flags) { r.flags |= flags; return r; };
        auto callout = [](Rule r, Callout c, sim::WfpCalloutResult result = sim::WfpCalloutResult::Continue) {
            r.callout = c;
            r.result = result;
            return r;
        };
        using R = sim::WfpCalloutResult;
        constexpr quint32 clear = FWPM_FILTER_FLAG_CLEAR_ACTION_RIGHT;
        constexpr quint32 term = FWP_ACTION_CALLOUT_TERMINATING;
        constexpr quint32 insp = FWP_ACTION_CALLOUT_INSPECTION;
        constexpr quint32 unknown = FWP_ACTION_CALLOUT_UNKNOWN;
        Rule other = lo(FWP_ACTION_BLOCK, 15);
        other.matches = false;

        QTest::newRow("1: no filter matches: permitted") << QList<Rule>{other} << true << 0;
        QTest::newRow("1: in a sublayer the highest weight decides (permit over block)")
            << QList<Rule>{lo(FWP_ACTION_PERMIT, 8), lo(FWP_ACTION_BLOCK, 0)} << true << 0;
        QTest::newRow("1: in a sublayer the highest weight decides (block over permit)")
            << QList<Rule>{lo(FWP_ACTION_PERMIT, 2), lo(FWP_ACTION_BLOCK, 8)} << false << 0;
        QTest::newRow("1: after a decision the rest of the sublayer is skipped")
            << QList<Rule>{lo(FWP_ACTION_PERMIT, 15), callout(lo(insp, 0), Registered)} << true << 0;
        QTest::newRow("1: lower sublayers are evaluated after a block")
            << QList<Rule>{hiBlock, callout(lo(insp, 0), Registered)} << false << 1;
        QTest::newRow("2: a lower sublayer's block overrides a permit")
            << QList<Rule>{hiPermit, lo(FWP_ACTION_BLOCK, 0)} << false << 0;
        QTest::newRow("2: a lower sublayer's permit does not undo a block")
            << QList<Rule>{hiBlock, lo(FWP_ACTION_PERMIT, 15)} << false << 0;
        QTest::newRow("2: a hard permit stands against a lower sublayer's block")
            << QList<Rule>{with(hiPermit, clear), lo(FWP_ACTION_BLOCK, 15)} << true << 0;
        QTest::newRow("2: a hard permit below a sublayer's plain permit still stands against a lower block")
            << QList<Rule>{Rule{Top, FWP_ACTION_PERMIT, 0}, with(hiPermit, clear), lo(FWP_ACTION_BLOCK, 15)} << true << 0;
        QTest::newRow("2: a hard permit in a lower sublayer does not undo a block")
            << QList<Rule>{hiBlock, with(lo(FWP_ACTION_PERMIT, 15), clear)} << false << 0;
        QTest::newRow("2: a callout's block overrides a hard permit")
            << QList<Rule>{with(hiPermit, clear), callout(lo(term, 15), Registered, R::Block)} << false << 1;
        QTest::newRow("2: a block with its action right cleared is final")
            << QList<Rule>{with(hiBlock, clear), with(lo(FWP_ACTION_PERMIT, 15), clear)} << false << 0;
        QTest::newRow("3: a terminating callout's permit decides")
            << QList<Rule>{callout(lo(term, 15), Registered, R::Permit), lo(FWP_ACTION_BLOCK, 0)} << true << 1;
        QTest::newRow("3: a terminating callout that continues blocks")
            << QList<Rule>{callout(lo(term, 15), Registered), lo(FWP_ACTION_PERMIT, 0)} << false << 1;
        QTest::newRow("3: an inspection callout never decides, whatever it returns")
            << QList<Rule>{callout(lo(insp, 15), Registered, R::Permit), lo(FWP_ACTION_BLOCK, 0)} << false << 1;
        QTest::newRow("3: an unknown-action callout that continues leaves it to the next filter")
            << QList<Rule>{callout(lo(unknown, 15), Registered), lo(FWP_ACTION_PERMIT, 0)} << true << 1;
        QTest::newRow("3: an unknown-action callout may block")
            << QList<Rule>{callout(lo(unknown, 15), Registered, R::Block), lo(FWP_ACTION_PERMIT, 0)} << false << 1;
        QTest::newRow("4: an unregistered terminating callout acts as a block")
            << QList<Rule>{callout(lo(term, 15), Unregistered), lo(FWP_ACTION_PERMIT, 0)} << false << 0;
        QTest::newRow("4: an unregistered unknown-action callout acts as a block")
            << QList<Rule>{callout(lo(unknown, 15), Unregistered), lo(FWP_ACTION_PERMIT, 0)} << false << 0;
        QTest::newRow("4: permit-if-unregistered makes it a permit")
            << QList<Rule>{with(callout(lo(unknown, 15), Unregistered), FWPM_FILTER_FLAG_PERMIT_IF_CALLOUT_UNREGISTERED),
                           lo(FWP_ACTION_BLOCK, 0)} << true << 0;
        QTest::newRow("4: an unregistered inspection callout is skipped")
            << QList<Rule>{callout(lo(insp, 15), Unregistered), lo(FWP_ACTION_PERMIT, 0)} << true << 0;
        QTest::newRow("4: a stopped driver's callouts are unregistered")
            << QList<Rule>{callout(lo(unknown, 15), RegisteredStopped), lo(FWP_ACTION_PERMIT, 0)} << false << 0;
        Rule weight64 = lo(FWP_ACTION_BLOCK, 0);
        weight64.weight64 = (quint64(1) << 60) + (quint64(1) << 59);
        QTest::newRow("5: a weight of 1 is the top four bits: 2^60 + 2^59 weighs more")
            << QList<Rule>{lo(FWP_ACTION_PERMIT, 1), weight64} << false << 0;
        Rule empty = lo(FWP_ACTION_BLOCK, -1);
        QTest::newRow("5: an empty weight lies below 2^60") << QList<Rule>{lo(FWP_ACTION_PERMIT, 1), empty} << true << 0;
        QTest::newRow("a disabled filter does not count")
            << QList<Rule>{with(lo(FWP_ACTION_BLOCK, 15), FWPM_FILTER_FLAG_DISABLED)} << true << 0;
    }
    void arbitrationRules()
    {
        QFETCH(QList<Rule>, rules);
        QFETCH(bool, permitted);
        QFETCH(int, calloutsReached);
        const QUuid higher = QUuid::createUuid();
        const QUuid top = QUuid::createUuid();
        QCOMPARE(addProvider(m_h), ERROR_SUCCESS);
        QCOMPARE(addSubLayer(m_h), ERROR_SUCCESS);
        QCOMPARE(addSubLayer(m_h, higher, 200), ERROR_SUCCESS);
        QCOMPARE(addSubLayer(m_h, top, 300), ERROR_SUCCESS);
        const QUuid subLayers[] = {kSubLayer, higher, top};
        QList<QUuid> running;
        QList<QUuid> stopped;
        for (const Rule& r : rules) {
            TestFilter f(r.action, quint8(qMax(0, r.weight)), subLayers[r.subLayer]);
            f.f.flags |= r.flags;
            quint64 weight64 = r.weight64;
            if (r.weight < 0)
                f.f.weight.type = FWP_EMPTY;
            if (weight64) {
                f.f.weight.type = FWP_UINT64;
                f.f.weight.uint64 = &weight64;
            }
            // Every filter has one condition, so that weight ties are not by specificity.
            f.remote(r.matches ? "203.0.113.0" : "198.51.100.0", 24);
            if (r.callout != NoCallout) {
                FWPM_CALLOUT0 c;
                c.calloutKey = QUuid::createUuid();
                c.displayData.name = QStringLiteral("callout");
                c.flags = FWPM_CALLOUT_FLAG_PERSISTENT;
                c.providerKey = &kProvider;
                c.applicableLayer = FWPM_LAYER_ALE_AUTH_CONNECT_V4;
                QCOMPARE(FwpmCalloutAdd0(m_h, &c, nullptr, nullptr), ERROR_SUCCESS);
                f.f.action.calloutKey = c.calloutKey;
                if (r.callout == Registered)
                    running << c.calloutKey;
                else if (r.callout == RegisteredStopped)
                    stopped << c.calloutKey;
                sim::setCalloutResult(c.calloutKey, r.result);
            }
            QCOMPARE(FwpmFilterAdd0(m_h, &f.f, nullptr, nullptr), ERROR_SUCCESS);
        }
        for (const auto& driver : {qMakePair(QStringLiteral("running"), running), qMakePair(QStringLiteral("stopped"), stopped)}) {
            sim::createService(driver.first, QStringLiteral("\\SystemRoot\\System32\\drivers\\d.sys"), SERVICE_KERNEL_DRIVER);
            sim::installCalloutDriver(driver.first, driver.second);
        }
        QVERIFY(sim::startService(QStringLiteral("running")));
        sim::WfpFlow flow;
        flow.remoteAddress = QHostAddress(QStringLiteral("203.0.113.1"));
        flow.remotePort = 443;
        const sim::WfpVerdict verdict = sim::wfpClassify(flow);
        QCOMPARE(verdict.permitted, permitted);
        QCOMPARE(verdict.callouts.size(), calloutsReached);
    }

    void appIds()
    {
        FWP_BYTE_BLOB* id = nullptr;
        // The platform opens the file: a missing one fails as opening it does.
        QCOMPARE(FwpmGetAppIdFromFileName0(QStringLiteral("/no/such/file.exe"), &id), ERROR_PATH_NOT_FOUND);
        QCOMPARE(FwpmGetAppIdFromFileName0(QStringLiteral("C:\\Windows\\no-such.exe"), &id), ERROR_FILE_NOT_FOUND);
        QCOMPARE(FwpmGetAppIdFromFileName0(QStringLiteral("C:\\No\\Such\\app.exe"), &id), ERROR_PATH_NOT_FOUND);
        QVERIFY(!id);
        const QString self = QCoreApplication::applicationFilePath();
        QCOMPARE(FwpmGetAppIdFromFileName0(self, &id), ERROR_SUCCESS);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(id->data), int(id->size)), sim::wfpAppId(self));
        FwpmFreeMemory0(reinterpret_cast<void**>(&id));
        QVERIFY(!id);

        // The id is the device path: letter case does not count, the drive does.
        for (const QString& path : {QStringLiteral("C:\\Tools\\a.exe"), QStringLiteral("D:\\Tools\\a.exe")}) {
            QFile file(sim::diskPath(path));
            QVERIFY(QDir().mkpath(QFileInfo(file).path()));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(FwpmGetAppIdFromFileName0(QStringLiteral("c:\\tools\\A.EXE"), &id), ERROR_SUCCESS);
        const QByteArray c(reinterpret_cast<const char*>(id->data), int(id->size));
        FwpmFreeMemory0(reinterpret_cast<void**>(&id));
        QCOMPARE(c, sim::wfpAppId(QStringLiteral("C:\\Tools\\a.exe")));
        QCOMPARE(FwpmGetAppIdFromFileName0(QStringLiteral("D:\\Tools\\a.exe"), &id), ERROR_SUCCESS);
        const QByteArray d(reinterpret_cast<const char*>(id->data), int(id->size));
        FwpmFreeMemory0(reinterpret_cast<void**>(&id));
        QVERIFY(c != d);
        QVERIFY(c != sim::wfpAppId(QStringLiteral("/Tools/a.exe")));
    }

private:
    std::unique_ptr<zvtest::TestWorkDir> m_dir;
    FWP_HANDLE m_h = 0;
};

QTEST_GUILESS_MAIN(TestWfp)
#include "tst_winapi_wfp.moc"
