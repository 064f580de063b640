#include "application/appcore.h"
#include "loopbackservice.h"
#include "network/networkmonitor.h"
#include "recordingcore.h"
#include "simnetwork.h"
#include "testenv.h"

#include "winapi/sim/control.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using namespace winapi;

// AppCore takes the physical network from the network monitor's list.
class TestNetworkOriginalNetwork : public QObject
{
    Q_OBJECT
private:
    zvtest::TestWorkDir m_dir;

    using CountingCore = zvtest::RecordingCore;

private slots:
    void init()
    {
        sim::resetMachine();
        zvtest::keepServiceOnLoopback();
    }

    void takenAtStartAndFollowed()
    {
        const auto eth = zvtest::simEthernet(3, 25);
        zvtest::addIpv4Network(eth, "192.168.1.10", 24, "192.168.1.1");
        sim::addUnicastAddress(eth.luid, QHostAddress("fe80::10"), 64);
        sim::addUnicastAddress(eth.luid, QHostAddress("2001:db8:1::10"), 64);
        sim::addRoute(eth.luid, QHostAddress(QHostAddress::AnyIPv6), 0, QHostAddress("fe80::1"), 256);
        auto wifi = zvtest::simWifi(2, 50);
        wifi.ipv4->nlMtu = 1400;
        zvtest::addIpv4Network(wifi, "10.0.0.5", 24, "10.0.0.1");
        // Notifications raised by the setup are delivered before the core exists, so they can't
        // count as changes later.
        QVERIFY(sim::waitForIpHelperNotifications());

        CountingCore core;
        QVERIFY(core.networkMonitor());
        QCOMPARE(core.networkMonitor()->networks().size(), size_t(2));
        const Network start = core.originalNetwork();
        // The expected IPv6 address is the global 2001:db8:1::10, not the link-local fe80::10
        // added before it, while the IPv6 gateway is link-local.
        QCOMPARE(start, (Network{"192.168.1.1", QString::number(eth.luid.Value), "192.168.1.10", 24, 1500,
                                 "2001:db8:1::10", "fe80::1", 1500}));
        QCOMPARE(QSettings("Zentrava", QSettings::IniFormat).value("originalNetwork/originalGatewayIp").toString(),
                 QStringLiteral("192.168.1.1"));
        // The first rule set goes out on the first turn of the event loop, with that network.
        QTRY_COMPARE(core.applies, 1);
        QCOMPARE(core.last.network, start);

        // The wired default route goes: Wi-Fi carries the traffic now.
        QSignalSpy changed(&core, &AppCore::networksChanged);
        sim::removeRoute(eth.luid, QHostAddress(QHostAddress::AnyIPv4), 0, QHostAddress("192.168.1.1"));
        QTRY_COMPARE(changed.count(), 1);
        const Network now = core.originalNetwork();
        QCOMPARE(now.gatewayIp, QStringLiteral("10.0.0.1"));
        QCOMPARE(now.interfaceName, QString::number(wifi.luid.Value));
        QCOMPARE(now.mtu, 1400u);
        // Only the IPv4 default route was removed, so the wired IPv6 gateway stays next to the
        // Wi-Fi IPv4 values.
        QCOMPARE(now.gatewayIp6, QStringLiteral("fe80::1"));
        QTRY_COMPARE(core.applies, 2);
        QCOMPARE(core.last.network, now);
    }

    void monitorGoesWithTheCore()
    {
        {
            CountingCore core;
            QCOMPARE(sim::ipHelperRegistrationCount(), 3);
        }
        // The inner block has destroyed the core by now.
        QCOMPARE(sim::ipHelperRegistrationCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestNetworkOriginalNetwork)
#include "tst_network_originalnetwork.moc"
