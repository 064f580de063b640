/*
 * Checks decideFirewallParams(), which turns FirewallInputs into FirewallParams, without an engine
 * or a simulated machine. table_data() gives the inputs that decide the kill switch and readiness,
 * together with both expected results. table() runs each of the 12 rows over 8 flag combinations,
 * 96 cases in all, and derives the other expected values by formula. Two further tests cover split
 * tunnelling alone and the debug text of a Network.
 */
#include "firewall/firewallparams.h"

#include <QtTest>

// The firewall decision as a table: kill-switch mode x sign-in x public-IP state x VPN enabled,
// each row checked over every combination of connection status, IPv6 blocking and split tunnelling.
class TestFirewallDecision : public QObject
{
    Q_OBJECT

    enum IpState { NotAvailable = 0, Checking = 1, Available = 2 };

private slots:
    // Modes and IP states are held as plain int, which lets a row carry a value that is not one of
    // the named modes.
    void table_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<int>("killSwitch");
        QTest::addColumn<bool>("vpnEnabled");
        QTest::addColumn<int>("ipState");
        QTest::addColumn<bool>("expectKillSwitch");
        QTest::addColumn<bool>("expectReady");

        const int during = AppSettings::KSDuringAppLaunch;
        const int withVpn = AppSettings::KSWithConnectedVPN;
        const int never = AppSettings::KSNever;
        // Sign-in comes before the mode: signed out, the kill switch stays off even during launch.
        // Readiness does not depend on sign-in, so it is still true here.
        QTest::newRow("signed out, during launch") << false << during << true << int(Available) << false << true;
        QTest::newRow("signed out, with VPN, ready") << false << withVpn << true << int(Available) << false << true;
        QTest::newRow("signed out, never") << false << never << false << int(NotAvailable) << false << false;
        // This mode needs neither the VPN nor a known address, unlike the "with VPN" rows, where
        // the kill switch is on only if both are there.
        QTest::newRow("during launch, VPN off") << true << during << false << int(NotAvailable) << true << false;
        QTest::newRow("during launch, ready") << true << during << true << int(Available) << true << true;
        QTest::newRow("with VPN, ready") << true << withVpn << true << int(Available) << true << true;
        QTest::newRow("with VPN, IP checking") << true << withVpn << true << int(Checking) << false << false;
        QTest::newRow("with VPN, IP not available") << true << withVpn << true << int(NotAvailable) << false << false;
        QTest::newRow("with VPN, VPN off, IP known") << true << withVpn << false << int(Available) << false << false;
        QTest::newRow("never, ready") << true << never << true << int(Available) << false << true;
        QTest::newRow("never, VPN off") << true << never << false << int(NotAvailable) << false << false;
        // table() casts the 7 to the enum. Such a value must leave the kill switch off without
        // disturbing readiness.
        QTest::newRow("unknown mode value") << true << 7 << true << int(Available) << false << true;
    }

    void table()
    {
        QFETCH(bool, loggedIn);
        QFETCH(int, killSwitch);
        QFETCH(bool, vpnEnabled);
        QFETCH(int, ipState);
        QFETCH(bool, expectKillSwitch);
        QFETCH(bool, expectReady);

        // Each bit is one flag: bits = 5 is 1 + 4, so IPv6 blocking and connected are on and split
        // tunnelling is off, shown as "B=1 S=0 C=1".
        for (int bits = 0; bits < 8; ++bits) {
            const bool blockSetting = bits & 1;
            const bool split = bits & 2;
            const bool connected = bits & 4;
            FirewallInputs in;
            in.loggedIn = loggedIn;
            in.killSwitch = static_cast<AppSettings::KillSwitch>(killSwitch);
            in.vpnEnabled = vpnEnabled;
            // Checking and NotAvailable both become false here, which is why their rows expect the
            // same.
            in.publicIpAvailable = ipState == Available;
            in.blockIPv6Setting = blockSetting;
            in.splitTunnelEnabled = split;
            in.connected = connected;
            in.network.gatewayIp = "192.168.0.1";
            in.bypassList = {{"C:/apps/a.exe", "C:/apps/a.exe"}};

            const FirewallParams p = decideFirewallParams(in);
            const QByteArray at = QStringLiteral("B=%1 S=%2 C=%3").arg(blockSetting).arg(split).arg(connected).toLatin1();
            // With the kill switch on, the setting alone decides; otherwise the VPN must be
            // enabled too. With B=1, "during launch, VPN off" expects true and "never, VPN off"
            // expects false.
            const bool expectBlock6 = expectKillSwitch ? blockSetting : (vpnEnabled && blockSetting);
            QVERIFY2(p.killSwitchActive == expectKillSwitch, at);
            QVERIFY2(p.blockAll == expectKillSwitch && p.allowVPN == expectKillSwitch
                         && p.allowDHCP == expectKillSwitch, at);
            QVERIFY2(p.vpnReady == expectReady, at);
            QVERIFY2(p.blockIPv6 == expectBlock6, at);
            // The LAN is opened only where something is blocked; loopback is also opened for split
            // tunnelling. For "never, VPN off" at bits = 3, IPv6 blocking comes out false, so
            // allowLAN is false while allowLoopback is true.
            QVERIFY2(p.allowLAN == (expectKillSwitch || expectBlock6), at);
            QVERIFY2(p.allowZTV == (expectKillSwitch || expectBlock6), at);
            QVERIFY2(p.allowLoopback == (expectKillSwitch || expectBlock6 || split), at);
            QVERIFY2(p.enableSplitTunnel == split, at);
            QVERIFY2(p.connected == connected, at);
            // The network and the application list pass through unchanged whatever was decided,
            // and no tunnel adapter is filled in.
            QCOMPARE(p.network, in.network);
            QCOMPARE(p.excludedApps, in.bypassList);
            QVERIFY(!p.tunnelAdapter);
        }
    }

    // All inputs but one keep their defaults, so what opens here comes from split tunnelling
    // alone.
    void splitTunnelAloneOpensOnlyLoopback()
    {
        FirewallInputs in;
        in.splitTunnelEnabled = true;
        const FirewallParams p = decideFirewallParams(in);
        QVERIFY(p.allowLoopback);
        QVERIFY(!p.blockAll);
        QVERIFY(!p.allowLAN);
        QVERIFY(!p.blockIPv6);
    }

    void networkDebugText()
    {
        Network n;
        n.gatewayIp = "10.0.0.1";
        n.interfaceName = "42";
        n.ipAddress = "10.0.0.5";
        n.netPrefix = 24;
        n.mtu = 1500;
        n.ipAddress6 = "fd00::5";
        n.gatewayIp6 = "fd00::1";
        QString text;
        // The outer quotes in the expected text are there because QDebug quotes a QString streamed
        // into it. The prefix and the MTU are set above but are not part of the text.
        QDebug(&text).nospace() << n;
        QCOMPARE(text, QStringLiteral("\"Network(gatewayIp: 10.0.0.1, interfaceName: 42, ipAddress: 10.0.0.5, "
                                      "ipAddress6: fd00::5, gatewayIp6: fd00::1)\""));
    }
};

QTEST_GUILESS_MAIN(TestFirewallDecision)
#include "tst_firewall_decision.moc"
