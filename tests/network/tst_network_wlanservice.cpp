// The network monitor follows the WLAN AutoConfig service: Wi-Fi data only while it runs.
#include "network/winnetworks.h"
#include "simnetwork.h"
#include "testenv.h"
#include "waituntil.h"

#include "winapi/scm.h"
#include "winapi/sim/control.h"

#include <QtTest>

#include <memory>

using namespace winapi;

namespace {

// The medium and SSID of the Wi-Fi interface's record, "" when it has none.
QString wifiRecord(const NetworkMonitor& monitor, const sim::SimNetworkInterface& itf)
{
    // Connections carry the LUID as decimal text, so it is converted back to a number for the
    // comparison.
    for (const NetworkConnection& c : monitor.networks())
        if (c.id.toULongLong() == itf.luid.Value)
            return c.medium == NetworkConnection::WiFi ? QStringLiteral("wifi ") + c.ssid : QStringLiteral("wired");
    return QString();
}

} // namespace

class TestWlanService : public QObject
{
    Q_OBJECT
    std::unique_ptr<zvtest::TestWorkDir> m_dir;

private slots:
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
    }
    void cleanup()
    {
        sim::resetMachine();
        m_dir.reset();
    }

    void wifiDataFollowsTheService()
    {
        const auto wifi = zvtest::simWifi(2);
        zvtest::addIpv4Network(wifi, QStringLiteral("10.0.0.5"), 24, QStringLiteral("10.0.0.1"));
        sim::addWlanInterface(wifi.guid, wifi.description);
        sim::wlanConnect(wifi.guid, "HomeNet", true);

        WinNetworks monitor;
        // Complete at once, Wi-Fi data once the service reports it runs.
        QCOMPARE(wifiRecord(monitor, wifi), QStringLiteral("wired"));
        QVERIFY(zvtest::waitUntil([&] { return wifiRecord(monitor, wifi) == QLatin1String("wifi HomeNet"); }, 20000));

        sim::stopService(QStringLiteral("WlanSvc"));
        QVERIFY(zvtest::waitUntil([&] { return wifiRecord(monitor, wifi) == QLatin1String("wired"); }, 20000));
        QCOMPARE(sim::wlanClientCount(), 0);

        sim::startService(QStringLiteral("WlanSvc"));
        QVERIFY(zvtest::waitUntil([&] { return wifiRecord(monitor, wifi) == QLatin1String("wifi HomeNet"); }, 20000));
        QCOMPARE(sim::wlanClientCount(), 1);
    }

    void noServiceNoWifi()
    {
        const auto wifi = zvtest::simWifi(2);
        zvtest::addIpv4Network(wifi, QStringLiteral("10.0.0.5"), 24, QStringLiteral("10.0.0.1"));
        sim::addWlanInterface(wifi.guid, wifi.description);
        sim::wlanConnect(wifi.guid, "HomeNet", true);
        // The interface was connected before the stop, so an SSID exists that the monitor must not
        // report.
        sim::stopService(QStringLiteral("WlanSvc"));

        WinNetworks monitor;
        // Nothing is expected to happen, so there is no condition to poll for. The fixed wait
        // gives a client time to appear, which would fail the checks below.
        QTest::qWait(200);
        QCOMPARE(wifiRecord(monitor, wifi), QStringLiteral("wired"));
        QCOMPARE(sim::wlanClientCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestWlanService)
#include "tst_network_wlanservice.moc"
