#include "core/appsettings.h"
#include "core/settingscipher.h"
#include "system/taskscheduler.h"
#include "system/winsystemsetup.h"
#include "selfprocess.h"
#include "testenv.h"
#include "winapi/sim/control.h"

#include <QtTest>

#include <cstdio>
#include <memory>

using namespace winapi;
using sim::ToolBehaviour;
using sim::ToolFault;

namespace {

// Serves as the application name and as the name the created task is expected to have.
const QString kTask = QStringLiteral("Zentrava VPN");

// Replaces the whole task list, so the seeded task is the one task on the machine.
void seedTask(const QString& name = kTask)
{
    sim::ScheduledTask task;
    task.name = name;
    sim::setScheduledTasks({task});
}

// The arguments text narrows the fault to matching commands, as remove() does with "/delete" so
// that a later query still works.
void setFault(ToolFault fault, int times = -1, const QString& arguments = {})
{
    ToolBehaviour b;
    b.fault = fault;
    b.exitCode = 1;
    b.times = times;
    b.argumentsContain = arguments;
    sim::setToolBehaviour(QStringLiteral("schtasks"), b);
}

// The operations schtasks saw, as their first argument ("/create", "/delete", ...).
QStringList operations()
{
    QStringList ops;
    for (const sim::ToolRun& run : sim::toolRuns(QStringLiteral("schtasks")))
        ops << run.arguments.value(0);
    return ops;
}

// The path is the fifth argument of the first /create run. Empty when there was no such run, or
// when it had fewer arguments.
QString definitionFile()
{
    for (const sim::ToolRun& run : sim::toolRuns(QStringLiteral("schtasks")))
        if (run.arguments.value(0) == QLatin1String("/create"))
            return run.arguments.value(4);
    return {};
}

} // namespace

class TestAutostart : public QObject
{
    Q_OBJECT
public:
    TestAutostart()
    {
        QCoreApplication::setApplicationName(kTask);
        if (zvtest::childMode() == QLatin1String("startup")) {
            // A fresh start: the first read waits for the query that setting the system set-up started.
            AppSettings::instance()->setSystemSetup(WinSystemSetup::instance());
            std::printf("%d\n", AppSettings::instance()->autostart() ? 1 : 0);
            std::exit(0);
        }
    }

private slots:
    void initTestCase()
    {
        // A temporary folder of its own: other tests running beside this one write definitions too.
        QVERIFY(m_temp.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        QVERIFY(SettingsCipher::initCrypto());
        TaskScheduler::commandTimeoutMs = 5000;
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
        AppSettings::instance()->setSystemSetup(WinSystemSetup::instance());
        AppSettings::instance()->autostart();
    }

    void init()
    {
        sim::resetMachine();
        sim::setUserName(QStringLiteral("ann"));
    }

    void cleanup()
    {
        // Nothing of one test may run on into the next.
        AppSettings::instance()->autostart();
        // Cleared after the wait, so an operation still pending meets the faults its own test had
        // set.
        sim::clearFailures();
    }

    void cleanupTestCase() { m_dir.reset(); }

    // A query that cannot start or returns garbage counts as off, although the task is there.
    // "Zentrava VPN Updater" begins with the task's name, so matching by prefix would wrongly give
    // 1.
    void startupQuery_data()
    {
        QTest::addColumn<QString>("present");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("present") << kTask << int(ToolFault::None) << QByteArray("1");
        QTest::newRow("absent") << QString() << int(ToolFault::None) << QByteArray("0");
        QTest::newRow("another task") << QStringLiteral("Zentrava VPN Updater") << int(ToolFault::None) << QByteArray("0");
        QTest::newRow("cannot start") << kTask << int(ToolFault::CannotStart) << QByteArray("0");
        QTest::newRow("garbage") << kTask << int(ToolFault::Garbage) << QByteArray("0");
    }
    void startupQuery()
    {
        QFETCH(QString, present);
        QFETCH(int, fault);
        QFETCH(QByteArray, expected);
        if (!present.isEmpty())
            seedTask(present);
        setFault(ToolFault(fault));
        // The child sees the task and the fault set above, as the simulated machine is shared
        // between processes.
        const zvtest::SelfRun run = zvtest::runSelf(QStringLiteral("startup"));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output.trimmed(), expected);
    }

    void create_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("expected");
        QTest::newRow("exit 0") << int(ToolFault::None) << true;
        QTest::newRow("exit 1") << int(ToolFault::ExitCode) << false;
        QTest::newRow("cannot start") << int(ToolFault::CannotStart) << false;
        QTest::newRow("crash") << int(ToolFault::Crash) << false;
        QTest::newRow("time-out") << int(ToolFault::Hang) << false;
    }
    // Any result but exit code 0 must leave the setting off and no task stored, even though on was
    // asked for.
    void create()
    {
        QFETCH(int, fault);
        QFETCH(bool, expected);
        setFault(ToolFault(fault));
        AppSettings* settings = AppSettings::instance();
        settings->setAutostart(true);
        QCOMPARE(settings->autostart(), expected);
        QCOMPARE(sim::scheduledTasks().size(), expected ? 1 : 0);
        // The definition file is gone in every case, and never was in the program directory.
        QVERIFY(!QFileInfo::exists(QCoreApplication::applicationDirPath() + "/autostart.xml"));
        // QDir::temp() follows the TMPDIR set in initTestCase(). A definition changed within the
        // last 60 seconds fails the test.
        const QList<QFileInfo> left = QDir::temp().entryInfoList({"autostart-*.xml"});
        for (const QFileInfo& f : left)
            QVERIFY2(f.lastModified().secsTo(QDateTime::currentDateTime()) > 60, qPrintable(f.filePath()));
        // The file name is taken from the recorded /create run, which is not expected when the
        // tool could not start.
        if (ToolFault(fault) != ToolFault::CannotStart) {
            QVERIFY(!definitionFile().isEmpty());
            QVERIFY(!QFileInfo::exists(definitionFile()));
        }
        // Asking again runs nothing and gives the same answer.
        const int runs = sim::toolRuns().size();
        QCOMPARE(settings->autostart(), expected);
        QCOMPARE(sim::toolRuns().size(), runs);
    }

    // The user name holds the characters that XML must escape. Parsed fields give it back
    // unchanged, while the raw text holds the escaped form three times: once as author and once in
    // each of the two UserId elements.
    void storedDefinition()
    {
        sim::setUserName(QStringLiteral("R&D <ann>"));
        AppSettings::instance()->setAutostart(true);
        QVERIFY(AppSettings::instance()->autostart());
        const QList<sim::ScheduledTask> tasks = sim::scheduledTasks();
        QCOMPARE(tasks.size(), 1);
        const sim::ScheduledTask& t = tasks.first();
        QCOMPARE(t.name, kTask);
        for (const char* path : {"RegistrationInfo/Author", "Triggers/LogonTrigger/UserId", "Principals/Principal/UserId"})
            QCOMPARE(t.field(path), QStringLiteral("R&D <ann>"));
        QCOMPARE(t.xml.count(QStringLiteral("R&amp;D &lt;ann&gt;")), 3);
        // A percent sign left in the text would be a placeholder that was not filled in.
        QVERIFY(!t.xml.contains(QLatin1Char('%')));
        QCOMPARE(t.field("Principals/Principal/RunLevel"), QStringLiteral("HighestAvailable"));
        QCOMPARE(t.field("Principals/Principal/LogonType"), QStringLiteral("InteractiveToken"));
        QCOMPARE(t.field("Triggers/LogonTrigger/Enabled"), QStringLiteral("true"));
        QCOMPARE(t.field("Settings/ExecutionTimeLimit"), QStringLiteral("PT0S"));
        QCOMPARE(t.field("Actions/Exec/Command"), QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
        QCOMPARE(t.field("Actions/Exec/WorkingDirectory"), QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
    }

    // The arguments are user, program and directory. Replacing one placeholder after the other
    // over the whole text would turn the user "%program" into the command path.
    void definitionTakesValuesOnce()
    {
        // A value that looks like a placeholder is not filled in again.
        const QString xml = TaskScheduler::definition("%program", "C:\\a&b\\%prdirectory.exe", "C:\\a&b");
        QVERIFY(xml.contains("<Author>%program</Author>"));
        QVERIFY(xml.contains("<Command>C:\\a&amp;b\\%prdirectory.exe</Command>"));
        QVERIFY(xml.contains("<WorkingDirectory>C:\\a&amp;b</WorkingDirectory>"));
    }

    // Expected is the setting after switching off. It stays true where the delete fails, because
    // the task is still there; deleting a task that does not exist counts as success.
    void remove_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("expected");
        QTest::newRow("task present") << true << int(ToolFault::None) << false;
        QTest::newRow("no task") << false << int(ToolFault::None) << false;
        QTest::newRow("cannot start") << true << int(ToolFault::CannotStart) << true;
        QTest::newRow("crash") << true << int(ToolFault::Crash) << true;
        QTest::newRow("time-out") << true << int(ToolFault::Hang) << true;
    }
    void remove()
    {
        QFETCH(bool, present);
        QFETCH(int, fault);
        QFETCH(bool, expected);
        if (present)
            seedTask();
        // Only the delete command fails; a query afterwards tells the truth.
        setFault(ToolFault(fault), ToolFault(fault) == ToolFault::CannotStart ? -1 : 1, "/delete");
        QElapsedTimer timer;
        timer.start();
        AppSettings::instance()->setAutostart(false);
        QCOMPARE(AppSettings::instance()->autostart(), expected);
        // At 5000 ms per command the limit is 15 seconds, which leaves room for a hung delete and
        // the query that follows it.
        QVERIFY(timer.elapsed() < 3 * TaskScheduler::commandTimeoutMs);
        QCOMPARE(sim::scheduledTasks().size(), expected ? 1 : 0);
    }

    // The last row repeats "on" to show that a choice equal to the one before it still runs its
    // own command.
    void lastChoiceWins_data()
    {
        QTest::addColumn<QList<bool>>("choices");
        QTest::newRow("on off on") << QList<bool>{true, false, true};
        QTest::newRow("off on off") << QList<bool>{false, true, false};
        QTest::newRow("on on off on off") << QList<bool>{true, true, false, true, false};
    }
    // The choices are made without a read in between, so they pile up. For off, on, off the
    // expected runs are /delete, /create, /delete, and no task remains.
    void lastChoiceWins()
    {
        QFETCH(QList<bool>, choices);
        QStringList expectedOps;
        for (bool on : choices) {
            AppSettings::instance()->setAutostart(on);
            expectedOps << (on ? "/create" : "/delete");
        }
        QCOMPARE(AppSettings::instance()->autostart(), choices.last());
        QCOMPARE(sim::scheduledTasks().size(), choices.last() ? 1 : 0);
        // In the order asked for (a delete that finds no task asks once more).
        QStringList ops = operations();
        ops.removeAll("/query");
        QCOMPARE(ops, expectedOps);
    }

    // The definition needs the user name, so when that call fails schtasks is not run at all. The
    // test also fails if the expected warning does not appear.
    void failureNeverReachesTheCaller()
    {
        sim::failCall("GetUserName", ERROR_ACCESS_DENIED, -1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("autostart task operation failed"));
        AppSettings::instance()->setAutostart(true);
        QCOMPARE(AppSettings::instance()->autostart(), false);
        QVERIFY(sim::toolRuns().isEmpty());
    }

    // Applying the defaults must delete the task itself, not just change what the setting reports.
    void defaultSettingsRemoveTheTask()
    {
        seedTask();
        AppSettings::instance()->applyDefaultSettings();
        QCOMPARE(AppSettings::instance()->autostart(), false);
        QVERIFY(sim::scheduledTasks().isEmpty());
    }

private:
    // TMPDIR points here for the whole run; the folder is removed when the test object is
    // destroyed.
    QTemporaryDir m_temp;
    std::unique_ptr<zvtest::TestWorkDir> m_dir;
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_system_autostart.moc"
