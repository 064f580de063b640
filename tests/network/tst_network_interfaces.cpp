/*
 * Counts the two signals of the process-wide interface monitor while the simulated machine
 * changes, starting with a registration that fails and is retried. The first test creates the
 * monitor and connects the counters, so the later ones depend on it having run; they settle, reset
 * the counters, make a change and settle again.
 */
#include "simnetwork.h"
#include "testenv.h"
#include "network/winipchangenotification.h"
#include "network/wininterfacemonitor.h"

#include "winapi/sim/control.h"

#include <QtTest>

using namespace winapi;

// The monitor is process-wide: the cases build on each other in order.
class TestNetworkInterfaces : public QObject
{
    Q_OBJECT
private:
    zvtest::TestWorkDir m_dir;
    int m_interfaces = 0;
    int m_configs = 0;

    // Notifications arrive outside the event loop, so wait for those first and then let the loop
    // deliver the queued signals.
    void settle()
    {
        QVERIFY(sim::waitForIpHelperNotifications());
        QTest::qWait(30);
    }

private slots:
    void initTestCase()
    {
        sim::resetMachine();
        sim::setNetworkInterfaces({zvtest::simTapAdapter(7)});
        WinIpChangeNotification::setRetryInterval(20, 20);
    }

    void failedRegistrationIsRetried()
    {
        // Set before the first instance() call, which is the one that creates the monitor and
        // registers.
        sim::failCall("NotifyIpInterfaceChange", ERROR_NOT_ENOUGH_MEMORY, 1);
        QTest::ignoreMessage(QtWarningMsg, "Couldn't enable interface change notifications: 8 - retrying in 20 ms");
        WinInterfaceMonitor* monitor = WinInterfaceMonitor::instance();
        QCOMPARE(WinInterfaceMonitor::instance(), monitor);
        connect(monitor, &WinInterfaceMonitor::interfacesChanged, this, [this] {
            QCOMPARE(QThread::currentThread(), qApp->thread());
            ++m_interfaces;
        });
        connect(monitor, &WinInterfaceMonitor::configChanged, this, [this] { ++m_configs; });
        // The retry needs the event loop, so at this point the counters are connected and nothing
        // is registered yet.
        QCOMPARE(sim::ipHelperRegistrationCount(), 0);
        // The initial notification of the late registration still arrives.
        QTRY_COMPARE(m_interfaces, 1);
        QCOMPARE(m_configs, 1);
        QCOMPARE(sim::ipHelperRegistrationCount(), 1);
    }

    void interfaceComesAndGoes()
    {
        settle();
        m_interfaces = m_configs = 0;
        const auto eth = zvtest::simEthernet(3);
        sim::addNetworkInterface(eth); // one row per family
        settle();
        QCOMPARE(m_interfaces, 2);
        QCOMPARE(m_configs, 2);
        sim::removeNetworkInterface(eth.luid);
        settle();
        // Two more for the removal, again one for each of IPv4 and IPv6.
        QCOMPARE(m_interfaces, 4);
    }

    void parameterChangeIsConfigOnly()
    {
        settle();
        m_interfaces = m_configs = 0;
        sim::setIpInterfaceConnected(zvtest::simTapAdapter(7).luid, AF_INET, true);
        settle();
        QCOMPARE(m_configs, 1);
        QCOMPARE(m_interfaces, 0);
    }
};

QTEST_GUILESS_MAIN(TestNetworkInterfaces)
#include "tst_network_interfaces.moc"
