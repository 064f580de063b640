#include "split/runningworkerthread.h"
#include "split/winappscanner.h"
#include "testenv.h"
#include "waituntil.h"
#include "win/shelllinkreader.h"
#include "winapi/sim/control.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace winapi;

namespace {

QVariantMap app(const QString& name, const QString& path, const QStringList& folders = {})
{
    return {{"name", name}, {"path", path}, {"folders", folders}, {"includedApps", QStringList()}};
}

// The order of the scan result is not tested: both lists go through this sort before they are
// compared.
QVariantList sortedByPath(QVariantList list)
{
    std::sort(list.begin(), list.end(),
              [](const QVariant& a, const QVariant& b) { return a.toMap().value("path").toString() < b.toMap().value("path").toString(); });
    return list;
}

// File calls (not mere text handling) that named the remote host.
QStringList remoteFileCalls()
{
    QStringList calls = sim::callLog().filter(QStringLiteral("fileserver"));
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [](const QString& c) { return c.startsWith(QLatin1String("ExpandEnvironmentStrings")); }),
                calls.end());
    return calls;
}

// Returns the scan's list, or after 10 s without a signal a list holding one text. That differs
// from an empty list, so a timeout cannot pass where no applications are expected.
QVariantList runScan(WinAppScanner& scanner)
{
    // The spy must exist before scan() starts, or a quick result could be missed.
    QSignalSpy done(&scanner, &AppScanner::applicationScanComplete);
    scanner.scan();
    if (!done.wait(10000))
        return {QStringLiteral("no result")};
    return done.at(0).at(0).toList();
}

void writeExe(const QString& path) { sim::writeModule(path, {{{QString(), 1, {{32, Qt::red}}}}, {}}); }

} // namespace

class TestScanner : public QObject
{
    Q_OBJECT
    std::unique_ptr<zvtest::TestWorkDir> m_dir;

private slots:
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
    }
    void cleanup()
    {
        QCOMPARE(sim::comObjectCount(), 0);
        QCOMPARE(sim::loadedModuleCount(), 0);
        m_dir.reset();
    }

    void scanListsOneShortcutPerExecutable()
    {
        const QString all = sim::commonProgramsFolder();
        const QString user = sim::userProgramsFolder();
        writeExe(QStringLiteral("C:\\Program Files\\Editor\\editor.exe"));
        writeExe(QStringLiteral("C:\\Program Files\\Player\\player.exe"));
        writeExe(QStringLiteral("C:\\Windows\\system32\\cleanmgr.exe"));
        sim::writeModule(QStringLiteral("C:\\Program Files\\Player\\names.dll"), {{}, {{101, QStringLiteral("Media Player")}}});
        const QString ownExe = QCoreApplication::applicationDirPath() + QStringLiteral("/ovpn/x86/openvpn.exe");
        // With the file missing, the shortcut would be left out for that reason and the
        // own-directory rule would go untested.
        QVERIFY2(QFileInfo::exists(ownExe), "the program directory holds openvpn.exe");

        // Duplicates: the user's shortcut without arguments beats the all-users one with them; on a tie
        // the all-users shortcut, found first, stays.
        sim::writeShellLink(all + "/Editor.lnk", {"%ProgramFiles%\\Editor\\editor.exe", false, "--new"});
        // Counts as a duplicate of Editor.lnk because %ProgramFiles% there expands to the same
        // target. It has no arguments, so it wins and its name is the one listed.
        sim::writeShellLink(user + "/Editor (user).lnk", {"C:\\Program Files\\Editor\\editor.exe"});
        sim::writeShellLink(all + "/Player.lnk", {"C:\\Program Files\\Player\\player.exe", false, "-a"});
        sim::writeShellLink(user + "/Player too.lnk", {"C:\\Program Files\\Player\\player.exe", false, "-b"});
        // The -101 selects string 101 of names.dll, so the entry is called "Media Player" although
        // the file is Player.lnk.
        sim::writeLocalizedName(all, "Player.lnk", "@C:\\Program Files\\Player\\names.dll,-101");
        // A folder chain with localized names.
        sim::writeShellLink(all + "/Zubehoer/Werkzeuge/Cleaner.lnk", {"%SystemRoot%\\system32\\cleanmgr.exe"});
        sim::writeLocalizedName(all + "/Zubehoer", QString(), "@%SystemRoot%\\system32\\shell32.dll,-21761");
        sim::writeLocalizedName(all + "/Zubehoer/Werkzeuge", QString(), "@%SystemRoot%\\system32\\shell32.dll,-21788");
        sim::writeShellLink(user + "/Games/Web.lnk", {"C:\\Windows\\System32\\WWAHost.exe"});
        // Not offered: own executable, a document, a missing file, a shell item, another machine.
        sim::writeShellLink(all + "/Zentrava VPN/OpenVPN.lnk", {ownExe});
        sim::writeShellLink(all + "/Readme.lnk", {"C:\\Program Files\\Editor\\readme.txt"});
        // The document really exists, so its file type is what keeps it out of the list.
        QFile readme(sim::diskPath("C:\\Program Files\\Editor\\readme.txt"));
        QVERIFY(readme.open(QIODevice::WriteOnly));
        readme.close();
        sim::writeShellLink(all + "/Gone.lnk", {"C:\\Program Files\\Gone\\gone.exe"});
        sim::writeShellLink(all + "/Settings.lnk", {QString(), true});
        sim::writeShellLink(all + "/Remote.lnk", {"\\\\fileserver\\apps\\tool.exe"});

        WinAppScanner scanner;
        const QVariantList list = sortedByPath(runScan(scanner));
        // Folders run from the outermost inwards, by localized name where there is one: Zubehoer
        // and Werkzeuge become Accessories and System Tools, while Games keeps its own name.
        // Shortcuts directly in a programs folder have an empty list.
        const QVariantList expected = sortedByPath({
            app("Media Player", all + "/Player.lnk"),
            app("Cleaner", all + "/Zubehoer/Werkzeuge/Cleaner.lnk", {"Accessories", "System Tools"}),
            app("Editor (user)", user + "/Editor (user).lnk"),
            app("Web", user + "/Games/Web.lnk", {"Games"}),
        });
        QCOMPARE(list, expected);
        // Nothing on another machine was ever touched.
        QCOMPARE(remoteFileCalls(), QStringList());
        QCOMPARE(appNameFromPath(webHostPath()), QStringLiteral("Windows Web Applications"));
        QCOMPARE(webHostPath(), QStringLiteral("C:\\Windows\\system32\\WWAHost.exe"));
    }

    // A shortcut loses just its last suffix, so My.Tool.lnk becomes My.Tool, while an ordinary
    // executable keeps its .exe.
    void namesFromPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("web host, any case") << "C:\\WINDOWS\\system32\\wwahost.exe" << "Windows Web Applications";
        QTest::newRow("shortcut") << "C:\\Start\\My.Tool.lnk" << "My.Tool";
        QTest::newRow("executable") << "C:\\Apps\\tool.exe" << "tool.exe";
    }
    void namesFromPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(appNameFromPath(path), name);
    }

    // The sibling folder begins with the same text as the own directory, so a plain prefix test
    // would reject it; the match has to end at a separator. Letter case matters neither in the
    // folder nor in the .exe suffix.
    void ownDirectoryNeedsItsSeparator_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("offered");
        QTest::newRow("own exe") << "C:\\Program Files\\Zentrava VPN\\zv.exe" << false;
        QTest::newRow("own exe, other case") << "c:\\program files\\ZENTRAVA VPN\\bin\\ZV.EXE" << false;
        QTest::newRow("sibling folder") << "C:\\Program Files\\Zentrava VPN Tools\\x.exe" << true;
        QTest::newRow("document") << "C:\\Program Files\\Other\\x.txt" << false;
        QTest::newRow("other exe") << "C:\\Program Files\\Other\\x.EXE" << true;
    }
    void ownDirectoryNeedsItsSeparator()
    {
        QFETCH(QString, target);
        QFETCH(bool, offered);
        QCOMPARE(isOfferedTarget(target, QStringLiteral("C:\\Program Files\\Zentrava VPN")), offered);
        QCOMPARE(isOfferedTarget(target, QStringLiteral("C:\\Program Files\\Zentrava VPN\\")), offered);
    }

    void comFailureGivesWarningAndEmptyList()
    {
        // The shortcut and its target are both in place, so the empty list comes from the COM
        // failure and not from having nothing to find.
        sim::writeShellLink(sim::commonProgramsFolder() + "/Editor.lnk", {"C:\\Program Files\\Editor\\editor.exe"});
        writeExe(QStringLiteral("C:\\Program Files\\Editor\\editor.exe"));
        sim::failCall(QStringLiteral("CoInitializeEx"), static_cast<Status>(E_OUTOFMEMORY));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Can't initialize COM - \"0x8007000e\"$"));
        WinAppScanner scanner;
        // 0x800401f0 is CO_E_NOTINITIALIZED: after the failed initialization the shell link object
        // cannot be created either. A message has to be announced before it is logged, so these
        // lines precede the scan.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Unable to create COM object - \"0x800401f0\"$"));
        QTest::ignoreMessage(QtWarningMsg, "Can't load shell link COM object");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Unable to scan applications:"));
        QCOMPARE(runScan(scanner), QVariantList());
    }

    void shellLinkReader()
    {
        const QString dir = sim::commonProgramsFolder();
        sim::writeShellLink(dir + "/Icon.lnk", {"C:\\a.exe", false, QString(), "%SystemRoot%\\system32\\shell32.dll", 3});
        sim::writeShellLink(dir + "/Long.lnk", {"C:\\a.exe", false, QString(), "%LONG%\\x.dll", 1});
        sim::writeShellLink(dir + "/Item.lnk", {QString(), true});
        sim::writeShellLink(dir + "/Remote.lnk", {"C:\\a.exe", false, QString(), "\\\\fileserver\\icons\\a.ico", 0});
        sim::setEnvironmentVariable("LONG", "C:\\" + QString(252, 'x'));

        ShellLinkReader reader;
        QVERIFY(reader.load(dir + "/Icon.lnk"));
        const ShellLinkReader::IconLocation icon = reader.iconLocation("Icon");
        QCOMPARE(icon.path, QStringLiteral("C:\\Windows\\system32\\shell32.dll"));
        QCOMPARE(icon.index, 3);
        QVERIFY(reader.load(dir + "/Long.lnk"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Couldn't expand module path"));
        QVERIFY(reader.iconLocation("Long").path.isEmpty());
        // The link loads normally, yet its icon location is reported as empty because it names
        // another machine. The log check at the end confirms that no file call used it.
        QVERIFY(reader.load(dir + "/Remote.lnk"));
        QVERIFY(reader.iconLocation("Remote").path.isEmpty());
        QVERIFY(reader.load(dir + "/Item.lnk"));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Link does not point to a file: \".*Item.lnk\""));
        QVERIFY(reader.target(dir + "/Item.lnk").isEmpty());
        QCOMPARE(remoteFileCalls(), QStringList());
    }

    void stuckWorkIsNotWaitedForWithoutLimit()
    {
        std::atomic<bool> finished{false};
        QElapsedTimer timer;
        {
            RunningWorkerThread worker(200);
            worker.post([&finished] {
                QThread::msleep(1500);
                finished = true;
            });
            QThread::msleep(50);
            timer.start();
            QTest::ignoreMessage(QtWarningMsg, "Worker thread did not stop within 200 ms; leaving it to end on its own");
        }
        QVERIFY(timer.elapsed() < 1000);
        QVERIFY(!finished);
        QVERIFY(zvtest::waitUntil([&] { return finished.load(); }, 20000));
    }

    void scannerStopsBetweenShortcuts()
    {
        for (int i = 0; i < 20; ++i)
            sim::writeShellLink(sim::commonProgramsFolder() + QStringLiteral("/App%1.lnk").arg(i), {"C:\\a.exe"});
        // 20 shortcuts at 100 ms each make a full scan about 2 s. After the 150 ms sleep the
        // second one is being loaded, so roughly 50 ms of it remain when the scanner is destroyed.
        sim::setShellLinkLoadDelay(100);
        QElapsedTimer timer;
        {
            WinAppScanner scanner;
            scanner.scan();
            QThread::msleep(150);
            timer.start();
        }
        sim::setShellLinkLoadDelay(0);
        // The scan is asked to stop and ends after the shortcut in hand, long before its 2 s.
        QVERIFY(timer.elapsed() < 1000);
    }
};

QTEST_MAIN(TestScanner)
#include "tst_split_scanner.moc"
