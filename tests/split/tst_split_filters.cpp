#include "firewall/calloutdriver.h"
#include "firewall/firewallengine.h"
#include "firewall/splittunnelfilters.h"
#include "firewallbed.h"
#include "testenv.h"
#include "winapi/sim/control.h"

#include <QHostAddress>
#include <QtTest>

#include <memory>

using namespace winapi;

namespace {

// Gives the address as a number in host byte order, the form the state's DNS server list takes.
quint32 ip(const char* a) { return QHostAddress(QString::fromLatin1(a)).toIPv4Address(); }

// The callouts, with their context data, that a connection of app reaches at a layer.
QList<QPair<QUuid, QByteArray>> reached(const QUuid& layer, const QString& app)
{
    // Only the layer and the application vary; the remote end is the same for every call, so
    // differences in the result come from those two.
    sim::WfpFlow flow;
    flow.layer = layer;
    flow.appId = sim::wfpAppId(app);
    flow.remoteAddress = QHostAddress(QStringLiteral("203.0.113.10"));
    flow.remotePort = 443;
    QList<QPair<QUuid, QByteArray>> out;
    for (const sim::WfpCalloutCall& c : sim::wfpClassify(flow).callouts)
        out.append({c.callout, c.context});
    return out;
}

// Counts over all filters on the machine, whoever made them.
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
        // The driver has to run before a test classifies connections, because a stopped driver's
        // callouts are not reached. The engine is opened before the provider is installed through
        // it.
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
        zvtest::FirewallBed::installCalloutDriver();
        QVERIFY(sim::startService(CalloutDriver::serviceName));
        m_engine = std::make_unique<FirewallEngine>();
        QVERIFY(m_engine->open());
        QVERIFY(m_engine->installProvider());
        // Taken after the provider is in place, so that the differences in the tests count only
        // what update() made.
        m_base = sim::wfpObjectCount();
    }
    void cleanup()
    {
        // The engine goes before the machine is reset, while the platform it was opened on still
        // has its state.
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
        split.update(m_engine.get(), state, ids);
        QCOMPARE(sim::wfpObjectCount() - m_base, callouts + 2 * filtersPerApp + ipFilters);
        QCOMPARE(filtersIn(FWPM_LAYER_INBOUND_IPPACKET_V4) + filtersIn(FWPM_LAYER_OUTBOUND_IPPACKET_V4), ipFilters);
        QCOMPARE(sim::wfpProviderContextData(split.providerContextKey), context);
        for (const sim::WfpFilterInfo& f : sim::wfpFilters())
            if (f.flags & FWPM_FILTER_FLAG_HAS_PROVIDER_CONTEXT)
                QCOMPARE(f.providerContext, split.providerContextKey); // never a context that is not there

        // What the driver's callouts receive: a bypassed application's connections are redirected with the
        // context, its DNS flows inspected while a DNS server is known; others reach no callout.
        using Calls = QList<QPair<QUuid, QByteArray>>;
        const QString a = QStringLiteral("C:\\a.exe");
        const QString other = QStringLiteral("C:\\other.exe");
        const bool bypassing = !physical.isEmpty();
        QCOMPARE(reached(FWPM_LAYER_ALE_BIND_REDIRECT_V4, a),
                 (bypassing ? Calls{{CalloutDriver::bindRedirectKey, context}} : Calls{}));
        QCOMPARE(reached(FWPM_LAYER_ALE_CONNECT_REDIRECT_V4, a),
                 (bypassing ? Calls{{CalloutDriver::connectRedirectKey, context}} : Calls{}));
        QCOMPARE(reached(FWPM_LAYER_ALE_FLOW_ESTABLISHED_V4, a),
                 (filtersPerApp == 5 ? Calls{{CalloutDriver::flowEstablishedKey, context}} : Calls{}));
        QCOMPARE(reached(FWPM_LAYER_ALE_CONNECT_REDIRECT_V4, other), Calls{});
        QCOMPARE(reached(FWPM_LAYER_ALE_FLOW_ESTABLISHED_V4, other), Calls{});
        QCOMPARE(reached(FWPM_LAYER_OUTBOUND_IPPACKET_V4, other),
                 (ipFilters ? Calls{{CalloutDriver::ipOutboundKey, context}} : Calls{}));
        QCOMPARE(reached(FWPM_LAYER_INBOUND_IPPACKET_V4, other),
                 (ipFilters ? Calls{{CalloutDriver::ipInboundKey, context}} : Calls{}));
        // The callouts are the driver's: with its service stopped nothing reaches them.
        sim::stopService(CalloutDriver::serviceName);
        QCOMPARE(reached(FWPM_LAYER_ALE_CONNECT_REDIRECT_V4, a), Calls{});
        QVERIFY(sim::startService(CalloutDriver::serviceName));

        // The same inputs again change nothing; one more application rebuilds everything.
        const quint64 changes = sim::wfpChangeCount();
        split.update(m_engine.get(), state, ids);
        QCOMPARE(sim::wfpChangeCount(), changes);
        std::set<QByteArray> more = ids;
        more.insert(sim::wfpAppId(QStringLiteral("C:\\c.exe")));
        sim::clearCallLog();
        split.update(m_engine.get(), state, more);
        if (!physical.isEmpty()) {
            QCOMPARE(sim::wfpObjectCount() - m_base, callouts + 3 * filtersPerApp + ipFilters);
            QVERIFY(sim::callLog().filter(QStringLiteral("FwpmCalloutDeleteByKey0")).size() >= 6);
        }
        SplitTunnelState off;
        split.update(m_engine.get(), off, more);
        QCOMPARE(sim::wfpObjectCount(), m_base);
    }

    // One more application: everything goes, in an order that never deletes an object a filter still
    // names (the platform refuses that with FWP_E_IN_USE), then everything is made again.
    void rebuildOrder()
    {
        SplitTunnelState state;
        state.physicalIp = QStringLiteral("192.168.1.10");
        state.connected = state.forceBypassDns = state.vpnDefaultRoute = true;
        state.dnsServers = {ip("192.168.1.1")};
        const QByteArray a = sim::wfpAppId(QStringLiteral("C:\\a.exe"));
        const QByteArray b = sim::wfpAppId(QStringLiteral("C:\\b.exe"));
        SplitTunnelFilters split;
        split.update(m_engine.get(), state, {b, a});
        // The platform would refuse the referenced objects first.
        QVERIFY(!m_engine->removeProviderContext(split.providerContextKey));
        QCOMPARE(m_engine->lastFailure(), FWP_E_IN_USE);
        QVERIFY(!m_engine->removeCallout(split.splitCalloutConnect));
        QCOMPARE(m_engine->lastFailure(), FWP_E_IN_USE);

        QHash<QString, QString> names; // key text -> slot
        auto name = [&](const QUuid& key, const QString& slot) { names.insert(key.toString(), slot); };
        name(split.ipInbound, "ipInbound");
        name(split.splitCalloutIpInbound, "calloutIpInbound");
        name(split.ipOutbound, "ipOutbound");
        name(split.splitCalloutIpOutbound, "calloutIpOutbound");
        name(split.splitCalloutConnectAuth, "calloutConnectAuth");
        for (const auto& e : split.appFilters) {
            const QString app = e.first == a ? "a." : "b.";
            name(e.second.splitAppBind, app + "bind");
            name(e.second.splitAppConnect, app + "connect");
            name(e.second.appPermitAnyDns, app + "anyDns");
            name(e.second.splitAppFlowEstablished, app + "flow");
            name(e.second.permitApp, app + "permit");
        }
        name(split.splitCalloutBind, "calloutBind");
        name(split.splitCalloutConnect, "calloutConnect");
        name(split.splitCalloutFlowEstablished, "calloutFlowEstablished");
        name(split.providerContextKey, "context");

        QStringList warnings;
        static QStringList* s_warnings = nullptr;
        s_warnings = &warnings;
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
            if (type == QtWarningMsg || type == QtCriticalMsg)
                s_warnings->append(m);
        });
        sim::clearCallLog();
        split.update(m_engine.get(), state, {a, b, sim::wfpAppId(QStringLiteral("C:\\c.exe"))});
        qInstallMessageHandler(previous);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));

        QStringList deleted;
        int firstAdd = -1;
        const QStringList log = sim::callLog();
        for (int i = 0; i < log.size(); ++i) {
            const QRegularExpressionMatch m = QRegularExpression("^Fwpm\\w+DeleteByKey0\\((.*)\\)$").match(log.at(i));
            if (m.hasMatch()) {
                QVERIFY2(firstAdd < 0, "a delete after the rebuild began");
                deleted << names.value(m.captured(1), m.captured(1));
            } else if (firstAdd < 0 && log.at(i).contains("Add")) {
                firstAdd = i;
            }
        }
        QCOMPARE(deleted, (QStringList{"ipInbound", "calloutIpInbound", "ipOutbound", "calloutIpOutbound",
                                       "calloutConnectAuth", "a.bind", "a.connect", "a.anyDns", "a.flow", "a.permit",
                                       "b.bind", "b.connect", "b.anyDns", "b.flow", "b.permit", "calloutBind",
                                       "calloutConnect", "calloutFlowEstablished", "context"}));
        QCOMPARE(sim::wfpObjectCount() - m_base, 7 + 3 * 5 + 2);
    }

    // The driver's callouts exist only while its service runs. Until then the filters that call them must
    // not act as blocks: every packet of the machine would be dropped (the IP-packet filters have no
    // conditions), tunnel and connection attempt included, and bypassed applications could not connect
    // at all; they simply leave unredirected, as any application does.
    void driverStates_data()
    {
        QTest::addColumn<int>("driver"); // 0 running, 1 stopped, 2 not installed
        QTest::addColumn<bool>("redirected");
        QTest::newRow("driver running") << 0 << true;
        QTest::newRow("driver stopped") << 1 << false;
        QTest::newRow("driver not installed") << 2 << false;
    }
    void driverStates()
    {
        QFETCH(int, driver);
        QFETCH(bool, redirected);
        if (driver == 1)
            sim::stopService(CalloutDriver::serviceName);
        if (driver == 2) {
            sim::stopService(CalloutDriver::serviceName);
            sim::deleteService(CalloutDriver::serviceName);
        }
        SplitTunnelState state;
        state.physicalIp = QStringLiteral("192.168.1.10");
        state.connected = state.forceBypassDns = state.vpnDefaultRoute = true;
        state.dnsServers = {ip("192.168.1.1")};
        const QString a = QStringLiteral("C:\\a.exe");
        SplitTunnelFilters split;
        // The application is logged by its device path.
        QTest::ignoreMessage(QtInfoMsg, R"(add bypass app filters: "\\device\\harddiskvolume3\\a.exe\u0000")");
        QVERIFY(split.update(m_engine.get(), state, {sim::wfpAppId(a)}).complete);
        QVERIFY(!split.ipInbound.isNull() && !split.ipOutbound.isNull());

        auto flowAt = [&](const QUuid& layer, const QString& app, const char* remote) {
            sim::WfpFlow flow;
            flow.layer = layer;
            flow.appId = sim::wfpAppId(app);
            flow.remoteAddress = QHostAddress(QString::fromLatin1(remote));
            flow.remotePort = 443;
            return sim::wfpClassify(flow);
        };
        for (const QString& app : {a, QStringLiteral("C:\\other.exe")}) {
            for (const QUuid& layer : {FWPM_LAYER_OUTBOUND_IPPACKET_V4, FWPM_LAYER_INBOUND_IPPACKET_V4,
                                       FWPM_LAYER_ALE_BIND_REDIRECT_V4, FWPM_LAYER_ALE_CONNECT_REDIRECT_V4,
                                       FWPM_LAYER_ALE_AUTH_CONNECT_V4})
                QVERIFY2(flowAt(layer, app, "203.0.113.10").permitted, qPrintable(app + " " + layer.toString()));
        }
        QCOMPARE(!flowAt(FWPM_LAYER_ALE_CONNECT_REDIRECT_V4, a, "203.0.113.10").callouts.isEmpty(), redirected);
        QCOMPARE(!flowAt(FWPM_LAYER_OUTBOUND_IPPACKET_V4, a, "203.0.113.10").callouts.isEmpty(), redirected);
    }

    // A build that failed part-way is rebuilt on the next call with the same inputs.
    void failedBuildIsRetried()
    {
        SplitTunnelState state;
        state.physicalIp = QStringLiteral("192.168.1.10");
        const std::set<QByteArray> ids = {sim::wfpAppId(QStringLiteral("C:\\a.exe"))};
        SplitTunnelFilters split;
        sim::failCall(QStringLiteral("FwpmProviderContextAdd1"), 5);
        split.update(m_engine.get(), state, ids);
        QVERIFY(split.providerContextKey.isNull());
        QVERIFY(split.appFilters.begin()->second.permitApp.isNull() || split.appFilters.empty());
        split.update(m_engine.get(), state, ids);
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
