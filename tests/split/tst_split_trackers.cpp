#include "split/winappmonitor.h"
#include "testenv.h"
#include "waituntil.h"
#include "winapi/sim/control.h"
#include "winapi/sim/event_internal.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace winapi;

namespace {

const QString kPlain = QStringLiteral("C:\\Apps\\plain.exe");   // unsigned
const QString kTool = QStringLiteral("C:\\Apps\\tool.exe");     // signed by Maker #1
const QString kHelper = QStringLiteral("C:\\Apps\\helper.exe"); // signed by Maker #1
const QString kOther = QStringLiteral("C:\\Apps\\other.exe");   // signed by a second "Maker" certificate
const QString kBroken = QStringLiteral("C:\\Apps\\broken.exe"); // Maker #1, signature no longer verifies

void signFixture()
{
    // Application ids are made from files that exist.
    for (const QString& path : {kPlain, kTool, kHelper, kOther, kBroken})
        sim::writeModule(path, {});
    const SignerCertificate maker = sim::certificate(QStringLiteral("Maker"), 1);
    sim::signFile(kTool, {maker});
    sim::signFile(kHelper, {maker});
    sim::signFile(kOther, {sim::certificate(QStringLiteral("Maker"), 2)});
    sim::signFile(kBroken, {maker}, false);
}

QByteArray idOf(const QString& path) { return sim::wfpAppId(path); }

QMap<QString, QString> bypass(std::initializer_list<QString> paths)
{
    QMap<QString, QString> m;
    for (const QString& p : paths)
        m.insert(p, QString());
    return m;
}

} // namespace

class TestSplitTrackers : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
        signFixture();
        m_handles = sim::openProcessHandles();
        m_events = sim::openEventEntries();
    }
    void cleanup()
    {
        QCOMPARE(sim::openProcessHandles(), m_handles);
        QCOMPARE(sim::openEventEntries(), m_events);
        // WMI's last status call on a cancelled subscription holds the stub until it has run.
        QVERIFY(zvtest::waitUntil([] { return sim::comObjectCount() == 0; }, 20000));
        sim::resetMachine();
        m_dir.reset();
    }

    // Rules from the bypass map: the value wins over the key, equal ids make one rule, unsigned needs no
    // monitoring.
    void rules()
    {
        WinAppTracker t;
        QSignalSpy changed(&t, &WinAppTracker::appIdsChanged);
        QMap<QString, QString> m;
        m.insert(QStringLiteral("C:/Apps/Tool.lnk"), kPlain);
        m.insert(kPlain, QString());
        QVERIFY(!t.setExcludeApps(m));
        QCOMPARE(t.appIds(), std::set<QByteArray>{idOf(kPlain)});
        QVERIFY(t.setExcludeApps(bypass({kPlain, kTool})));
        QCOMPARE(t.appIds(), (std::set<QByteArray>{idOf(kPlain), idOf(kTool)}));
        QVERIFY(!t.setExcludeApps(bypass({kBroken})));

        // A shortcut without a value stands for its target, whose signers count; one that names no file
        // gives no rule; the target listed as well is the same rule.
        sim::writeShellLink(QStringLiteral("C:\\Apps\\Tool.lnk"), {kTool});
        sim::writeShellLink(QStringLiteral("C:\\Apps\\Item.lnk"), {QString(), true});
        QVERIFY(t.setExcludeApps(bypass({QStringLiteral("C:\\Apps\\Tool.lnk"), QStringLiteral("C:\\Apps\\Item.lnk")})));
        QCOMPARE(t.appIds(), std::set<QByteArray>{idOf(kTool)});
        QVERIFY(t.setExcludeApps(bypass({QStringLiteral("C:\\Apps\\Tool.lnk"), kTool})));
        QCOMPARE(t.appIds(), std::set<QByteArray>{idOf(kTool)});
        QCOMPARE(changed.count(), 5);
    }

    // The scenario over the fixture, with the group invariant and the open handles checked after each step.
    void scenario()
    {
        WinAppMonitor monitor;
        QSignalSpy changed(&monitor, &WinAppMonitor::appIdsChanged);
        auto ids = [&] { return monitor.appIds(); };
        auto has = [&](const QString& path) { return ids().count(idOf(path)) > 0; };
        auto check = [&](const char* step) {
            if (!monitor.tracker().appTracker().consistent())
                QTest::qFail(step, __FILE__, __LINE__);
        };

        // The signed tool runs before monitoring starts.
        const quint32 early = sim::startProcess({kTool, 0, 0, 0, false});
        monitor.setExcludeApps(bypass({kPlain}));
        QVERIFY(!monitor.isActive());
        QCOMPARE(sim::wmiSubscriptions(), 0);
        monitor.setExcludeApps(bypass({kPlain, kTool}));
        QVERIFY(monitor.isActive());
        monitor.setExcludeApps(bypass({kPlain, kTool})); // still one subscription
        QCOMPARE(sim::wmiSubscriptions(), 1);
        check("activated");

        struct Step
        {
            const char* name;
            QString image;
            bool parentIsEarly;
            bool tracked;
        };
        const QList<Step> steps = {
            {"child signed alike, parent found as excluded", kHelper, true, true},
            {"child by another certificate of the same name", kOther, true, false},
            {"child with a broken signature", kBroken, true, false},
            {"unsigned child", kPlain, true, false},
        };
        QList<quint32> admitted;
        for (const Step& s : steps) {
            const int before = changed.count();
            const quint32 pid = sim::startProcess({s.image, early});
            QVERIFY2(zvtest::waitUntil([&] { return changed.count() > before || !s.tracked; }, 20000), s.name);
            QTest::qWait(30);
            QCOMPARE(monitor.tracker().appTracker().isTracked(pid), s.tracked);
            QCOMPARE(has(s.image), s.tracked || s.image == kPlain);
            check(s.name);
            if (s.tracked)
                admitted << pid;
        }
        QVERIFY(monitor.tracker().appTracker().isTracked(early));
        QCOMPARE(monitor.tracker().appTracker().trackedCount(), 2);

        // A grandchild of the tracked child joins the same group.
        const quint32 grandchild = sim::startProcess({kTool, admitted.at(0)});
        QVERIFY(zvtest::waitUntil([&] { return monitor.tracker().appTracker().isTracked(grandchild); }, 20000));
        check("grandchild");

        // The child exits: its id goes (no other process runs helper.exe), once.
        const int before = changed.count();
        sim::endProcess(admitted.at(0));
        QVERIFY(zvtest::waitUntil([&] { return !has(kHelper); }, 20000));
        QCOMPARE(changed.count(), before + 1);
        check("exit");

        // Removing the tool from the list drops its whole group and its handles; no signed rule: inactive.
        monitor.setExcludeApps(bypass({kPlain}));
        QCOMPARE(monitor.tracker().appTracker().trackedCount(), 0);
        QCOMPARE(ids(), std::set<QByteArray>{idOf(kPlain)});
        QVERIFY(!monitor.isActive());
        QCOMPARE(sim::wmiSubscriptions(), 0);
        check("removed");
    }

    // Events that do not describe the live process are dropped.
    void staleEvents_data()
    {
        QTest::addColumn<qint64>("eventShift"); // event creation time minus the process's, 100-ns units
        QTest::addColumn<bool>("endFirst");
        QTest::addColumn<bool>("newerParent");
        QTest::addColumn<bool>("tracked");
        QTest::newRow("exact") << qint64(0) << false << false << true;
        QTest::newRow("below a microsecond") << qint64(3) << false << false << true;
        QTest::newRow("1 ms off: pid reused") << qint64(10000) << false << false << false;
        QTest::newRow("already exited") << qint64(0) << true << false << false;
        QTest::newRow("parent newer than child") << qint64(0) << false << true << false;
    }
    void staleEvents()
    {
        QFETCH(qint64, eventShift);
        QFETCH(bool, endFirst);
        QFETCH(bool, newerParent);
        QFETCH(bool, tracked);
        WinAppMonitor monitor;
        monitor.setExcludeApps(bypass({kTool}));
        const quint64 base = sim::fileTimeNow() / 10 * 10;
        const quint32 parent = sim::startProcess({kPlain, 0, newerParent ? base + 50000 : base - 50000, 0, false});
        const quint32 pid = sim::startProcess({kTool, parent, base, 0, false});
        if (endFirst)
            sim::endProcess(pid);
        sim::scriptProcessCreationEvent(pid, parent, quint64(qint64(base) + eventShift));
        QTest::qWait(50);
        QCOMPARE(monitor.tracker().appTracker().isTracked(pid), tracked);
    }

    // A subscription ended by WMI is renewed; a failed activation leaves no COM object behind.
    void subscriptionFailures()
    {
        {
            WinAppMonitor monitor;
            monitor.setExcludeApps(bypass({kTool}));
            QVERIFY(monitor.isActive());
            sim::restartWmi();
            QVERIFY(zvtest::waitUntil([] { return sim::wmiSubscriptions() == 1; }, 20000));
            const quint32 parent = sim::startProcess({kPlain, 0, 0, 0, false});
            const quint32 pid = sim::startProcess({kTool, parent});
            QVERIFY(zvtest::waitUntil([&] { return monitor.tracker().appTracker().isTracked(pid); }, 20000));
        }
        QVERIFY(zvtest::waitUntil([] { return sim::comObjectCount() == 0; }, 20000));
        for (const char* call : {"CreateObjectStub", "ExecNotificationQueryAsync", "CoCreateInstance"}) {
            WinAppMonitor monitor;
            const int before = sim::comObjectCount();
            sim::failCall(QString::fromLatin1(call), Status(E_FAIL), 1);
            monitor.setExcludeApps(bypass({kTool}));
            QVERIFY2(!monitor.isActive() || QByteArray(call) == "CoCreateInstance", call);
            if (!monitor.isActive())
                QVERIFY2(sim::comObjectCount() <= before + 1, call); // the WMI connection alone
            sim::clearFailures();
        }
        QVERIFY(zvtest::waitUntil([] { return sim::comObjectCount() == 0; }, 20000));
    }

    void timeText()
    {
        const quint64 t = 116444736000000000ull + 10000ull * 1500 + 7; // 1970-01-01 00:00:01.500 + 700 ns
        QCOMPARE(WinAppMonitor::timeText(t), QStringLiteral("1970-01-01 00:00:01.500(+700ns)"));
        QCOMPARE(WinAppMonitor::timeText(t - 7), QStringLiteral("1970-01-01 00:00:01.500"));
    }

private:
    std::unique_ptr<zvtest::TestWorkDir> m_dir;
    int m_handles = 0;
    int m_events = 0;
};

QTEST_MAIN(TestSplitTrackers)
#include "tst_split_trackers.moc"
