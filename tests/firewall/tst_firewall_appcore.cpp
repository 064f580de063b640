#include "connection/connectioncontroller.h"
#include "core/appsettings.h"
#include "core/settingscipher.h"
#include "application/winappcore.h"
#include "firewall/calloutdriver.h"
#include "firewall/firewallengine.h"
#include "firewallbed.h"
#include "loopbackservice.h"
#include "simnetwork.h"
#include "testenv.h"
#include "waituntil.h"
#include "winapi/sim/control.h"
#include "winapi/scm.h"
#include "winapi/window.h"

#include <QProcess>
#include <QtTest>

#include <memory>

using namespace winapi;
using zvtest::FirewallBed;

namespace {

// An address from a range reserved for documentation, standing for a host out on the internet.
const QString kServer = QStringLiteral("203.0.113.10");

// Collects the log lines of one test.
QStringList* s_log = nullptr;
// A message handler is a plain function without a context of its own, so the target list is
// reached through s_log. Messages are not passed on to the earlier handler and so do not show in
// the test's output.
void capture(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (s_log)
        s_log->append(message);
}

bool logHas(const QStringList& log, const QString& text)
{
    return std::any_of(log.begin(), log.end(), [&](const QString& line) { return line.contains(text); });
}

} // namespace

class TestFirewallAppCore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(SettingsCipher::initCrypto()); }

    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
        zvtest::keepServiceOnLoopback();
        m_log.clear();
        s_log = &m_log;
        m_previousHandler = qInstallMessageHandler(capture);
    }
    void cleanup()
    {
        // The handler goes back first, so that later messages take their normal way again before
        // the list is detached.
        qInstallMessageHandler(m_previousHandler);
        s_log = nullptr;
        m_dir.reset();
    }

    void powerEventsGiveTheTapAdapterAGracePeriod()
    {
        sim::addNetworkInterface(zvtest::simEthernet(4)); // and no TAP adapter
        WinAppCore core;
        QVERIFY(core.state().tapAdapterMissing());

        sim::broadcastSystemMessage(WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
        QVERIFY(!core.state().tapAdapterMissing());
        // 4 is the value of PBT_APMSUSPEND, the event sent above.
        QVERIFY(logHas(m_log, QStringLiteral("OS suspend/resume: 4")));
        // Grace holds back only the "missing" state. Asking for the adapter still throws, because
        // there is none, and that failed lookup must not end the grace period.
        try {
            core.tapAdapter();
            QFAIL("no error");
        } catch (const Error& e) {
            QCOMPARE(e.code(), Error::NetworkAdapterNotFound);
        }
        QVERIFY(!core.state().tapAdapterMissing());
        QVERIFY(core.tapGraceRemaining() > 0);

        // Other power events change nothing and are answered 0.
        QCOMPARE(SendMessage(core.hwnd(), WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, 0), LRESULT(0));
        QVERIFY(!core.state().tapAdapterMissing());

        // Moves the simulated clock one unit past the period instead of waiting; checkTapAdapter()
        // must then report the adapter as missing again.
        sim::advanceUnbiasedInterruptTime(WinAppCore::tapGraceUnits + 1);
        core.checkTapAdapter();
        QVERIFY(core.state().tapAdapterMissing());

        // A resume starts grace anew even though the adapter has already been reported missing.
        sim::broadcastSystemMessage(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
        QVERIFY(!core.state().tapAdapterMissing());
    }

    void normalExitRemovesEveryObject()
    {
        FirewallBed bed;
        {
            WinAppCore core;
            core.applyFirewall(bed.params(AppSettings::KSDuringAppLaunch, true, false, false, false, true, false));
            // Shows that the block was in force, so that the count of 0 below is due to the core's
            // destruction and not to rules that were never added.
            QVERIFY(!FirewallBed::permits(bed.flow(FirewallBed::otherApp(), kServer, 443)));
        }
        // The count takes in the provider and the sublayer as well as filters, so 0 means that all
        // three kinds are gone.
        QCOMPARE(sim::wfpObjectCount(), 0);
        QVERIFY(logHas(m_log, QStringLiteral("Removed WFP provider")));
        QVERIFY(logHas(m_log, QStringLiteral("Finished enumerating WFP objects")));
        QVERIFY(!logHas(m_log, QStringLiteral("leaked")));
    }

    void providerAndSublayerInstallAndUninstall()
    {
        FirewallEngine first;
        QVERIFY(first.open() && first.installProvider());
        QVERIFY(logHas(m_log, QStringLiteral("Installed WFP provider")));
        QVERIFY(logHas(m_log, QStringLiteral("Installed WFP sublayer")));
        // Drops the first engine's lines, which would otherwise match the search below.
        m_log.clear();
        FirewallEngine second; // a second start finds both
        QVERIFY(second.open() && second.installProvider());
        QVERIFY(!logHas(m_log, QStringLiteral("Installed WFP")));

        // Another client's filter in our sublayer keeps it; the provider is still tried.
        FWPM_FILTER0 foreign;
        foreign.filterKey = QUuid::createUuid();
        foreign.displayData.name = QStringLiteral("other client");
        foreign.layerKey = FWPM_LAYER_ALE_AUTH_CONNECT_V4;
        foreign.subLayerKey = zvSubLayerKey;
        foreign.action.type = FWP_ACTION_PERMIT;
        QCOMPARE(FwpmFilterAdd0(second.handle(), &foreign, nullptr, nullptr), ERROR_SUCCESS);
        QVERIFY(!first.uninstallProvider());
        QVERIFY(logHas(m_log, QStringLiteral("FwpmSubLayerDeleteByKey0 failed")));
        QVERIFY(logHas(m_log, QStringLiteral("FwpmProviderDeleteByKey0 failed")));
        // Our cleanup leaves it alone and does not report it as ours.
        QVERIFY(first.removeAll());
        // Cleared so that only what checkLeakedObjects() itself logs is searched.
        m_log.clear();
        first.checkLeakedObjects();
        QVERIFY(!logHas(m_log, QStringLiteral("leaked")));

        // With the foreign filter gone the sublayer is empty, and the same uninstall that failed
        // above now succeeds.
        QCOMPARE(FwpmFilterDeleteByKey0(second.handle(), &foreign.filterKey), ERROR_SUCCESS);
        QVERIFY(first.uninstallProvider());
        m_log.clear();
        QVERIFY(first.uninstallProvider()); // nothing installed: true and silent
        QVERIFY(m_log.isEmpty());
    }

    // One row fails at opening the engine, the other later, with the engine open and the provider
    // still to be added. Both must end in the same state.
    void firewallThatCannotBeSetUpIsReported_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("engine") << "FwpmEngineOpen0";
        QTest::newRow("provider") << "FwpmProviderAdd0";
    }
    void firewallThatCannotBeSetUpIsReported()
    {
        QFETCH(QString, call);
        // Has to come before the WinAppCore, whose constructor sets up the firewall.
        sim::failCall(call, ERROR_ACCESS_DENIED);
        {
            WinAppCore core;
            QVERIFY(!core.engine());
            QVERIFY(core.firewallError().contains(call));
            // 5 is the value of ERROR_ACCESS_DENIED, the code injected above.
            QVERIFY(core.firewallError().contains(QStringLiteral("5")));
            QVERIFY(logHas(m_log, QStringLiteral("Unable to initialize WFP firewall")));
            QVERIFY(logHas(m_log, call + QStringLiteral(" failed")));
            core.applyFirewall(FirewallParams{}); // silent, touches nothing
            QCOMPARE(sim::wfpObjectCount(), 0);
            // What is searched for after the block can then only come from the core's destruction.
            m_log.clear();
        }
        QVERIFY(logHas(m_log, QStringLiteral("Firewall was not initialized, nothing to clean up")));
    }

    // An apply that does not commit is applied again, a little later each time, until one does; the
    // kill switch is then in force without any other request.
    void failedCommitIsRetriedUntilTheBlockHolds()
    {
        FirewallBed bed;
        AppSettings::instance()->setKillSwitch(AppSettings::KSDuringAppLaunch);
        AppSettings::instance()->setCode(QStringLiteral("TESTCODE-0001"));
        AppSettings::writeSetting(QString(), QStringLiteral("isLogin"), true);
        const sim::WfpFlow internet = bed.flow(FirewallBed::otherApp(), kServer, 443);
        sim::failCall(QStringLiteral("FwpmTransactionCommit0"), ERROR_ACCESS_DENIED, 3);
        WinAppCore core;
        QVERIFY(zvtest::waitUntil([&] { return !FirewallBed::permits(internet); }, 10000));
        QVERIFY(!core.firewallRetryPending());
        for (int delay : {100, 200, 400})
            QVERIFY2(logHas(m_log, QStringLiteral("applying them again in %1 ms").arg(delay)), qPrintable(m_log.join('\n')));
        QVERIFY(!logHas(m_log, QStringLiteral("applying them again in 800 ms")));
        QCOMPARE(core.firewallRetryDelayMs(), int(WinAppCore::firewallRetryFirstDelayMs));
    }

    // A connection attempt made while the driver start of an earlier one is under way goes on only once
    // the driver runs, as the first does.
    void secondAttemptWaitsForTheDriverStartUnderWay()
    {
        FirewallBed::installCalloutDriver();
        sim::setServiceStartBehaviour(CalloutDriver::serviceName, 600);
        WinAppCore core;
        QList<quint32> stateAtConnect;
        connect(core.connectContr(), &ConnectionController::attemptToConnect, &core,
                [&] { stateAtConnect << sim::serviceInfo(CalloutDriver::serviceName).state; });
        QTimer::singleShot(100, &core, [&] { emit core.connectContr()->attemptToConnect(); });
        emit core.connectContr()->attemptToConnect();
        QCOMPARE(stateAtConnect, (QList<quint32>{SERVICE_RUNNING, SERVICE_RUNNING}));
        QVERIFY(logHas(m_log, QStringLiteral("Waiting for the callout driver start under way")));
    }

    // Follows the block through three stages: set by the program, left behind when it is killed,
    // and replaced by the rule set of the next start. The settings are stored before the launch
    // because this mode blocks only for a signed-in user.
    void crashKeepsTheBlockUntilTheNextRuleSetHolds()
    {
        FirewallBed bed;
        AppSettings::instance()->setInstanceKey(QStringLiteral("fw-") + QUuid::createUuid().toString(QUuid::Id128));
        AppSettings::instance()->setKillSwitch(AppSettings::KSDuringAppLaunch);
        AppSettings::instance()->setCode(QStringLiteral("TESTCODE-0001"));
        AppSettings::writeSetting(QString(), QStringLiteral("isLogin"), true);
        const sim::WfpFlow internet = bed.flow(FirewallBed::otherApp(), kServer, 443);

        QProcess program;
        // Sharing the working directory puts the program on the same simulated machine as this
        // process, which is how its filters can be seen here.
        program.setWorkingDirectory(m_dir->path());
        program.setProgram(zvtest::binDir() + QStringLiteral("/zentrava-vpn"));
        program.start();
        QVERIFY(program.waitForStarted(10000));
        if (!zvtest::waitUntil([&] { return !FirewallBed::permits(internet); }, 30000)) {
            // The log goes into the failure message because cleanup() drops the work directory.
            QFile log(m_dir->filePath(QStringLiteral("Logs.txt")));
            log.open(QIODevice::ReadOnly);
            QFAIL(qPrintable(QStringLiteral("the program never blocked; its log:\n") + QString::fromLocal8Bit(log.readAll())));
        }
        program.kill();
        QVERIFY(program.waitForFinished(10000));

        // The block outlives the process in the machine folder.
        QVERIFY(!FirewallBed::permits(internet));
        // Remembers the filters of the killed run, whose keys are looked for again once the next
        // start has its own.
        const QList<sim::WfpFilterInfo> left = sim::wfpFilters();
        QVERIFY(!left.isEmpty());

        // The next start holds the block from its first moment to its own rule set.
        WinAppCore next;
        // Tested before the new rule set is waited for, so here the block still rests on what the
        // killed run left.
        QVERIFY(!FirewallBed::permits(internet));
        // A filled slot tells that the core's own block-all filter has been added. This happens
        // some time after construction, hence the wait.
        QVERIFY(zvtest::waitUntil([&] { return !next.killSwitchSlots().blockAll[0].isNull(); }, 10000));
        QVERIFY(!FirewallBed::permits(internet));
        // A working block alone would not tell whose filters provide it. Comparing keys does: none
        // of the old ones may remain, and the new block-all key must be present.
        QSet<QUuid> ownNow;
        for (const sim::WfpFilterInfo& f : sim::wfpFilters())
            ownNow.insert(f.key);
        for (const sim::WfpFilterInfo& f : left)
            QVERIFY2(!ownNow.contains(f.key), "a filter of the crashed run is still in force");
        QVERIFY(ownNow.contains(next.killSwitchSlots().blockAll[0]));
    }

private:
    std::unique_ptr<zvtest::TestWorkDir> m_dir;
    QStringList m_log;
    QtMessageHandler m_previousHandler = nullptr;
};

QTEST_MAIN(TestFirewallAppCore)
#include "tst_firewall_appcore.moc"
