// Whether the callout driver's service is installed, and starting it, against the simulated service manager.
#include "services/calloutdriverstart.h"
#include "services/servicemonitor.h"
#include "testenv.h"
#include "waituntil.h"
#include "winapi/scm.h"
#include "winapi/sim/control.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace winapi;

namespace {

// Mixed case on purpose: the tests below also install and delete this driver under other casings,
// and the monitor still has to match it.
const QString kDriver = QStringLiteral("RIDURADaduziz");
const QString kDriverImage = QStringLiteral("\\SystemRoot\\system32\\drivers\\riduradaduziz.sys");

void installDriver(const QString& name = kDriver)
{
    sim::createService(name, kDriverImage, SERVICE_KERNEL_DRIVER);
}

// Shapes the simulated Windows version from two numbers. Major 10 gives 10.0 without a service
// pack; any other major gets minor 1 and service pack 1, so setBuild(6, 7601) is Windows 7 SP1.
void setBuild(quint32 major, quint32 build)
{
    OsVersionInfo v;
    v.majorVersion = major;
    v.minorVersion = major == 10 ? 0 : 1;
    v.buildNumber = build;
    v.servicePackMajor = major == 10 ? 0 : 1;
    v.productVersion.clear();
    sim::setOsVersion(v);
}

// Counts log entries that begin with the prefix. The log also holds whatever ran earlier, so clear
// it before the action to be measured.
int countCalls(const QString& prefix)
{
    int n = 0;
    for (const QString& c : sim::callLog())
        n += c.startsWith(prefix) ? 1 : 0;
    return n;
}

} // namespace

class TestServiceMonitor : public QObject
{
    Q_OBJECT
    std::unique_ptr<zvtest::TestWorkDir> m_dir;

private slots:
    // The enum is registered so that signal spies can store it as an argument.
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
        qRegisterMetaType<AppState::NetExtensionState>();
    }
    // Tests change the clock rate, the Windows version and injected failures without restoring
    // them; they count on the reset here and in init().
    void cleanup()
    {
        sim::resetMachine();
        m_dir.reset();
    }

    void createdAndDeletedInAnyCase_data()
    {
        QTest::addColumn<quint32>("major");
        QTest::addColumn<quint32>("build");
        QTest::addColumn<QString>("installedAs");
        QTest::newRow("Windows 10 19045") << 10u << 19045u << "riduradaduziz";
        QTest::newRow("Windows 10 10586") << 10u << 10586u << "RIDURADADUZIZ";
        QTest::newRow("Windows 7") << 6u << 7601u << "RIDUraDaduziz";
    }
    void createdAndDeletedInAnyCase()
    {
        QFETCH(quint32, major);
        QFETCH(quint32, build);
        QFETCH(QString, installedAs);
        setBuild(major, build);
        ServiceMonitor monitor(kDriver);
        QVERIFY(!monitor.notificationsBroken());
        QCOMPARE(monitor.state(), AppState::NotInstalled);
        // Attached after the initial state is known, so it counts later changes only.
        QSignalSpy spy(&monitor, &ServiceMonitor::serviceStateChanged);

        sim::createService(QStringLiteral("SomethingElse"), QStringLiteral("C:\\x.exe"), SERVICE_WIN32_OWN_PROCESS);
        // That nothing is reported can only be shown by giving a notification time to arrive.
        QTest::qWait(60);
        QCOMPARE(spy.count(), 0);

        installDriver(installedAs);
        QVERIFY(spy.wait(2000));
        QCOMPARE(monitor.state(), AppState::Installed);
        // Deleted under a different casing than it was installed with in two of the rows, for
        // example "RIDUraDaduziz" and then "riduradaduziz".
        sim::deleteService(installedAs.toLower());
        QVERIFY(spy.wait(2000));
        QCOMPARE(monitor.state(), AppState::NotInstalled);
        // Leaves time for a repeated report, so that the count of 2 means exactly one signal for
        // the install and one for the deletion.
        QTest::qWait(60);
        QCOMPARE(spy.count(), 2);
    }

    // On build 10240 the monitor places no notification request at all. Its state stays stale
    // after an install until recheck() is called, which updates the state and emits the signal
    // before it returns.
    void earlyWindows10OnlyRechecks()
    {
        setBuild(10, 10240);
        ServiceMonitor monitor(kDriver);
        QVERIFY(monitor.notificationsBroken());
        QCOMPARE(sim::outstandingServiceNotifications(), 0);
        installDriver();
        QTest::qWait(60);
        QCOMPARE(monitor.state(), AppState::NotInstalled);
        QSignalSpy spy(&monitor, &ServiceMonitor::serviceStateChanged);
        monitor.recheck();
        QCOMPARE(monitor.state(), AppState::Installed);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(sim::outstandingServiceNotifications(), 0);
    }

    void recoversFromLaggingAndErrors_data()
    {
        QTest::addColumn<Status>("code");
        QTest::addColumn<int>("expected");
        QTest::newRow("lagging client") << ERROR_SERVICE_NOTIFY_CLIENT_LAGGING << int(AppState::Installed);
        QTest::newRow("manager gone") << ERROR_INVALID_HANDLE << int(AppState::Unknown);
    }
    void recoversFromLaggingAndErrors()
    {
        QFETCH(Status, code);
        QFETCH(int, expected);
        ServiceMonitor monitor(kDriver);
        QSignalSpy spy(&monitor, &ServiceMonitor::serviceStateChanged);
        // The re-arm after the next notification fails.
        sim::failCall(QStringLiteral("NotifyServiceStatusChangeW"), code, 1);
        installDriver();
        QVERIFY(zvtest::waitUntil([&] { return int(monitor.state()) == expected; }, 20000));
        if (expected == int(AppState::Installed)) {
            // Reinitialised: watching again.
            QCOMPARE(sim::outstandingServiceNotifications(), 1);
            sim::deleteService(kDriver);
            QVERIFY(zvtest::waitUntil([&] { return monitor.state() == AppState::NotInstalled; }, 20000));
        }
    }

    // Failing to open the manager says nothing about the driver, so the state must be Unknown and
    // not NotInstalled.
    void unusableManagerIsUnknown()
    {
        sim::failCall(QStringLiteral("OpenSCManagerW"), ERROR_ACCESS_DENIED, 1);
        ServiceMonitor monitor(kDriver);
        QCOMPARE(monitor.state(), AppState::Unknown);
    }

    // maxSleeps is the upper limit of 300 ms polls: a start taking 1000 ms is seen by the fourth
    // (1200 ms), one that stops after 100 ms by the first. Rows with 0 must be decided without
    // waiting.
    void driverStartResults_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("maxSleeps");
        QTest::newRow("starts") << "pending 1000" << int(CalloutDriverStart::Started) << 4;
        QTest::newRow("already running") << "running" << int(CalloutDriverStart::AlreadyRunning) << 0;
        QTest::newRow("stops during start") << "fails" << int(CalloutDriverStart::Failed) << 1;
        QTest::newRow("start refused") << "refused" << int(CalloutDriverStart::Failed) << 0;
        QTest::newRow("not installed") << "missing" << int(CalloutDriverStart::NotInstalled) << 0;
        QTest::newRow("marked for deletion") << "marked" << int(CalloutDriverStart::MarkedForDeletion) << 0;
        QTest::newRow("stays start-pending") << "forever" << int(CalloutDriverStart::TimedOut) << 34;
        QTest::newRow("manager cannot open") << "no manager" << int(CalloutDriverStart::Failed) << 0;
    }
    void driverStartResults()
    {
        QFETCH(QString, setup);
        QFETCH(int, result);
        QFETCH(int, maxSleeps);
        // The machine clock runs 50 times faster, so the 10 s budget takes about 0.2 s.
        sim::setClockRate(50);
        if (setup != QLatin1String("missing"))
            installDriver();
        if (setup == QLatin1String("pending 1000"))
            sim::setServiceStartBehaviour(kDriver, 1000);
        if (setup == QLatin1String("running") || setup == QLatin1String("marked"))
            sim::startService(kDriver);
        // The driver was started just above because deleting a running service only marks it; a
        // stopped one would be gone and give NotInstalled.
        if (setup == QLatin1String("marked"))
            sim::deleteService(kDriver);
        if (setup == QLatin1String("fails"))
            sim::setServiceStartBehaviour(kDriver, 100, false);
        if (setup == QLatin1String("refused"))
            sim::refuseServiceStart(kDriver, ERROR_SERVICE_DISABLED);
        if (setup == QLatin1String("forever"))
            sim::setServiceStartBehaviour(kDriver, -1);
        // Fails one call only, the one made by the start under test.
        if (setup == QLatin1String("no manager"))
            sim::failCall(QStringLiteral("OpenSCManagerW"), ERROR_ACCESS_DENIED, 1);
        // Drops the calls made by the setup, so the counts below belong to the start alone.
        sim::clearCallLog();
        QCOMPARE(startCalloutDriver(10000), result);
        QVERIFY(countCalls(QStringLiteral("Sleep(300)")) <= maxSleeps);
        // 33 sleeps cover 9900 ms, still inside the 10000 ms budget; the 34th reaches 10200 ms and
        // ends the wait.
        if (setup == QLatin1String("forever"))
            QCOMPARE(countCalls(QStringLiteral("Sleep(300)")), 34);
        if (result == CalloutDriverStart::Started)
            QCOMPARE(sim::serviceInfo(kDriver).state, SERVICE_RUNNING);
    }

    void deletedWhileWaiting()
    {
        sim::setClockRate(10);
        installDriver();
        sim::setServiceStartBehaviour(kDriver, -1);
        const auto start = CalloutDriverStart::run(10000);
        QVERIFY(zvtest::waitUntil([] { return sim::serviceInfo(kDriver).state == SERVICE_START_PENDING; }, 20000));
        sim::deleteService(kDriver);
        sim::stopService(kDriver);
        QVERIFY(zvtest::waitUntil([&] { return !start->isPending(); }, 20000));
        QCOMPARE(start->result(), int(CalloutDriverStart::MarkedForDeletion));
    }

    void startKeepsTheEventLoopRunning()
    {
        // The whole budget: 10 s of the machine clock, 1 s here.
        sim::setClockRate(10);
        installDriver();
        sim::setServiceStartBehaviour(kDriver, -1);
        int ticks = 0;
        QTimer timer;
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        const auto start = CalloutDriverStart::run(10000);
        QVERIFY(start->isPending());
        QVERIFY(zvtest::waitUntil([&] { return !start->isPending(); }, 20000));
        QCOMPARE(start->result(), int(CalloutDriverStart::TimedOut));
        QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
    }
};

QTEST_GUILESS_MAIN(TestServiceMonitor)
#include "tst_services_monitor.moc"
