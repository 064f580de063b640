// The TAP adapter lookup of the Windows application object, with its grace period after a
// suspend or resume.
#include "core/error.h"
#include "network/networkadapter.h"
#include "simnetwork.h"
#include "testenv.h"
#include "application/winappcore.h"
#include "winapi/sim/control.h"

#include <QtTest>
#include <memory>

using namespace zvtest;

// Each test starts on a reset simulated machine with just an Ethernet interface, so the TAP
// adapter is missing until a test adds one.
class TestTapAdapter : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestWorkDir> m_dir;

    // Turns the exception into a comparable code; 0 means that the lookup succeeded.
    static int lookupError(WinAppCore& core)
    {
        try {
            core.tapAdapter();
            return 0;
        } catch (const Error& e) {
            return e.code();
        }
    }

private slots:
    void init()
    {
        m_dir.reset(new TestWorkDir);
        winapi::sim::resetMachine();
        winapi::sim::addNetworkInterface(simEthernet(3));
    }
    void cleanup() { m_dir.reset(); }

    void missingAtStartIsFlaggedAtOnce()
    {
        WinAppCore core;
        QCOMPARE(core.tapGraceRemaining(), qint64(0));
        QCOMPARE(lookupError(core), int(Error::NetworkAdapterNotFound));
        QVERIFY(core.state().tapAdapterMissing());
        core.checkTapAdapter(); // swallows the error
    }

    void graceAfterSuspendOrResume()
    {
        WinAppCore core;
        core.startTapGracePeriod();
        // A lower bound, since the clock may have moved on since the start.
        QVERIFY(core.tapGraceRemaining() > 59000000);
        QCOMPARE(lookupError(core), int(Error::NetworkAdapterNotFound));
        // During the grace period the lookup still throws, but the missing flag stays down.
        QVERIFY(!core.state().tapAdapterMissing());
        // One unit past the end, so nothing remains.
        winapi::sim::advanceUnbiasedInterruptTime(WinAppCore::tapGraceUnits + 1);
        QCOMPARE(core.tapGraceRemaining(), qint64(0));
        // The flag isn't raised by time alone: it takes another lookup after the period has ended.
        core.checkTapAdapter();
        QVERIFY(core.state().tapAdapterMissing());
    }

    void foundAdapterClearsTheFlag()
    {
        WinAppCore core;
        core.checkTapAdapter();
        QVERIFY(core.state().tapAdapterMissing());
        winapi::sim::addNetworkInterface(simTapAdapter(7));
        // A successful lookup both returns the adapter and clears the flag set earlier.
        const auto adapter = core.tapAdapter();
        QVERIFY(adapter);
        QVERIFY(!adapter->devNode().isEmpty());
        QVERIFY(!core.state().tapAdapterMissing());
    }
};

QTEST_GUILESS_MAIN(TestTapAdapter)
#include "tst_connection_tapadapter.moc"
