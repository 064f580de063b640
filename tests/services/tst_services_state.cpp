// The service state watcher against the simulated service manager.
#include "services/winservicestate.h"
#include "testenv.h"
#include "waituntil.h"
#include "winapi/scm.h"
#include "winapi/sim/control.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace winapi;

namespace {

const QString kDemo = QStringLiteral("Demo");

// Settles the task's outcome: -1 while pending, else the error code.
int outcome(const QSharedPointer<BaseTask>& task, int timeoutMs = 20000)
{
    zvtest::waitUntil([&] { return !task->isPending(); }, timeoutMs);
    return task->isPending() ? -1 : int(task->error.code());
}

} // namespace

class TestServiceState : public QObject
{
    Q_OBJECT
    std::unique_ptr<zvtest::TestWorkDir> m_dir;

private slots:
    // The demo service is created but not started, so a watcher on it first reports Stopped unless
    // the test starts it.
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
        sim::createService(kDemo, QStringLiteral("C:\\demo.exe"), SERVICE_WIN32_OWN_PROCESS);
    }
    void cleanup()
    {
        sim::resetMachine();
        m_dir.reset();
    }

    void runningServiceReportsItsPid()
    {
        WinServiceState state(QStringLiteral("dnscache"), 0);
        QCOMPARE(state.state(), WinServiceState::Initializing);
        QSignalSpy spy(&state, &WinServiceState::stateChanged);
        QVERIFY(zvtest::waitUntil([&] { return state.state() == WinServiceState::Running; }, 20000));
        QCOMPARE(state.pid(), sim::serviceInfo(QStringLiteral("Dnscache")).processId);
        QCOMPARE(spy.count(), 1);
    }

    void startOutcomes_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<quint32>("access");
        QTest::addColumn<int>("code");
        QTest::newRow("starts") << "" << SERVICE_START << int(Error::Success);
        QTest::newRow("already running") << "running" << SERVICE_START << int(Error::TaskRejected);
        QTest::newRow("stops during start") << "fails" << SERVICE_START << int(Error::TaskRejected);
        QTest::newRow("host account differs") << "1290" << SERVICE_START << int(Error::WinServiceIncompatibleSidType);
        QTest::newRow("other refusal") << "1058" << SERVICE_START << int(Error::TaskRejected);
        QTest::newRow("no start right") << "" << 0u << int(Error::TaskRejected);
        QTest::newRow("not installed") << "missing" << SERVICE_START << int(Error::TaskRejected);
    }
    void startOutcomes()
    {
        QFETCH(QString, setup);
        QFETCH(quint32, access);
        QFETCH(int, code);
        sim::setServiceStartBehaviour(kDemo, 100, setup != QLatin1String("fails"));
        if (setup == QLatin1String("running"))
            sim::startService(kDemo);
        if (setup == QLatin1String("1290"))
            sim::refuseServiceStart(kDemo, ERROR_DIFFERENT_SERVICE_ACCOUNT);
        if (setup == QLatin1String("1058"))
            sim::refuseServiceStart(kDemo, ERROR_SERVICE_DISABLED);
        WinServiceState state(setup == QLatin1String("missing") ? QStringLiteral("Nothing") : kDemo, access);
        QVERIFY(zvtest::waitUntil([&] { return state.state() != WinServiceState::Initializing; }, 20000));
        QCOMPARE(outcome(state.start()), code);
        if (code == int(Error::Success)) {
            QCOMPARE(state.state(), WinServiceState::Running);
            QCOMPARE(state.pid(), sim::serviceInfo(kDemo).processId);
        }
    }

    void waitsWithoutThePendingState()
    {
        WinServiceState state(kDemo, SERVICE_START);
        QVERIFY(zvtest::waitUntil([&] { return state.state() == WinServiceState::Stopped; }, 20000));
        // Already where the wait ends.
        QCOMPARE(outcome(state.waitForStopped(), 0), int(Error::Success));
        // A report that jumps straight to running still completes a start wait.
        const auto wait = state.waitForState(WinServiceState::StartPending, WinServiceState::Running);
        sim::startService(kDemo);
        QCOMPARE(outcome(wait), int(Error::Success));
    }

    void restartBetweenReportsIsReported()
    {
        sim::startService(kDemo);
        WinServiceState state(kDemo, 0);
        QVERIFY(zvtest::waitUntil([&] { return state.state() == WinServiceState::Running; }, 20000));
        const quint32 before = state.pid();
        QSignalSpy spy(&state, &WinServiceState::stateChanged);
        sim::restartService(kDemo);
        QVERIFY(zvtest::waitUntil([&] { return state.pid() != before; }, 20000));
        QCOMPARE(state.state(), WinServiceState::Running);
        QCOMPARE(state.pid(), sim::serviceInfo(kDemo).processId);
        QCOMPARE(spy.count(), 1);
    }

    void deletedWhileWatchedThenBack()
    {
        sim::startService(kDemo);
        WinServiceState state(kDemo, SERVICE_START);
        QVERIFY(zvtest::waitUntil([&] { return state.state() == WinServiceState::Running; }, 20000));
        const auto wait = state.waitForStopped();
        sim::deleteService(kDemo);
        QVERIFY(zvtest::waitUntil([&] { return state.state() == WinServiceState::Deleted; }, 20000));
        QCOMPARE(state.pid(), 0u);
        QCOMPARE(outcome(wait, 0), int(Error::TaskRejected));
        QCOMPARE(sim::outstandingServiceNotifications(), 0); // handles closed

        // Installed again: the watcher finds it on its spaced retry.
        sim::stopService(kDemo);
        sim::createService(kDemo, QStringLiteral("C:\\demo.exe"), SERVICE_WIN32_OWN_PROCESS);
        sim::startService(kDemo);
        QVERIFY(zvtest::waitUntil([&] { return state.state() == WinServiceState::Running; },
                                  WinServiceState::reopenFirstDelayMs + 2000));
        QCOMPARE(state.pid(), sim::serviceInfo(kDemo).processId);
    }

    void failedRequestsRecover_data()
    {
        QTest::addColumn<Status>("code");
        QTest::addColumn<bool>("atConstruction");
        QTest::newRow("unknown code at start") << ERROR_INVALID_HANDLE << true;
        QTest::newRow("unknown code on re-arm") << ERROR_INVALID_HANDLE << false;
        QTest::newRow("lagging client on re-arm") << ERROR_SERVICE_NOTIFY_CLIENT_LAGGING << false;
    }
    void failedRequestsRecover()
    {
        QFETCH(Status, code);
        QFETCH(bool, atConstruction);
        if (atConstruction)
            sim::failCall(QStringLiteral("NotifyServiceStatusChangeW"), code, 1);
        WinServiceState state(kDemo, 0);
        if (atConstruction) {
            // Nothing is outstanding: not Initializing, and no report would ever come.
            QCOMPARE(state.state(), WinServiceState::Deleted);
            QCOMPARE(sim::outstandingServiceNotifications(), 0);
        } else {
            QVERIFY(zvtest::waitUntil([&] { return state.state() == WinServiceState::Stopped; }, 20000));
            sim::failCall(QStringLiteral("NotifyServiceStatusChangeW"), code, 1);
            sim::startService(kDemo);
        }
        sim::startService(kDemo);
        QVERIFY(zvtest::waitUntil([&] { return state.state() == WinServiceState::Running; },
                                  WinServiceState::reopenFirstDelayMs + 2000));
        QCOMPARE(state.pid(), sim::serviceInfo(kDemo).processId);
        QCOMPARE(sim::outstandingServiceNotifications(), 1);
    }

    void destructionReportsDeleted()
    {
        auto state = std::make_unique<WinServiceState>(kDemo, 0);
        QVERIFY(zvtest::waitUntil([&] { return state->state() == WinServiceState::Stopped; }, 20000));
        QSignalSpy spy(state.get(), &WinServiceState::stateChanged);
        state.reset();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().at(0).value<WinServiceState::State>(), WinServiceState::Deleted);
        QCOMPARE(sim::outstandingServiceNotifications(), 0);
    }
};

QTEST_GUILESS_MAIN(TestServiceState)
#include "tst_services_state.moc"
