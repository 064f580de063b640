// The Windows application object's use of the callout driver monitor and start.
#include "connection/connectioncontroller.h"
#include "application/winappcore.h"
#include "services/servicemonitor.h"
#include "testenv.h"
#include "waituntil.h"
#include "winapi/scm.h"
#include "winapi/sim/control.h"

#include <QTimer>
#include <QtTest>

#include <memory>

using namespace winapi;

namespace {

// Global because a Qt message handler is a plain function and can't carry a pointer to the test
// object.
QStringList g_messages;

// Messages are kept here and not passed on to the previous handler.
void collect(QtMsgType, const QMessageLogContext&, const QString& message) { g_messages.append(message); }

// Searches everything logged since init(), so it proves that a text appeared but not when or in
// what order.
bool logged(const QString& text)
{
    for (const QString& m : g_messages)
        if (m.contains(text))
            return true;
    return false;
}

void installDriver()
{
    sim::createService(QStringLiteral("RIDURADaduziz"), QStringLiteral("\\SystemRoot\\x.sys"), SERVICE_KERNEL_DRIVER);
}

} // namespace

class TestServicesWiring : public QObject
{
    Q_OBJECT
    std::unique_ptr<zvtest::TestWorkDir> m_dir;
    QtMessageHandler m_previous = nullptr;

private slots:
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
        g_messages.clear();
        m_previous = qInstallMessageHandler(collect);
    }
    // The previous handler goes back first, so nothing logged by the reset is collected.
    void cleanup()
    {
        qInstallMessageHandler(m_previous);
        sim::resetMachine();
        m_dir.reset();
    }

    void driverStateReachesAppState()
    {
        WinAppCore core;
        QCOMPARE(core.state().netExtensionState(), AppState::NotInstalled);
        QVERIFY(logged(QStringLiteral("Initial callout driver state:")) && logged(QStringLiteral("NotInstalled")));
        installDriver();
        QVERIFY(zvtest::waitUntil([&] { return core.state().netExtensionState() == AppState::Installed; }, 20000));
    }

    void notInstalledDriverIsNotStarted()
    {
        WinAppCore core;
        // Cleared after construction, so the check below covers only calls made by the connection
        // attempt.
        sim::clearCallLog();
        emit core.connectContr()->attemptToConnect();
        QVERIFY(logged(QStringLiteral("Callout driver hasn't been installed, nothing to start.")));
        QVERIFY(!sim::callLog().join(' ').contains(QStringLiteral("StartServiceW")));
    }

    // Nothing in this test runs the event loop itself, so the timer can only tick if events are
    // processed inside the emit while the driver stays start-pending.
    void windowStaysResponsiveDuringTheStart()
    {
        installDriver();
        sim::setServiceStartBehaviour(QStringLiteral("RIDURADaduziz"), -1); // the whole budget
        sim::setClockRate(10);
        WinAppCore core;
        QCOMPARE(core.state().netExtensionState(), AppState::Installed);
        int ticks = 0;
        QTimer timer;
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        emit core.connectContr()->attemptToConnect(); // returns once the start has its result
        QVERIFY(logged(QStringLiteral("Starting callout driver")));
        QVERIFY(logged(QStringLiteral("Callout driver couldn't be started: 51")));
        QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
    }

    // The driver is started before the application object exists, so the attempt finds it running
    // and only logs that.
    void runningDriverIsReported()
    {
        installDriver();
        sim::startService(QStringLiteral("RIDURADaduziz"));
        WinAppCore core;
        emit core.connectContr()->attemptToConnect();
        QVERIFY(logged(QStringLiteral("Callout driver is already running")));
    }
};

QTEST_GUILESS_MAIN(TestServicesWiring)
#include "tst_services_wiring.moc"
