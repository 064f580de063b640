/*
 * Starts the real program as a separate process and watches what it does to the simulated machine.
 * Test and program share that machine and the settings in the working directory, so the version,
 * tasks and instance key must be in place before the start. The program works at its own pace, so
 * results are polled for up to 20 seconds each.
 */
#include "core/appsettings.h"
#include "core/settingscipher.h"
#include "instancelock.h"
#include "loopbackservice.h"
#include "testenv.h"
#include "winapi/registry.h"
#include "winapi/sim/control.h"

#include <QDir>
#include <QProcess>
#include <QUuid>
#include <QtTest>

#include <memory>

using namespace winapi;

// The built program on a simulated machine: what it sets up there at start.
class TestProgram : public QObject
{
    Q_OBJECT

    std::unique_ptr<zvtest::TestWorkDir> m_dir;
    // New for each test, so a program started by another test does not hold the same instance
    // lock.
    QString m_key;
    std::unique_ptr<QProcess> m_program;

    static QString programPath() { return QDir::toNativeSeparators(zvtest::binDir() + "/zentrava-vpn"); }

    // Matches one whole argument, not a part of it.
    static bool ranWith(const QString& tool, const QString& argument)
    {
        for (const sim::ToolRun& run : sim::toolRuns(tool))
            if (run.arguments.contains(argument))
                return true;
        return false;
    }

    // One single rule must have the name, the program path and be enabled.
    static bool ownRuleSet()
    {
        for (const sim::FirewallRule& r : sim::firewallRules())
            if (r.name == QLatin1String("Zentrava") && r.program == programPath() && r.enabled)
                return true;
        return false;
    }

    // The process runs in the test's working directory, where it finds the settings stored by
    // init().
    void startOn(quint32 major, quint32 minor, quint16 servicePack)
    {
        OsVersionInfo v;
        v.majorVersion = major;
        v.minorVersion = minor;
        v.servicePackMajor = servicePack;
        v.productVersion.clear();
        sim::setOsVersion(v);
        m_program = std::make_unique<QProcess>();
        m_program->setWorkingDirectory(m_dir->path());
        m_program->setProgram(zvtest::binDir() + "/zentrava-vpn");
        m_program->start();
        QVERIFY(m_program->waitForStarted());
    }

private slots:
    void initTestCase() { QVERIFY(SettingsCipher::initCrypto()); }

    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
        m_key = "system-" + QUuid::createUuid().toString(QUuid::Id128);
        AppSettings::instance()->setInstanceKey(m_key);
        zvtest::keepServiceOnLoopback();
    }

    // The program is ended first, as it may still use the lock and the directory. The lock file
    // goes next, and the directory last, after the pending autostart query is done.
    void cleanup()
    {
        if (m_program && m_program->state() != QProcess::NotRunning) {
            m_program->kill();
            m_program->waitForFinished(5000);
        }
        m_program.reset();
        zvtest::removeInstanceLock(m_key);
        AppSettings::instance()->autostart();
        m_dir.reset();
    }

    void windows7GetsItsPrerequisites()
    {
        sim::ScheduledTask task;
        task.name = "Zentrava VPN";
        sim::setScheduledTasks({task});
        startOn(6, 1, 1);
        // The task is asked for by the application's name, so the name was set before the query.
        QTRY_VERIFY_WITH_TIMEOUT(ranWith("schtasks", "Zentrava VPN"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(sim::registryValue("SYSTEM\\CurrentControlSet\\Services\\RasMan\\Parameters",
                                                    "ProhibitIpSec").exists, 20000);
        // Needs no wait of its own: the services are written before the RasMan values, and
        // ProhibitIpSec has been seen.
        QCOMPARE(sim::registryValue("SYSTEM\\CurrentControlSet\\services\\MpsSvc", "Start").value().toUInt(), 2u);
        QTRY_VERIFY_WITH_TIMEOUT(ownRuleSet(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(AppSettings::instance()->getSetFirewall(), programPath(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!sim::toolRuns("wmic").isEmpty(), 20000);
        // Still running means that none of the steps above ended the program.
        QVERIFY(m_program->state() == QProcess::Running);
    }

    void windows10RunsNoRepairs()
    {
        startOn(10, 0, 0);
        // The task query and the log file show that startup is well under way; the 2 seconds after
        // them give unwanted repairs time to appear.
        QTRY_VERIFY_WITH_TIMEOUT(ranWith("schtasks", "Zentrava VPN"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_dir->filePath("Logs.txt")), 20000);
        QTest::qWait(2000);
        QVERIFY(sim::toolRuns("chcp").isEmpty());
        QVERIFY(sim::toolRuns("wmic").isEmpty());
        QVERIFY(!sim::registryValue("SYSTEM\\CurrentControlSet\\services\\IKEEXT", "Start").exists);
        QVERIFY(m_program->state() == QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_system_program.moc"
