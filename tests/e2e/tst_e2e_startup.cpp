#include "core/appsettings.h"
#include "core/settingscipher.h"
#include "instancelock.h"
#include "loopbackservice.h"
#include "testenv.h"

#include "winapi/sim/control.h"
#include "winapi/window.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QUuid>
#include <QtTest>

#include <memory>

// The built program started as a user starts it, each run in its own working directory and with
// its own single-instance key, so that runs in parallel do not see each other.
class TestStartup : public QObject
{
    Q_OBJECT

    std::unique_ptr<zvtest::TestWorkDir> m_dir;
    // Kept beyond init() because cleanup() needs the same key to remove the lock that belongs to
    // it.
    QString m_key;
    QList<QProcess*> m_processes;

    // Returns without waiting for the launch, so a caller has to wait for the process, its window
    // or a log line. The pointer stays valid until cleanup(), which deletes it; a test must not
    // delete it itself.
    QProcess* start()
    {
        auto* p = new QProcess(this);
        p->setWorkingDirectory(m_dir->path());
        p->setProgram(zvtest::binDir() + "/zentrava-vpn");
        p->start();
        m_processes.append(p);
        return p;
    }

    // Reads the file afresh at each call, so it can be polled. A file that does not exist yet
    // reads as empty, which lets a waiting check go on instead of failing.
    QByteArray logFile() const
    {
        QFile f(m_dir->filePath("Logs.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Gives the first entry with this title, whichever process owns it, or a default entry if
    // there is none; the tests wait for a hwnd other than 0. The result is a snapshot, so call
    // again to see a change.
    static winapi::sim::WindowEntry mainWindow()
    {
        for (const auto& w : winapi::sim::windowTable())
            if (w.title == QLatin1String("Zentrava VPN"))
                return w;
        return {};
    }

    // A true result takes the full ms. waitForFinished() also gives false for a process that has
    // already ended or never started, so the state is needed to tell those apart.
    static bool stillRunning(QProcess* p, int ms)
    {
        return !p->waitForFinished(ms) && p->state() == QProcess::Running;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QFile::exists(zvtest::binDir() + "/zentrava-vpn"));
        QVERIFY(SettingsCipher::initCrypto());
    }

    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        m_key = "e2e-" + QUuid::createUuid().toString(QUuid::Id128);
        AppSettings::instance()->setInstanceKey(m_key);
        zvtest::keepServiceOnLoopback();
    }

    // Runs after a failed check too, so tests may leave processes running. Each one has to be gone
    // before its lock is removed and its working directory deleted.
    void cleanup()
    {
        for (QProcess* p : qAsConst(m_processes)) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        qDeleteAll(m_processes);
        m_processes.clear();
        zvtest::removeInstanceLock(m_key);
        m_dir.reset();
    }

    void startOpensWindowAndWritesLog()
    {
        QProcess* first = start();
        QVERIFY(first->waitForStarted());
        // The file is read without text translation, so the \r\n in the expected text checks the
        // line end as well.
        QTRY_VERIFY_WITH_TIMEOUT(logFile().contains("Application version 2.5 started. Build number 1\r\n"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow().hwnd != 0, 20000);
        const auto window = mainWindow();
        QCOMPARE(window.processId, first->processId());
        QVERIFY(window.visible);
        QVERIFY(stillRunning(first, 500));
    }

    void secondStartShowsFirstAndExits()
    {
        QProcess* first = start();
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow().hwnd != 0, 20000);
        const winapi::HWND hwnd = mainWindow().hwnd;
        // Hidden from here, so that the window becoming visible again further down can be put down
        // to the second start.
        winapi::ShowWindow(hwnd, winapi::SW_HIDE);
        QTRY_VERIFY_WITH_TIMEOUT(!mainWindow().visible, 10000);

        QElapsedTimer t;
        t.start();
        QProcess* second = start();
        QVERIFY(second->waitForFinished(15000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        // The wait above allows 15 s but this limit is 10 s: a copy that ends after 12 s passes
        // the wait and fails here, with a message that says why.
        QVERIFY2(t.elapsed() < 10000, "the second copy did not end at once");
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow().visible, 10000);
        // The same handle shows that the first copy's window came back, not that a new one was
        // opened.
        QCOMPARE(mainWindow().hwnd, hwnd);
        QVERIFY(stillRunning(first, 300));
        // The second copy started nothing: one start line only.
        QCOMPARE(logFile().count("Application version 2.5 started."), 1);
    }

    void startAfterKilledCopySucceeds()
    {
        QProcess* first = start();
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow().hwnd != 0, 20000);
        // kill() gives the program no chance to tidy up, so the next start meets whatever the
        // first copy left behind.
        first->kill();
        QVERIFY(first->waitForFinished(5000));

        QProcess* again = start();
        // Both runs write to the same Logs.txt: one line from the killed copy and one from the new
        // copy make 2.
        QTRY_VERIFY_WITH_TIMEOUT(logFile().count("Application version 2.5 started.") == 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow().processId == again->processId(), 20000);
        QVERIFY(stillRunning(again, 500));
    }

    // The adapters listed in the machine folder are the program's network (scripts/run writes them).
    void installedAdaptersAreTheNetwork()
    {
        QDir(m_dir->path()).mkpath("winsim");
        QFile seed(m_dir->filePath("winsim/iphlp.json"));
        QVERIFY(seed.open(QIODevice::WriteOnly));
        seed.write(R"({"interfaces": [
            {"index": 3, "type": 6, "description": "Intel(R) Ethernet Connection", "up": true,
             "ipv4": {"address": "192.168.56.10", "prefix": 24, "gateway": "192.168.56.1"}},
            {"index": 7, "type": 6, "description": "TAP-Windows Adapter V9", "up": false}]})");
        seed.close();
        QProcess* run = start();
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += run->readAllStandardError()).contains("Networks changed: currently 2 networks"),
                                 20000);
        QTRY_VERIFY_WITH_TIMEOUT((output += run->readAllStandardError()).contains("- gw4: \"192.168.56.1\""), 20000);
        QVERIFY(output.contains("- ip4: 1"));
    }

    // Secrets stored through the settings never reach the log file or the diagnostic output.
    void secretsStayOutOfLogs()
    {
        AppSettings* s = AppSettings::instance();
        const QStringList secrets{"SECRETCODE-4711", "proxy-pw-0815", "pptp-pw-1234", "obfkey-abcdefgh",
                                  "l2tpsharedzzzz"};
        s->setCode(secrets[0]);
        s->setProxyAuthPwd(secrets[1]);
        s->setPptpPwd(secrets[2]);
        QVERIFY(s->setObfuscationKey(secrets[3]));
        QVERIFY(s->setL2tpPresharedKey(secrets[4]));
        s->setEnableProxy(true);
        s->setProxyEnableAuth(true);
        // Signed in at the last run, so the stored code is used (checked, downloads asked for)
        // rather than reset as a session that was never signed in.
        AppSettings::writeSetting(QString(), QStringLiteral("isLogin"), true);

        QProcess* run = start();
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow().hwnd != 0, 20000);
        QTest::qWait(500);
        run->kill();
        QVERIFY(run->waitForFinished(5000));
        const QByteArray output = run->readAllStandardOutput() + run->readAllStandardError();
        const QByteArray log = logFile();
        // An empty log would pass the searches below without proving anything.
        QVERIFY(!log.isEmpty());
        QFile ovpnLog(zvtest::binDir() + "/openvpn.log");
        // This file lies beside the executable, not in the test's directory. If it cannot be
        // opened it counts as empty and the search in it passes.
        const QByteArray ovpn = ovpnLog.open(QIODevice::ReadOnly) ? ovpnLog.readAll() : QByteArray();
        for (const QString& secret : secrets) {
            QVERIFY2(!log.contains(secret.toUtf8()), qPrintable(secret));
            QVERIFY2(!output.contains(secret.toUtf8()), qPrintable(secret));
            QVERIFY2(!ovpn.contains(secret.toUtf8()), qPrintable(secret));
        }
        QCOMPARE(s->getCode(), secrets[0]); // the run read them back intact
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_e2e_startup.moc"
