/*
 * Exercises the simulated IP Helper: change notifications, interface entries, identifier
 * conversion, the adapter list and the TCP tables. Each test starts from a reset machine and adds
 * the adapters it needs. Notifications reach a Probe through the context pointer, and the tests
 * read its fields to learn when and how often the callback ran. The TCP test instead uses real
 * local sockets and a real child process.
 */
#include "simnetwork.h"
#include "testenv.h"

#include "winapi/iphlp_tcptable.h"
#include "winapi/sim/control.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <QtTest>

#include <atomic>

using namespace winapi;

// The parts of the simulated IP Helper the monitors rely on beyond plain table reads.
class TestWinapiIphlp : public QObject
{
    Q_OBJECT
private:
    zvtest::TestWorkDir m_dir;

    // Shared between the test and the callback, hence the atomics, which can be read while a
    // callback is still running. It lives on the test's stack, so the registration has to be
    // cancelled before the test leaves its scope.
    struct Probe
    {
        std::atomic<int> calls{0};
        std::atomic<bool> inside{false};
        std::atomic<bool> finished{false};
        std::atomic<int> nullRows{0};
        std::atomic<int> sleepMs{0};
    };

    static void routeCallback(void* context, const MIB_IPFORWARD_ROW2* row, MIB_NOTIFICATION_TYPE)
    {
        auto* p = static_cast<Probe*>(context);
        // The order matters: inside is set before the sleep and finished last, so a callback
        // caught in the middle shows inside true and finished false.
        p->inside = true;
        // A null row marks the initial notification, which reports no particular route.
        if (!row)
            ++p->nullRows;
        QThread::msleep(static_cast<unsigned long>(p->sleepMs.load()));
        ++p->calls;
        p->finished = true;
    }

private slots:
    void init() { sim::resetMachine(); }

    void cancelWaitsForRunningCallback()
    {
        sim::addNetworkInterface(zvtest::simEthernet(3));
        Probe probe;
        // Keeps the callback busy for 200 ms, long enough for the cancel to be called while it is
        // still inside.
        probe.sleepMs = 200;
        HANDLE handle = nullptr;
        QCOMPARE(NotifyRouteChange2(AF_UNSPEC, &TestWinapiIphlp::routeCallback, &probe, false, &handle), NO_ERROR);
        sim::raiseNetworkChange();
        // Without this wait the cancel could come before the callback began, and the test would
        // not show that cancelling waits.
        QTRY_VERIFY(probe.inside);
        QCOMPARE(CancelMibChangeNotify2(handle), NO_ERROR);
        // Checked at once and without retrying, because the cancel itself must not return before
        // the running callback has ended.
        QVERIFY(probe.finished);
        // Nothing more after the cancel returned.
        sim::raiseNetworkChange();
        QVERIFY(sim::waitForIpHelperNotifications());
        // One call from the first change and none from the second. The handle is spent after the
        // first cancel, so cancelling again is an error.
        QCOMPARE(probe.calls.load(), 1);
        QCOMPARE(CancelMibChangeNotify2(handle), ERROR_INVALID_HANDLE);
    }

    void initialNotificationAndFamilies()
    {
        const auto eth = zvtest::simEthernet(3);
        sim::addNetworkInterface(eth);
        Probe v4;
        HANDLE handle = nullptr;
        QCOMPARE(NotifyRouteChange2(AF_INET, &TestWinapiIphlp::routeCallback, &v4, true, &handle), NO_ERROR);
        // The registration is for AF_INET, so this IPv6 route must not be reported. The expected
        // two calls are the initial one with a null row and the one for the IPv4 route below.
        sim::addRoute(eth.luid, QHostAddress(QHostAddress::AnyIPv6), 0, QHostAddress("fe80::1"), 0);
        sim::addRoute(eth.luid, QHostAddress(QHostAddress::AnyIPv4), 0, QHostAddress("10.0.0.1"), 0);
        QVERIFY(sim::waitForIpHelperNotifications());
        QCOMPARE(v4.nullRows.load(), 1);
        QCOMPARE(v4.calls.load(), 2);
        QCOMPARE(CancelMibChangeNotify2(handle), NO_ERROR);
    }

    void interfaceEntries()
    {
        // The 35 given here is the metric expected back from the interface entry.
        auto eth = zvtest::simEthernet(3, 35);
        sim::addNetworkInterface(eth);
        MIB_IPINTERFACE_ROW row;
        InitializeIpInterfaceEntry(&row);
        row.Family = AF_INET;
        row.InterfaceLuid = eth.luid;
        QCOMPARE(GetIpInterfaceEntry(&row), NO_ERROR);
        QVERIFY(row.UseAutomaticMetric);
        QCOMPARE(row.Metric, 35u);
        // As on Windows, an IPv4 row is refused unless its site prefix length is cleared.
        row.UseAutomaticMetric = false;
        row.Metric = 5;
        QCOMPARE(SetIpInterfaceEntry(row), ERROR_INVALID_PARAMETER);
        // This is the only field changed between the refused call and the accepted one, so it
        // alone decides the outcome.
        row.SitePrefixLength = 0;
        QCOMPARE(SetIpInterfaceEntry(row), NO_ERROR);
        QCOMPARE(GetIpInterfaceEntry(&row), NO_ERROR);
        QCOMPARE(row.Metric, 5u);

        // No adapter with this LUID was added, so the lookup has to fail rather than leave the
        // earlier answer standing as a success.
        row.InterfaceLuid = NET_LUID::make(IF_TYPE_ETHERNET_CSMACD, 99);
        QCOMPARE(GetIpInterfaceEntry(&row), ERROR_NOT_FOUND);
    }

    void guidLuidConversion()
    {
        const auto eth = zvtest::simEthernet(3);
        sim::addNetworkInterface(eth);
        NET_LUID luid;
        QCOMPARE(ConvertInterfaceGuidToLuid(eth.guid, &luid), NO_ERROR);
        QCOMPARE(luid.Value, eth.luid.Value);
        QUuid guid;
        QCOMPARE(ConvertInterfaceLuidToGuid(luid, &guid), NO_ERROR);
        QCOMPARE(guid, eth.guid);
        // A freshly created GUID matches no adapter. The conversion reports this as an invalid
        // parameter, unlike GetIpInterfaceEntry, which answers ERROR_NOT_FOUND for an unknown
        // LUID.
        QCOMPARE(ConvertInterfaceGuidToLuid(QUuid::createUuid(), &luid), ERROR_INVALID_PARAMETER);
    }

    void adapterListSizeNegotiation()
    {
        sim::setNetworkInterfaces({zvtest::simEthernet(3), zvtest::simTapAdapter(7)});
        std::vector<IP_ADAPTER_ADDRESSES> list;
        // Deliberately too small for two adapters. The first call fills no list but raises size to
        // what is needed, and the second call passes that size back and succeeds.
        std::uint32_t size = 16;
        QCOMPARE(GetAdaptersAddresses(AF_UNSPEC, 0, nullptr, &list, &size), ERROR_BUFFER_OVERFLOW);
        QVERIFY(size > 16);
        QVERIFY(list.empty());
        QCOMPARE(GetAdaptersAddresses(AF_UNSPEC, 0, nullptr, &list, &size), NO_ERROR);
        QCOMPARE(list.size(), size_t(2));
        // The list keeps the order in which the adapters were set, so index 1 is the TAP adapter.
        QCOMPARE(list[1].Description, QStringLiteral("TAP-Windows Adapter V9"));

        // With no adapters the call returns an error code, not success with an empty list, so
        // callers must handle ERROR_NO_DATA.
        sim::clearNetwork();
        QCOMPARE(GetAdaptersAddresses(AF_UNSPEC, 0, nullptr, &list, &size), ERROR_NO_DATA);
    }

    // One process's rows are its own connections with their owner, the same as in the whole table;
    // another process's rows never hold them.
    void processTcpTable()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(client.waitForConnected(5000));
        const auto self = static_cast<std::uint32_t>(QCoreApplication::applicationPid());
        // Both ends of the connection belong to this process, so the ports pick out the client's
        // end. With a client on 40000 and a server on 5000, its row is 40000 to 5000, while the
        // accepted end is 5000 to 40000 and does not match.
        auto isClient = [&](const MIB_TCPROW_OWNER_PID& row) {
            return row.LocalPort == client.localPort() && row.RemotePort == server.serverPort()
                   && row.LocalAddr == QHostAddress(QHostAddress::LocalHost);
        };

        std::vector<MIB_TCPROW_OWNER_PID> all, own;
        QCOMPARE(GetExtendedTcpTable(&all, false, AF_INET, TCP_TABLE_OWNER_PID_ALL), ERROR_SUCCESS);
        QCOMPARE(GetProcessTcpTable(self, &own), ERROR_SUCCESS);
        const auto inAll = std::find_if(all.begin(), all.end(), isClient);
        const auto inOwn = std::find_if(own.begin(), own.end(), isClient);
        QVERIFY(inAll != all.end() && inOwn != own.end());
        QCOMPARE(inOwn->dwOwningPid, self);
        QCOMPARE(inAll->dwOwningPid, self);
        QCOMPARE(inOwn->dwState, MIB_TCP_STATE_ESTAB);
        QVERIFY(std::all_of(own.begin(), own.end(), [&](const MIB_TCPROW_OWNER_PID& r) { return r.dwOwningPid == self; }));

        // A live process that has no part in the connection: its table is read successfully but
        // must not contain the client's row.
        QProcess other;
        other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(other.waitForStarted(5000));
        const auto otherPid = static_cast<std::uint32_t>(other.processId());
        std::vector<MIB_TCPROW_OWNER_PID> others;
        QCOMPARE(GetProcessTcpTable(otherPid, &others), ERROR_SUCCESS);
        QVERIFY(std::none_of(others.begin(), others.end(), isClient));
        other.kill();
        // The process has to be gone before the next query, since that one expects its id to be
        // unknown. A finished process gives ERROR_NOT_FOUND, while id 0 is refused as a parameter.
        QVERIFY(other.waitForFinished(5000));

        QCOMPARE(GetProcessTcpTable(otherPid, &others), ERROR_NOT_FOUND);
        QCOMPARE(GetProcessTcpTable(0, &others), ERROR_INVALID_PARAMETER);
    }
};

QTEST_GUILESS_MAIN(TestWinapiIphlp)
#include "tst_winapi_iphlp.moc"
