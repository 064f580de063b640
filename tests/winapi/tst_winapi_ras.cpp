#include "testenv.h"
#include "waituntil.h"

#include "winapi/iphlp.h"
#include "winapi/ras.h"
#include "winapi/sim/control.h"

#include <QFile>
#include <QMutex>
#include <QThread>
#include <QtTest>

using namespace winapi;

namespace {

struct Report
{
    RASCONNSTATE step;
    Status error;
    bool onMainThread;
};

// The notifier has no context, as on Windows: reports go to one recorder.
QMutex g_mutex;
// Guarded by g_mutex, because the notifier appends from a dialling thread while the test thread
// reads.
QList<Report> g_reports;
// Set once in initTestCase, before the first dial, so the notifier can compare threads without a
// lock on this pointer.
QThread* g_mainThread = nullptr;

// A report with an unexpected message number is kept but gets the error 0xFFFFFFFF, so the later
// error comparisons fail in the test itself. Nothing is asserted here, since this runs outside the
// test's thread.
void recordingNotifier(std::uint32_t msg, RASCONNSTATE step, Status error)
{
    if (msg != WM_RASDIALEVENT)
        error = 0xFFFFFFFFu;
    QMutexLocker lock(&g_mutex);
    g_reports.append(Report{step, error, QThread::currentThread() == g_mainThread});
}

// Type 2 notifications: the callback id and handle of the dial each belongs to.
QList<QPair<quintptr, HRASCONN>> g_owners;

std::uint32_t ownerNotifier(quintptr id, std::uint32_t, HRASCONN conn, std::uint32_t msg, RASCONNSTATE step, Status error,
                            Status)
{
    QMutexLocker lock(&g_mutex);
    g_reports.append(Report{step, msg == WM_RASDIALEVENT ? error : 0xFFFFFFFFu, QThread::currentThread() == g_mainThread});
    g_owners.append({id, conn});
    return 1;
}

// Returns a copy taken under the lock, so callers can loop over it while further reports arrive.
// Two calls in a row may therefore differ in length.
QList<Report> reports()
{
    QMutexLocker lock(&g_mutex);
    return g_reports;
}

// dwSize must be RASENTRYW_SIZE or the entry is refused; phoneBookEntryAndKey changes it to 1000
// to show that.
RASENTRYW vpnEntry(const QString& server, std::uint32_t strategy)
{
    RASENTRYW e;
    e.dwSize = RASENTRYW_SIZE;
    e.dwType = RASET_Vpn;
    e.dwVpnStrategy = strategy;
    e.szLocalPhoneNumber = server;
    e.szDeviceType = QStringLiteral("vpn");
    e.szDeviceName = QStringLiteral("vpn");
    return e;
}

const QString kEntry = QStringLiteral("Test VPN");

// Goes through the credentials call, where the mask marks szPassword as the pre-shared key rather
// than a user's password. Fails when the entry does not exist yet.
Status storeKey(const QString& key)
{
    RASCREDENTIALSW c;
    c.dwSize = RASCREDENTIALSW_SIZE;
    c.dwMask = RASCM_PreSharedKey;
    c.szPassword = key;
    return RasSetCredentials(QString(), kEntry, c, false);
}

// ERROR_SUCCESS here means only that the dial has started. A wrong password, for instance, still
// returns success and shows up later as a report with error 691.
Status dial(HRASCONN* conn, const QString& user = QStringLiteral("user"), const QString& password = QStringLiteral("pw"))
{
    RASDIALPARAMSW p;
    p.dwSize = RASDIALPARAMSW_SIZE;
    p.szEntryName = kEntry;
    p.szUserName = user;
    p.szPassword = password;
    return RasDial(nullptr, QString(), p, 0, recordingNotifier, conn);
}

// Looks through the whole list and not just its end, so it stays true once a dial has finished. It
// relies on init having emptied the list, or an earlier test's result would satisfy the wait.
bool endedOrConnected()
{
    for (const Report& r : reports())
        if (r.error || r.step == RASCS_Connected || r.step == RASCS_Disconnected)
            return true;
    return false;
}

// All three fields must match, so neither another PPP interface nor one left under a different
// entry name counts.
bool pppInterfacePresent()
{
    std::vector<MIB_IF_ROW2> table;
    GetIfTable2(&table);
    for (const MIB_IF_ROW2& row : table)
        if (row.Type == IF_TYPE_PPP && row.InterfaceLuid == sim::rasPppInterfaceLuid() && row.Description == kEntry)
            return true;
    return false;
}

} // namespace

class TestWinapiRas : public QObject
{
    Q_OBJECT
    zvtest::TestWorkDir m_dir;

private slots:
    void initTestCase() { g_mainThread = QThread::currentThread(); }
    void init()
    {
        sim::resetMachine();
        QMutexLocker lock(&g_mutex);
        g_reports.clear();
        g_owners.clear();
    }

    void phoneBookEntryAndKey()
    {
        RASENTRYW bad = vpnEntry("127.0.0.1", VS_L2tpOnly);
        bad.dwSize = 1000;
        QCOMPARE(RasSetEntryProperties(QString(), kEntry, bad, 1000, nullptr, 0), ERROR_INVALID_SIZE);
        // The refused entry must not have been stored: the key finds no entry to belong to.
        QCOMPARE(storeKey("abcdefghijklmn"), ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);

        const RASENTRYW e = vpnEntry("127.0.0.1", VS_L2tpOnly);
        QCOMPARE(RasSetEntryProperties(QString(), kEntry, e, RASENTRYW_SIZE, nullptr, 0), ERROR_SUCCESS);
        QCOMPARE(storeKey("abcdefghijklmn"), ERROR_SUCCESS);
        const auto stored = sim::rasEntry(kEntry);
        QVERIFY(stored);
        QCOMPARE(stored->entry.dwVpnStrategy, VS_L2tpOnly);
        QCOMPARE(stored->entry.szLocalPhoneNumber, QStringLiteral("127.0.0.1"));
        QVERIFY(stored->hasPresharedKey);
        QVERIFY(sim::rasPresharedKeyIs(kEntry, "abcdefghijklmn"));
        // Differs from the stored key in the last letter only, so a comparison of length or of the
        // beginning would not be enough.
        QVERIFY(!sim::rasPresharedKeyIs(kEntry, "abcdefghijklmx"));
        // The machine folder keeps the phone book, but never the key in the clear.
        QFile book(m_dir.filePath("winsim/ras.json"));
        QVERIFY(book.open(QIODevice::ReadOnly));
        const QByteArray content = book.readAll();
        // Finding the entry name first proves that the file has content, which gives the missing
        // key below its meaning.
        QVERIFY(content.contains("Test VPN"));
        QVERIFY(!content.contains("abcdefghijklmn"));

        QCOMPARE(RasDeleteEntry(QString(), kEntry), ERROR_SUCCESS);
        QVERIFY(!sim::rasEntry(kEntry));
        QCOMPARE(RasDeleteEntry(QString(), kEntry), ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
    }

    // What the server makes of a dial: the steps in order, then Connected or the failure.
    void dialOutcomes_data()
    {
        QTest::addColumn<bool>("withServer");
        QTest::addColumn<int>("strategy");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("failAt");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<int>("error");
        const QList<int> all = {RASCS_OpenPort, RASCS_PortOpened, RASCS_ConnectDevice, RASCS_DeviceConnected,
                                RASCS_AllDevicesConnected, RASCS_Authenticate, RASCS_Authenticated, RASCS_Connected};
        QTest::newRow("L2TP accepted") << true << int(VS_L2tpOnly) << "serverkeyabcde" << "pw" << -1 << all << 0;
        QTest::newRow("PPTP accepted") << true << int(VS_PptpOnly) << "" << "pw" << -1 << all << 0;
        QTest::newRow("wrong password") << true << int(VS_PptpOnly) << "" << "bad" << -1 << all.mid(0, 6) << 691;
        QTest::newRow("wrong key") << true << int(VS_L2tpOnly) << "otherkeyabcdef" << "pw" << -1 << all.mid(0, 3) << 789;
        QTest::newRow("no key stored") << true << int(VS_L2tpOnly) << "" << "pw" << -1 << all.mid(0, 3) << 789;
        QTest::newRow("no server") << false << int(VS_L2tpOnly) << "serverkeyabcde" << "pw" << -1 << all.mid(0, 3) << 809;
        QTest::newRow("scripted 628") << true << int(VS_PptpOnly) << "" << "pw" << 4 << all.mid(0, 5) << 628;
    }
    void dialOutcomes()
    {
        QFETCH(bool, withServer);
        QFETCH(int, strategy);
        QFETCH(QString, key);
        QFETCH(QString, password);
        QFETCH(int, failAt);
        QFETCH(QList<int>, steps);
        QFETCH(int, error);
        sim::SimRasServer server;
        server.address = "127.0.0.1";
        server.userName = "user";
        server.password = "pw";
        server.presharedKey = "serverkeyabcde";
        server.failAtStep = failAt;
        server.failError = 628;
        if (withServer)
            sim::setRasServer(server);
        QCOMPARE(RasSetEntryProperties(QString(), kEntry, vpnEntry("127.0.0.1", strategy), RASENTRYW_SIZE, nullptr, 0),
                 ERROR_SUCCESS);
        if (!key.isEmpty())
            QCOMPARE(storeKey(key), ERROR_SUCCESS);
        HRASCONN conn = nullptr;
        QCOMPARE(dial(&conn, "user", password), ERROR_SUCCESS);
        QVERIFY(conn);
        QVERIFY(zvtest::waitUntil(endedOrConnected, 20000));
        const QList<Report> got = reports();
        QList<int> gotSteps;
        for (const Report& r : got) {
            gotSteps << int(r.step);
            QVERIFY(!r.onMainThread);
        }
        QCOMPARE(gotSteps, steps);
        QCOMPARE(int(got.last().error), error);
        for (int i = 0; i + 1 < got.size(); ++i)
            QCOMPARE(got.at(i).error, Status(0));

        RASCONNSTATUSW status;
        status.dwSize = RASCONNSTATUSW_SIZE;
        QCOMPARE(RasGetConnectStatus(conn, &status), ERROR_SUCCESS);
        QCOMPARE(int(status.dwError), error);
        QCOMPARE(status.szPhoneNumber, QStringLiteral("127.0.0.1"));
        QCOMPARE(pppInterfacePresent(), error == 0);
        QCOMPARE(RasHangUp(conn), ERROR_SUCCESS);
        QVERIFY(!pppInterfacePresent());
        QCOMPARE(RasGetConnectStatus(conn, &status), ERROR_INVALID_HANDLE);
        QCOMPARE(RasHangUp(conn), ERROR_INVALID_HANDLE);
    }

    void connectedLinkCountsAndEnumerates()
    {
        sim::SimRasServer server;
        server.address = "127.0.0.1";
        server.bytesSentPerSecond = 1000;
        server.bytesReceivedPerSecond = 2000;
        sim::setRasServer(server);
        RasSetEntryProperties(QString(), kEntry, vpnEntry("127.0.0.1", VS_PptpOnly), RASENTRYW_SIZE, nullptr, 0);
        HRASCONN conn = nullptr;
        RAS_STATS stats;
        stats.dwSize = RAS_STATS_SIZE;
        QCOMPARE(dial(&conn), ERROR_SUCCESS);
        QVERIFY(zvtest::waitUntil(endedOrConnected, 20000));
        QCOMPARE(reports().last().step, RASCS_Connected);

        std::vector<MIB_UNICASTIPADDRESS_ROW> addresses;
        GetUnicastIpAddressTable(AF_INET, &addresses);
        QVERIFY(std::any_of(addresses.begin(), addresses.end(), [](const MIB_UNICASTIPADDRESS_ROW& a) {
            return a.InterfaceLuid == sim::rasPppInterfaceLuid() && a.Address == QHostAddress("10.213.0.2");
        }));

        QCOMPARE(RasGetConnectionStatistics(conn, &stats), ERROR_SUCCESS);
        const quint32 sent = stats.dwBytesXmited;
        QThread::msleep(300);
        QCOMPARE(RasGetConnectionStatistics(conn, &stats), ERROR_SUCCESS);
        QVERIFY(stats.dwBytesXmited >= sent + 250);
        QVERIFY(stats.dwBytesRcved >= 2 * (sent + 250) - 20);

        std::vector<RASCONNW> list(1);
        list[0].dwSize = 12;
        std::uint32_t size = RASCONNW_SIZE;
        std::uint32_t count = 0;
        QCOMPARE(RasEnumConnections(&list, &size, &count), ERROR_INVALID_SIZE);
        list[0].dwSize = RASCONNW_SIZE;
        QCOMPARE(RasEnumConnections(&list, &size, &count), ERROR_SUCCESS);
        QCOMPARE(count, 1u);
        QCOMPARE(list[0].hrasconn, conn);
        QCOMPARE(list[0].szEntryName, kEntry);

        // A second dial does not fit a buffer of one.
        HRASCONN second = nullptr;
        QCOMPARE(dial(&second), ERROR_SUCCESS);
        QCOMPARE(RasEnumConnections(&list, &size, &count), ERROR_BUFFER_TOO_SMALL);
        QCOMPARE(size, 2 * RASCONNW_SIZE);
        QCOMPARE(RasHangUp(second), ERROR_SUCCESS);

        const int before = reports().size();
        QCOMPARE(RasHangUp(conn), ERROR_SUCCESS);
        QCOMPARE(RasGetConnectionStatistics(conn, &stats), ERROR_INVALID_HANDLE);
        QVERIFY(!pppInterfacePresent());
        // A hung-up connected link reports nothing more (the second dial's own end was reported before).
        QTest::qWait(100);
        QCOMPARE(reports().size(), before);
        size = RASCONNW_SIZE;
        QCOMPARE(RasEnumConnections(&list, &size, &count), ERROR_SUCCESS);
        QCOMPARE(count, 0u);
    }

    // Hanging up a dial under way: its last report, the user's disconnection, comes before RasHangUp returns.
    void hangUpWhileDialling()
    {
        sim::SimRasServer server;
        server.address = "127.0.0.1";
        server.stepDelayMs = 100;
        sim::setRasServer(server);
        RasSetEntryProperties(QString(), kEntry, vpnEntry("127.0.0.1", VS_PptpOnly), RASENTRYW_SIZE, nullptr, 0);
        HRASCONN conn = nullptr;
        QCOMPARE(dial(&conn), ERROR_SUCCESS);
        QVERIFY(zvtest::waitUntil([] { return !reports().isEmpty(); }, 20000));
        QCOMPARE(RasHangUp(conn), ERROR_SUCCESS);
        const QList<Report> got = reports();
        QCOMPARE(got.last().step, RASCS_Disconnected);
        QCOMPARE(got.last().error, ERROR_USER_DISCONNECTION);
        QTest::qWait(300);
        QCOMPARE(reports().size(), got.size());
        QVERIFY(!pppInterfacePresent());
    }

    // A dial hung up while dialling may report its end after RasHangUp returned; a type 2 notification
    // names its own dial all the same.
    void lateEndReportNamesItsDial()
    {
        sim::SimRasServer server;
        server.address = "127.0.0.1";
        server.stepDelayMs = 100;
        server.lateEndReportMs = 200;
        sim::setRasServer(server);
        RasSetEntryProperties(QString(), kEntry, vpnEntry("127.0.0.1", VS_PptpOnly), RASENTRYW_SIZE, nullptr, 0);
        RASDIALPARAMSW p;
        p.dwSize = RASDIALPARAMSW_SIZE;
        p.szEntryName = kEntry;
        p.dwCallbackId = 41;
        HRASCONN first = nullptr;
        QCOMPARE(RasDial(nullptr, QString(), p, 2, ownerNotifier, &first), ERROR_SUCCESS);
        QVERIFY(zvtest::waitUntil([] { return !reports().isEmpty(); }, 20000));
        QCOMPARE(RasHangUp(first), ERROR_SUCCESS);
        const int atHangUp = reports().size();
        p.dwCallbackId = 42;
        HRASCONN second = nullptr;
        QCOMPARE(RasDial(nullptr, QString(), p, 2, ownerNotifier, &second), ERROR_SUCCESS);
        QVERIFY(zvtest::waitUntil([&] {
            for (const Report& r : reports().mid(atHangUp))
                if (r.step == RASCS_Disconnected)
                    return true;
            return false;
        }, 20000));
        QMutexLocker lock(&g_mutex);
        for (int i = 0; i < g_reports.size(); ++i) {
            const bool firstDial = i < atHangUp || g_reports.at(i).step == RASCS_Disconnected;
            QCOMPARE(g_owners.at(i).first, quintptr(firstDial ? 41 : 42));
            QCOMPARE(g_owners.at(i).second, firstDial ? first : second);
        }
        lock.unlock();
        RasHangUp(second);
    }

    void droppedLink()
    {
        sim::SimRasServer server;
        server.address = "127.0.0.1";
        server.dropAfterMs = 200;
        server.dropError = 628;
        sim::setRasServer(server);
        RasSetEntryProperties(QString(), kEntry, vpnEntry("127.0.0.1", VS_PptpOnly), RASENTRYW_SIZE, nullptr, 0);
        HRASCONN conn = nullptr;
        QCOMPARE(dial(&conn), ERROR_SUCCESS);
        QVERIFY(zvtest::waitUntil([] { return !reports().isEmpty() && reports().last().step == RASCS_Connected; }, 20000));
        QVERIFY(pppInterfacePresent());
        QVERIFY(zvtest::waitUntil([] { return reports().last().step == RASCS_Disconnected; }, 20000));
        QCOMPARE(reports().last().error, Status(628));
        QVERIFY(!pppInterfacePresent());
        RAS_STATS stats;
        stats.dwSize = RAS_STATS_SIZE;
        QCOMPARE(RasGetConnectionStatistics(conn, &stats), ERROR_NO_CONNECTION);
        QCOMPARE(RasHangUp(conn), ERROR_SUCCESS);
    }

    void dialNeedsEntryAndSizes()
    {
        // Starts as a non-null value, so the null check proves that the failed dial cleared it.
        HRASCONN conn = reinterpret_cast<HRASCONN>(1);
        QCOMPARE(dial(&conn), ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
        QVERIFY(!conn);
        RasSetEntryProperties(QString(), kEntry, vpnEntry("127.0.0.1", VS_PptpOnly), RASENTRYW_SIZE, nullptr, 0);
        RASDIALPARAMSW p;
        p.dwSize = 1052;
        p.szEntryName = kEntry;
        QCOMPARE(RasDial(nullptr, QString(), p, 0, recordingNotifier, &conn), ERROR_INVALID_SIZE);
        // The call log, which tests read, never holds the credentials.
        QCOMPARE(dial(&conn, "user-secret", "password-secret"), ERROR_SUCCESS);
        // Both the user name and the password contain this word, so one search covers the two.
        QVERIFY(!sim::callLog().join('\n').contains("secret"));
        QCOMPARE(RasHangUp(conn), ERROR_SUCCESS);
    }

    void errorStrings_data()
    {
        // Only the start of each message is compared, enough to tell the codes apart.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("start");
        QTest::newRow("619") << 619 << "A connection to the remote computer could not be established, so the port";
        QTest::newRow("628") << 628 << "The connection was terminated by the remote computer before";
        QTest::newRow("691") << 691 << "The remote connection was denied because the user name and password";
        QTest::newRow("789") << 789 << "The L2TP connection attempt failed because the security layer";
        QTest::newRow("809") << 809 << "The network connection between your computer and the VPN server";
    }
    void errorStrings()
    {
        QFETCH(int, code);
        QFETCH(QString, start);
        QString text;
        QCOMPARE(RasGetErrorString(Status(code), &text, 1024), ERROR_SUCCESS);
        QVERIFY2(text.startsWith(start), qPrintable(text));
        // Ten characters cannot hold this message, and a code outside the known ones is refused as
        // a parameter instead.
        QCOMPARE(RasGetErrorString(Status(code), &text, 10), ERROR_INSUFFICIENT_BUFFER);
        QCOMPARE(RasGetErrorString(12345, &text, 256), ERROR_INVALID_PARAMETER);
    }
};

QTEST_GUILESS_MAIN(TestWinapiRas)
#include "tst_winapi_ras.moc"
