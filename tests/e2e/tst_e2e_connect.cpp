// The whole application object against the local peers: the fake backend, whose archive and
// server list point at a real openvpn server on 127.0.0.1, and the in-tunnel fake.
#include "application/appcore.h"
#include "core/appsettings.h"
#include "fakebackend.h"
#include "fakeintunnelapi.h"
#include "core/logswriter.h"
#include "connection/openvpn/configsmanager.h"
#include "ovpnconfigarchive.h"
#include "ovpntestserver.h"
#include "catalogue/pingservice.h"
#include "core/settingscipher.h"
#include "simnetwork.h"
#include "testenv.h"
#include "uicontrollers.h"
#include "catalogue/vpnserver.h"
#include "application/winappcore.h"

#include "winapi/sim/control.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace zvtest;

namespace {

const QString kDemoCode = QStringLiteral("202600001234");
const QString kServerName = QString::fromLatin1(kUiServerName);
constexpr int kServerId = 101; // the one server of oneServerList

} // namespace

class TestE2eConnect : public QObject
{
    Q_OBJECT

    QTemporaryDir m_serverDir;
    std::unique_ptr<OvpnTestServer> m_server;
    std::unique_ptr<TestWorkDir> m_dir;
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<FakeInTunnelApi> m_tunnel;

    static bool tracesOf(const QString& secret)
    {
        LogsWriter* logs = LogsWriter::instance();
        QFile file(QStringLiteral("Logs.txt"));
        const QByteArray onDisk = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return logs->savedLogs().contains(secret) || logs->openvpnLogs().contains(secret)
            || onDisk.contains(secret.toUtf8());
    }

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<OvpnTestServer>(m_serverDir.path());
        QString error;
        QVERIFY2(m_server->start(OvpnTestServer::Both, &error), qPrintable(error));
    }

    void cleanupTestCase() { m_server.reset(); }

    void init()
    {
        m_dir = std::make_unique<TestWorkDir>();
        winapi::sim::resetMachine();
        winapi::sim::addNetworkInterface(simEthernet(3));
        winapi::sim::addNetworkInterface(simTapAdapter(7));
        QVERIFY(SettingsCipher::initCrypto(QByteArray("e2e connect machine")));
        initConfigPaths();
        initOpenVpnPaths();
        // Runs side by side with other tests: the OpenVPN log stays in this test's folder.
        openvpnLogPath = QDir::current().absoluteFilePath(QStringLiteral("openvpn.log"));

        QString error;
        const QByteArray archive =
            makeConfigArchive(m_dir->filePath("staging"), {{kServerName, m_server->clientConfig()}}, &error);
        QVERIFY2(!archive.isEmpty(), qPrintable(error));
        m_backend = std::make_unique<FakeBackend>();
        m_backend->setConfigArchive(archive);
        FakeAnswer list = FakeAnswer::text(oneServerList(m_server->tcpPort(), m_server->udpPort()));
        list.contentType = "text/xml";
        m_backend->setAnswer(QStringLiteral("/api/serverlist.php"), list);
        QVERIFY(m_backend->start());
        m_tunnel = std::make_unique<FakeInTunnelApi>();
        m_tunnel->setAccessCode(kDemoCode);
        m_tunnel->setPrivateIps({QStringLiteral("10.8.0.50")});
        QVERIFY(m_tunnel->listen());

        AppSettings* s = AppSettings::instance();
        s->setBackendBaseAddress(m_backend->baseAddress());
        s->setInTunnelAddress(m_tunnel->address());
        QVERIFY(s->setObfuscationKey(QString(128, QLatin1Char('k'))));
    }

    void cleanup()
    {
        // The product's configuration gives up on the first refused connection, and the server
        // instance listens anew only a moment after its client left.
        QVERIFY(m_server->waitReady(OvpnTestServer::Tcp));
        m_tunnel.reset();
        m_backend.reset();
        m_dir.reset();
    }

    // Sign in with the demo code, the downloads arrive, connect, Connected, disconnect, Disconnected.
    void signInConnectDisconnect()
    {
        WinAppCore core;
        core.init();
        SettingsController* account = core.settingsContr();
        ServersController* catalogue = core.servContr();
        ConnectionController* connection = core.connectContr();
        QSignalSpy statuses(connection, &ConnectionController::statusChanged);

        account->sendCheckCodeRemain(kDemoCode);
        QTRY_VERIFY_WITH_TIMEOUT(account->isLogin(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(account->isConfigs(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(catalogue->isServers(), 10000);
        QVERIFY(QFile::exists(configsWinDir + "/" + kServerName + ".ovpn"));
        // Both connect-at-start options are off: the server is chosen, nothing connects.
        QTRY_VERIFY(catalogue->currentServer());
        QCOMPARE(catalogue->currentServer()->id(), kServerId);
        QCOMPARE(connection->server(), catalogue->currentServer());
        QCOMPARE(connection->status(), ConnectionController::Disconnected);

        connection->connect();
        QCOMPARE(connection->status(), ConnectionController::Connecting);
        QVERIFY(!catalogue->pingService()->running());
        QTRY_COMPARE_WITH_TIMEOUT(connection->status(), ConnectionController::Connected, 30000);
        QVERIFY(core.state().vpnEnabled());
        QVERIFY(LogsWriter::instance()->savedLogs().contains(QRegularExpression("=> Type connection \\w+")));
        QCOMPARE(connection->currentSelectedIP(), QStringLiteral("127.0.0.1"));

        // Once up, the account authorises inside the tunnel with the code and lists the addresses.
        QTRY_VERIFY_WITH_TIMEOUT(account->authorized(), 10000);
        QCOMPARE(m_tunnel->requests(FakeInTunnelApi::Auth).first().formValue("c"), kDemoCode);
        QTRY_COMPARE(account->privateIps(), QStringList{QStringLiteral("10.8.0.50")});
        const int addressRequests = m_backend->countTo("/api/myip.php");

        QSignalSpy disconnected(connection, &ConnectionController::disconnected);
        QSignalSpy queued(catalogue->pingService(), &PingService::addedToQueue);
        connection->disconnect();
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 15000);
        QCOMPARE(connection->status(), ConnectionController::Disconnected);
        QVERIFY(!core.state().vpnEnabled());
        QVERIFY(!QFile::exists(currentConfigPath));
        // The session goes with the tunnel; the public address is asked again; pinging resumes.
        QVERIFY(!account->authorized());
        QVERIFY(account->currentSelectedIP().isEmpty());
        QTRY_VERIFY(m_backend->countTo("/api/myip.php") > addressRequests);
        QVERIFY(!queued.isEmpty());
        QCOMPARE(queued.first().first().toInt(), -1);
        QCOMPARE(statuses.count(), 3); // Connecting, Connected, Disconnected
        QVERIFY2(!tracesOf(kDemoCode), "the access code reached a log");
    }

    // A session signed in at the last run, with the start server set: the program connects by
    // itself once configurations and servers are in, and quitting ends the connection first.
    void connectsAtStartAndQuitsAfterDisconnecting()
    {
        AppSettings* s = AppSettings::instance();
        s->setCode(kDemoCode);
        AppSettings::writeSetting(QString(), QStringLiteral("isLogin"), true);
        s->setConnectToStartServer(true);
        s->setStartServerID(kServerId);

        WinAppCore core;
        core.init();
        ConnectionController* connection = core.connectContr();
        QTRY_COMPARE_WITH_TIMEOUT(connection->status(), ConnectionController::Connected, 40000);
        QCOMPARE(core.servContr()->state(), ServersController::ServerSelected);
        QCOMPARE(core.servContr()->currentServer()->id(), kServerId);

        QSignalSpy disconnected(connection, &ConnectionController::disconnected);
        QTimer::singleShot(0, &core, &AppCore::closeApp);
        QObject guard;
        QTimer::singleShot(AppCore::closeTimeoutMs + 10000, &guard, [] { QCoreApplication::exit(99); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(disconnected.count(), 1);
        QCOMPARE(connection->status(), ConnectionController::Disconnected);
        QVERIFY(!QFile::exists(currentConfigPath));
    }
};

QTEST_GUILESS_MAIN(TestE2eConnect)
#include "tst_e2e_connect.moc"
