#include "core/appsettings.h"
#include "core/logswriter.h"
#include "core/settingscipher.h"
#include "system/systemmanager.h"
#include "testenv.h"
#include "waituntil.h"
#include "winapi/kernel.h"
#include "winapi/scm.h"
#include "winapi/sim/control.h"

#include <QtTest>

#include <memory>

using namespace winapi;
using sim::FirewallRule;
using sim::ToolBehaviour;
using sim::ToolFault;

namespace {

const QString kProgram = QStringLiteral("C:\\Program Files\\Zentrava VPN\\zentrava-vpn.exe");

// The built-in rules of a Russian-language and of an English-language Windows: name and direction.
const QList<QPair<QString, QString>> kRussianRules = {
    {"Инфраструктура одноранговых подключений Windows (TCP - входящий)", "in"},
    {"Координатор распределенных транзакций (TCP - входящий)", "in"},
    {"Маршрутизация и удаленный доступ (GRE - входящий)", "in"},
    {"Маршрутизация и удаленный доступ (PPTP - входящий)", "in"},
    {"Подключения к сетевому проектору (TCP - входящий)", "in"},
    {"Обнаружение сети (имена NetBios - входящий)", "in"},
    {"Обнаружение сети (датаграммы NetBios - входящий)", "in"},
    {"Маршрутизация и удаленный доступ (PPTP - исходящий)", "out"},
    {"Инфраструктура одноранговых подключений Windows (TCP - Исходящий)", "out"},
    {"Маршрутизация и удаленный доступ (GRE - исходящий)", "out"},
    {"Координатор распределенных транзакций (TCP - исходящий)", "out"},
    {"Беспроводные переносные устройства (TCP - исходящий)", "out"},
    {"Подключения к сетевому проектору (TCP - исходящий)", "out"},
};
// Both lists hold seven inbound and six outbound rules, 13 in all. The count of inbound commands
// in builtinRulesFollowTheCodePage() relies on that seven.
const QList<QPair<QString, QString>> kEnglishRules = {
    {"Windows Peer to Peer Collaboration Foundation (TCP-In)", "in"},
    {"Distributed Transaction Coordinator (TCP-In)", "in"},
    {"Routing and Remote Access (GRE-In)", "in"},
    {"Routing and Remote Access (PPTP-In)", "in"},
    {"Connect to a Network Projector (TCP-In)", "in"},
    {"Network Discovery (NB-Name-In)", "in"},
    {"Network Discovery (NB-Datagram-In)", "in"},
    {"Routing and Remote Access (PPTP-Out)", "out"},
    {"Windows Peer to Peer Collaboration Foundation (TCP-Out)", "out"},
    {"Routing and Remote Access (GRE-Out)", "out"},
    {"Distributed Transaction Coordinator (TCP-Out)", "out"},
    {"Wireless Portable Devices (TCP-Out)", "out"},
    {"Connect to a Network Projector (TCP-Out)", "out"},
};

// Both languages' rules in both directions, all off, as a fresh system has them.
QList<FirewallRule> builtinRules()
{
    // Each name is entered once per direction, so 26 names give 52 rules. A command that left out
    // the direction would also turn on the twin, and the comparison with expectedAllowed() would
    // show it.
    QList<FirewallRule> rules;
    for (const auto& list : {kRussianRules, kEnglishRules})
        for (const auto& r : list)
            for (const char* dir : {"in", "out"}) {
                FirewallRule rule;
                rule.name = r.first;
                rule.direction = dir;
                rules << rule;
            }
    return rules;
}

// The rules that are now on and allowing, as "name|dir".
QStringList allowedRules()
{
    // The program's own rule is left out by name, so that only built-in rules are compared.
    // Sorting makes the result independent of the order in the rule table.
    QStringList names;
    for (const FirewallRule& r : sim::firewallRules())
        if (r.enabled && r.action == QLatin1String("allow") && r.name != QLatin1String("Zentrava"))
            names << r.name + "|" + r.direction;
    names.sort();
    return names;
}

// Builds the same "name|dir" strings as allowedRules() and sorts them the same way. A change to
// the format or the order must be made in both.
QStringList expectedAllowed(const QList<QPair<QString, QString>>& list)
{
    QStringList names;
    for (const auto& r : list)
        names << r.first + "|" + r.second;
    names.sort();
    return names;
}

// Each run of a tool as one line: its arguments joined by blanks.
QStringList runs(const QString& tool)
{
    QStringList lines;
    for (const sim::ToolRun& run : sim::toolRuns(tool))
        lines << run.arguments.join(QLatin1Char(' '));
    return lines;
}

QStringList ownRuleCommands()
{
    // The quotes are part of the pattern: it matches commands that pass name="Zentrava" and leaves
    // those for the built-in rules out of the count.
    return runs("netsh").filter(QRegularExpression("name=\"Zentrava\""));
}

// Gives a tool a fixed output and exit code. Success is scripted through ToolFault::ExitCode as
// well, with code 0. A text in `arguments` narrows the script to matching runs, as with "add
// rule", which leaves other netsh commands alone.
void script(const QString& tool, const QByteArray& output, int exitCode = 0, const QString& arguments = {})
{
    ToolBehaviour b;
    b.fault = ToolFault::ExitCode;
    b.output = output;
    b.exitCode = exitCode;
    b.argumentsContain = arguments;
    sim::setToolBehaviour(tool, b);
}

// Lets the chains run out: until `done` holds, then a moment more so that a stray command would show.
// Polls gently: every look takes the machine folder's locks that the tools need too.
void settle(const std::function<bool()>& done)
{
    // The limit of 20 seconds is checked between looks. A timeout fails the test but leaves only
    // this function, so the caller still goes on to its own comparisons.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        QVERIFY2(timer.elapsed() < 20000, "the commands did not end");
        QTest::qWait(50);
    }
    QTest::qWait(300);
}

} // namespace

class TestRepairs : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs none of the tests if this fails.
    void initTestCase() { QVERIFY(SettingsCipher::initCrypto()); }

    void init()
    {
        // The manager comes last, so it is built on the reset machine and inside the new work
        // directory. kProgram is the path that the own-rule tests expect to find in the commands
        // and in the settings.
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
        m_manager = std::make_unique<SystemManager>();
        m_manager->setProgramData(kProgram, {});
    }

    void cleanup()
    {
        // The manager goes first, while the work directory still exists.
        m_manager.reset();
        AppSettings::instance()->autostart();
        m_dir.reset();
    }

    void builtinRulesFollowTheCodePage_data()
    {
        // Rule list and codec are expected separately: 437 and 850 share the English rules but
        // differ in codec, while 866 and 437 share a codec but differ in rules. 1251 is the row
        // for a code page reported as unknown, where no rule may be turned on.
        QTest::addColumn<int>("codePage");
        QTest::addColumn<int>("expectedCodePage");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QByteArray>("codec");
        QTest::newRow("866") << 866 << int(SystemManager::CodePage866) << expectedAllowed(kRussianRules) << QByteArray("IBM866");
        QTest::newRow("437") << 437 << int(SystemManager::CodePage437) << expectedAllowed(kEnglishRules) << QByteArray("IBM866");
        QTest::newRow("850") << 850 << int(SystemManager::CodePage850) << expectedAllowed(kEnglishRules) << QByteArray("IBM850");
        QTest::newRow("1251") << 1251 << int(SystemManager::CodePageUnknown) << QStringList() << QByteArray("windows-1252");
    }
    void builtinRulesFollowTheCodePage()
    {
        QFETCH(int, codePage);
        QFETCH(int, expectedCodePage);
        QFETCH(QStringList, allowed);
        QFETCH(QByteArray, codec);
        // The own rule is already set for this path, so only the built-in rules are touched.
        AppSettings::instance()->setFirewall(kProgram);
        sim::setFirewallRules(builtinRules());
        sim::setConsoleCodePage(codePage);

        m_manager->queryCodePage();
        // One netsh run is expected per rule: 13 for a known code page, 0 for 1251. The exact
        // total also shows that no command for the own rule slipped in.
        const int expectedCommands = allowed.size();
        // With 0 expected commands the first condition holds at once, so the chcp run is what
        // proves that the chain has begun.
        settle([&] { return allowedRules().size() == expectedCommands && !runs("chcp").isEmpty(); });
        QCOMPARE(int(m_manager->codePage()), expectedCodePage);
        QCOMPARE(runs("netsh").size(), expectedCommands);
        QCOMPARE(allowedRules(), allowed);
        QCOMPARE(winapi::local8BitCodec()->name(), codec);
        QCOMPARE(runs("netsh").filter("dir=in new action=allow enable=yes").size(), expectedCommands ? 7 : 0);
    }

    void ownRule_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QStringList>("programs"); // of the own rules afterwards
        // The stored path decides what happens. With none stored, the manager has no path to
        // delete by, so the old rule stays beside the new one. With the old path stored, a delete
        // comes before the add and one rule is left. A path that differs only in case counts as
        // the same and causes no command.
        const QString add = QStringLiteral(
            "advfirewall firewall add rule name=\"Zentrava\" dir=in action=allow enable=yes edge=yes program=\"%1\"").arg(kProgram);
        const QString oldPath = QStringLiteral("D:\\Old\\zentrava-vpn.exe");
        QTest::newRow("none stored") << QString() << QStringList{add} << QStringList{oldPath, kProgram};
        QTest::newRow("same path, other case") << kProgram.toUpper() << QStringList() << QStringList{oldPath};
        QTest::newRow("other path")
            << oldPath
            << QStringList{QStringLiteral("advfirewall firewall delete rule name=\"Zentrava\" program=\"%1\"").arg(oldPath), add}
            << QStringList{kProgram};
    }
    void ownRule()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, commands);
        QFETCH(QStringList, programs);
        AppSettings::instance()->setFirewall(stored);
        FirewallRule old;
        old.name = "Zentrava";
        old.program = "D:\\Old\\zentrava-vpn.exe";
        old.action = "allow";
        old.enabled = true;
        sim::setFirewallRules({old});
        // This code page brings no built-in rules into play, yet the own rule is still handled.
        sim::setConsoleCodePage(1251);

        m_manager->queryCodePage();
        // With commands, the path is stored once the add has ended.
        settle([&] {
            return ownRuleCommands().size() == commands.size() && !runs("chcp").isEmpty()
                && (commands.isEmpty() || AppSettings::instance()->getSetFirewall() == kProgram);
        });
        QCOMPARE(ownRuleCommands(), commands);
        QStringList after;
        for (const FirewallRule& r : sim::firewallRules())
            after << r.program;
        QCOMPARE(after, programs);
        // The setting changes only when an add was made. In the row with the upper-case path no
        // command runs, so the stored spelling stays as it was.
        QCOMPARE(AppSettings::instance()->getSetFirewall(), stored.isEmpty() || !commands.isEmpty() ? kProgram : stored);
    }

    void failedAddIsTriedAgain()
    {
        sim::setConsoleCodePage(1251);
        // Only the add fails here, with exit code 1. No path is stored, so no delete comes before
        // it and one own command is expected.
        script("netsh", "The requested operation requires elevation (Run as administrator).\r\n", 1, "add rule");
        m_manager->queryCodePage();
        settle([&] { return ownRuleCommands().size() == 1; });
        QVERIFY(sim::firewallRules().isEmpty());
        // The path must stay empty after a failed add, because an equal stored path would make the
        // next start skip the rule.
        QCOMPARE(AppSettings::instance()->getSetFirewall(), QString());

        // The next start.
        sim::clearToolBehaviours();
        m_manager = std::make_unique<SystemManager>();
        m_manager->setProgramData(kProgram, {});
        m_manager->queryCodePage();
        settle([&] { return AppSettings::instance()->getSetFirewall() == kProgram; });
        // The recorded runs survive the change of manager, so this counts the failed add and the
        // successful one.
        QCOMPARE(ownRuleCommands().size(), 2);
        QCOMPARE(sim::firewallRules().size(), 1);
        QCOMPARE(AppSettings::instance()->getSetFirewall(), kProgram);
    }

    void toolThatCannotStartIsLogged()
    {
        ToolBehaviour b;
        b.fault = ToolFault::CannotStart;
        sim::setToolBehaviour("chcp", b);
        // Has to be set before the query. Qt Test also fails the test if the announced warning
        // never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot start \"chcp\""));
        m_manager->queryCodePage();
        QVERIFY(zvtest::waitUntil([] { return LogsWriter::instance()->savedLogs().contains("Cannot start chcp"); }, 10000));
        QTest::qWait(300);
        QVERIFY(runs("netsh").isEmpty());
    }

    void runningServices_data()
    {
        // Listed names are matched without regard to case: DNSCACHE and NetTcpPortSharing count as
        // running, though the manager spells them otherwise. An empty listing means that all eight
        // services are started.
        QTest::addColumn<QByteArray>("listing");
        QTest::addColumn<QStringList>("started");
        const QStringList all = {"iphlpsvc", "lmhosts", "eaphost", "netTcpPortSharing", "TapiSrv", "RasMan", "MpsSvc", "dnscache"};
        QTest::newRow("all running, Dnscache in capitals")
            << QByteArray("Name\r\nDNSCACHE\r\neaphost\r\niphlpsvc\r\nlmhosts\r\nMpsSvc\r\nNetTcpPortSharing\r\nRasMan\r\nTapiSrv\r\n")
            << QStringList();
        QTest::newRow("empty output") << QByteArray() << all;
        QTest::newRow("two stopped")
            << QByteArray("Name\r\nDnscache\r\niphlpsvc\r\nlmhosts\r\nMpsSvc\r\nnetTcpPortSharing\r\nRasMan\r\n")
            << QStringList{"eaphost", "TapiSrv"};
    }
    void runningServices()
    {
        QFETCH(QByteArray, listing);
        QFETCH(QStringList, started);
        script("wmic", listing);
        m_manager->queryRunningServices();
        // A stopped DNS client is followed by RasMan and TapiSrv on its own chain.
        const int expected = started.size() + (started.contains("dnscache") ? 2 : 0);
        // For the empty listing this waits for 8 + 2 = 10 runs, with RasMan and TapiSrv started
        // twice. When 0 are expected, the wmic run keeps the wait from ending before the query was
        // made.
        settle([&] { return runs("sc").size() == expected && !runs("wmic").isEmpty(); });
        QCOMPARE(runs("wmic"), QStringList{"service where (state=\"running\") get name"});
        // "start eaphost" becomes "eaphost". Both lists are sorted because the order between the
        // chains is not part of the check.
        QStringList names;
        for (const QString& run : runs("sc"))
            names << run.section(' ', 1);
        QStringList expectedNames = started;
        if (started.contains("dnscache"))
            expectedNames << "RasMan" << "TapiSrv";
        names.sort();
        expectedNames.sort();
        QCOMPARE(names, expectedNames);
    }

    void dnsClientStart_data()
    {
        // Only a failed start with error 10105 leads to a reset. The last row has the same number
        // as a process ID with exit code 0, so finding the digits in the output must not be
        // enough.
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("reset");
        QTest::newRow("broken Winsock catalogue")
            << QByteArray("[SC] StartService FAILED 10105:\r\n\r\nThe requested service provider is invalid.\r\n") << 1 << true;
        QTest::newRow("already running, 1056")
            << QByteArray("[SC] StartService FAILED 1056:\r\n\r\nAn instance of the service is already running.\r\n") << 1 << false;
        QTest::newRow("disabled, 1058")
            << QByteArray("[SC] StartService FAILED 1058:\r\n\r\nThe service cannot be started.\r\n") << 1 << false;
        QTest::newRow("started, pid 10105")
            << QByteArray("SERVICE_NAME: dnscache\r\n        STATE              : 2  START_PENDING\r\n        PID                : 10105\r\n") << 0 << false;
    }
    void dnsClientStart()
    {
        QFETCH(QByteArray, output);
        QFETCH(int, exitCode);
        QFETCH(bool, reset);
        // Every service but dnscache is listed as running. Any start of RasMan or TapiSrv
        // therefore comes from the DNS client's own chain.
        script("wmic", "Name\r\niphlpsvc\r\nlmhosts\r\neaphost\r\nnetTcpPortSharing\r\nTapiSrv\r\nRasMan\r\nMpsSvc\r\n");
        script("sc", output, exitCode, "dnscache");
        m_manager->queryRunningServices();
        if (reset) {
            // The reset takes the place of the follow-up starts: dnscache stays the only service
            // started.
            settle([] { return sim::networkResets().size() == 2; });
            QCOMPARE(sim::networkResets(), QStringList({"int ip reset C:\\resetlog.txt", "winsock reset"}));
            QCOMPARE(runs("sc"), QStringList{"start dnscache"});
            QVERIFY(LogsWriter::instance()->savedLogs().contains("Reset TCP/IP driver"));
        } else {
            settle([] { return runs("sc").size() == 3; });
            QCOMPARE(runs("sc"), QStringList({"start dnscache", "start RasMan", "start TapiSrv"}));
            QVERIFY(sim::networkResets().isEmpty());
        }
    }

    // The whole chain against the simulated service manager, with the stand-ins reading its table.
    void servicesFromTheServiceTable()
    {
        const QStringList needed = {"iphlpsvc", "lmhosts", "eaphost", "netTcpPortSharing", "TapiSrv", "RasMan", "MpsSvc"};
        for (const QString& name : needed)
            sim::createService(name, "%SystemRoot%\\system32\\svchost.exe -k netsvcs", 0x20);
        QVERIFY(sim::startService("lmhosts"));
        sim::stopService("Dnscache");
        sim::refuseServiceStart("Dnscache", WSAEINVALIDPROVIDER, -1);

        m_manager->queryRunningServices();
        QStringList expected;
        for (const QString& n : needed + QStringList{"dnscache"})
            if (n != QLatin1String("lmhosts"))
                expected << "start " + n;
        expected.sort();
        settle([&] { return sim::networkResets().size() == 2 && runs("sc").size() >= expected.size(); });
        QStringList started = runs("sc");
        started.sort();
        QCOMPARE(started, expected);
        for (const QString& name : needed)
            QVERIFY2(zvtest::waitUntil([&] { return sim::serviceInfo(name).state == SERVICE_RUNNING; }, 20000),
                     qPrintable(name));
        QCOMPARE(sim::serviceInfo("Dnscache").state, SERVICE_STOPPED);
    }

private:
    // Declared before the manager and so destroyed after it, the same order as in cleanup().
    std::unique_ptr<zvtest::TestWorkDir> m_dir;
    std::unique_ptr<SystemManager> m_manager;
};

// No window is needed, but the chains and qWait() need the event loop of a core application.
QTEST_GUILESS_MAIN(TestRepairs)
#include "tst_system_repairs.moc"
