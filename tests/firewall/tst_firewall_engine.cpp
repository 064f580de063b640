#include "firewall/firewallappid.h"
#include "firewall/firewallengine.h"
#include "firewall/firewallfilter.h"
#include "firewall/firewalltransaction.h"
#include "testenv.h"
#include "winapi/sim/control.h"

#include <QtTest>

#include <memory>

using namespace winapi;

namespace {

// The bracket ends the name, so a longer function name that begins with the same text is not
// counted.
int calls(const QString& name)
{
    const QStringList log = sim::callLog();
    return int(std::count_if(log.begin(), log.end(), [&](const QString& c) { return c.startsWith(name + QLatin1Char('(')); }));
}

// Takes int because a value such as 0x80 does not fit a signed char and would be rejected in a
// braced list. Zero bytes are kept as content.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// An id holding exactly these bytes, made the way the engine hands them out.
struct IdOf
{
    FirewallAppId id;
    explicit IdOf(const QByteArray& b)
    {
        // The blob's bytes are opaque to the program; any existing file gives a blob to overwrite.
        id.getAppId(nullptr, QCoreApplication::applicationFilePath());
        // Writes into the buffer getAppId() made, so the bytes given must not outnumber those of
        // the original blob; the tests here use one or two.
        id.blob()->size = quint32(b.size());
        std::copy(b.begin(), b.end(), id.blob()->data);
    }
};

} // namespace

class TestFirewallEngine : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
    }
    void cleanup() { m_dir.reset(); }

    // A page holds up to 100 filters and a page that is not full ends the search. 0 filters take
    // one empty page, 100 take a full page and an empty one, and 130 take 100 + 30.
    void removeAllPagesThroughAFullLayer_data()
    {
        QTest::addColumn<int>("filters");
        QTest::addColumn<int>("pages");
        QTest::newRow("empty") << 0 << 1;
        QTest::newRow("exactly one page") << 100 << 2;
        QTest::newRow("more") << 130 << 2;
    }
    void removeAllPagesThroughAFullLayer()
    {
        QFETCH(int, filters);
        QFETCH(int, pages);
        FirewallEngine engine;
        QVERIFY(engine.open() && engine.installProvider());
        {
            // The transaction has its own block, so it is committed and over before the removal
            // starts.
            FirewallTransaction t(&engine);
            for (int i = 0; i < filters; ++i) {
                FirewallFilter f(FWPM_LAYER_ALE_AUTH_CONNECT_V4, FWP_ACTION_BLOCK, 0, 0);
                QVERIFY(!engine.addFilter(f.filter).isNull());
            }
            QVERIFY(t.commit());
        }
        // Forgets the calls made while setting up, so that the counts below belong to the removal
        // alone.
        sim::clearCallLog();
        QVERIFY(engine.removeAllInLayer(FWPM_LAYER_ALE_AUTH_CONNECT_V4));
        QCOMPARE(calls(QStringLiteral("FwpmFilterEnum0")), pages);
        QCOMPARE(calls(QStringLiteral("FwpmFilterDeleteByKey0")), filters);
        // The two left are the provider and the sublayer, which removing filters must not touch.
        QCOMPARE(sim::wfpObjectCount(), 2);
    }

    void aFailedDeleteMakesRemoveAllFalseAndGoesOn()
    {
        FirewallEngine engine;
        QVERIFY(engine.open() && engine.installProvider());
        for (int i = 0; i < 3; ++i) {
            FirewallFilter f(FWPM_LAYER_ALE_AUTH_CONNECT_V6, FWP_ACTION_BLOCK, 0, 0);
            QVERIFY(!engine.addFilter(f.filter).isNull());
        }
        // The failure strikes one call only: of three deletes one fails and two go through,
        // leaving 1 filter. The next removeAll() meets no failure and clears it.
        sim::failCall(QStringLiteral("FwpmFilterDeleteByKey0"), FWP_E_IN_USE);
        QVERIFY(!engine.removeAll());
        QCOMPARE(sim::wfpFilters().size(), 1);
        QVERIFY(engine.removeAll());
        QVERIFY(engine.uninstallProvider());
        QCOMPARE(sim::wfpObjectCount(), 0);
    }

    void filterRecords()
    {
        FirewallFilter f(FWPM_LAYER_ALE_AUTH_CONNECT_V4, FWP_ACTION_PERMIT, 15, 2);
        QCOMPARE(f.filter.flags, zvFilterFlags);
        QCOMPARE(*f.filter.providerKey, zvProviderKey);
        QCOMPARE(f.filter.subLayerKey, zvSubLayerKey);
        QCOMPARE(f.filter.action.type, FWP_ACTION_PERMIT);
        QCOMPARE(f.filter.numFilterConditions, 2u);
        FirewallFilter g(FWPM_LAYER_ALE_AUTH_CONNECT_V4, FWP_ACTION_PERMIT, 15, 2);
        QVERIFY(f.filter.filterKey != g.filter.filterKey);
        FWPM_CALLOUT0 c;
        initCallout(c, FWPM_LAYER_ALE_BIND_REDIRECT_V4, QUuid::createUuid());
        QCOMPARE(c.flags, 0x30000u);
        quint8 data[12] = {};
        FirewallProviderContext ctx;
        initProviderContext(ctx, data, 12);
        QCOMPARE(ctx.context.dataBuffer, &ctx.blob);
        QCOMPARE(ctx.context.type, FWPM_GENERAL_CONTEXT);
    }

    void filterFlagsFollowTheWindowsVersion()
    {
        // Fixed when the program starts; this host's simulated Windows is 10.
        QCOMPARE(zvFilterFlags, FWPM_FILTER_FLAG_PERSISTENT | FWPM_FILTER_FLAG_INDEXED);
    }

    void appIdFromPaths()
    {
        const QString self = QCoreApplication::applicationFilePath();
        FirewallAppId id;
        QString resolved;
        id.getAppId(nullptr, self, &resolved);
        QVERIFY(!id.isNull());
        QCOMPARE(resolved, self);
        QVERIFY(id == sim::wfpAppId(self));

        // A shortcut without a link reader, in any letter case, gives no id and drops the old one.
        QTest::ignoreMessage(QtWarningMsg, "Can't find link target for \"C:\\\\Users\\\\Public\\\\Desktop\\\\App.LNK\"");
        // The warning announced above must come during this call or the test fails. Its
        // backslashes are doubled twice, once by QDebug's quoting and once for the C++ literal.
        id.getAppId(nullptr, QStringLiteral("C:\\Users\\Public\\Desktop\\App.LNK"), &resolved);
        QVERIFY(id.isNull());
        QVERIFY(resolved.isEmpty());
        QVERIFY(id == QByteArray());

        // Fills the id again, so that the failing call has an old blob to drop.
        id.getAppId(nullptr, self);
        id.getAppId(nullptr, QStringLiteral("/no/such/program.exe")); // fails: the old blob is gone too
        QVERIFY(id.isNull());
    }

    void appIdOrderAndEquality()
    {
        FirewallAppId null;
        IdOf a(bytes({0x41}));
        IdOf a0(bytes({0x41, 0x00}));
        IdOf high(bytes({0x80}));
        IdOf low(bytes({0x7F, 0xFF}));
        // A null id sorts before any other and is not less than itself, as a strict ordering
        // requires.
        QVERIFY(appIdLess(null, a.id) && !appIdLess(a.id, null) && !appIdLess(null, null));
        QVERIFY(appIdLess(a.id, a0.id) && !appIdLess(a0.id, a.id));
        // The first byte decides although low is longer, and it is compared unsigned: as a signed
        // char 0x80 would be -128 and sort first.
        QVERIFY(appIdLess(low.id, high.id) && !appIdLess(high.id, low.id));
        QVERIFY(!appIdLess(a.id, a.id));
        QVERIFY(high.id == bytes({0x80}));
        // The length counts too, so a trailing zero byte makes two ids differ.
        QVERIFY(high.id != bytes({0x80, 0x00}));
        QCOMPARE(high.id.toByteArray(), bytes({0x80}));

        QString text;
        // The blank after <null> in the expected text comes from QDebug's automatic spacing.
        debugAppId(QDebug(&text), null);
        QCOMPARE(text, QStringLiteral("<null> "));
    }

private:
    std::unique_ptr<zvtest::TestWorkDir> m_dir;
};

QTEST_GUILESS_MAIN(TestFirewallEngine)
#include "tst_firewall_engine.moc"
