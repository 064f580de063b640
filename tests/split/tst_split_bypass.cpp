#include "application/qmltypes.h"
#include "core/settingscipher.h"
#include "application/winappcore.h"
#include "firewall/firewallappid.h"
#include "loopbackservice.h"
#include "split/bypassvpnmanager.h"
#include "testenv.h"
#include "win/shelllinkreader.h"
#include "winapi/sim/control.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace winapi;

namespace {

// Completes a scan only when the test says so.
class ManualScanner : public AppScanner
{
public:
    // Counts the requests that got through to the scanner. scan() returns without a result, so the
    // manager stays in its running state until the test calls complete().
    int scans = 0;
    void scan() override { ++scans; }
    void complete(const QVariantList& list) { emit applicationScanComplete(list); }
};

} // namespace

// Each test starts from a reset machine and a new work directory, and builds its own manager or
// core, so no scan result carries over.
class TestBypass : public QObject
{
    Q_OBJECT
    std::unique_ptr<zvtest::TestWorkDir> m_dir;

private slots:
    void initTestCase()
    {
        // QML type registration holds for the whole process, so it is done once, before a test
        // loads a page.
        registerQmlTypes();
        QVERIFY(SettingsCipher::initCrypto());
    }
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
        zvtest::keepServiceOnLoopback();
    }
    void cleanup() { m_dir.reset(); }

    void scanState()
    {
        // The raw pointer is taken before the move, because owned is empty afterwards and the test
        // still has to trigger results.
        auto owned = std::make_unique<ManualScanner>();
        ManualScanner* scanner = owned.get();
        BypassVpnManager manager(nullptr, std::move(owned));
        QSignalSpy active(&manager, &BypassVpnManager::scanActiveChanged);
        QSignalSpy list(&manager, &BypassVpnManager::applicationListChanged);
        const QVariantList first{QVariantMap{{"name", "A"}}};
        const QVariantList second{QVariantMap{{"name", "B"}}};

        // One call and the state expected right after it. The scan count is a running total, not
        // the number started by that step.
        struct Step
        {
            const char* what;
            std::function<void()> act;
            int scans;
            bool scanActive;
        };
        // The order matters, as each step starts from the state the one before left. A running
        // scan absorbs further calls, even forced ones, and once a result is in, only a forced
        // call starts another scan: the total goes from 1 to 2.
        const Step steps[] = {
            {"stale: scans", [&] { manager.scanApplications(); }, 1, true},
            {"running: a second call waits", [&] { manager.scanApplications(); }, 1, true},
            {"running: even forced", [&] { manager.scanApplications(true); }, 1, true},
            {"result arrives", [&] { scanner->complete(first); }, 1, false},
            {"fresh: unforced does nothing", [&] { manager.scanApplications(); }, 1, false},
            {"fresh: forced scans", [&] { manager.scanApplications(true); }, 2, true},
            {"second result", [&] { scanner->complete(second); }, 2, false},
        };
        for (const Step& step : steps) {
            step.act();
            QVERIFY2(scanner->scans == step.scans, step.what);
            QVERIFY2(manager.scanActive() == step.scanActive, step.what);
        }
        // Two scans give on, off, on, off. The calls that started nothing must not have signalled.
        QCOMPARE(active.size(), 4);
        QCOMPARE(active.at(0).at(0).toBool(), true);
        QCOMPARE(active.at(1).at(0).toBool(), false);
        QCOMPARE(list.size(), 2);
        // The signal carries the new list itself, and the second result replaces the first instead
        // of being added to it.
        QCOMPARE(list.at(1).at(0).toList(), second);
        QCOMPARE(manager.scannedApplications(), second);
    }

    void subnets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("address only") << "10.0.0.1" << "10.0.0.1/32";
        // A length of 8 keeps the first octet and clears the other 24 bits.
        QTest::newRow("host bits cleared") << "10.1.2.3/8" << "10.0.0.0/8";
        // The length comes from the parts given: three octets of 8 bits make 24.
        QTest::newRow("three parts") << "192.168.1" << "192.168.1.0/24";
        QTest::newRow("mask") << "172.16.5.4/255.255.0.0" << "172.16.0.0/16";
        QTest::newRow("IPv6") << "2001:db8::1/32" << "2001:db8::/32";
        QTest::newRow("text") << "abc" << "";
        // An IPv4 length may be at most 32. Input that can't be read gives an empty string.
        QTest::newRow("bad length") << "10.0.0.0/33" << "";
    }
    void subnets()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalized);
        BypassVpnManager manager(nullptr, std::make_unique<ManualScanner>());
        QCOMPARE(manager.normalizeSubnet(text), normalized);
    }

    void linkTargets()
    {
        const QString dir = sim::commonProgramsFolder();
        sim::writeShellLink(dir + "/App.lnk", {"%ProgramFiles%\\App\\app.exe"});
        // A link without a path that points to a shell item instead of a file.
        sim::writeShellLink(dir + "/Item.lnk", {QString(), true});
        QFile text(dir + "/Notes.txt");
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.close();

        BypassVpnManager manager(nullptr, std::make_unique<ManualScanner>());
        QCOMPARE(manager.readWinLinkTarget(dir + "/App.lnk"), QStringLiteral("C:\\Program Files\\App\\app.exe"));
        // The expected message must be announced before the call that logs it, and the test fails
        // if it never comes. A file that is no link gives a warning, a link to an item only an
        // information; both return an empty path.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Can't read target of link \".*Notes.txt\"$"));
        QCOMPARE(manager.readWinLinkTarget(dir + "/Notes.txt"), QString());
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Link does not point to a file: \".*Item.lnk\"$"));
        QCOMPARE(manager.readWinLinkTarget(dir + "/Item.lnk"), QString());

        QVERIFY(manager.validateCustomPath(QStringLiteral("anything at all")));
        QVERIFY(manager.linuxNetClsPath().isEmpty());
        QCOMPARE(manager.getNameFromPath(QStringLiteral("C:\\Tools\\run.exe")), QStringLiteral("run.exe"));
    }

    void pageReachesTheManagerThroughAppCore()
    {
        sim::writeModule(QStringLiteral("C:\\Apps\\tool.exe"), {});
        sim::writeShellLink(sim::userProgramsFolder() + "/Tool.lnk", {"C:\\Apps\\tool.exe"});
        WinAppCore core;
        QVERIFY(core.bypassVpnManager());
        // Created after the controllers, so it is destroyed after them.
        const QObjectList children = core.children();
        QVERIFY(children.indexOf(core.bypassVpnManager()) > children.indexOf(core.settingsContr()));
        // The engine, component and page are declared after the core, so they are destroyed before
        // it and no binding outlives the manager it reads.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml 2.15\nimport RORAzo 1.0\nQtObject {\n"
                          "property var manager: AppCore.bypassVpnManager\n"
                          "property string subnet: manager.normalizeSubnet('10.1.2.3/8')\n"
                          "property int count: manager.scannedApplications.length\n"
                          "Component.onCompleted: manager.scanApplications()\n}",
                          QUrl());
        std::unique_ptr<QObject> page(component.create());
        QVERIFY2(page, qPrintable(component.errorString()));
        QCOMPARE(page->property("subnet").toString(), QStringLiteral("10.0.0.0/8"));
        // The count changes only when the scan started by the page has finished and the binding is
        // evaluated again, so the check runs the event loop for up to 10 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(page->property("count").toInt(), 1, 10000);
    }

    void firewallIdOfShortcutIsThatOfItsTarget()
    {
        const QString target = QStringLiteral("C:\\Program Files\\App\\app.exe");
        sim::writeModule(target, {});
        // The upper-case extension checks that a shortcut is recognized whatever its case.
        const QString link = sim::commonProgramsFolder() + "/App.LNK";
        sim::writeShellLink(link, {"%ProgramFiles%\\App\\app.exe"});
        sim::writeShellLink(sim::commonProgramsFolder() + "/Item.lnk", {QString(), true});

        ShellLinkReader reader;
        FirewallAppId direct;
        direct.getAppId(&reader, target);
        QVERIFY(!direct.isNull());
        FirewallAppId viaLink;
        QString resolved;
        viaLink.getAppId(&reader, link, &resolved);
        QVERIFY(viaLink == direct.toByteArray());
        QCOMPARE(resolved, target);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Can't find link target for \".*Item.lnk\"$"));
        // Both outputs still hold the values from the good link here, so this also shows that a
        // failure clears them.
        viaLink.getAppId(&reader, sim::commonProgramsFolder() + "/Item.lnk", &resolved);
        QVERIFY(viaLink.isNull());
        QVERIFY(resolved.isEmpty());

        // The link resolves this time, but the id lookup fails, so the message names both the link
        // and its target.
        sim::failCall(QStringLiteral("FwpmGetAppIdFromFileName0"), ERROR_ACCESS_DENIED);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Can't get app ID for \".*App.LNK\" -> \"C:.*app.exe\" - "));
        viaLink.getAppId(&reader, link, &resolved);
        QVERIFY(viaLink.isNull());
    }

    void realScannerDeliversOnTheGuiThread()
    {
        sim::writeModule(QStringLiteral("C:\\Apps\\tool.exe"), {});
        sim::writeShellLink(sim::userProgramsFolder() + "/Tool.lnk", {"C:\\Apps\\tool.exe"});
        BypassVpnManager manager;
        QSignalSpy list(&manager, &BypassVpnManager::applicationListChanged);
        manager.scanApplications();
        // wait() counts only signals that arrive after it starts, so a list delivered inside
        // scanApplications() would not satisfy it.
        QVERIFY(list.wait(10000));
        QCOMPARE(manager.scannedApplications().size(), 1);
        // The name is that of the shortcut, Tool, and not the file name tool.exe.
        QCOMPARE(manager.scannedApplications().at(0).toMap().value("name").toString(), QStringLiteral("Tool"));
        QVERIFY(!manager.scanActive());
    }
};

QTEST_MAIN(TestBypass)
#include "tst_split_bypass.moc"
