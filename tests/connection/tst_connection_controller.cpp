// The controller and the OpenVPN connection driven by a scripted stand-in for openvpn: this test's
// own executable in a child mode, started through the program's openvpn path, that connects to the
// management port, records what it receives and plays a scenario.
#include "application/appcore.h"
#include "core/appsettings.h"
#include "connection/connection.h"
#include "connection/connectioncontroller.h"
#include "core/logswriter.h"
#include "connection/openvpn/configsmanager.h"
#include "connection/openvpn/ovpnconnection.h"
#include "ovpntestsetup.h"
#include "selfprocess.h"
#include "testenv.h"
#include "waituntil.h"
#include "application/winappcore.h"
#include "winapi/sim/control.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <cstdlib>
#include <memory>

using namespace zvtest;
using CC = ConnectionController;

namespace {

const char* kScenario = "fake-scenario.txt";
const char* kReceived = "fake-received.txt";

QByteArray unescape(QByteArray s)
{
    return s.replace("\\r", "\r").replace("\\n", "\n");
}

// The stand-in for openvpn. Exit codes above 100 mean the scenario itself failed.
int runFakeOpenvpn(const QStringList& args)
{
    const int m = args.indexOf("--management");
    const int l = args.indexOf("--log");
    if (m < 0 || m + 2 >= args.size() || l < 0)
        return 101;
    QFile received(kReceived);
    received.open(QIODevice::WriteOnly | QIODevice::Append);
    QTcpSocket socket;
    socket.connectToHost(args.at(m + 1), quint16(args.at(m + 2).toUInt()));
    if (!socket.waitForConnected(5000))
        return 102;
    QByteArray got;
    const auto pump = [&](int ms) {
        if (socket.waitForReadyRead(ms)) {
            const QByteArray data = socket.readAll();
            got += data;
            received.write(data);
            received.flush();
        }
    };
    QFile scenario(kScenario);
    scenario.open(QIODevice::ReadOnly);
    for (const QByteArray& raw : scenario.readAll().split('\n')) {
        const int sp = raw.indexOf(' ');
        const QByteArray op = sp < 0 ? raw : raw.left(sp);
        const QByteArray arg = sp < 0 ? QByteArray() : unescape(raw.mid(sp + 1));
        if (op == "send") {
            socket.write(arg);
            socket.waitForBytesWritten(2000);
        } else if (op == "wait") {
            QElapsedTimer t;
            t.start();
            while (!got.contains(arg)) {
                if (t.elapsed() > 15000)
                    return 103;
                pump(100);
            }
        } else if (op == "sleep") {
            QThread::msleep(arg.toUInt());
        } else if (op == "log") {
            QFile log(args.at(l + 1));
            log.open(QIODevice::WriteOnly | QIODevice::Append);
            log.write(arg + "\n");
        } else if (op == "exit") {
            socket.flush();
            return arg.toInt();
        } else if (op == "crash") {
            std::abort();
        } else if (op == "hang") {
            std::signal(SIGTERM, SIG_IGN);
            for (;;)
                QThread::sleep(1);
        }
    }
    return 0;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestController : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestWorkDir> m_dir;
    std::unique_ptr<OvpnTestSetup> m_setup;
    QList<QPointer<Connection>> m_made;
    QList<int> m_errors;
    QList<int> m_attempts;
    int m_connectionEnds = 0; // disconnected() of every connection object

    void useFakeOpenvpn(const QByteArray& scenario)
    {
        QFile s(kScenario);
        QVERIFY(s.open(QIODevice::WriteOnly | QIODevice::Truncate));
        s.write(scenario);
        s.close();
        const QString script = m_dir->filePath("fake-openvpn.sh");
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nZV_CHILD_MODE=fake-openvpn ZV_CHILD_ARGS=\"$(printf '%s\\n' \"$@\")\" exec '"
                + QCoreApplication::applicationFilePath().toUtf8() + "' >/dev/null\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        openvpnExePath = script;
    }
    void track(CC& c)
    {
        m_made.clear();
        m_errors.clear();
        m_attempts.clear();
        m_connectionEnds = 0;
        connect(&c, &CC::connectionChanged, this, [this, &c] {
            m_made << c.connection();
            connect(c.connection(), &Connection::disconnected, this, [this] { ++m_connectionEnds; });
            connect(c.connection(), &Connection::errorOccurred, this, [this](const Error& e) { m_errors << e.code(); });
        });
        connect(&c, &CC::attemptToConnect, this, [this, &c] { m_attempts << c.attemptType(); });
    }
    VPNServer* server() { return m_setup->makeServer(1194, 1195); }
    bool installLocalConfig()
    {
        return m_setup->installConfigs({{OvpnTestSetup::kServerName,
                                         "ignore-unknown-option block-outside-dns obfuscate\r\ndev null\r\n"
                                         "proto tcp\r\nremote 10.1.1.1 443\r\ncert in_000000000000000.crt\r\n"}});
    }

private slots:
    void initTestCase()
    {
        if (childMode() == QLatin1String("fake-openvpn"))
            std::exit(runFakeOpenvpn(childArgs()));
    }
    void init()
    {
        m_dir.reset(new TestWorkDir);
        m_setup.reset(new OvpnTestSetup);
    }
    void cleanup()
    {
        m_setup.reset();
        m_dir.reset();
    }

    void logNames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("line");
        QTest::newRow("auto tcp") << 3 << int(CC::Connected) << "Auto (OpenVPN TCP) connection is connected";
        QTest::newRow("auto udp") << 5 << int(CC::Disconnected) << "Auto (OpenVPN UDP) connection is disconnected";
        QTest::newRow("auto l2tp") << 9 << int(CC::Connected) << "Auto (L2TP) connection is connected";
        QTest::newRow("auto pptp") << 17 << int(CC::Connected) << "Auto (PPTP) connection is connected";
        QTest::newRow("tcp") << 2 << int(CC::Connected) << "OpenVPNTCP connection is connected";
        QTest::newRow("l2tp") << 8 << int(CC::Disconnected) << "L2TP connection is disconnected";
    }
    void logNames()
    {
        QFETCH(int, type);
        QFETCH(int, state);
        QFETCH(QString, line);
        QCOMPARE(CC::connectionStateLine(type, CC::State(state)), line);
    }

    void typeChangesAndFreshState()
    {
        AppSettings::instance()->setTypeConnection(CC::Auto);
        CC c;
        QCOMPARE(c.currentConType(), CC::Auto);
        QCOMPARE(c.attemptType(), 1);
        QCOMPARE(c.secondsFromStart(), 0);
        QSignalSpy changed(&c, &CC::currentConTypeChanged);
        c.setCurrentConType(CC::Auto);
        QCOMPARE(changed.count(), 0);
        c.setCurrentConType(CC::OpenVPNUDP);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(c.attemptType(), 4);
        OvpnConnection fresh(Network(), nullptr);
        QVERIFY(!fresh.isConnecting());
        QCOMPARE(fresh.lastExitCode(), 0);
        QVERIFY(!fresh.tapAdapter());
    }

    void netScanUpdates()
    {
        struct Probe : OvpnConnection
        {
            using OvpnConnection::OvpnConnection;
            int calls = 0;
            void onNetScanChanged() override { ++calls; }
        };
        Network n;
        n.gatewayIp = "192.0.2.1";
        n.mtu = 1500;
        Probe p(n, nullptr);
        p.updateNetScan(n);
        QCOMPARE(p.calls, 0);
        Network other = n;
        other.mtu6 = 1280;
        p.updateNetScan(other);
        QCOMPARE(p.calls, 1);
        QCOMPARE(p.netScan().mtu6, 1280u);
        QSignalSpy state(&p, &Connection::currentStateChanged);
        p.setCurrentState(CC::Disconnected);
        QCOMPARE(state.count(), 0);
    }

    // Commands go out once each, in order; notifications split across reads, joined in one read,
    // and past 4 GiB are understood; garbage changes nothing.
    void managementConversation()
    {
        QVERIFY(installLocalConfig());
        useFakeOpenvpn("log Options: cert in_123456789012345.crt\n"
                       "wait hold release\\n\n"
                       "send >INFO:OpenVPN Management Interface Version 5\\r\\n>HOLD:Waiting for hold release:0\\r\\n\n"
                       "wait hold release\\nhold release\\n\n"
                       "send >STATE:1,WAIT,,,,,,,\\r\\n>PASSWORD:Need 'Auth' username/password\\r\\n\n"
                       "send garbage line\\r\\n>STATE:1600000000\\r\\n>BYTECOUNT:x,y\\r\\n\n"
                       "send >STATE:1600000000,CONNECTED,SUCCESS,10.8.0.6,127.0.0.1,1194,,,\\r\\n\n"
                       "send >BYTE\n"
                       "sleep 100\n"
                       "send COUNT:2500000,150000\\r\\n\n"
                       "sleep 100\n"
                       "send >BYTECOUNT:5000000000,4294967297\\r\\n\n"
                       "log Initialization Sequence Completed\n"
                       "wait signal SIGTERM\\n\n"
                       "send >STATE:2,EXITING,SIGTERM,,,,,,\\r\\n\n"
                       "exit 0\n");
        CC c;
        track(c);
        c.setCurrentConType(CC::OpenVPNTCP);
        c.setCurrentServer(server());
        QList<QVariantList> counters;
        connect(&c, &CC::bytesInOutChanged, this, [&] { counters << c.bytesInOut(); });
        QSignalSpy disconnectedSpy(&c, &CC::disconnected);
        c.connect();
        QVERIFY(waitUntil([&] { return c.status() == CC::Connected; }, 15000));
        QVERIFY(waitUntil([&] { return counters.size() == 2; }, 20000));
        QCOMPARE(counters.at(0), (QVariantList{1.5f, 25.0f}));
        QCOMPARE(counters.at(1).at(0).toFloat(), float(4294967297.0 / 100000.0));
        QCOMPARE(counters.at(1).at(1).toFloat(), 50000.0f);
        c.disconnect();
        QVERIFY(waitUntil([&] { return disconnectedSpy.count() == 1; }, 10000));
        QCOMPARE(fileBytes(kReceived), QByteArray("state on\nbytecount 5\nhold release\nhold release\nsignal SIGTERM\n"));
        QCOMPARE(m_errors, QList<int>());
        QCOMPARE(c.status(), CC::Disconnected);

        // First run without an earlier log: every line arrives, the access code masked.
        const QString log = LogsWriter::instance()->openvpnLogs();
        QVERIFY(log.contains("Options: cert in_***.crt"));
        QVERIFY(log.contains("Initialization Sequence Completed"));
        QVERIFY(!log.contains(OvpnTestSetup::kCode));
        QVERIFY(!QFile::exists(currentConfigPath));
    }

    // The crash and the process end are both reported; the run ends once, with exit code 0.
    void crashIsHandledOnce()
    {
        QVERIFY(installLocalConfig());
        useFakeOpenvpn("wait hold release\\n\nsend >STATE:1,CONNECTED,SUCCESS,,,,,,\\r\\n\nsleep 200\ncrash\n");
        AppSettings::instance()->setTypeConnection(CC::Auto);
        CC c;
        track(c);
        c.setCurrentServer(server());
        QSignalSpy disconnectedSpy(&c, &CC::disconnected);
        QSignalSpy connectedSpy(&c, &CC::connected);
        c.connect();
        QVERIFY(waitUntil([&] { return disconnectedSpy.count() == 1; }, 15000));
        QTest::qWait(300);
        QCOMPARE(connectedSpy.count(), 1);
        QCOMPARE(m_connectionEnds, 1);
        QCOMPARE(disconnectedSpy.count(), 1);
        QCOMPARE(m_errors, QList<int>{Error::OpenVPNProcessCrashed});
        QCOMPARE(m_made.size(), 1);
        QCOMPARE(c.status(), CC::Disconnected);
        QCOMPARE(c.attemptType(), 1);
    }

    // The user's disconnect ends the attempt even when openvpn then exits with a non-zero code.
    void userDisconnectEndsAuto()
    {
        QVERIFY(installLocalConfig());
        useFakeOpenvpn("wait signal SIGTERM\\n\nexit 1\n");
        AppSettings::instance()->setTypeConnection(CC::Auto);
        CC c;
        track(c);
        c.setCurrentServer(server());
        QSignalSpy disconnectedSpy(&c, &CC::disconnected);
        c.connect();
        QVERIFY(waitUntil([&] { return QFile::exists(kReceived); }, 10000));
        c.disconnect();
        QVERIFY(waitUntil([&] { return disconnectedSpy.count() == 1; }, 10000));
        QTest::qWait(200);
        QCOMPARE(m_attempts, QList<int>{3});
        QCOMPARE(m_made.size(), 1);
        QCOMPARE(c.status(), CC::Disconnected);
        QCOMPARE(c.attemptType(), 1);
        QVERIFY(!m_setup->core()->state().vpnEnabled());
    }

    // A process that ignores the request to leave is terminated after 3000 ms, then killed.
    void stubbornProcessIsStopped()
    {
        QVERIFY(installLocalConfig());
        useFakeOpenvpn("wait hold release\\n\nhang\n");
        CC c;
        c.setCurrentConType(CC::OpenVPNTCP);
        c.setCurrentServer(server());
        QSignalSpy disconnectedSpy(&c, &CC::disconnected);
        c.connect();
        QVERIFY(waitUntil([&] { return QFile::exists(kReceived); }, 10000));
        QElapsedTimer t;
        t.start();
        c.disconnect();
        QVERIFY(waitUntil([&] { return disconnectedSpy.count() == 1; }, 15000));
        QVERIFY(t.elapsed() >= OvpnConnection::terminateDelayMs);
        QVERIFY(!QFile::exists(currentConfigPath));
    }

    // Proxy credentials exist only while the run lasts, the working configuration only until openvpn
    // answers; both are the user's, the system's and the administrators' alone, from their creation on.
    void proxyCredentialsFile()
    {
        QVERIFY(installLocalConfig());
        useFakeOpenvpn("wait hold release\\n\nsend >STATE:1,CONNECTED,SUCCESS,,,,,,\\r\\n\nwait signal SIGTERM\\n\nexit 0\n");
        AppSettings* s = AppSettings::instance();
        s->setEnableProxy(true);
        s->setEnableProxyOVPN(true);
        s->setProxyEnableAuth(true);
        s->setProxyHost("proxy.local");
        s->setProxyPort(3128);
        s->setProxyAuthLogin("user");
        s->setProxyAuthPwd("pass word");
        CC c;
        c.setCurrentConType(CC::OpenVPNTCP);
        c.setCurrentServer(server());
        QSignalSpy disconnectedSpy(&c, &CC::disconnected);
        // What openvpn is handed, read before it starts.
        QByteArray config;
        std::optional<QList<winapi::AccessAllowed>> configAccess;
        connect(&c, &CC::attemptToConnect, this, [&] {
            config = fileBytes(currentConfigPath);
            configAccess = winapi::sim::fileAccessList(currentConfigPath);
        });
        c.connect();
        QVERIFY(waitUntil([&] { return c.status() == CC::Connected; }, 15000));
        const QList<winapi::AccessAllowed> privateAccess{{winapi::sim::currentUserSid(), winapi::FILE_ALL_ACCESS},
                                                         {"S-1-5-18", winapi::FILE_ALL_ACCESS},
                                                         {"S-1-5-32-544", winapi::FILE_ALL_ACCESS}};
        QVERIFY(configAccess.has_value());
        QCOMPARE(*configAccess, privateAccess);
        QVERIFY(config.contains("\nhttp-proxy proxy.local 3128 " + proxyAuthPath.toUtf8() + " basic\nblock-outside-dns"));
        QVERIFY(!QFile::exists(currentConfigPath));
        // In the program's data folder, not at a drive's root.
        QCOMPARE(QFileInfo(proxyAuthPath).absolutePath(), QDir::currentPath());
        QCOMPARE(fileBytes(proxyAuthPath), QByteArray("user\npass word"));
        QCOMPARE(QFile::permissions(proxyAuthPath) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(winapi::sim::fileAccessList(proxyAuthPath).value_or(QList<winapi::AccessAllowed>()), privateAccess);
        c.disconnect();
        QVERIFY(waitUntil([&] { return disconnectedSpy.count() == 1; }, 10000));
        QVERIFY(!QFile::exists(proxyAuthPath));
        QVERIFY(!QFile::exists(currentConfigPath));
        QVERIFY(!LogsWriter::instance()->savedLogs().contains("pass word"));
    }

    // Every failure before openvpn starts ends in Disconnected with the error shown and nothing left behind.
    void failuresBeforeStart_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("code");
        // What the program's log says after "connection failed: " (checked when given).
        QTest::addColumn<QString>("reason");
        QTest::newRow("no TAP adapter") << "tap" << int(Error::NetworkAdapterNotFound) << "";
        QTest::newRow("no configuration") << "config" << int(Error::Unknown) << "";
        QTest::newRow("DNS not an address") << "dns" << int(Error::VPNConfigInvalid) << "DNS server is not an IP address";
        QTest::newRow("proxy host with a space") << "proxy" << int(Error::VPNConfigInvalid) << "Proxy host is not valid";
        QTest::newRow("no obfuscation key") << "key" << int(Error::VPNConfigInvalid)
                                            << "No OpenVPN obfuscation key is configured: set \"Service/obfuscationKey\" in the settings file";
        QTest::newRow("no server") << "server" << -1 << "";
    }
    void failuresBeforeStart()
    {
        QFETCH(QString, fault);
        QFETCH(int, code);
        QFETCH(QString, reason);
        if (fault == "tap") {
            m_setup.reset(); // one application object at a time
            m_setup.reset(new OvpnTestSetup(false));
        }
        if (fault != "config")
            QVERIFY(installLocalConfig());
        useFakeOpenvpn("exit 0\n");
        AppSettings* s = AppSettings::instance();
        s->setEnableProxy(true);
        s->setEnableProxyOVPN(true);
        s->setProxyEnableAuth(true);
        s->setProxyHost(fault == "proxy" ? "proxy.local 80 x" : "proxy.local");
        s->setProxyPort(3128);
        s->setProxyAuthLogin("user");
        s->setProxyAuthPwd("pwd");
        if (fault == "dns")
            s->setDNS("1.1.1.1\nup /bin/sh");
        s->setChameleon(fault == "key");
        if (fault == "key")
            s->setObfuscationKey(QString());
        s->setTypeConnection(CC::Auto);
        CC c;
        track(c);
        if (fault != "server")
            c.setCurrentServer(server());
        QSignalSpy disconnectedSpy(&c, &CC::disconnected);
        c.connect();
        QTRY_COMPARE(disconnectedSpy.count(), 1);
        QCOMPARE(c.status(), CC::Disconnected);
        QCOMPARE(c.attemptType(), 1);
        QVERIFY(!c.connection());
        QVERIFY(!m_setup->core()->state().vpnEnabled());
        QCOMPARE(m_errors, code < 0 ? QList<int>() : QList<int>{code});
        QVERIFY(!QFile::exists(currentConfigPath));
        QVERIFY(!QFile::exists(proxyAuthPath));
        QVERIFY(!QFile::exists(kReceived));
        // The adapter is looked up inside the connection's own connect, after attemptToConnect.
        QCOMPARE(m_attempts, fault == "tap" ? QList<int>{3} : QList<int>());
        QVERIFY(LogsWriter::instance()->savedLogs().contains("Auto (OpenVPN TCP) connection failed"));
        if (!reason.isEmpty())
            QVERIFY2(LogsWriter::instance()->savedLogs().contains("Auto (OpenVPN TCP) connection failed: " + reason),
                     qPrintable(LogsWriter::instance()->savedLogs()));
    }
};

QTEST_GUILESS_MAIN(TestController)
#include "tst_connection_controller.moc"
