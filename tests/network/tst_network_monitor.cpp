/*
 * Tests how WinNetworks turns the simulated route, address, interface and Wi-Fi tables into a list
 * of NetworkConnection values, and when it reports a change. A test builds a machine, often one
 * from machines(), lets its notifications settle and then creates the monitor, which reads the
 * finished tables and registers for changes. Wi-Fi data follows later, so tests that count signals
 * wait for it before they attach a Recorder. Lists are compared as text through render(). The last
 * tests check comparison, sorting and the address and LUID helpers without a monitor.
 */
#include "simnetwork.h"
#include "testenv.h"
#include "network/winipchangenotification.h"
#include "network/winluid.h"
#include "network/winnetworks.h"

#include "winapi/sim/control.h"

#include <QtTest>

#include <functional>
#include <map>

using namespace winapi;
using zvtest::addIpv4Network;
using zvtest::simEthernet;
using zvtest::simWifi;

namespace {

// One line of text for each connection makes a failed comparison readable. Chained arg() calls
// fill the lowest marker left, so their order has to follow the format string. The SSID comes
// last, so a percent sign in it is not taken for a marker.
QString render(const NetworkConnection& c)
{
    QStringList a4, a6;
    for (const auto& p : c.addresses4)
        a4 << QStringLiteral("%1/%2").arg(QHostAddress(p.address).toString()).arg(p.prefixLength);
    for (const auto& p : c.addresses6)
        a6 << QStringLiteral("%1/%2").arg(QHostAddress(p.address.bytes.data()).toString()).arg(p.prefixLength);
    return QStringLiteral("%1 %2 def4=%3 def6=%4 gw4=%5 gw6=%6 ip4=%7 ip6=%8 mtu=%9/%10 wifi=%11 enc=%12 ssid=%13")
        .arg(luidText(c.id.toULongLong()))
        .arg(QString::fromLatin1(QMetaEnum::fromType<NetworkConnection::Medium>().valueToKey(c.medium)))
        .arg(int(c.ipv4Default))
        .arg(int(c.ipv6Default))
        .arg(QHostAddress(c.gateway4).toString())
        .arg(QHostAddress(c.gateway6.bytes.data()).toString())
        .arg(a4.join(','))
        .arg(a6.join(','))
        .arg(c.mtu4)
        .arg(c.mtu6)
        .arg(int(c.wifiConnected))
        .arg(int(c.encrypted))
        .arg(c.ssid);
}

// Keeps the order of the list, so comparing two results also checks the order of the connections.
QStringList render(const std::vector<NetworkConnection>& list)
{
    QStringList out;
    for (const auto& c : list)
        out << render(c);
    return out;
}

// With prefix 0 these are the destination of a default route. As a gateway, the IPv4 one marks a
// route on the link itself.
const QHostAddress kAny4(QHostAddress::AnyIPv4);
const QHostAddress kAny6(QHostAddress::AnyIPv6);

void addIpv6Default(const sim::SimNetworkInterface& itf, const QString& gateway, std::uint32_t metric = 256)
{
    sim::addRoute(itf.luid, kAny6, 0, QHostAddress(gateway), metric);
}

void wiredMachine()
{
    const auto eth = simEthernet(3);
    addIpv4Network(eth, "192.168.1.10", 24, "192.168.1.1");
    // Link-local, so it must not show up in the connection's address list, although the link-local
    // gateway below is kept.
    sim::addUnicastAddress(eth.luid, QHostAddress("fe80::aa"), 64);
    sim::addUnicastAddress(eth.luid, QHostAddress("2001:db8:1::10"), 64);
    // An on-link route with prefix 24, which must not be mistaken for a default route.
    sim::addRoute(eth.luid, QHostAddress("192.168.1.0"), 24, QHostAddress(kAny4), 0);
    addIpv6Default(eth, "fe80::1");
    auto loopback = zvtest::simInterface(IF_TYPE_SOFTWARE_LOOPBACK, 1, "Software Loopback Interface 1", 75);
    // 4294967295 is the largest 32-bit value; it has to come through unsigned and uncut.
    loopback.ipv4->nlMtu = loopback.ipv6->nlMtu = 4294967295u;
    sim::addNetworkInterface(loopback);
    sim::addUnicastAddress(loopback.luid, QHostAddress("127.0.0.1"), 8);
    sim::addUnicastAddress(loopback.luid, QHostAddress("::1"), 128);
    sim::addRoute(loopback.luid, QHostAddress("127.0.0.0"), 8, QHostAddress(kAny4), 256);
}

void connectedWifi(const sim::SimNetworkInterface& itf, const QByteArray& ssid, bool secure)
{
    // This only fills the WLAN side. The IP interface has to be added separately, and the shared
    // GUID ties the two together.
    sim::addWlanInterface(itf.guid, itf.description);
    sim::wlanConnect(itf.guid, ssid, secure);
}

// The map holds functions, not machines: each one changes the simulation when it is called, so
// init() must have reset it before. The names are also used by machineTables_data() and by single
// tests.
const std::map<QString, std::function<void()>>& machines()
{
    static const std::map<QString, std::function<void()>> m = {
        {"wired only", wiredMachine},
        {"wifi only",
         [] {
             const auto wifi = simWifi(2);
             addIpv4Network(wifi, "10.0.0.5", 24, "10.0.0.1");
             connectedWifi(wifi, "HomeNet", true);
         }},
        {"wired and wifi",
         [] {
             // Both interfaces have a default route, and the interface metrics of 25 and 50 decide
             // for the wired one. Wi-Fi still reports its gateway.
             addIpv4Network(simEthernet(3, 25), "192.168.1.10", 24, "192.168.1.1");
             const auto wifi = simWifi(2, 50);
             addIpv4Network(wifi, "10.0.0.5", 24, "10.0.0.1");
             connectedWifi(wifi, "Cafe", false);
         }},
        {"wifi not associated",
         [] {
             addIpv4Network(simEthernet(3, 25), "192.168.1.10", 24, "192.168.1.1");
             const auto wifi = simWifi(2, 50);
             sim::addNetworkInterface(wifi);
             // Known to the WLAN service but not connected: the medium is still WiFi, with
             // wifiConnected false and no SSID.
             sim::addWlanInterface(wifi.guid, wifi.description);
         }},
        {"vpn adapter present",
         [] {
             addIpv4Network(simEthernet(3), "192.168.1.10", 24, "192.168.1.1");
             auto tap = zvtest::simTapAdapter(7);
             tap.ipv4->connected = tap.ipv6->connected = true;
             tap.ipv4->nlMtu = 1400;
             addIpv4Network(tap, "10.8.0.6", 24, QString());
             // The tunnel's own routes split the address space instead of replacing the default.
             sim::addRoute(tap.luid, QHostAddress("0.0.0.0"), 1, QHostAddress("10.8.0.5"), 0);
             // Together the two /1 routes cover all of IPv4 and are more specific than /0. Since
             // only /0 counts as a default route, the wired interface stays the default and the
             // tunnel shows no gateway.
             sim::addRoute(tap.luid, QHostAddress("128.0.0.0"), 1, QHostAddress("10.8.0.5"), 0);
         }},
        {"ipv6 only",
         [] {
             auto eth = simEthernet(4);
             // Without an IPv4 side the connection is expected to report an IPv4 MTU of 0.
             eth.ipv4.reset();
             eth.ipv6->nlMtu = 1480;
             sim::addNetworkInterface(eth);
             sim::addUnicastAddress(eth.luid, QHostAddress("fe80::5"), 64);
             sim::addUnicastAddress(eth.luid, QHostAddress("2001:db8::5"), 64);
             addIpv6Default(eth, "fe80::1");
             // An IPv4 default route on an interface without IPv4 is ignored.
             sim::addRoute(eth.luid, kAny4, 0, QHostAddress("10.0.0.1"), 0);
         }},
        {"no default route",
         [] {
             const auto eth = simEthernet(3);
             // The empty gateway means that no default route is added. The interface is listed all
             // the same.
             addIpv4Network(eth, "192.168.1.10", 24, QString());
             sim::addUnicastAddress(eth.luid, QHostAddress("fe80::aa"), 64);
         }},
        {"two default routes, different metrics",
         [] {
             // 25 + 0 against 10 + 100; the second route of interface 5 would win but its gateway comes second.
             const auto slow = simEthernet(5, 10);
             addIpv4Network(slow, "192.168.2.10", 24, "192.168.2.1", 100);
             // This route adds up to 10 + 0 = 10 and would beat 25, but interface 5 is judged by
             // its first gateway at 110, so interface 3 becomes the default.
             sim::addRoute(slow.luid, kAny4, 0, QHostAddress("192.168.2.254"), 0);
             addIpv4Network(simEthernet(3, 25), "192.168.1.10", 24, "192.168.1.1", 0);
         }},
        {"tied metrics, first route wins",
         [] {
             // Both add up to 25. Interface 5 wins because its route was added first, even though
             // interface 3 comes first in the resulting list.
             addIpv4Network(simEthernet(5, 25), "192.168.2.10", 24, "192.168.2.1", 0);
             addIpv4Network(simEthernet(3, 25), "192.168.1.10", 24, "192.168.1.1", 0);
         }},
        {"ipv4 disconnected, ipv6 default",
         [] {
             const auto eth = simEthernet(3);
             addIpv4Network(eth, "192.168.1.10", 24, "192.168.1.1");
             sim::addUnicastAddress(eth.luid, QHostAddress("2001:db8:1::10"), 64);
             addIpv6Default(eth, "fe80::1");
             // The address stays listed, but a disconnected family contributes neither a gateway
             // nor a default.
             sim::setIpInterfaceConnected(eth.luid, AF_INET, false);
         }},
        {"bad wifi data on other interfaces",
         [] {
             const auto good = simWifi(2);
             addIpv4Network(good, "10.0.0.5", 24, "10.0.0.1");
             connectedWifi(good, "HomeNet", true);
             // A Wi-Fi interface IP Helper does not know (no LUID for its GUID)...
             sim::addWlanInterface(QUuid("{00000000-0000-0000-0000-0000000000ee}"), "Ghost adapter");
             // ...and one listed as connected whose connection cannot be queried.
             const auto flaky = simWifi(6);
             // The IP side exists, so the interface is listed, but without usable Wi-Fi data it
             // appears as Wired. The good adapter must keep its SSID in spite of both.
             sim::addNetworkInterface(flaky);
             sim::addWlanInterface(flaky.guid, flaky.description);
             sim::setWlanInterfaceListState(flaky.guid, wlan_interface_state_connected);
         }},
    };
    return m;
}

} // namespace

class TestNetworkMonitor : public QObject
{
    Q_OBJECT
private:
    zvtest::TestWorkDir m_dir;

    struct Recorder
    {
        int calls = 0;
        QThread* thread = nullptr;
        std::vector<NetworkConnection> last;
    };

    // The monitor is the context object, so the connection ends with it. The recorder is captured
    // by reference and has to stay alive while signals can arrive.
    static void record(NetworkMonitor& monitor, Recorder& r)
    {
        QObject::connect(&monitor, &NetworkMonitor::networksChanged, &monitor,
                         [&r](const std::vector<NetworkConnection>& list) {
                             ++r.calls;
                             r.thread = QThread::currentThread();
                             r.last = list;
                         });
    }

    // Lets every raised notification run and the refreshes they queued reach the event loop.
    // The Wi-Fi data comes once the WLAN service's first report says it runs.
    static void waitForWifiData()
    {
        // Polls with the event loop running until the WLAN client is open. Call this before
        // record(), or the refresh caused by the late Wi-Fi data could be counted as a change.
        QTRY_COMPARE(sim::wlanClientCount(), 1);
        settle();
    }

    static void settle()
    {
        // The order matters: once the notifications have been raised, the refreshes they queued
        // run during the wait below.
        QVERIFY(sim::waitForIpHelperNotifications());
        QVERIFY(sim::waitForWlanNotifications());
        QTest::qWait(30);
    }

private slots:
    void init()
    {
        sim::resetMachine();
        // The interval is static and outlives a monitor, so the short one from
        // failedRegistrationIsRetried() would otherwise stay in force. Five seconds keeps a retry
        // from happening inside the other tests.
        WinIpChangeNotification::setRetryInterval(5000, 60000);
    }

    void machineTables_data()
    {
        QTest::addColumn<QString>("machine");
        // Connections are expected in LUID order, whatever order the machine added them in. The
        // interface type sits in the top bits of a LUID, so Ethernet (6) comes before loopback
        // (24) and 802.11 (71), and within a type the index decides.
        QTest::addColumn<QStringList>("expected");
        // The address fe80::aa is absent from ip6 while the gateway fe80::1 is present.
        QTest::newRow("wired only") << "wired only"
                                    << QStringList{
                                           "ethernet-3 Wired def4=1 def6=1 gw4=192.168.1.1 gw6=fe80::1 ip4=192.168.1.10/24 "
                                           "ip6=2001:db8:1::10/64 mtu=1500/1500 wifi=0 enc=0 ssid=",
                                           "loopback-1 Wired def4=0 def6=0 gw4=0.0.0.0 gw6=:: ip4=127.0.0.1/8 ip6=::1/128 "
                                           "mtu=4294967295/4294967295 wifi=0 enc=0 ssid="};
        QTest::newRow("wifi only") << "wifi only"
                                   << QStringList{"802.11-2 WiFi def4=1 def6=0 gw4=10.0.0.1 gw6=:: ip4=10.0.0.5/24 ip6= "
                                                  "mtu=1500/1500 wifi=1 enc=1 ssid=HomeNet"};
        QTest::newRow("wired and wifi")
            << "wired and wifi"
            << QStringList{"ethernet-3 Wired def4=1 def6=0 gw4=192.168.1.1 gw6=:: ip4=192.168.1.10/24 ip6= mtu=1500/1500 "
                           "wifi=0 enc=0 ssid=",
                           "802.11-2 WiFi def4=0 def6=0 gw4=10.0.0.1 gw6=:: ip4=10.0.0.5/24 ip6= mtu=1500/1500 wifi=1 "
                           "enc=0 ssid=Cafe"};
        QTest::newRow("wifi not associated")
            << "wifi not associated"
            << QStringList{"ethernet-3 Wired def4=1 def6=0 gw4=192.168.1.1 gw6=:: ip4=192.168.1.10/24 ip6= mtu=1500/1500 "
                           "wifi=0 enc=0 ssid=",
                           "802.11-2 WiFi def4=0 def6=0 gw4=0.0.0.0 gw6=:: ip4= ip6= mtu=1500/1500 wifi=0 enc=0 ssid="};
        QTest::newRow("vpn adapter present")
            << "vpn adapter present"
            << QStringList{"ethernet-3 Wired def4=1 def6=0 gw4=192.168.1.1 gw6=:: ip4=192.168.1.10/24 ip6= mtu=1500/1500 "
                           "wifi=0 enc=0 ssid=",
                           "ethernet-7 Wired def4=0 def6=0 gw4=0.0.0.0 gw6=:: ip4=10.8.0.6/24 ip6= mtu=1400/1500 wifi=0 "
                           "enc=0 ssid="};
        QTest::newRow("ipv6 only") << "ipv6 only"
                                   << QStringList{"ethernet-4 Wired def4=0 def6=1 gw4=0.0.0.0 gw6=fe80::1 ip4= "
                                                  "ip6=2001:db8::5/64 mtu=0/1480 wifi=0 enc=0 ssid="};
        QTest::newRow("no default route") << "no default route"
                                          << QStringList{"ethernet-3 Wired def4=0 def6=0 gw4=0.0.0.0 gw6=:: "
                                                         "ip4=192.168.1.10/24 ip6= mtu=1500/1500 wifi=0 enc=0 ssid="};
        QTest::newRow("two default routes, different metrics")
            << "two default routes, different metrics"
            << QStringList{"ethernet-3 Wired def4=1 def6=0 gw4=192.168.1.1 gw6=:: ip4=192.168.1.10/24 ip6= mtu=1500/1500 "
                           "wifi=0 enc=0 ssid=",
                           "ethernet-5 Wired def4=0 def6=0 gw4=192.168.2.1 gw6=:: ip4=192.168.2.10/24 ip6= mtu=1500/1500 "
                           "wifi=0 enc=0 ssid="};
        QTest::newRow("tied metrics, first route wins")
            << "tied metrics, first route wins"
            << QStringList{"ethernet-3 Wired def4=0 def6=0 gw4=192.168.1.1 gw6=:: ip4=192.168.1.10/24 ip6= mtu=1500/1500 "
                           "wifi=0 enc=0 ssid=",
                           "ethernet-5 Wired def4=1 def6=0 gw4=192.168.2.1 gw6=:: ip4=192.168.2.10/24 ip6= mtu=1500/1500 "
                           "wifi=0 enc=0 ssid="};
        QTest::newRow("ipv4 disconnected, ipv6 default")
            << "ipv4 disconnected, ipv6 default"
            << QStringList{"ethernet-3 Wired def4=0 def6=1 gw4=0.0.0.0 gw6=fe80::1 ip4=192.168.1.10/24 "
                           "ip6=2001:db8:1::10/64 mtu=1500/1500 wifi=0 enc=0 ssid="};
        QTest::newRow("bad wifi data on other interfaces")
            << "bad wifi data on other interfaces"
            << QStringList{"802.11-2 WiFi def4=1 def6=0 gw4=10.0.0.1 gw6=:: ip4=10.0.0.5/24 ip6= mtu=1500/1500 wifi=1 "
                           "enc=1 ssid=HomeNet",
                           "802.11-6 Wired def4=0 def6=0 gw4=0.0.0.0 gw6=:: ip4= ip6= mtu=1500/1500 wifi=0 enc=0 ssid="};
    }
    void machineTables()
    {
        QFETCH(QString, machine);
        QFETCH(QStringList, expected);
        // at() throws for a name that is not in the map, so a mistyped row cannot pass unnoticed.
        machines().at(machine)();
        settle();

        WinNetworks monitor;
        // The SSID and the two Wi-Fi flags are filled in only after the WLAN service has reported,
        // so comparing earlier would see them empty.
        waitForWifiData();
        QCOMPARE(render(monitor.networks()), expected);
        // The id is the LUID in decimal.
        const auto first = sim::networkInterfaces();
        bool found = false;
        // One match is enough here, because render() has already read each id as a decimal LUID
        // for the comparison above.
        for (const auto& c : monitor.networks())
            for (const auto& itf : first)
                found = found || c.id == QString::number(itf.luid.Value);
        QVERIFY(found);
    }

    void ignoredRoutesAreLogged()
    {
        machines().at("ipv6 only")();
        settle();
        // Announced before the monitor exists, because the constructor already reads the routes
        // and logs this. The test fails if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, "Ignoring gateway route via 10.0.0.1 on interface ethernet-4 = 4 - can't find interface");
        WinNetworks monitor;
        Q_UNUSED(monitor)
    }

    void changeReachesGuiThreadOnce_data()
    {
        // The rows touch the separate sources in turn: routes, addresses, interfaces and the WLAN
        // service.
        QTest::addColumn<QString>("change");
        QTest::newRow("default route added") << "route";
        QTest::newRow("default route removed") << "route removed";
        QTest::newRow("address added") << "address";
        QTest::newRow("address removed") << "address removed";
        QTest::newRow("interface disconnected") << "disconnected";
        QTest::newRow("interface added") << "interface";
        QTest::newRow("wifi disconnected") << "wifi";
    }
    void changeReachesGuiThreadOnce()
    {
        QFETCH(QString, change);
        machines().at("wired and wifi")();
        settle();
        WinNetworks monitor;
        waitForWifiData();
        Recorder r;
        // Attached only after the Wi-Fi data has arrived, so the count starts from a finished
        // list.
        record(monitor, r);
        // Rebuilt only for their LUID and GUID, which depend on type and index. The metrics differ
        // from those in the machine, but they are not used here.
        const auto eth = simEthernet(3);
        const auto wifi = simWifi(2);

        if (change == "route")
            sim::addRoute(eth.luid, kAny6, 0, QHostAddress("fe80::1"), 256);
        else if (change == "route removed")
            sim::removeRoute(eth.luid, kAny4, 0, QHostAddress("192.168.1.1"));
        else if (change == "address")
            sim::addUnicastAddress(eth.luid, QHostAddress("192.168.1.11"), 24);
        else if (change == "address removed")
            sim::removeUnicastAddress(wifi.luid, QHostAddress("10.0.0.5"));
        else if (change == "disconnected")
            sim::setIpInterfaceConnected(eth.luid, AF_INET, false);
        else if (change == "interface")
            sim::addNetworkInterface(simEthernet(9));
        else if (change == "wifi")
            sim::wlanDisconnect(wifi.guid);

        QTRY_COMPARE(r.calls, 1);
        // The first check stops as soon as one signal has come, so waiting again is what reveals a
        // second. Adding an interface, for example, raises a notification for each family, and
        // these must merge into one signal.
        settle();
        QCOMPARE(r.calls, 1);
        QCOMPARE(r.thread, qApp->thread());
        // The list sent with the signal must be the one the monitor now returns.
        QCOMPARE(render(r.last), render(monitor.networks()));
    }

    void unchangedTablesRaiseNothing()
    {
        wiredMachine();
        settle();
        WinNetworks monitor;
        waitForWifiData();
        Recorder r;
        record(monitor, r);
        const auto eth = simEthernet(3);
        // All three kinds of notification are raised although no table has changed. The monitor
        // reads the tables again, finds an equal list and must stay silent.
        sim::raiseNetworkChange();
        MIB_UNICASTIPADDRESS_ROW address;
        address.Address = QHostAddress("192.168.1.10");
        address.InterfaceLuid = eth.luid;
        sim::raiseUnicastAddressChange(address, MibParameterNotification);
        MIB_IPINTERFACE_ROW itf;
        itf.Family = AF_INET;
        itf.InterfaceLuid = eth.luid;
        sim::raiseIpInterfaceChange(itf, MibParameterNotification);
        settle();
        QCOMPARE(r.calls, 0);
    }

    void unreadableTableEmptiesListUntilNextChange()
    {
        wiredMachine();
        settle();
        WinNetworks monitor;
        waitForWifiData();
        // Kept to show later that the list comes back complete.
        const QStringList full = render(monitor.networks());
        Recorder r;
        record(monitor, r);

        // Only the next read fails, with code 8. An unreadable table is reported as an empty list,
        // and not by keeping the old one.
        sim::failCall("GetIpForwardTable2", ERROR_NOT_ENOUGH_MEMORY, 1);
        QTest::ignoreMessage(QtWarningMsg, "Unable to read routing table - 8");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Unable to read routing table to find network connections -"));
        sim::raiseNetworkChange();
        QTRY_COMPARE(r.calls, 1);
        QVERIFY(r.last.empty());

        // The monitor is not expected to read again by itself; this notification triggers the read
        // that succeeds.
        sim::raiseNetworkChange();
        QTRY_COMPARE(r.calls, 2);
        QCOMPARE(render(r.last), full);
    }

    void failedRegistrationIsRetried()
    {
        WinIpChangeNotification::setRetryInterval(20, 40);
        // No gateway, so that the route added at the end changes the default.
        addIpv4Network(simEthernet(3), "192.168.1.10", 24, QString());
        settle();
        // Two failures use up the attempt in the constructor and the first retry. The delay grows
        // from 20 to 40 ms, and the third attempt succeeds.
        sim::failCall("NotifyRouteChange2", ERROR_NOT_ENOUGH_MEMORY, 2);
        QTest::ignoreMessage(QtWarningMsg, "Couldn't enable route change notification: 8 - retrying in 20 ms");
        QTest::ignoreMessage(QtWarningMsg, "Couldn't enable route change notification: 8 - retrying in 40 ms");
        WinNetworks monitor;
        // The other two registrations are in place, so one that fails does not hold them back.
        QCOMPARE(sim::ipHelperRegistrationCount(), 2);
        waitForWifiData();
        Recorder r;
        record(monitor, r);
        QTRY_COMPARE(sim::ipHelperRegistrationCount(), 3);

        // This change is raised only after the late registration is there, so the signal shows
        // that it works like one made at the start.
        sim::addRoute(simEthernet(3).luid, kAny4, 0, QHostAddress("192.168.1.1"), 0);
        QTRY_COMPARE(r.calls, 1);
        QVERIFY(r.last.at(0).ipv4Default);
    }

    void destructionEndsEveryRegistration()
    {
        wiredMachine();
        sim::addNetworkInterface(simWifi(2));
        connectedWifi(simWifi(2), "HomeNet", true);
        settle();
        {
            WinNetworks monitor;
            // One registration each for routes, addresses and interfaces.
            QCOMPARE(sim::ipHelperRegistrationCount(), 3);
            waitForWifiData();
            QCOMPARE(sim::wlanClientCount(), 1);
            // Notifications still in flight when the monitor goes.
            for (int i = 0; i < 50; ++i)
                sim::raiseNetworkChange();
        }
        // Checked right after the scope ends, without running the event loop: the destructor
        // itself has to end the registrations and close the WLAN client.
        QCOMPARE(sim::ipHelperRegistrationCount(), 0);
        QCOMPARE(sim::wlanClientCount(), 0);
        // Lets whatever is still in flight run out, so that a callback into the destroyed monitor
        // would show up in this test.
        settle();
    }

    void setNetworksComparesEveryField()
    {
        // IPv4 addresses are plain numbers with the first octet on top: 0x0A000001 is 10.0.0.1.
        NetworkConnection a(QStringLiteral("1"), NetworkConnection::Wired, true, false, 0x0A000001u, Ipv6Address{},
                            {{0x0A000005u, 24}}, {}, 1500, 0);
        QVERIFY(a == a);
        // Changes one field in a copy and reports whether the copy now differs, so each check
        // below stands for a single field.
        auto changed = [&](std::function<void(NetworkConnection&)> f) {
            NetworkConnection b = a;
            f(b);
            return b != a;
        };
        QVERIFY(changed([](NetworkConnection& b) { b.medium = NetworkConnection::WiFi; }));
        QVERIFY(changed([](NetworkConnection& b) { b.ssid = QStringLiteral("x"); }));
        // A difference in the last byte alone must count, so the comparison has to cover all 16
        // bytes.
        QVERIFY(changed([](NetworkConnection& b) { b.gateway6.bytes[15] = 1; }));
        QVERIFY(changed([](NetworkConnection& b) { b.addresses4[0].prefixLength = 16; }));
        QVERIFY(changed([](NetworkConnection& b) { b.addresses4.push_back({0x0A000006u, 24}); }));
        QVERIFY(changed([](NetworkConnection& b) { b.mtu6 = 1280; }));
    }

    void constructorSortsAndDropsLinkLocal()
    {
        Ipv6Address linkLocal, global, low;
        // The bytes not given are zero, so these three are fe80::, 2001:db8:: and 2001::.
        linkLocal.bytes = {0xfe, 0x80};
        global.bytes = {0x20, 0x01, 0x0d, 0xb8};
        low.bytes = {0x20, 0x01};
        const NetworkConnection c(QStringLiteral("1"), NetworkConnection::Wired, false, false, 0, Ipv6Address{},
                                  {{0x0A000009u, 24}, {0x0A000001u, 24}, {0x0A000001u, 8}},
                                  {{global, 64}, {linkLocal, 64}, {low, 48}}, 1500, 1500);
        QCOMPARE(c.addresses4.size(), size_t(3));
        QCOMPARE(c.addresses4[0].prefixLength, 8u);
        QCOMPARE(c.addresses4[2].address, 0x0A000009u);
        QCOMPARE(c.addresses6.size(), size_t(2));
        // 2001:: sorts before 2001:db8:: because its third byte is 0 and not 0x0d. The link-local
        // entry is gone, which leaves two.
        QCOMPARE(c.addresses6[0].address, low);
        QCOMPARE(c.medium, NetworkConnection::Wired);
        QVERIFY(!c.wifiConnected);
        QCOMPARE(NetworkConnection().medium, NetworkConnection::Unknown);
    }

    void addressHelpers_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("network");
        QTest::addColumn<quint32>("prefix");
        QTest::addColumn<bool>("matches");
        QTest::newRow("/0 network 0") << "10.1.2.3" << "0.0.0.0" << 0u << true;
        QTest::newRow("/0 other network") << "10.1.2.3" << "10.0.0.0" << 0u << false;
        QTest::newRow("/8 inside") << "10.1.2.3" << "10.0.0.0" << 8u << true;
        QTest::newRow("/24 outside") << "10.1.3.3" << "10.1.2.0" << 24u << false;
        QTest::newRow("/32 exact") << "10.1.2.3" << "10.1.2.3" << 32u << true;
        // A prefix above 32 acts like 32. Shifting by 32 - 40 would be undefined, so the range has
        // to be handled before the mask is made.
        QTest::newRow("/40 full mask") << "10.1.2.3" << "10.1.2.3" << 40u << true;
        // The last octet 3 loses its lowest bit and becomes 2, so both addresses share the /31.
        QTest::newRow("/31 neighbour") << "10.1.2.3" << "10.1.2.2" << 31u << true;
    }
    void addressHelpers()
    {
        QFETCH(QString, address);
        QFETCH(QString, network);
        QFETCH(quint32, prefix);
        QFETCH(bool, matches);
        QCOMPARE(matchesPrefix(QHostAddress(address).toIPv4Address(), QHostAddress(network).toIPv4Address(), prefix),
                 matches);
    }

    void linkLocal()
    {
        auto v6 = [](const char* text) {
            Ipv6Address a;
            const Q_IPV6ADDR raw = QHostAddress(QString::fromLatin1(text)).toIPv6Address();
            // Q_IPV6ADDR holds the bytes in network order, the same order that Ipv6Address
            // compares them in.
            std::copy(raw.c, raw.c + 16, a.bytes.begin());
            return a;
        };
        QVERIFY(isIpv6LinkLocal(v6("fe80::1")));
        // fe80::/10 fixes only the top ten bits, so it runs from fe80 to febf. Testing for fe80
        // alone would get this one wrong, and fec0 is the first value past the range.
        QVERIFY(isIpv6LinkLocal(v6("febf::1")));
        QVERIFY(!isIpv6LinkLocal(v6("fec0::1")));
        QVERIFY(!isIpv6LinkLocal(v6("2001:db8::1")));
        QVERIFY(v6("2001:db8::1") < v6("fe80::1"));
        // The first byte that differs is byte 13, 0 against 1, so it decides although the last
        // byte ff is larger than 0. Comparing from the other end would turn the order round.
        QVERIFY(v6("::ff") < v6("::1:0"));
    }

    void luidTexts()
    {
        QCOMPARE(luidText(NET_LUID::make(IF_TYPE_TUNNEL, 12).Value), QStringLiteral("tunnel-12"));
        QCOMPARE(luidText(NET_LUID::make(IF_TYPE_OTHER, 1).Value), QStringLiteral("other-1"));
        // PPP has no name of its own in the text, so its type number 23 is printed instead.
        QCOMPARE(luidText(NET_LUID::make(IF_TYPE_PPP, 2).Value), QStringLiteral("type 23-2"));
        // The low 24 bits of a LUID are reserved. Adding 5 sets some of them, so the value is not
        // split into type and index but printed whole: 6 * 2^48 + 2 * 2^24 + 5.
        QCOMPARE(luidText(NET_LUID::make(IF_TYPE_ETHERNET_CSMACD, 2).Value + 5), QStringLiteral("<invalid 1688849893818373>"));
    }
};

QTEST_GUILESS_MAIN(TestNetworkMonitor)
#include "tst_network_monitor.moc"
