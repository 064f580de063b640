// Paths that reach another machine are never opened for icons, shortcuts, application ids or the bypass list.
#include "split/winappiconprovider.h"
#include "split/winapptracker.h"
#include "testenv.h"
#include "win/remotepath.h"
#include "win/shelllinkreader.h"
#include "split/wincominit.h"
#include "winapi/kernel.h"
#include "winapi/sim/control.h"

#include <QRandomGenerator>
#include <QtTest>

#include <memory>

using namespace winapi;

namespace {

// The simulated machine's own answer: does opening the path reach another machine?
bool machineOpensRemotely(const QString& path)
{
    const int before = sim::networkPathOpens().size();
    QString longPath;
    GetLongPathName(path, &longPath);
    return sim::networkPathOpens().size() > before;
}

QString linkPath(const QString& name) { return sim::commonProgramsFolder() + QLatin1Char('/') + name; }

} // namespace

class TestRemotePaths : public QObject
{
    Q_OBJECT
    std::unique_ptr<zvtest::TestWorkDir> m_dir;

private slots:
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
        sim::setDriveType(QLatin1Char('Z'), DRIVE_REMOTE);
        sim::setDriveType(QLatin1Char('D'), DRIVE_CDROM);
        sim::setDriveType(QLatin1Char('Q'), DRIVE_UNKNOWN);
    }
    void cleanup() { m_dir.reset(); }

    void pathForms_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("remote");
        const QStringList remote{
            "\\\\fileserver\\apps\\tool.exe",
            "//fileserver/apps/tool.exe",
            "\\\\?\\UNC\\fileserver\\apps\\tool.exe",
            "\\\\?\\unc\\fileserver\\apps\\tool.exe",
            "\\\\.\\UNC\\fileserver\\apps\\tool.exe",
            "//?/UNC/fileserver/apps/tool.exe",
            "\\\\?\\GLOBALROOT\\Device\\Mup\\fileserver\\apps\\tool.exe",
            "\\\\.\\GLOBALROOT\\Device\\Mup\\fileserver\\apps\\tool.exe",
            "\\\\?\\globalroot\\device\\mup\\fileserver\\apps\\tool.exe",
            "\\\\?\\GLOBALROOT\\??\\UNC\\fileserver\\apps\\tool.exe",
            "\\\\?\\GLOBALROOT\\GLOBAL??\\UNC\\fileserver\\apps\\tool.exe",
            "\\\\?\\GLOBALROOT\\Device\\LanmanRedirector\\fileserver\\apps\\tool.exe",
            "\\??\\UNC\\fileserver\\apps\\tool.exe",
            "\\GLOBAL??\\UNC\\fileserver\\apps\\tool.exe",
            "\\DosDevices\\UNC\\fileserver\\apps\\tool.exe",
            "\\Device\\Mup\\fileserver\\apps\\tool.exe",
            "\\Device\\LanmanRedirector\\fileserver\\apps\\tool.exe",
            "\\Device\\WebDavRedirector\\fileserver\\apps\\tool.exe",
            "/Device/Mup/fileserver/apps/tool.exe",
            "\\\\?\\Mup\\fileserver\\apps\\tool.exe",
            "Z:\\apps\\tool.exe",
            "z:/apps/tool.exe",
            "Z:tool.exe",
            "\\\\?\\Z:\\apps\\tool.exe",
            "\\??\\Z:\\apps\\tool.exe",
            "\\\\?\\GLOBALROOT\\??\\Z:\\apps\\tool.exe",
            "file://fileserver/apps/tool.exe",
            "file:///Z:/apps/tool.exe",
            "  \\\\fileserver\\apps\\tool.exe",
            // Not placed: taken as remote.
            "Q:\\apps\\tool.exe",
            "\\\\.\\pipe\\tool",
            "\\Device\\Unknown\\tool.exe",
        };
        const QStringList local{
            "C:\\Program Files\\Editor\\editor.exe",
            "c:/Program Files/Editor/editor.exe",
            "D:\\setup.exe",
            "M:\\nothing\\here.exe",
            "\\\\?\\C:\\Program Files\\Editor\\editor.exe",
            "\\\\.\\C:\\Program Files\\Editor\\editor.exe",
            "\\??\\C:\\Program Files\\Editor\\editor.exe",
            "\\\\?\\GLOBALROOT\\Device\\HarddiskVolume2\\Program Files\\editor.exe",
            "\\Device\\HarddiskVolume2\\Program Files\\editor.exe",
            "\\\\?\\Volume{0b9a3c1e-1d2f-4a5b-8c7d-112233445566}\\editor.exe",
            "\\Windows\\system32\\cleanmgr.exe",
            "editor.exe",
            "file:///C:/Program%20Files/Editor/editor.exe",
            "/tmp/host/file.exe",
        };
        for (const QString& p : remote)
            QTest::newRow(qPrintable(p)) << p << true;
        for (const QString& p : local)
            QTest::newRow(qPrintable(p)) << p << false;
    }
    void pathForms()
    {
        QFETCH(QString, path);
        QFETCH(bool, remote);
        QCOMPARE(isRemotePath(path), remote);
        // Whatever the machine would open on another machine is remote here too.
        if (machineOpensRemotely(path))
            QVERIFY(isRemotePath(path));
    }

    // Random spellings of the same places: every way of naming a share or a mapped drive is remote,
    // every way of naming the local disk is not, and nothing the machine opens remotely passes.
    void generatedSpellings()
    {
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo() << "seed" << seed;
        QRandomGenerator random(seed);
        const QStringList prefixes{"\\\\?\\", "\\\\.\\", "\\??\\", "\\GLOBAL??\\", "\\DosDevices\\",
                                   "\\\\?\\GLOBALROOT\\??\\", "\\\\.\\GLOBALROOT\\GLOBAL??\\", "\\??\\GLOBALROOT\\??\\"};
        struct Target
        {
            QString dosName; // after a DOS-device prefix
            QString ntName;  // after GLOBALROOT, or alone
            bool remote;
        };
        const QList<Target> targets{
            {"UNC\\fileserver\\apps\\tool.exe", "\\Device\\Mup\\fileserver\\apps\\tool.exe", true},
            {"Z:\\apps\\tool.exe", "\\Device\\LanmanRedirector\\;Z:0\\fileserver\\apps\\tool.exe", true},
            {"C:\\Program Files\\tool.exe", "\\Device\\HarddiskVolume3\\Program Files\\tool.exe", false},
        };
        auto scramble = [&random](QString p) {
            for (QChar& c : p) {
                if (c == QLatin1Char('\\') && random.bounded(3) == 0)
                    c = QLatin1Char('/');
                else if (c.isLetter() && random.bounded(4) == 0)
                    c = c.isUpper() ? c.toLower() : c.toUpper();
            }
            return p;
        };
        for (int i = 0; i < 2000; ++i) {
            const Target& t = targets.at(int(random.bounded(targets.size())));
            QString path;
            switch (random.bounded(3)) {
            case 0:
                path = prefixes.at(int(random.bounded(prefixes.size()))) + t.dosName;
                break;
            case 1:
                path = QStringLiteral("\\\\?\\GLOBALROOT") + t.ntName;
                break;
            default:
                path = t.ntName;
                break;
            }
            path = scramble(path);
            const bool answer = isRemotePath(path);
            if (answer != t.remote || (machineOpensRemotely(path) && !answer))
                QFAIL(qPrintable(QStringLiteral("seed %1: %2 taken as %3").arg(seed).arg(path, answer ? "remote" : "local")));
        }
    }

    // A shortcut whose target or icon location is on another machine: nothing of it is opened.
    void shortcutsAndIconsStayLocal_data()
    {
        QTest::addColumn<QString>("remote");
        QTest::newRow("device path") << "\\\\?\\GLOBALROOT\\Device\\Mup\\fileserver\\apps\\tool.exe";
        QTest::newRow("nt path") << "\\??\\UNC\\fileserver\\apps\\tool.exe";
        QTest::newRow("mapped drive") << "Z:\\apps\\tool.exe";
    }
    void shortcutsAndIconsStayLocal()
    {
        QFETCH(QString, remote);
        sim::writeModule("C:\\Apps\\local.exe", {{{QString(), 1, {{32, Qt::red}}}}, {}});
        sim::writeShellLink(linkPath("Target.lnk"), {remote});
        sim::writeShellLink(linkPath("Icon.lnk"), {"C:\\Apps\\local.exe", false, QString(), remote, 0});
        {
            const WinComInit com;
            ShellLinkReader reader;
            QVERIFY(reader.load(linkPath("Target.lnk")));
            QCOMPARE(reader.target(linkPath("Target.lnk")), QString());
            QVERIFY(reader.load(linkPath("Icon.lnk")));
            QCOMPARE(reader.iconLocation(linkPath("Icon.lnk")).path, QString());
            QVERIFY(!reader.load(remote));
        }
        WinAppIconProvider provider;
        for (const QString& path : {remote, linkPath("Target.lnk"), linkPath("Icon.lnk")})
            QVERIFY(!provider.requestPixmap(path, nullptr, QSize(32, 32)).isNull());

        // The bypass list: neither the path nor a shortcut to it is opened for an id.
        WinAppTracker tracker;
        tracker.setExcludeApps({{remote, QString()}, {linkPath("Target.lnk"), QString()}, {"C:\\Apps\\local.exe", QString()}});
        QCOMPARE(sim::networkPathOpens(), QStringList());
        const QStringList idCalls = sim::callLog().filter(QStringLiteral("FwpmGetAppIdFromFileName0"));
        QCOMPARE(idCalls, QStringList{QStringLiteral("FwpmGetAppIdFromFileName0(C:\\Apps\\local.exe)")});
    }
};

QTEST_MAIN(TestRemotePaths)
#include "tst_split_remotepaths.moc"
