// The built program driven from outside through its test-automation port only, as a UI test rig
// drives it: a signed-in session from an earlier run, the fake backend whose archive and server list
// point at a real openvpn server on 127.0.0.1, and the port switched on in the settings file.
#include "core/appsettings.h"
#include "core/settingscipher.h"
#include "fakebackend.h"
#include "fakeintunnelapi.h"
#include "instancelock.h"
#include "loopbackservice.h"
#include "ovpnconfigarchive.h"
#include "ovpntestserver.h"
#include "portlistener.h"
#include "testenv.h"
#include "uicontrollers.h"
#include "waituntil.h"

#include "winapi/sim/control.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <memory>

using namespace zvtest;

namespace {

const QString kDemoCode = QStringLiteral("202600001234");
constexpr quint16 kTestPort = 2638;

} // namespace

class TestE2eTestPort : public QObject
{
    Q_OBJECT

    QTemporaryDir m_serverDir;
    std::unique_ptr<OvpnTestServer> m_server;
    std::unique_ptr<TestWorkDir> m_dir;
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<FakeInTunnelApi> m_tunnel;
    QString m_key;
    std::unique_ptr<QProcess> m_program;

    void startProgram()
    {
        m_program = std::make_unique<QProcess>();
        m_program->setWorkingDirectory(m_dir->path());
        m_program->setProgram(binDir() + "/zentrava-vpn");
        m_program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program->start();
        QVERIFY(m_program->waitForStarted());
    }

    bool programUp() const
    {
        for (const auto& w : winapi::sim::windowTable())
            if (w.title == QLatin1String("Zentrava VPN") && w.processId == m_program->processId())
                return true;
        return false;
    }

    // Reads until the text has arrived (or the time is up); gives all that came.
    static QByteArray await(QTcpSocket& port, const QRegularExpression& pattern, int ms)
    {
        QByteArray got;
        waitUntil([&] {
            got += port.readAll();
            return pattern.match(QString::fromUtf8(got)).hasMatch();
        }, ms);
        return got;
    }

    static void leaveFile(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<key>\nleft over\n</key>\n");
    }

    static void send(QTcpSocket& port, const QByteArray& command)
    {
        port.write(command);
        port.waitForBytesWritten(2000);
        QTest::qWait(300); // one command per batch
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QFile::exists(binDir() + "/zentrava-vpn"));
        m_server = std::make_unique<OvpnTestServer>(m_serverDir.path());
        QString error;
        QVERIFY2(m_server->start(OvpnTestServer::Both, &error), qPrintable(error));
    }

    void cleanupTestCase() { m_server.reset(); }

    void init()
    {
        m_dir = std::make_unique<TestWorkDir>();
        // The program's cipher key comes from the machine id, as ours does here.
        QVERIFY(SettingsCipher::initCrypto());
        m_key = "e2e-port-" + QUuid::createUuid().toString(QUuid::Id128);
        AppSettings* s = AppSettings::instance();
        s->setInstanceKey(m_key);

        QString error;
        const QByteArray archive = makeConfigArchive(m_dir->filePath("staging"),
                                                     {{QString::fromLatin1(kUiServerName), m_server->clientConfig()}}, &error);
        QVERIFY2(!archive.isEmpty(), qPrintable(error));
        m_backend = std::make_unique<FakeBackend>();
        m_backend->setConfigArchive(archive);
        FakeAnswer list = FakeAnswer::text(oneServerList(m_server->tcpPort(), m_server->udpPort()));
        list.contentType = "text/xml";
        m_backend->setAnswer(QStringLiteral("/api/serverlist.php"), list);
        QVERIFY(m_backend->start());
        m_tunnel = std::make_unique<FakeInTunnelApi>();
        m_tunnel->setAccessCode(kDemoCode);
        QVERIFY(m_tunnel->listen());
        s->setBackendBaseAddress(m_backend->baseAddress());
        s->setInTunnelAddress(m_tunnel->address());
        QVERIFY(s->setObfuscationKey(QString(128, QLatin1Char('k'))));
        // The session an earlier run left.
        s->setCode(kDemoCode);
        AppSettings::writeSetting(QString(), QStringLiteral("isLogin"), true);

        // The machine's adapters: a wired network and the TAP adapter OpenVPN uses.
        QDir(m_dir->path()).mkpath("winsim");
        QFile adapters(m_dir->filePath("winsim/iphlp.json"));
        QVERIFY(adapters.open(QIODevice::WriteOnly));
        adapters.write(R"({"interfaces": [
            {"index": 3, "type": 6, "description": "Intel(R) Ethernet Connection", "alias": "Ethernet", "up": true,
             "ipv4": {"address": "192.168.56.10", "prefix": 24, "gateway": "192.168.56.1"}},
            {"index": 7, "type": 6, "description": "TAP-Windows Adapter V9", "alias": "Ethernet 2", "up": false}]})");
    }

    void cleanup()
    {
        if (m_program && m_program->state() != QProcess::NotRunning) {
            m_program->kill();
            m_program->waitForFinished(5000);
        }
        m_program.reset();
        removeInstanceLock(m_key);
        QVERIFY(m_server->waitReady(OvpnTestServer::Tcp));
        m_tunnel.reset();
        m_backend.reset();
        m_dir.reset();
    }

    // Choose a server, connect with the big button, disconnect: acknowledgements and one report.
    void connectAndDisconnectThroughThePort()
    {
        AppSettings::writeSetting(QString(), QStringLiteral("TestPortEnabled"), true);
        // What a run killed while openvpn started would leave: the next start removes it.
        const QString workingConfig = m_dir->filePath("zentrava_certs/windows/config/current.ovpn");
        leaveFile(workingConfig);
        leaveFile(m_dir->filePath("proxy.auth"));
        startProgram();
        // Only the program this test started is driven, never another that holds the port.
        waitUntil([&] { return tcpListenerPid(kTestPort) == m_program->processId(); }, 30000);
        const QString foreign = foreignListener(kTestPort, m_program->processId());
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign));
        QTcpSocket port;
        port.connectToHost(QHostAddress::LocalHost, kTestPort);
        QVERIFY(port.waitForConnected(10000));
        // Signed in: the Connect page comes once the archive and the server list are in.
        QTRY_VERIFY_WITH_TIMEOUT(m_backend->countTo("/api/serverlist.php") > 0
                                     && QFile::exists(m_dir->filePath("zentrava_certs/windows/config/"
                                                                      + QString::fromLatin1(kUiServerName) + ".ovpn")),
                                 40000);
        QTest::qWait(2000); // the loading page's replace and its transition

        send(port, "goSelectServer");
        QCOMPARE(await(port, QRegularExpression("ISDONE goSelectServer"), 10000), QByteArray("ISDONE goSelectServer"));
        send(port, "1 chooseManualServer");
        QCOMPARE(await(port, QRegularExpression("ISDONE chooseManualServer"), 10000),
                 QByteArray("ISDONE chooseManualServer"));

        QVERIFY(!QFile::exists(workingConfig));
        QVERIFY(!QFile::exists(m_dir->filePath("proxy.auth")));

        send(port, "BigBlueButton");
        QByteArray got = await(port, QRegularExpression("ISDONE Connected"), 60000);
        QVERIFY2(got.endsWith("ISDONE Connected"), got.constData());
        // openvpn has read it: the client key is not left on disk while connected.
        QVERIFY(!QFile::exists(workingConfig));
        // Connected: the public address is asked again; give its answer a moment to arrive.
        QTest::qWait(2000);

        send(port, "Disconnect");
        const QString time = QStringLiteral("\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d");
        const QRegularExpression report("^" + time + ";[^;]*;127\\.0\\.0\\.1;" + time + ";$");
        got = await(port, report, 30000);
        QVERIFY2(report.match(QString::fromUtf8(got)).hasMatch(), got.constData());
        // One report only.
        QTest::qWait(1500);
        QCOMPARE(port.readAll(), QByteArray());
        QVERIFY(m_program->state() == QProcess::Running);

        // Killed outright: nothing cleans up, so the next start does.
        m_program->kill();
        QVERIFY(m_program->waitForFinished(10000));
        removeInstanceLock(m_key);
        leaveFile(workingConfig);
        startProgram();
        QTRY_VERIFY_WITH_TIMEOUT(programUp(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(workingConfig), 10000);
    }

    // Off by default: nothing listens on the port.
    void portOffByDefault()
    {
        startProgram();
        QTRY_VERIFY_WITH_TIMEOUT(programUp(), 30000);
        QTest::qWait(1000);
        const QString foreign = foreignListener(kTestPort, 0);
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign));
        QTcpSocket port;
        port.connectToHost(QHostAddress::LocalHost, kTestPort);
        QVERIFY(!port.waitForConnected(2000));
        QCOMPARE(port.error(), QAbstractSocket::ConnectionRefusedError);
    }
};

QTEST_GUILESS_MAIN(TestE2eTestPort)
#include "tst_e2e_testport.moc"
