// The speed test's states on scripted echoes of the simulation, and what it keeps in the settings file.
#include "catalogue/speedtest.h"
#include "catalogue/vpnserver.h"
#include "core/appsettings.h"
#include "testenv.h"

#include "winapi/sim/control.h"

#include <QHostAddress>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using winapi::sim::ScriptedEcho;

// Watches the three states of a Speedtest: Stopped, Running and Paused. A run goes back to Stopped
// by itself when its queue is empty, so tests that step in during a run delay their echoes by 200
// or 300 ms.
class TestCatalogueSpeedtest : public QObject
{
    Q_OBJECT
private slots:
    // The directory has to exist before a test creates its Speedtest, because the constructor
    // already reads the saved state.
    void init() { m_dir.reset(new zvtest::TestWorkDir); }
    void cleanup()
    {
        winapi::sim::clearEchoScripts();
        qDeleteAll(m_servers);
        m_servers.clear();
        m_dir.reset();
    }

    void startFromStoppedPingsEachServerOnce();
    void startWithoutServersEndsStopped();
    void startWhileRunningStartsAfresh();
    void pauseKeepsQueueAndContinueResumes();
    void continueOnlyWhenPaused();
    void stopOnlyWhileTesting();
    void addToQueue();
    void savedState_data();
    void savedState();
    void saveWritesStateAndQueue();

private:
    // Servers on loopback whose echoes answer after the given delay.
    QHash<int, VPNServer*> servers(int count, int delayMs = 0)
    {
        // Ids and addresses run in step: id 3 is 127.0.0.3. Each address gets its script before
        // the map is handed out, so no echo can go out unscripted.
        QHash<int, VPNServer*> map;
        for (int i = 1; i <= count; ++i) {
            const QString address = QString("127.0.0.%1").arg(i);
            ScriptedEcho echo;
            echo.roundTripTime = 5;
            echo.delayMs = delayMs;
            winapi::sim::scriptEcho(address, echo);
            auto* s = new VPNServer;
            s->setId(i);
            s->setPublicIps({QHostAddress(address)});
            m_servers.append(s);
            map.insert(i, s);
        }
        return map;
    }
    // Sorted, because the order of the answers is not fixed. Repeated ids are kept, so a server
    // that was pinged twice appears twice.
    static QList<int> ids(const QSignalSpy& spy)
    {
        QList<int> out;
        for (const QList<QVariant>& args : spy)
            out.append(args.first().toInt());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Stores what an earlier run would have left: the state, and one key per queued id with the id
    // as its value too. It has to be called before the Speedtest is created, and the local
    // QSettings writes its changes when it goes out of scope.
    static void writeSaved(const QVariant& state, const QList<int>& queue)
    {
        QSettings settings(AppSettings::defaultFileName(), QSettings::IniFormat);
        settings.setValue("speedtest/state", state);
        for (int id : queue)
            settings.setValue(QString("speedtest/id/%1").arg(id), id);
    }

    QScopedPointer<zvtest::TestWorkDir> m_dir;
    QList<VPNServer*> m_servers;
};

void TestCatalogueSpeedtest::startFromStoppedPingsEachServerOnce()
{
    Speedtest t;
    t.setServers(servers(3));
    QSignalSpy ended(&t, &Speedtest::testIterationEnded);
    QSignalSpy state(&t, &Speedtest::stateChanged);
    t.start();
    // Checked before the event loop runs again, so even an echo without delay has not ended the
    // run yet.
    QCOMPARE(t.state(), Speedtest::Running);
    QTRY_COMPARE(t.state(), Speedtest::Stopped);
    QCOMPARE(ids(ended), (QList<int>{1, 2, 3}));
    // One change to Running and one back to Stopped; the servers in between cause none.
    QCOMPARE(state.count(), 2);
    for (VPNServer* s : qAsConst(m_servers))
        QCOMPARE(s->pingData()->sampleList().size(), 1);
}

void TestCatalogueSpeedtest::startWithoutServersEndsStopped()
{
    Speedtest t;
    t.start();
    QCOMPARE(t.state(), Speedtest::Stopped);
    QVERIFY(!t.running());
}

void TestCatalogueSpeedtest::startWhileRunningStartsAfresh()
{
    Speedtest t;
    t.setServers(servers(2, 300));
    QSignalSpy queued(&t, &Speedtest::addedToQueue);
    t.start();
    t.start();
    QCOMPARE(t.state(), Speedtest::Running);
    QCOMPARE(queued.count(), 2);  // one fresh queue per start, not the base pinger's second one
    int queuedNow = 0;
    for (int id = 1; id <= 2; ++id)
        queuedNow += t.isInQueue(id) ? 1 : 0;
    QCOMPARE(queuedNow, 1);  // the other is being pinged
    QTRY_COMPARE_WITH_TIMEOUT(t.state(), Speedtest::Stopped, 20000);
}

void TestCatalogueSpeedtest::pauseKeepsQueueAndContinueResumes()
{
    Speedtest t;
    t.setServers(servers(3, 200));
    t.start();
    QSignalSpy ended(&t, &Speedtest::testIterationEnded);
    t.pause();
    QCOMPARE(t.state(), Speedtest::Paused);
    QVERIFY(!t.running());
    QTest::qWait(400);  // the echo in flight answers and is ignored
    QCOMPARE(ended.count(), 0);
    int queuedNow = 0;
    for (int id = 1; id <= 3; ++id)
        queuedNow += t.isInQueue(id) ? 1 : 0;
    QCOMPARE(queuedNow, 3);  // the server whose answer was dropped is queued again

    QSignalSpy queued(&t, &Speedtest::addedToQueue);
    t.continueTesting();
    QCOMPARE(t.state(), Speedtest::Running);
    QCOMPARE(queued.count(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(t.state(), Speedtest::Stopped, 20000);
    QCOMPARE(ids(ended), (QList<int>{1, 2, 3}));
}

void TestCatalogueSpeedtest::continueOnlyWhenPaused()
{
    Speedtest t;
    t.setServers(servers(2, 200));
    QSignalSpy state(&t, &Speedtest::stateChanged);
    t.continueTesting();
    QCOMPARE(t.state(), Speedtest::Stopped);
    t.start();
    t.continueTesting();
    QCOMPARE(t.state(), Speedtest::Running);
    // The single change comes from start(). Both calls of continueTesting() were ignored, once
    // when stopped and once when running.
    QCOMPARE(state.count(), 1);
    t.stop();
}

void TestCatalogueSpeedtest::stopOnlyWhileTesting()
{
    Speedtest t;
    t.setServers(servers(2, 200));
    t.start();
    t.pause();
    // A paused test can be stopped too, and that empties the queue, so nothing is left to
    // continue.
    t.stop();
    QCOMPARE(t.state(), Speedtest::Stopped);
    QVERIFY(!t.isInQueue(1) && !t.isInQueue(2));
    QSignalSpy state(&t, &Speedtest::stateChanged);
    t.stop();
    QCOMPARE(state.count(), 0);
}

void TestCatalogueSpeedtest::addToQueue()
{
    Speedtest t;
    t.setServers(servers(2, 200));
    QSignalSpy queued(&t, &Speedtest::addedToQueue);
    t.addToQueue(2);
    QCOMPARE(t.state(), Speedtest::Running);
    QCOMPARE(queued.first().first().toInt(), 2);
    const int before = queued.count();
    t.addToQueue(1);  // queued by the run over all servers already
    QCOMPARE(queued.count(), before);
    QSignalSpy ended(&t, &Speedtest::testIterationEnded);
    QTRY_COMPARE_WITH_TIMEOUT(t.state(), Speedtest::Stopped, 20000);
    // The refreshed server first, then every server.
    QCOMPARE(ended.first().first().toInt(), 2);
    QCOMPARE(ids(ended), (QList<int>{1, 2, 2}));
}

void TestCatalogueSpeedtest::savedState_data()
{
    QTest::addColumn<QVariant>("saved");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("queueBack");
    QTest::newRow("no file") << QVariant() << int(Speedtest::Stopped) << false;
    QTest::newRow("paused") << QVariant(1) << int(Speedtest::Paused) << true;
    QTest::newRow("stopped") << QVariant(2) << int(Speedtest::Stopped) << false;
    // A run that was cut off comes back paused, so a new program start does not begin pinging
    // unasked.
    QTest::newRow("running") << QVariant(0) << int(Speedtest::Paused) << true;
    QTest::newRow("out of range") << QVariant(7) << int(Speedtest::Stopped) << false;
    // Converting "x" to a number gives 0, which is the value of a running test. The conversion
    // result has to be checked, or this row would come back paused.
    QTest::newRow("not a number") << QVariant("x") << int(Speedtest::Stopped) << false;
}

void TestCatalogueSpeedtest::savedState()
{
    QFETCH(QVariant, saved);
    QFETCH(int, state);
    QFETCH(bool, queueBack);
    if (saved.isValid())
        writeSaved(saved, {3, 12});
    Speedtest t;
    QCOMPARE(int(t.state()), state);
    // The queue is filled before any servers are set, so it holds plain ids that may turn out not
    // to be listed.
    QCOMPARE(t.isInQueue(3), queueBack);
    QCOMPARE(t.isInQueue(12), queueBack);
    if (!queueBack)
        return;
    // A paused test comes back with its queue and continues over the servers still listed.
    t.setServers(servers(3));
    QSignalSpy ended(&t, &Speedtest::testIterationEnded);
    t.continueTesting();
    QTRY_COMPARE(t.state(), Speedtest::Stopped);
    // Only servers 1 to 3 are listed, so id 12 is passed over without a signal and the run still
    // comes to its end.
    QCOMPARE(ids(ended), (QList<int>{3}));
}

void TestCatalogueSpeedtest::saveWritesStateAndQueue()
{
    {
        writeSaved(1, {99});  // an older save is replaced, not merged
        Speedtest t;
        t.setServers(servers(3, 200));
        // The saved state brought the test up paused with 99 in its queue. Stopping it first makes
        // start() begin with the three listed servers only.
        t.stop();
        t.start();
        t.saveState();  // on quit: a running test is paused
        QCOMPARE(t.state(), Speedtest::Paused);
    }
    // The inner block has destroyed the Speedtest by now, so what is read is what it left behind.
    QSettings settings(AppSettings::defaultFileName(), QSettings::IniFormat);
    QCOMPARE(settings.value("speedtest/state").toInt(), 1);
    settings.beginGroup("speedtest/id");
    const QStringList keys = settings.childKeys();
    QCOMPARE(keys.size(), 3);  // the server in flight included; the old 99 is gone
    for (const QString& key : keys)
        QCOMPARE(settings.value(key).toString(), key);
}

QTEST_MAIN(TestCatalogueSpeedtest)
#include "tst_catalogue_speedtest.moc"
