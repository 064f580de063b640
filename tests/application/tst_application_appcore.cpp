#include "core/error.h"
#include "application/appcore.h"
#include "core/appsettings.h"
#include "core/logswriter.h"
#include "network/networkconnection.h"
#include "loopbackservice.h"
#include "network/originalnetwork.h"
#include "core/settingscipher.h"
#include "testenv.h"
#include "application/winappcore.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

Ipv6Address v6(const char* text)
{
    Ipv6Address a;
    const Q_IPV6ADDR raw = QHostAddress(QString::fromLatin1(text)).toIPv6Address();
    std::copy(raw.c, raw.c + 16, a.bytes.begin());
    return a;
}

std::uint32_t v4(const char* text) { return QHostAddress(QString::fromLatin1(text)).toIPv4Address(); }

class CountingCore : public AppCore
{
public:
    using AppCore::quitAfter;
    using AppCore::setOriginalNetwork;
    void applyFirewall(const FirewallParams& params) override
    {
        ++applies;
        last = params;
        if (requestDuringApply) {
            requestDuringApply = false;
            scheduleFirewallReapply();
        }
    }
    int applies = 0;
    bool requestDuringApply = false;
    FirewallParams last;
};

class Emitter : public QObject
{
    Q_OBJECT
signals:
    void disconnected();
};

} // namespace

class TestAppCore : public QObject
{
    Q_OBJECT

    std::unique_ptr<zvtest::TestWorkDir> m_dir;

private slots:
    void initTestCase() { QVERIFY(SettingsCipher::initCrypto()); }
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        zvtest::keepServiceOnLoopback();
    }
    void cleanup() { m_dir.reset(); }

    void instanceAndStartLine()
    {
        QVERIFY(!AppCore::instance());
        {
            WinAppCore core;
            QCOMPARE(AppCore::instance(), &core);
            QVERIFY_EXCEPTION_THROWN(core.tapAdapter(), Error); // no TAP adapter on this machine
            QVERIFY(LogsWriter::instance()->savedLogs().endsWith(
                "=> Application version 2.5 started. Build number 1"));
            QSignalSpy loading(&core, &AppCore::loadingStateChanged);
            core.init();
            QCOMPARE(loading.count(), 1);
        }
        QVERIFY(!AppCore::instance());
        QFile log("Logs.txt");
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("Application version 2.5 started. Build number 1\r\n"));
    }

    // Any number of requests in one turn give exactly one apply on the next turn.
    void reappliesAreCoalesced()
    {
        CountingCore core;
        for (int i = 0; i < 10; ++i)
            core.scheduleFirewallReapply();
        QCOMPARE(core.applies, 0);
        QCoreApplication::processEvents();
        QCOMPARE(core.applies, 1);
        QCoreApplication::processEvents();
        QCOMPARE(core.applies, 1);

        // A kill-switch change and a network change in the same turn: still one.
        AppSettings::instance()->setKillSwitch(AppSettings::KSDuringAppLaunch);
        core.setOriginalNetwork(Network{});
        core.scheduleFirewallReapply();
        QCoreApplication::processEvents();
        QCOMPARE(core.applies, 2);
        QCOMPARE(core.last.killSwitchActive, false); // not signed in

        // A request made while applying runs on the following turn.
        core.requestDuringApply = true;
        core.scheduleFirewallReapply();
        QCoreApplication::processEvents();
        QCOMPARE(core.applies, 3);
        QCoreApplication::processEvents();
        QCOMPARE(core.applies, 4);
    }

    void paramsComeFromSettingsAndState()
    {
        CountingCore core;
        AppSettings* s = AppSettings::instance();
        s->setBlockIPv6(true);
        s->setBypassEnabled(true);
        s->setIsSelectedProgramBypass("C:\\apps\\a.exe", "C:\\apps\\a.exe");
        core.state().setVpnEnabled(true);
        Network n;
        n.gatewayIp = "192.168.7.1";
        n.interfaceName = "77";
        core.setOriginalNetwork(n);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Reapplying firewall rules; state: Disconnected "
                                                           "loggedIn: false killswitch: .* blockIPv6: true$"));
        QCoreApplication::processEvents();
        QCOMPARE(core.applies, 1);
        QVERIFY(core.last.blockIPv6);
        QVERIFY(core.last.enableSplitTunnel);
        QVERIFY(core.last.allowLoopback);
        QVERIFY(!core.last.blockAll);
        QCOMPARE(core.last.network.gatewayIp, QStringLiteral("192.168.7.1"));
        QCOMPARE(core.last.excludedApps.value("C:\\apps\\a.exe"), QStringLiteral("C:\\apps\\a.exe"));
    }

    void originalNetworkIsPersisted()
    {
        Network n;
        n.gatewayIp = "10.1.1.1";
        n.interfaceName = "5";
        n.ipAddress = "10.1.1.9";
        n.netPrefix = 16;
        n.mtu = 1492;
        n.ipAddress6 = "2001:db8::9";
        n.gatewayIp6 = "2001:db8::1";
        n.mtu6 = 1280;
        {
            CountingCore core;
            QSignalSpy changed(&core, &AppCore::networksChanged);
            core.setOriginalNetwork(n);
            QCOMPARE(changed.count(), 1);
        }
        // The file keeps it; the next AppCore takes the machine's network at start.
        AppState restarted;
        const Network kept{restarted.originalGatewayIp(),  restarted.originalInterface(),
                           restarted.originalInterfaceIp(), restarted.originalInterfaceNetPrefix(),
                           restarted.originalMtu(),         restarted.originalInterfaceIp6(),
                           restarted.originalGatewayIp6(),  restarted.originalMtu6()};
        QCOMPARE(kept, n);
        QCOMPARE(restarted.vpnEnabled(), false);
    }

    void deriveOriginalNetwork_data()
    {
        QTest::addColumn<std::vector<NetworkConnection>>("records");
        QTest::addColumn<Network>("expected");

        using NC = NetworkConnection;
        const NC wifi("11", NC::WiFi, true, true, v4("192.168.1.1"), v6("fe80::1"), {{v4("192.168.1.5"), 24}},
                      {{v6("2001:db8::5"), 64}}, 1500, 1480);
        const NC wired("22", NC::Wired, true, false, v4("10.0.0.1"), {}, {{v4("10.0.0.7"), 8}, {v4("10.0.0.8"), 8}},
                       {}, 1400, 0);
        const NC v6Only("33", NC::Unknown, false, true, 0, {}, {}, {}, 0, 1300);
        const NC none("44", NC::Unknown, false, false, v4("172.16.0.1"), {}, {{v4("172.16.0.2"), 12}}, {}, 1500, 1500);
        const NC noAddr("55", NC::Unknown, true, false, 0, {}, {}, {}, 9000, 0);

        QTest::newRow("no default route") << std::vector<NetworkConnection>{none} << Network{};
        QTest::newRow("one interface, both routes")
            << std::vector<NetworkConnection>{wifi}
            << Network{"192.168.1.1", "11", "192.168.1.5", 24, 1500, "2001:db8::5", "fe80::1", 1480};
        QTest::newRow("later IPv4 default wins")
            << std::vector<NetworkConnection>{wifi, none, wired}
            << Network{"10.0.0.1", "22", "10.0.0.7", 8, 1400, "2001:db8::5", "fe80::1", 1480};
        QTest::newRow("IPv6 default without address keeps the gateway")
            << std::vector<NetworkConnection>{wifi, v6Only}
            << Network{"192.168.1.1", "11", "192.168.1.5", 24, 1500, "", "fe80::1", 1300};
        QTest::newRow("IPv4 default without address or gateway")
            << std::vector<NetworkConnection>{noAddr} << Network{"", "55", "", 0, 9000, "", "", 0};
    }

    void deriveOriginalNetwork()
    {
        QFETCH(std::vector<NetworkConnection>, records);
        QFETCH(Network, expected);
        const Network got = ::deriveOriginalNetwork(records);
        QCOMPARE(got, expected);
    }

    void startSelection_data()
    {
        QTest::addColumn<bool>("toStart");
        QTest::addColumn<bool>("toLast");
        QTest::addColumn<int>("startId");
        QTest::addColumn<int>("lastId");
        QTest::addColumn<int>("expectId");
        QTest::addColumn<QString>("expectCountry");
        QTest::addColumn<bool>("expectConnect");
        QTest::newRow("both off: last used, no connect") << false << false << 3 << 9 << 9 << "" << false;
        QTest::newRow("both off, last by country") << false << false << 3 << -1 << -1 << "FR" << false;
        QTest::newRow("last used on") << false << true << 3 << 9 << 9 << "" << true;
        QTest::newRow("start server by id") << true << false << 3 << 9 << 3 << "" << true;
        QTest::newRow("start server by country") << true << false << -1 << 9 << -1 << "NL" << true;
        QTest::newRow("start wins over last") << true << true << 4 << 9 << 4 << "" << true;
    }

    void startSelection()
    {
        QFETCH(bool, toStart);
        QFETCH(bool, toLast);
        QFETCH(int, startId);
        QFETCH(int, lastId);
        AppSettings* s = AppSettings::instance();
        s->setConnectToStartServer(toStart);
        s->setConnectToLastUsedServer(toLast);
        s->setStartServerID(startId);
        s->setStartServerCode("NL");
        s->setLastUsedServerId(lastId);
        s->setLastUsedServerCode("FR");
        const AppCore::StartSelection choice = AppCore::startSelection();
        QTEST(choice.serverId, "expectId");
        QTEST(choice.countryCode, "expectCountry");
        QTEST(choice.connect, "expectConnect");
    }

    // These quit the application's event loop: each runs it with exec().
    void closeAppQuitsAtOnceWhenDisconnected()
    {
        CountingCore core;
        QElapsedTimer t;
        t.start();
        QTimer::singleShot(0, &core, &AppCore::closeApp);
        QObject guard;
        QTimer::singleShot(3000, &guard, [] { QCoreApplication::exit(99); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(t.elapsed() < 1000);
        QVERIFY(LogsWriter::instance()->savedLogs().endsWith("=> Close application"));
    }

    void closeWaitIsBounded()
    {
        CountingCore core;
        Emitter never;
        QElapsedTimer t;
        t.start();
        core.quitAfter(&never, &Emitter::disconnected);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No disconnection after"));
        QObject guard;
        QTimer::singleShot(AppCore::closeTimeoutMs + 3000, &guard, [] { QCoreApplication::exit(99); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(t.elapsed() >= AppCore::closeTimeoutMs * 9 / 10); // a coarse timer
    }
};

QTEST_GUILESS_MAIN(TestAppCore)
#include "tst_application_appcore.moc"
