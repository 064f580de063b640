#include "system/systemtool.h"
#include "testenv.h"
#include "waituntil.h"
#include "winapi/scm.h"
#include "winapi/kernel.h"
#include "winapi/sim/control.h"

#include <QtTest>

#include <memory>

using namespace winapi;
using sim::FirewallRule;
using sim::ToolBehaviour;
using sim::ToolFault;

namespace {

// Definitions with any other namespace are refused; the "other namespace" row swaps this text out
// to show it.
const QString kTaskNamespace = QStringLiteral("http://schemas.microsoft.com/windows/2004/02/mit/task");

// The long default is meant not to matter in ordinary runs; faults() passes a short one so that a
// hanging tool ends soon.
SystemTool::Result tool(const QString& name, const QStringList& arguments, int timeoutMs = 20000)
{
    return SystemTool::run(name, arguments, timeoutMs);
}

// Writes into the current directory and returns an absolute path. The file is closed, and with
// that flushed, when f goes out of scope, which is before the caller can hand the path to a tool.
QString writeFile(const QString& name, const QByteArray& data)
{
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return QFileInfo(f).absoluteFilePath();
}

// Puts the byte order mark FF FE in front of the text. size() counts 16-bit units, hence the
// factor 2: one letter gives 2 + 2 = 4 bytes.
QByteArray utf16(const QString& text)
{
    QByteArray bytes("\xff\xfe");
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

// The command is inserted as it stands, so the caller has to escape it for XML; the "raw
// ampersand" row relies on that. Both places are filled by a single arg() call, so percent signs
// in the command are not taken for placeholders.
QString taskXml(const QString& command)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><Task version=\"1.3\" xmlns=\"%1\">"
                          "<RegistrationInfo><Author>ann</Author></RegistrationInfo>"
                          "<Actions Context=\"Author\"><Exec><Command>%2</Command></Exec></Actions></Task>")
        .arg(kTaskNamespace, command);
}

// The remaining fields keep their defaults. netshRuleCommands() counts on the default action being
// "block".
FirewallRule rule(const QString& name, const QString& dir, const QString& program = {})
{
    FirewallRule r;
    r.name = name;
    r.direction = dir;
    r.program = program;
    return r;
}

} // namespace

class TestTools : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
    }
    void cleanup() { m_dir.reset(); }

    void answersWithAndWithoutExe()
    {
        const QString dir = QFileInfo(SystemTool::path("schtasks")).path();
        QVERIFY(QFileInfo::exists(dir + "/schtasks.exe"));
        for (const QString& file : {QStringLiteral("schtasks"), QStringLiteral("schtasks.exe"), QStringLiteral("SCHTASKS.EXE")}) {
            // The other spellings are made as links to the same program. On a disk that ignores
            // case they may exist already, and linking would then fail.
            if (!QFileInfo::exists(dir + "/" + file))
                QVERIFY(QFile::link(dir + "/schtasks", dir + "/" + file));
            QProcess p;
            p.start(dir + "/" + file, {QStringLiteral("/query")});
            QVERIFY(p.waitForFinished(20000));
            QCOMPARE(p.exitCode(), 0);
            QVERIFY2(p.readAllStandardOutput().contains("TaskName"), qPrintable(file));
        }
        // The three starts are recorded under one tool name, whichever spelling was used.
        QCOMPARE(sim::toolRuns(QStringLiteral("schtasks")).size(), 3);
    }

    void schtasksCreateQueryDelete()
    {
        // The escaped ampersand has to come back as a plain one when the task's command is read
        // below.
        const QString xml = writeFile("task.xml", utf16(taskXml(QStringLiteral("C:\\A &amp; B\\app.exe"))));
        const QString name = QStringLiteral("Zentrava VPN");

        // A missing task is reported by exit code 1 and on standard error, with standard output
        // left empty.
        SystemTool::Result r = tool("schtasks", {"/query", "/tn", name});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.standardOutput.isEmpty());
        QVERIFY(r.standardError.contains("cannot find"));

        r = tool("schtasks", {"/create", "/tn", name, "/xml", xml, "/f"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.standardOutput.startsWith("SUCCESS"));
        const QList<sim::ScheduledTask> tasks = sim::scheduledTasks();
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks.first().name, name);
        QCOMPARE(tasks.first().field("Actions/Exec/Command"), QStringLiteral("C:\\A & B\\app.exe"));
        QCOMPARE(tasks.first().field("RegistrationInfo/Author"), QStringLiteral("ann"));
        QVERIFY(tasks.first().xml.startsWith("<?xml"));

        // Without /f an existing task stays as it is.
        r = tool("schtasks", {"/create", "/tn", name, "/xml", xml});
        QCOMPARE(r.exitCode, 1);

        // The name is found without regard to case, and the output shows it as it was registered.
        r = tool("schtasks", {"/query", "/tn", "zentrava vpn"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(QString::fromUtf8(r.standardOutput).contains(name));

        r = tool("schtasks", {"/delete", "/tn", name, "/f"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(sim::scheduledTasks().isEmpty());
        // /f does not turn deleting a missing task into a success.
        r = tool("schtasks", {"/delete", "/tn", name, "/f"});
        QCOMPARE(r.exitCode, 1);
    }

    void schtasksRefusesBadDefinitions_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("not xml") << QByteArray("this is no xml");
        // Dropping the last 7 characters takes away exactly "</Task>", so the root element stays
        // open.
        QTest::newRow("unclosed element") << utf16(taskXml("app.exe").chopped(7));
        QTest::newRow("raw ampersand") << utf16(taskXml("C:\\A & B\\app.exe"));
        QTest::newRow("other namespace") << utf16(taskXml("app.exe").replace(kTaskNamespace, "urn:other"));
        QTest::newRow("no command") << utf16(taskXml(""));
        // The declaration promises UTF-16 but the bytes are UTF-8, so the two contradict each
        // other.
        QTest::newRow("UTF-16 declared, no BOM") << taskXml("app.exe").toUtf8();
    }
    void schtasksRefusesBadDefinitions()
    {
        QFETCH(QByteArray, file);
        const QString xml = writeFile("task.xml", file);
        const SystemTool::Result r = tool("schtasks", {"/create", "/tn", "T", "/xml", xml, "/f"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.standardError.startsWith("ERROR"));
        // A refused definition must not leave a partly registered task behind.
        QVERIFY(sim::scheduledTasks().isEmpty());
        QCOMPARE(tool("schtasks", {"/create", "/tn", "T", "/xml", "missing.xml", "/f"}).exitCode, 1);
    }

    // exitCode is compared only for tools that started and exited normally, so the -1 of "cannot
    // start" and the 9 of "crash" and "hang" are not checked.
    void faults_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("cannot start") << int(ToolFault::CannotStart) << false << false << int(QProcess::NormalExit) << -1;
        QTest::newRow("exit code") << int(ToolFault::ExitCode) << true << true << int(QProcess::NormalExit) << 7;
        QTest::newRow("crash") << int(ToolFault::Crash) << true << true << int(QProcess::CrashExit) << 9;
        // The tool starts but is ended at the timeout, so it counts as not finished and as a crash
        // exit.
        QTest::newRow("hang") << int(ToolFault::Hang) << true << false << int(QProcess::CrashExit) << 9;
        QTest::newRow("garbage") << int(ToolFault::Garbage) << true << true << int(QProcess::NormalExit) << 0;
    }
    void faults()
    {
        QFETCH(int, fault);
        QFETCH(bool, started);
        QFETCH(bool, finished);
        QFETCH(int, exitStatus);
        QFETCH(int, exitCode);
        ToolBehaviour b;
        b.fault = ToolFault(fault);
        // Code and output are set for each kind of fault, yet only the ExitCode fault is expected
        // to hand them on: the "garbage" row expects 0 in spite of the 7.
        b.exitCode = 7;
        b.output = "scripted";
        sim::setToolBehaviour("chcp", b);

        // The "hang" row waits out these 1500 ms; the other tools have to be done before.
        const SystemTool::Result r = tool("chcp", {}, 1500);
        QCOMPARE(r.started, started);
        QCOMPARE(r.finished, finished);
        if (started) {
            QCOMPARE(int(r.exitStatus), exitStatus);
            if (exitStatus == QProcess::NormalExit)
                QCOMPARE(r.exitCode, exitCode);
        }
        if (b.fault == ToolFault::ExitCode)
            QCOMPARE(r.standardOutput, QByteArray("scripted"));
        if (b.fault == ToolFault::Garbage)
            QVERIFY(!QString::fromUtf8(r.standardOutput).contains("code page"));
        // Other tools are not touched, and clearing brings the tool back.
        QCOMPARE(tool("netsh", {"winsock", "reset"}).exitCode, 0);
        sim::clearToolBehaviours();
        // 437 is the code page of a freshly reset machine.
        QVERIFY(tool("chcp", {}).standardOutput.contains("437"));
    }

    void faultOnMatchingRunsOnly()
    {
        ToolBehaviour b;
        b.fault = ToolFault::ExitCode;
        b.exitCode = 2;
        // Matches "dnscache" below, so the comparison ignores case.
        b.argumentsContain = "DNSCACHE";
        // Only matching runs use this up: the winsock run before it leaves the one fault in place.
        b.times = 1;
        sim::setToolBehaviour("netsh", b);
        QCOMPARE(tool("netsh", {"winsock", "reset"}).exitCode, 0);
        QCOMPARE(tool("netsh", {"dnscache"}).exitCode, 2);
        QCOMPARE(tool("netsh", {"dnscache"}).exitCode, 1); // the one time is used up
        // Each run is recorded, including the one answered by the fault.
        const QList<sim::ToolRun> runs = sim::toolRuns("netsh");
        QCOMPARE(runs.size(), 3);
        QCOMPARE(runs.first().arguments, QStringList({"winsock", "reset"}));
    }

    void chcpSpeaksTheConsoleLanguage()
    {
        // The code page decides the language as well as the number: 866 answers in Russian, 1251
        // in English. The Russian text is encoded in the console's own code page, so it has to be
        // decoded with that codec before comparing.
        sim::setConsoleCodePage(866);
        const QByteArray out = tool("chcp", {}).standardOutput;
        QCOMPARE(QTextCodec::codecForName("IBM 866")->toUnicode(out), QStringLiteral("Текущая кодовая страница: 866\r\n"));
        sim::setConsoleCodePage(1251);
        QCOMPARE(tool("chcp", {}).standardOutput, QByteArray("Active code page: 1251\r\n"));
    }

    void netshRuleCommands()
    {
        const QString ru = QStringLiteral("Маршрутизация и удаленный доступ (GRE - входящий)");
        // The first two rules share a name and differ only in direction, so dir=in has to pick one
        // of them: rule 0 changes and rule 1 keeps "block".
        sim::setFirewallRules({rule(ru, "in"), rule(ru, "out"), rule("Zentrava", "in", "C:\\Old\\App.exe")});

        // The whole command as one argument, as the program passes it.
        SystemTool::Result r = tool("netsh", {QStringLiteral("advfirewall firewall set rule name=\"%1\" dir=in new action=allow enable=yes").arg(ru)});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.standardOutput.contains("Updated 1 rule(s)."));
        QList<FirewallRule> rules = sim::firewallRules();
        QCOMPARE(rules.at(0).action, QStringLiteral("allow"));
        QVERIFY(rules.at(0).enabled);
        QCOMPARE(rules.at(1).action, QStringLiteral("block"));

        r = tool("netsh", {"advfirewall firewall set rule name=\"No such rule\" dir=in new action=allow enable=yes"});
        QCOMPARE(r.exitCode, 1);
        // netsh reports this failure on standard output, so the text is looked for there.
        QVERIFY(r.standardOutput.contains("No rules match"));

        // Name and program both have to match, the program without regard to case. Of three rules
        // two remain.
        r = tool("netsh", {"advfirewall firewall delete rule name=\"Zentrava\" program=\"c:\\old\\app.exe\""});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(sim::firewallRules().size(), 2);

        r = tool("netsh", {"advfirewall firewall add rule name=\"Zentrava\" dir=in action=allow enable=yes edge=yes program=\"C:\\New Dir\\app.exe\""});
        QCOMPARE(r.exitCode, 0);
        rules = sim::firewallRules();
        // The whole rule is compared, so fields that the command does not mention must have kept
        // their defaults.
        FirewallRule added = rule("Zentrava", "in", "C:\\New Dir\\app.exe");
        added.action = "allow";
        added.enabled = true;
        added.edge = "yes";
        QCOMPARE(rules.last(), added);

        // An invalid action adds nothing: the count stays at the 2 left after the deletion plus
        // the 1 added.
        QCOMPARE(tool("netsh", {"advfirewall firewall add rule name=\"X\" action=maybe"}).exitCode, 1);
        QCOMPARE(sim::firewallRules().size(), 3);
    }

    // Resets are noted in order and change nothing else, so the firewall rule is still there at
    // the end.
    void netshResetsOnlyRecord()
    {
        sim::setFirewallRules({rule("Zentrava", "in", "C:\\app.exe")});
        QCOMPARE(tool("netsh", {"int", "IP", "reset", "C:\\resetlog.txt"}).exitCode, 0);
        QCOMPARE(tool("netsh", {"winsock", "reset"}).exitCode, 0);
        QCOMPARE(tool("netsh", {"int", "ipv9", "reset"}).exitCode, 1);
        // The keyword "IP" is recorded in lower case while the log path keeps its spelling, and
        // the refused ipv9 command leaves no entry.
        QCOMPARE(sim::networkResets(), QStringList({"int ip reset C:\\resetlog.txt", "winsock reset"}));
        QCOMPARE(sim::firewallRules().size(), 1);
    }

    void wmicListsRunningServices()
    {
        // Created but not started, so like the stopped Dhcp it must be missing from the list.
        sim::createService("RasMan", "%SystemRoot%\\system32\\svchost.exe -k netsvcs", 0x20);
        sim::stopService("Dhcp");
        const SystemTool::Result r = tool("wmic", {"service", "where", "(state=\"running\")", "get", "name"});
        QCOMPARE(r.exitCode, 0);
        QStringList names;
        // Trimming removes the space around each name. The column title counts as a line too, so
        // "Name" comes first in the expected list.
        for (const QString& line : QString::fromUtf8(r.standardOutput).split("\r\n", Qt::SkipEmptyParts))
            names << line.trimmed();
        QCOMPARE(names, QStringList({"Name", "Dnscache", "LanmanWorkstation", "NlaSvc", "WlanSvc"}));
        QCOMPARE(tool("wmic", {"process", "list"}).exitCode, 1);
    }

    void scStartsFromTheServiceTable_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("state");
        QTest::newRow("stopped") << "rasman" << 0 << QByteArray("SERVICE_NAME: rasman") << int(SERVICE_RUNNING);
        QTest::newRow("running") << "Dnscache" << 0 << QByteArray("[SC] StartService FAILED 1056:") << int(SERVICE_RUNNING);
        QTest::newRow("refused") << "RasMan" << int(WSAEINVALIDPROVIDER)
                                 << QByteArray("[SC] StartService FAILED 10105:\r\n\r\nThe requested service provider is invalid.")
                                 << int(SERVICE_STOPPED);
        QTest::newRow("missing") << "NoSuchSvc" << 0 << QByteArray("[SC] OpenService FAILED 1060:") << 0;
    }
    void scStartsFromTheServiceTable()
    {
        QFETCH(QString, service);
        QFETCH(int, refusal);
        QFETCH(QByteArray, output);
        QFETCH(int, state);
        sim::createService("RasMan", "%SystemRoot%\\system32\\svchost.exe -k netsvcs", 0x20);
        if (refusal)
            sim::refuseServiceStart(service, Status(refusal));
        const SystemTool::Result r = tool("sc", {"start", service});
        QVERIFY2(r.standardOutput.contains(output), r.standardOutput.constData());
        QCOMPARE(r.exitCode == 0, output.startsWith("SERVICE_NAME"));
        QVERIFY(zvtest::waitUntil([&] { return int(sim::serviceInfo(service).state) == state; }, 20000));
    }

private:
    std::unique_ptr<zvtest::TestWorkDir> m_dir;
};

QTEST_GUILESS_MAIN(TestTools)
#include "tst_winapi_tools.moc"
