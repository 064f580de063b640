#include "firewall/calloutdriver.h"
#include "firewall/firewallengine.h"
#include "firewall/splittunnelfilters.h"
#include "testenv.h"
#include "winapi/sim/control.h"

#include <QHostAddress>
#include <QtTest>

#include <memory>

using namespace winapi;

namespace {

quint32 ip(const char* a) { return QHostAddress(QString::fromLatin1(a)).toIPv4Address(); }

int filtersIn(const QUuid& layer)
{
    int n = 0;
    for (const sim::WfpFilterInfo& f : sim::wfpFilters())
        n += f.layer == layer ? 1 : 0;
    return n;
}

} // namespace

class TestSplitFilters : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
        m_engine = std::make_unique<FirewallEngine>();
        QVERIFY(m_engine->open());
        QVERIFY(m_engine->installProvider());
        m_base = sim::wfpObjectCount();
    }
    void cleanup()
    {
        m_engine.reset();
        sim::resetMachine();
        m_dir.reset();
    }

    // What one build makes, by the state's inputs.
    void builds_data()
    {
        QTest::addColumn<QString>("physical");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("dns");
        QTest::addColumn<int>("callouts");      // objects besides the filters
        QTest::addColumn<int>("filtersPerApp");
        QTest::addColumn<int>("ipFilters");
        QTest::addColumn<QByteArray>("context");
        QTest::newRow("split off") << QString() << true << "192.168.1.1" << 0 << 0 << 0 << QByteArray();
        QTest::newRow("on, disconnected") << "192.168.1.10" << false << "192.168.1.1" << 7 << 3 << 0
                                          << QByteArray::fromHex("0a01a8c00000000000000000");
        QTest::newRow("connected, DNS on loopback") << "192.168.1.10" << true << "127.0.0.1" << 7 << 5 << 2
                                                    << QByteArray::fromHex("0a01a8c00100007f0100007f");
        QTest::newRow("connected, LAN DNS") << "192.168.1.10" << true << "192.168.1.1" << 7 << 5 << 2
                                            << QByteArray::fromHex("0a01a8c00101a8c00a01a8c0");
    }
    void builds()
    {
        QFETCH(QString, physical);
        QFETCH(bool, connected);
        QFETCH(QString, dns);
        QFETCH(int, callouts);
        QFETCH(int, filtersPerApp);
        QFETCH(int, ipFilters);
        QFETCH(QByteArray, context);
        SplitTunnelState state;
        state.physicalIp = physical;
        state.connected = connected;
        state.forceBypassDns = connected;
        state.vpnDefaultRoute = true;
        state.dnsServers = {ip(dns.toLatin1().constData())};
        const std::set<QByteArray> ids = {sim::wfpAppId(QStringLiteral("C:\\a.exe")), sim::wfpAppId(QStringLiteral("C:\\b.exe"))};
        SplitTunnelFilters split;
        split.update(m_engine.get(), state, ids, nullptr);
        QCOMPARE(sim::wfpObjectCount() - m_base, callouts + 2 * filtersPerApp + ipFilters);
        QCOMPARE(filtersIn(FWPM_LAYER_INBOUND_IPPACKET_V4) + filtersIn(FWPM_LAYER_OUTBOUND_IPPACKET_V4), ipFilters);
        QCOMPARE(sim::wfpProviderContextData(split.providerContextKey), context);
        for (const sim::WfpFilterInfo& f : sim::wfpFilters())
            if (f.flags & FWPM_FILTER_FLAG_HAS_PROVIDER_CONTEXT)
                QCOMPARE(f.providerContext, split.providerContextKey); // never a context that is not there

        // The same inputs again change nothing; one more application rebuilds everything.
        const quint64 changes = sim::wfpChangeCount();
        split.update(m_engine.get(), state, ids, nullptr);
        QCOMPARE(sim::wfpChangeCount(), changes);
        std::set<QByteArray> more = ids;
        more.insert(sim::wfpAppId(QStringLiteral("C:\\c.exe")));
        sim::clearCallLog();
        split.update(m_engine.get(), state, more, nullptr);
        if (!physical.isEmpty()) {
            QCOMPARE(sim::wfpObjectCount() - m_base, callouts + 3 * filtersPerApp + ipFilters);
            QVERIFY(sim::callLog().filter(QStringLiteral("FwpmCalloutDeleteByKey0")).size() >= 6);
        }
        SplitTunnelState off;
        split.update(m_engine.get(), off, more, nullptr);
        QCOMPARE(sim::wfpObjectCount(), m_base);
    }

    // A build that failed part-way is rebuilt on the next call with the same inputs.
    void failedBuildIsRetried()
    {
        SplitTunnelState state;
        state.physicalIp = QStringLiteral("192.168.1.10");
        const std::set<QByteArray> ids = {sim::wfpAppId(QStringLiteral("C:\\a.exe"))};
        SplitTunnelFilters split;
        sim::failCall(QStringLiteral("FwpmProviderContextAdd1"), 5);
        split.update(m_engine.get(), state, ids, nullptr);
        QVERIFY(split.providerContextKey.isNull());
        QVERIFY(split.appFilters.begin()->second.permitApp.isNull() || split.appFilters.empty());
        split.update(m_engine.get(), state, ids, nullptr);
        QVERIFY(!split.providerContextKey.isNull());
        QCOMPARE(sim::wfpObjectCount() - m_base, 7 + 3);
    }

private:
    std::unique_ptr<zvtest::TestWorkDir> m_dir;
    std::unique_ptr<FirewallEngine> m_engine;
    int m_base = 0;
};

QTEST_MAIN(TestSplitFilters)
#include "tst_split_filters.moc"
