/*
 * Checks how adapters are looked up by description and how their interface metric is lowered and
 * restored, with the IP Helper calls answered by a simulated machine. Each lookup test sets the
 * interface list first and then calls findTapAdapter() or getAllNetworkAdapters(), since these
 * read the list at that moment. Results are read back through WinNetworkAdapter, from the
 * simulated interface, or from the call log where the number of system calls matters. Failures are
 * injected by call name and show up either as an Error or as a logged warning.
 */
#include "core/error.h"
#include "simnetwork.h"
#include "testenv.h"
#include "network/winnetworkadapter.h"

#include "winapi/sim/control.h"

#include <QtTest>

using namespace winapi;

class TestNetworkAdapter : public QObject
{
    Q_OBJECT
private:
    zvtest::TestWorkDir m_dir;

    // The result is null for an adapter that is not a WinNetworkAdapter. It does not own the
    // object, so the shared pointer has to be kept while it is in use.
    static WinNetworkAdapter* win(const std::shared_ptr<NetworkAdapter>& a)
    {
        return dynamic_cast<WinNetworkAdapter*>(a.get());
    }

    static int getAdaptersCalls()
    {
        int n = 0;
        // The opening bracket in the prefix keeps a longer function name that starts the same way
        // from being counted. Calls made before the last clearCallLog() are not included.
        for (const QString& entry : sim::callLog())
            n += entry.startsWith(QLatin1String("GetAdaptersAddresses(")) ? 1 : 0;
        return n;
    }

private slots:
    void init() { sim::resetMachine(); }

    void tapFoundByDescription()
    {
        const auto eth = zvtest::simEthernet(3);
        const auto tap = zvtest::simTapAdapter(7);
        sim::setNetworkInterfaces({eth, tap});

        const std::shared_ptr<NetworkAdapter> found = findTapAdapter();
        QVERIFY(found);
        // QUuid writes the GUID with braces in lower case, while devNode() is expected in upper
        // case.
        QCOMPARE(found->devNode(), tap.guid.toString().toUpper());
        WinNetworkAdapter* w = win(found);
        QVERIFY(w);
        QCOMPARE(w->luid().Value, tap.luid.Value);
        QCOMPARE(w->ifIndex(), 7u);
        QCOMPARE(w->description(), QStringLiteral("TAP-Windows Adapter V9"));
        QCOMPARE(w->friendlyName(), QStringLiteral("Ethernet 2"));
    }

    void missingTapIs1600()
    {
        sim::setNetworkInterfaces({zvtest::simEthernet(3)});
        try {
            findTapAdapter();
            // Reached only if the lookup returns normally; QFAIL then ends the test before the
            // checks in the handler.
            QFAIL("no error");
        } catch (const Error& e) {
            QCOMPARE(e.code(), Error::NetworkAdapterNotFound);
            QCOMPARE(e.params, QStringList{"Unable to locate TAP adapter"});
        }
    }

    void patternMatching_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QList<quint32>>("indexes");
        // 9 before 4 shows that the system's list order is kept and not sorted by index.
        QTest::newRow("two taps in list order") << "TAP-Windows Adapter V9" << QList<quint32>{9, 4};
        QTest::newRow("case-sensitive") << "tap-windows adapter v9" << QList<quint32>{};
        QTest::newRow("substring") << "Adapter V9 #2" << QList<quint32>{4};
        QTest::newRow("no match") << "WireGuard Tunnel" << QList<quint32>{};
    }
    void patternMatching()
    {
        QFETCH(QString, pattern);
        QFETCH(QList<quint32>, indexes);
        auto first = zvtest::simTapAdapter(9);
        auto second = zvtest::simTapAdapter(4);
        // This description contains the first one in full, so the plain pattern matches both
        // adapters and only the longer pattern tells them apart.
        second.description = QStringLiteral("TAP-Windows Adapter V9 #2");
        auto blank = zvtest::simEthernet(5);
        // An adapter without a description must be passed over by all the patterns.
        blank.description.clear();
        sim::setNetworkInterfaces({first, zvtest::simEthernet(3), blank, second});

        QList<quint32> got;
        for (const auto& a : getAllNetworkAdapters(pattern))
            got.append(win(a)->ifIndex());
        QCOMPARE(got, indexes);
    }

    void bufferNegotiation()
    {
        // Enough adapters that the first 15000-byte buffer is too small.
        std::vector<sim::SimNetworkInterface> many;
        for (quint32 i = 1; i <= 60; ++i)
            many.push_back(zvtest::simEthernet(i));
        many.push_back(zvtest::simTapAdapter(100));
        sim::setNetworkInterfaces(many);
        // Cleared after the setup, so the count below covers the lookup alone.
        sim::clearCallLog();

        const auto found = findTapAdapter();
        QCOMPARE(win(found)->ifIndex(), 100u);
        // The first call reports that the buffer is too small, and the second succeeds with a
        // larger one.
        QCOMPARE(getAdaptersCalls(), 2);
    }

    void listFailures_data()
    {
        QTest::addColumn<quint32>("code");
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("calls");
        // A count of -1 keeps the call failing, so the lookup has to give up by itself after three
        // tries. In the other row a second call would succeed, and the single logged call proves
        // that other errors are not retried.
        QTest::newRow("still too small after three calls") << quint32(ERROR_BUFFER_OVERFLOW) << -1 << 3;
        QTest::newRow("other error at once") << quint32(ERROR_NOT_ENOUGH_MEMORY) << 1 << 1;
    }
    void listFailures()
    {
        QFETCH(quint32, code);
        QFETCH(int, times);
        QFETCH(int, calls);
        sim::setNetworkInterfaces({zvtest::simTapAdapter(7)});
        sim::failCall("GetAdaptersAddresses", code, times);
        sim::clearCallLog();
        try {
            getAllNetworkAdapters(kTapAdapterDescription);
            QFAIL("no error");
        } catch (const Error& e) {
            QCOMPARE(e.code(), Error::System);
            QCOMPARE(e.systemCode, int(code));
        }
        QCOMPARE(getAdaptersCalls(), calls);
    }

    void metricsLoweredAndRestored()
    {
        auto tap = zvtest::simTapAdapter(7);
        // The two families start differently, IPv6 with a fixed 25 and IPv4 automatic, so that
        // restoring has to treat them separately.
        tap.ipv6->useAutomaticMetric = false;
        tap.ipv6->metric = 25;
        sim::setNetworkInterfaces({tap});
        const auto adapter = findTapAdapter();
        WinNetworkAdapter* w = win(adapter);

        // 0 stands for an automatic metric, so a saved 0 later means "switch automatic back on"
        // and not "set the metric to 0".
        QCOMPARE(w->interfaceMetric(AF_INET), 0);
        QCOMPARE(w->interfaceMetric(AF_INET6), 25);
        adapter->setMetricToLowest();
        QCOMPARE(w->interfaceMetric(AF_INET), 3);
        QCOMPARE(w->interfaceMetric(AF_INET6), 3);
        QCOMPARE(sim::networkInterface(tap.luid)->ipv4->useAutomaticMetric, false);
        QCOMPARE(w->savedIpv4Metric(), 0);
        QCOMPARE(w->savedIpv6Metric(), 25);

        // Already lowest: nothing is saved over the first values.
        adapter->setMetricToLowest();
        QCOMPARE(w->savedIpv4Metric(), 0);
        QCOMPARE(w->savedIpv6Metric(), 25);

        adapter->restoreOriginalMetric();
        const auto restored = sim::networkInterface(tap.luid);
        QCOMPARE(restored->ipv4->useAutomaticMetric, true);
        QCOMPARE(restored->ipv6->useAutomaticMetric, false);
        QCOMPARE(restored->ipv6->metric, 25u);
        // -1 means that nothing is saved, which is also the state after a restore.
        QCOMPARE(w->savedIpv4Metric(), -1);
        QCOMPARE(w->savedIpv6Metric(), -1);
    }

    void adapterWithoutIpv6()
    {
        auto tap = zvtest::simTapAdapter(7);
        tap.ipv6.reset();
        sim::setNetworkInterfaces({tap});
        const auto adapter = findTapAdapter();
        // 1168 is ERROR_NOT_FOUND for the IPv6 entry. The failure is logged and IPv4 is lowered
        // all the same.
        QTest::ignoreMessage(QtWarningMsg, "Error retrieving interface with GetIpInterfaceEntry: code: 1168");
        adapter->setMetricToLowest();
        QCOMPARE(win(adapter)->interfaceMetric(AF_INET), 3);
        QCOMPARE(win(adapter)->savedIpv6Metric(), -1);
    }

    void failedMetricWriteChangesNothing()
    {
        sim::setNetworkInterfaces({zvtest::simTapAdapter(7)});
        const auto adapter = findTapAdapter();
        sim::failCall("SetIpInterfaceEntry", ERROR_ACCESS_DENIED, -1);
        // One message for each address family, because the second is still tried after the first
        // fails. Each ignoreMessage() covers a single message.
        QTest::ignoreMessage(QtWarningMsg, "Error setting interface metric with SetIpInterfaceEntry: code: 5");
        QTest::ignoreMessage(QtWarningMsg, "Error setting interface metric with SetIpInterfaceEntry: code: 5");
        adapter->setMetricToLowest();
        QCOMPARE(win(adapter)->interfaceMetric(AF_INET), 0);
    }

    void baseAdapterDoesNothing()
    {
        // The base class has no interface behind it, so the metric calls must be harmless even for
        // a name that matches no adapter.
        NetworkAdapter plain(QStringLiteral("{node}"));
        plain.setMetricToLowest();
        plain.restoreOriginalMetric();
        QCOMPARE(plain.devNode(), QStringLiteral("{node}"));
    }
};

QTEST_GUILESS_MAIN(TestNetworkAdapter)
#include "tst_network_adapter.moc"
