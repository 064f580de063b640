// The program's OpenVPN connection against a real openvpn server on 127.0.0.1.
#include "application/appcore.h"
#include "connection/connection.h"
#include "connection/connectioncontroller.h"
#include "core/logswriter.h"
#include "connection/openvpn/configsmanager.h"
#include "connection/openvpn/ovpnconnection.h"
#include "ovpntestserver.h"
#include "ovpntestsetup.h"
#include "testenv.h"
#include "waituntil.h"
#include "core/appsettings.h"
#include "application/winappcore.h"
#include "fakebackend.h"
#include "ovpnconfigarchive.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace zvtest;

namespace {

// Returns an empty string when the file can't be opened, so a check for missing text also passes
// on a missing file. Pair such a check with one for text that must be there.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestOpenVpn : public QObject
{
    Q_OBJECT
    QTemporaryDir m_serverDir;
    // Lives from initTestCase() to cleanupTestCase(). It works in m_serverDir, which is declared
    // first and so is destroyed after it.
    std::unique_ptr<OvpnTestServer> m_server;
    // Created before m_setup and dropped after it in each test.
    std::unique_ptr<TestWorkDir> m_dir;
    std::unique_ptr<OvpnTestSetup> m_setup;

    // Per-attempt connection objects, in the order the controller made them.
    QList<QPointer<Connection>> m_made;

    // Call this before connect(). Each connectionChanged adds the controller's current object, so
    // the size of m_made counts attempts, and the QPointer entries turn null once an object is
    // deleted.
    void track(ConnectionController& c)
    {
        // Qt Test runs all functions and data rows on one object, so entries of an earlier
        // controller would still be here.
        m_made.clear();
        connect(&c, &ConnectionController::connectionChanged, this, [this, &c] { m_made << c.connection(); });
    }

private slots:
    // Starting the servers once saves time; if this fails, Qt Test runs none of the tests, and the
    // message carries the server's own error text.
    void initTestCase()
    {
        m_server.reset(new OvpnTestServer(m_serverDir.path()));
        QString error;
        QVERIFY2(m_server->start(OvpnTestServer::Both, &error), qPrintable(error));
    }
    void cleanupTestCase() { m_server.reset(); }

    // Both listeners must be ready again before each test, because the previous test has just used
    // and left one of them.
    void init()
    {
        m_dir.reset(new TestWorkDir);
        m_setup.reset(new OvpnTestSetup);
        QVERIFY(m_server->waitReady(OvpnTestServer::Tcp));
        QVERIFY(m_server->waitReady(OvpnTestServer::Udp));
    }
    // Reverse order of init().
    void cleanup()
    {
        m_setup.reset();
        m_dir.reset();
    }

    void connectsAndDisconnects_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("tcp") << int(ConnectionController::OpenVPNTCP);
        QTest::newRow("udp") << int(ConnectionController::OpenVPNUDP);
    }
    void connectsAndDisconnects()
    {
        QFETCH(int, type);
        const bool udp = type == ConnectionController::OpenVPNUDP;
        QVERIFY(m_setup->installConfigs({{OvpnTestSetup::kServerName, m_server->clientConfig()}}));
        ConnectionController c;
        track(c);
        c.setCurrentConType(ConnectionController::ConnectType(type));
        c.setCurrentServer(m_setup->makeServer(m_server->tcpPort(), m_server->udpPort()));
        QSignalSpy connectedSpy(&c, &ConnectionController::connected);
        QSignalSpy disconnectedSpy(&c, &ConnectionController::disconnected);
        QSignalSpy bytes(&c, &ConnectionController::bytesInOutChanged);

        c.connect();
        // The working configuration is written before openvpn starts, and gone once it answers.
        const QString config = readAll(currentConfigPath);
        QCOMPARE(c.status(), ConnectionController::Connecting);
        QVERIFY(m_setup->core()->state().vpnEnabled());
        QCOMPARE(c.currentSelectedIP(), QString("127.0.0.1"));
        QVERIFY2(waitUntil([&] { return c.status() == ConnectionController::Connected; }, 30000),
                 qPrintable(m_server->serverLog(udp ? OvpnTestServer::Udp : OvpnTestServer::Tcp)));
        QCOMPARE(connectedSpy.count(), 1);

        QVERIFY(!QFile::exists(currentConfigPath));
        QVERIFY(config.contains(QStringLiteral("remote 127.0.0.1 %1\n").arg(udp ? m_server->udpPort() : m_server->tcpPort())));
        QVERIFY(config.contains(udp ? "\nproto udp\n" : "\nproto tcp-client\n"));
        QVERIFY(config.contains("\nobfuscate kkkk"));
        QVERIFY(config.endsWith("\nblock-outside-dns"));
        auto* ovpn = qobject_cast<OvpnConnection*>(c.connection());
        QVERIFY(ovpn);
        const QStringList args = ovpn->arguments();
        // The program's own options follow the configuration, which openvpn reads at "--config".
        QCOMPARE(args.mid(2, 6).join(" "), (QStringList{"--config", currentConfigName, "--verb", "4", "--dev-node", OvpnTestSetup::tapDevNode()}).join(" "));
        QVERIFY(!OvpnTestSetup::tapDevNode().isEmpty());
        QCOMPARE(args.mid(args.indexOf("--management"), 3), (QStringList{"--management", "127.0.0.1", QString::number(ovpn->managementPort())}));
        QVERIFY(ovpn->tapAdapter());

        // Counters arrive every 5 s and grow.
        QVERIFY(waitUntil([&] { return bytes.count() >= 2; }, 15000));
        const QVariantList first = bytes.count() ? c.bytesInOut() : QVariantList();
        QVERIFY(waitUntil([&] { return c.bytesInOut() != first; }, 20000));
        QCOMPARE(c.bytesInOut().size(), 2);
        QVERIFY(c.bytesInOut().at(0).toFloat() > first.at(0).toFloat());
        QVERIFY(c.bytesInOut().at(1).toFloat() > first.at(1).toFloat());
        QVERIFY(c.secondsFromStart() >= 5);

        c.disconnect();
        QCOMPARE(c.status(), ConnectionController::Disconnected);
        QVERIFY(waitUntil([&] { return disconnectedSpy.count() == 1; }, 10000));
        QVERIFY(!c.connection());
        QVERIFY(!QFile::exists(currentConfigPath));
        QVERIFY(!QFile::exists(proxyAuthPath));
        QVERIFY(!m_setup->core()->state().vpnEnabled());
        QCOMPARE(m_made.size(), 1);
        QTRY_VERIFY(m_made.first().isNull());

        // The OpenVPN log was copied, without the access code.
        const QString ovpnLog = LogsWriter::instance()->openvpnLogs();
        QVERIFY(ovpnLog.contains("Initialization Sequence Completed"));
        QVERIFY(!ovpnLog.contains(OvpnTestSetup::kCode));
        const QString appLog = LogsWriter::instance()->savedLogs();
        QVERIFY(appLog.contains(udp ? "OpenVPNUDP connection is connected" : "OpenVPNTCP connection is connected"));
        QVERIFY(appLog.contains(udp ? "OpenVPNUDP connection is disconnected" : "OpenVPNTCP connection is disconnected"));
        QVERIFY(!appLog.contains(OvpnTestSetup::kCode));
    }

    // The client gets a CA that doesn't match the server's certificate, so the TLS handshake can't
    // succeed. The run must end by itself with one error and leave no configuration file behind.
    void wrongCaGivesTlsError()
    {
        OvpnTestServer::ClientOptions o;
        o.wrongCa = true;
        QVERIFY(m_setup->installConfigs({{OvpnTestSetup::kServerName, m_server->clientConfig(o)}}));
        ConnectionController c;
        QList<int> codes;
        // The Connection object is made anew for an attempt, so its error signal can only be
        // hooked up when the controller announces it. Doing that after connect() returned could
        // miss an early error.
        connect(&c, &ConnectionController::connectionChanged, this, [&] {
            connect(c.connection(), &Connection::errorOccurred, this, [&](const Error& e) { codes << e.code(); });
        });
        c.setCurrentConType(ConnectionController::OpenVPNTCP);
        c.setCurrentServer(m_setup->makeServer(m_server->tcpPort(), m_server->udpPort()));
        QSignalSpy disconnectedSpy(&c, &ConnectionController::disconnected);
        c.connect();
        QVERIFY(waitUntil([&] { return disconnectedSpy.count() == 1; }, 60000));
        // Comparing the whole list checks the count as well: a second report fails the test just
        // as a different code does.
        QCOMPARE(codes, QList<int>{Error::OpenVPNTLSHandshakeError});
        QCOMPARE(c.status(), ConnectionController::Disconnected);
        QVERIFY(!QFile::exists(currentConfigPath));
    }

    // A directive that only UDP accepts makes the TCP run exit with code 1: Auto goes on with UDP at once.
    void autoMovesToUdpAfterExitCode1()
    {
        OvpnTestServer::ClientOptions o;
        o.extraLines = QStringList{"mtu-test"};
        QVERIFY(m_setup->installConfigs({{OvpnTestSetup::kServerName, m_server->clientConfig(o)}}));
        ConnectionController c;
        track(c);
        c.setCurrentConType(ConnectionController::Auto);
        c.setCurrentServer(m_setup->makeServer(m_server->tcpPort(), m_server->udpPort()));
        QList<int> attempts;
        QStringList configs;
        connect(&c, &ConnectionController::attemptToConnect, this, [&] {
            attempts << c.attemptType();
            configs << readAll(currentConfigPath);
        });
        // A late report from the ended TCP attempt changes nothing.
        connect(&c, &ConnectionController::connectionChanged, this, [this] {
            if (m_made.size() == 2 && m_made.first())
                emit m_made.first()->disconnected();
        });
        QSignalSpy disconnectedSpy(&c, &ConnectionController::disconnected);

        c.connect();
        QVERIFY(waitUntil([&] { return c.status() == ConnectionController::Connected; }, 40000));
        QCOMPARE(attempts, (QList<int>{3, 5}));
        QCOMPARE(c.attemptType(), 5);
        QCOMPARE(disconnectedSpy.count(), 0);
        QCOMPARE(m_made.size(), 2);
        QVERIFY(LogsWriter::instance()->savedLogs().contains("Auto (OpenVPN UDP) connection is connected"));
        QVERIFY(configs.last().contains("\nproto udp\n"));

        // Reconnecting: a second connect() while the old run ends starts no second attempt.
        c.connect();
        QCOMPARE(c.status(), ConnectionController::Reconnecting);
        c.connect();
        QCOMPARE(m_made.size(), 2);
        QVERIFY(waitUntil([&] { return m_made.size() == 3; }, 10000));
        QCOMPARE(disconnectedSpy.count(), 1);
        QCOMPARE(attempts.mid(2, 1), QList<int>{3});

        c.disconnect();
        QVERIFY(waitUntil([&] { return disconnectedSpy.count() == 2 && !c.connection(); }, 15000));
        QCOMPARE(m_made.size(), 3);
        QCOMPARE(c.status(), ConnectionController::Disconnected);
        QCOMPARE(c.attemptType(), int(ConnectionController::Auto));
        QVERIFY(!m_setup->core()->state().vpnEnabled());
    }

    // The archive as the fake backend serves it after sign-in reaches the real server.
    void archiveFromFakeBackend()
    {
        // Follows the archive along its whole way: packed here, served over HTTP, unpacked by
        // ConfigsManager, then used for a real connection. Unlike the other tests it doesn't call
        // installConfigs().
        FakeBackend backend;
        backend.setConfigArchive(makeConfigArchive(m_dir->filePath("staging"), {{OvpnTestSetup::kServerName, m_server->clientConfig()}}));
        QVERIFY(backend.start());
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(backend.baseAddress() + "/api/vpn_get_config.php"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QUrlQuery form;
        form.addQueryItem("code", "202600001234");
        QNetworkReply* reply = nam.post(request, form.toString(QUrl::FullyEncoded).toUtf8());
        // The reply finishes from the event loop, which hasn't run since post(), so a spy made
        // here still sees the signal.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        const QByteArray zip = reply->readAll();
        reply->deleteLater();

        ConfigsManager manager;
        QSignalSpy prepared(&manager, &ConfigsManager::prepareConfigsFinished);
        manager.prepareConfigs(zip);
        // wait() only notices signals that arrive after it begins, so a result delivered during
        // prepareConfigs() has to be caught by the count first.
        QVERIFY(prepared.count() == 1 || prepared.wait(30000));
        QCOMPARE(prepared.first().first().toBool(), true);

        // The same code as in the form posted above.
        AppSettings::instance()->setCode("202600001234");
        ConnectionController c;
        c.setCurrentConType(ConnectionController::OpenVPNTCP);
        c.setCurrentServer(m_setup->makeServer(m_server->tcpPort(), m_server->udpPort()));
        QSignalSpy disconnectedSpy(&c, &ConnectionController::disconnected);
        c.connect();
        QVERIFY(waitUntil([&] { return c.status() == ConnectionController::Connected; }, 30000));
        c.disconnect();
        QVERIFY(waitUntil([&] { return disconnectedSpy.count() == 1; }, 10000));
    }

    // A foreign program that reaches the management port first is turned away; openvpn still gets in.
    void downloadedHooksDoNotRun()
    {
        // A configuration that would run a script at each step, load a library and write files
        // wherever it likes still connects, with none of that done.
        const QString hook = m_dir->filePath("hook.sh");
        QFile script(hook);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(m_dir->filePath("hook-ran")).toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString plugin = m_dir->filePath("evil.so");
        QFile(plugin).open(QIODevice::WriteOnly);
        // openvpn would overwrite this file with its statistics and delete it at exit.
        const QString scratch = m_dir->filePath("thesis.txt");
        QFile precious(scratch);
        QVERIFY(precious.open(QIODevice::WriteOnly));
        precious.write("the user's own words\n");
        precious.close();
        OvpnTestServer::ClientOptions options;
        options.extraLines = QStringList{"script-security 2", "up " + hook, "ipchange " + hook, "route-up " + hook,
                                         "plugin " + plugin, "status " + m_dir->filePath("status.txt") + " 1",
                                         "writepid " + m_dir->filePath("openvpn.pid"), "memstats " + scratch,
                                         "dev-node nothing-here"};
        QVERIFY(m_setup->installConfigs({{OvpnTestSetup::kServerName, m_server->clientConfig(options)}}));
        ConnectionController c;
        c.setCurrentConType(ConnectionController::OpenVPNTCP);
        c.setCurrentServer(m_setup->makeServer(m_server->tcpPort(), m_server->udpPort()));
        c.connect();
        // The working configuration holds the client key: its owner's only.
        const QFileDevice::Permissions perms = QFile::permissions(currentConfigPath);
        QVERIFY(perms & QFileDevice::ReadOwner);
        QCOMPARE(int(perms & 0x0077), 0); // nothing for the group or others
        const QString config = readAll(currentConfigPath);
        QVERIFY2(waitUntil([&] { return c.status() == ConnectionController::Connected; }, 30000),
                 qPrintable(readAll(openvpnLogPath)));
        QVERIFY(config.contains("<key>"));
        for (const char* dropped : {"script-security", "up ", "ipchange", "route-up", "plugin", "status", "writepid",
                                    "memstats", "dev-node"})
            QVERIFY2(!config.contains(QLatin1String("\n") + QLatin1String(dropped)), dropped);
        QTest::qWait(1500);
        QVERIFY(!QFile::exists(m_dir->filePath("hook-ran")));
        QVERIFY(!QFile::exists(m_dir->filePath("status.txt")));
        QVERIFY(!QFile::exists(m_dir->filePath("openvpn.pid")));
        auto* ovpn = qobject_cast<OvpnConnection*>(c.connection());
        QVERIFY(ovpn);
        QCOMPARE(ovpn->arguments().mid(ovpn->arguments().indexOf("--script-security"), 2),
                 (QStringList{"--script-security", "1"}));
        QVERIFY(!readAll(openvpnLogPath).contains("PLUGIN"));
        QVERIFY(!readAll(openvpnLogPath).contains("memstats"));
        c.disconnect();
        QVERIFY(waitUntil([&] { return c.status() == ConnectionController::Disconnected && !c.connection(); }, 15000));
        QCOMPARE(readAll(scratch), QStringLiteral("the user's own words\n"));
    }

    void peerTakesALateClient_data()
    {
        QTest::addColumn<int>("pollTimeout");
        QTest::addColumn<bool>("served");
        // openvpn's own limit, shortened: a client after it is dropped.
        QTest::newRow("limited") << 2 << false;
        // What the peer runs with.
        QTest::newRow("peer default") << 0 << true;
    }
    // Lets the server wait 4 s before a client comes. With a limit of 2 s the server log must show
    // the poll timeout; in the default row it must not, and the client must connect.
    void peerTakesALateClient()
    {
        QFETCH(int, pollTimeout);
        QFETCH(bool, served);
        QTemporaryDir dir;
        // A server of its own, because the poll limit has to be set before the start and the
        // shared one is already running.
        OvpnTestServer late(dir.path());
        late.setPollTimeout(pollTimeout);
        QString error;
        QVERIFY2(late.start(OvpnTestServer::Tcp, &error), qPrintable(error));
        QTest::qWait(4000);
        QVERIFY(m_setup->installConfigs({{OvpnTestSetup::kServerName, late.clientConfig()}}));
        ConnectionController c;
        c.setCurrentConType(ConnectionController::OpenVPNTCP);
        // Only TCP runs here, so its port fills both places.
        c.setCurrentServer(m_setup->makeServer(late.tcpPort(), late.tcpPort()));
        c.connect();
        // Ends on either outcome, and the result isn't checked here. If neither comes within 30 s,
        // the limited row fails on the missing log text and the default row on the status.
        waitUntil([&] { return late.serverLog(OvpnTestServer::Tcp).contains("Server poll timeout")
                               || c.status() == ConnectionController::Connected; }, 30000);
        QCOMPARE(late.serverLog(OvpnTestServer::Tcp).contains("Server poll timeout"), !served);
        if (served)
            QCOMPARE(c.status(), ConnectionController::Connected);
        c.disconnect();
        QVERIFY(waitUntil([&] { return c.status() == ConnectionController::Disconnected; }, 15000));
    }

    void foreignManagementClientIsRefused()
    {
        QVERIFY(m_setup->installConfigs({{OvpnTestSetup::kServerName, m_server->clientConfig()}}));
        ConnectionController c;
        c.setCurrentConType(ConnectionController::OpenVPNTCP);
        c.setCurrentServer(m_setup->makeServer(m_server->tcpPort(), m_server->udpPort()));
        c.connect();
        // The connection object and its management port exist as soon as connect() returns, which
        // lets the foreign socket try before openvpn has started up.
        auto* ovpn = qobject_cast<OvpnConnection*>(c.connection());
        QVERIFY(ovpn);
        QTcpSocket intruder;
        QSignalSpy closed(&intruder, &QTcpSocket::disconnected);
        intruder.connectToHost(QHostAddress::LocalHost, ovpn->managementPort());
        // A socket emits disconnected only after it was connected, so this shows that the client
        // was accepted and then dropped, not that the port was closed.
        QVERIFY(closed.wait(5000));
        // Turning the foreign client away must not use up the place meant for openvpn.
        QVERIFY(waitUntil([&] { return c.status() == ConnectionController::Connected; }, 30000));
        QSignalSpy disconnectedSpy(&c, &ConnectionController::disconnected);
        c.disconnect();
        QVERIFY(waitUntil([&] { return disconnectedSpy.count() == 1; }, 10000));
    }
};

// Provides a QCoreApplication, whose event loop the waits, sockets and spies need, without any
// GUI.
QTEST_GUILESS_MAIN(TestOpenVpn)
#include "tst_connection_openvpn.moc"
