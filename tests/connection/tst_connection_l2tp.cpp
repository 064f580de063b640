// L2TP and PPTP through the controller against the simulated Remote Access Service and its server.
#include "accounttestbed.h"
#include "connection/connection.h"
#include "connection/connectioncontroller.h"
#include "connection/l2tp/l2tpconnection.h"
#include "connection/openvpn/ovpnconnection.h"
#include "catalogue/vpnserver.h"
#include "core/appsettings.h"
#include "core/logswriter.h"
#include "application/winappcore.h"
#include "firewall/firewallparams.h"
#include "network/winnetworkadapter.h"
#include "ovpntestsetup.h"
#include "testenv.h"
#include "waituntil.h"
#include "winapi/sim/control.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace zvtest;
using CC = ConnectionController;
namespace sim = winapi::sim;

namespace {

// Drives ConnectionController through whole L2TP and PPTP attempts while the winapi::sim functions
// play the dial service, its phone book and the filtering platform. Most tests install a
// SimRasServer, write matching settings with prepare(), attach track() to the controller and then
// call connect(); m_events, the signal spies and the simulator's own state then show what happened
// and in what order. Tests of failures spoil one side, server or settings, before the connect. The
// checks after an end look for an empty phone book, because an entry left behind could still hold
// the pre-shared key.
const QString kEntry = QStringLiteral("Zentrava VPN");
const QString kKey = QStringLiteral("qwertyuiopasdf");
const QString kPassword = QStringLiteral("pptp-pass-7781");

// Password and key are the same constants that prepare() writes to the settings, so a dial
// succeeds unless a test changes one side. The server is returned by value, which lets a test
// spoil its own copy before passing it to setRasServer().
sim::SimRasServer acceptingServer()
{
    sim::SimRasServer s;
    s.address = QStringLiteral("127.0.0.1");
    s.userName = QString::fromLatin1(OvpnTestSetup::kCode);
    s.password = kPassword;
    s.presharedKey = kKey;
    return s;
}

// The first dial has got at least as far as its open port.
bool dialUnderWay()
{
    return !sim::rasDials().isEmpty() && sim::rasDials().first().state >= winapi::RASCS_PortOpened;
}

} // namespace

class TestL2tp : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestWorkDir> m_dir;
    // Declared after m_dir, so that member destruction follows the same order as cleanup(): the
    // setup goes before the directory.
    std::unique_ptr<OvpnTestSetup> m_setup;
    // What the current connection object said, in order: "disconnected", "error:<text>", "error:#<code>".
    QStringList m_events;
    // One entry for each connectionChanged. A QPointer turns null when its object is deleted but
    // keeps its place in the list, so size() still counts connections that are long gone.
    QList<QPointer<Connection>> m_made;

    // Adds an l2tp and a pptp service to the setup's server, both on the loopback address, which
    // is the address acceptingServer() answers on. The "no l2tp service" row bypasses this helper
    // to get a server without them.
    VPNServer* server()
    {
        VPNServer* s = m_setup->makeServer(1194, 1195);
        for (const char* name : {"l2tp", "pptp"}) {
            ServiceRecord r;
            r.name = QLatin1String(name);
            r.ip = QHostAddress(QHostAddress::LocalHost);
            s->insertService(r.name, r);
        }
        return s;
    }
    // Has to run before connect(), since the handlers are attached to a connection only when
    // connectionChanged announces it. Each new connection object gets its own set, and all of them
    // write to the one m_events list, so events of successive attempts follow each other there.
    void track(CC& c)
    {
        // Qt Test runs all rows on one test object, so the lists would otherwise still hold the
        // events of the previous row.
        m_events.clear();
        m_made.clear();
        connect(&c, &CC::connectionChanged, this, [this, &c] {
            Connection* conn = c.connection();
            m_made << conn;
            connect(conn, &Connection::disconnected, this, [this] { m_events << "disconnected"; });
            connect(conn, &Connection::errorOccurred, this,
                    [this](const Error& e) { m_events << QStringLiteral("error:#%1").arg(e.code()); });
            // L2TPConnection has an errorOccurred of its own that carries text, next to the base
            // class signal that carries an Error. The "#" keeps them apart: "error:691" came from
            // the first, "error:#1700" from the second. PPTP attempts go through this class too,
            // as the PPTP rows of dialFailures() expect the text form.
            if (auto* l2tp = qobject_cast<L2TPConnection*>(conn))
                connect(l2tp, &L2TPConnection::errorOccurred, this,
                        [this](const QString& text) { m_events << "error:" + text; });
        });
    }
    // Call it after init() and before the connect. It writes both password and key whatever the
    // type, so a test that needs one of them missing must blank it afterwards.
    void prepare(int type)
    {
        AppSettings* s = AppSettings::instance();
        s->setTypeConnection(type);
        s->setPptpPwd(kPassword);
        s->setL2tpPresharedKey(kKey);
        // The tests search the saved logs for fixed sentences; lines from earlier activity could
        // satisfy such a search.
        LogsWriter::instance()->clearLogs();
    }

private slots:
    void init()
    {
        m_dir.reset(new TestWorkDir);
        m_setup.reset(new OvpnTestSetup);
    }
    // Qt Test calls this after each row, also when a check failed and returned early. Controllers
    // that are locals of the test function are destroyed by then, before the setup goes.
    void cleanup()
    {
        m_setup.reset();
        m_dir.reset();
    }

    // Connected over each type with the entry as the server expects it, counters every 3 s, and nothing
    // left in the phone book after the disconnect.
    void connectsAndDisconnects_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("L2TP") << int(CC::L2TP);
        QTest::newRow("PPTP") << int(CC::PPTP);
    }
    void connectsAndDisconnects()
    {
        QFETCH(int, type);
        sim::setRasServer(acceptingServer());
        prepare(type);
        CC c;
        track(c);
        c.setCurrentServer(server());
        QSignalSpy connectedSpy(&c, &CC::connected);
        QSignalSpy disconnectedSpy(&c, &CC::disconnected);
        QSignalSpy bytes(&c, &CC::bytesInOutChanged);
        c.connect();
        // The tunnel adapter is the TAP adapter until the link is up, then the link's PPP interface.
        const auto adapterOf = [&c] {
            auto* a = dynamic_cast<WinNetworkAdapter*>(c.connection()->tapAdapter().get());
            return a ? a->luid() : winapi::NET_LUID{};
        };
        QCOMPARE(adapterOf(), winapi::NET_LUID::make(winapi::IF_TYPE_ETHERNET_CSMACD, 7));
        QVERIFY(waitUntil([&] { return c.status() == CC::Connected; }, 20000));
        QCOMPARE(adapterOf(), sim::rasPppInterfaceLuid());
        QCOMPARE(c.currentSelectedIP(), QStringLiteral("127.0.0.1"));
        QCOMPARE(connectedSpy.count(), 1);

        const auto entry = sim::rasEntry(kEntry);
        QVERIFY(entry);
        const winapi::RASENTRYW& e = entry->entry;
        QCOMPARE(e.dwfOptions, 0x28010010u);
        QCOMPARE(e.dwfOptions2, 0x194u);
        QCOMPARE(e.dwfNetProtocols, 4u);
        QCOMPARE(e.dwFramingProtocol, 1u);
        QCOMPARE(e.dwType, 2u);
        QCOMPARE(e.dwEncryptionType, 1u);
        QCOMPARE(e.dwDialMode, 1u);
        QCOMPARE(e.dwVpnStrategy, type == CC::L2TP ? 3u : 1u);
        QCOMPARE(e.dwRedialCount, 1u);
        QCOMPARE(e.dwRedialPause, 0u);
        QCOMPARE(e.szLocalPhoneNumber, QStringLiteral("127.0.0.1"));
        QCOMPARE(e.szDeviceType, QStringLiteral("vpn"));
        QCOMPARE(e.szDeviceName, QStringLiteral("vpn"));
        QCOMPARE(entry->hasPresharedKey, type == CC::L2TP);
        QCOMPARE(sim::callLog().filter("RasSetCredentials").size(), type == CC::L2TP ? 1 : 0);
        const QList<sim::SimRasDial> dials = sim::rasDials();
        QCOMPARE(dials.size(), 1);
        QCOMPARE(dials.first().userName, QString::fromLatin1(OvpnTestSetup::kCode));

        // Counters every 3000 ms, growing.
        QElapsedTimer t;
        t.start();
        QVERIFY(bytes.wait(5000));
        QVERIFY(bytes.wait(5000));
        QVERIFY2(t.elapsed() > 5000 && t.elapsed() < 9000, qPrintable(QString::number(t.elapsed())));
        const QVariantList now = c.bytesInOut();
        QCOMPARE(now.size(), 2);
        QVERIFY(now.at(0).toFloat() > 0);
        QVERIFY(now.at(1).toFloat() > now.at(0).toFloat()); // the server sends more than it receives

        c.disconnect();
        QCOMPARE(c.status(), CC::Disconnected);
        QCOMPARE(disconnectedSpy.count(), 1);
        QCOMPARE(m_events, QStringList{"disconnected"});
        QVERIFY(sim::rasPhoneBook().isEmpty());
        QVERIFY(sim::rasDials().isEmpty());
        QVERIFY(!m_setup->core()->state().vpnEnabled());
        QVERIFY(LogsWriter::instance()->savedLogs().contains(
            type == CC::L2TP ? "L2TP connection is disconnected" : "PPTP connection is disconnected"));
        // No counter after the end.
        const int ticks = bytes.count();
        QTest::qWait(3500);
        QCOMPARE(bytes.count(), ticks);
    }

    // With the kill switch in force, the connected link's PPP interface carries traffic: the adapter permit
    // names the interface the connection reports. The physical network stays blocked.
    void killSwitchLetsTheTunnelThrough_data() { connectsAndDisconnects_data(); }
    void killSwitchLetsTheTunnelThrough()
    {
        QFETCH(int, type);
        sim::setRasServer(acceptingServer());
        prepare(type);
        CC* c = m_setup->core()->connectContr();
        c->setCurrentConType(CC::ConnectType(type));
        c->setCurrentServer(server());
        c->connect();
        QVERIFY(waitUntil([&] { return c->status() == CC::Connected; }, 20000));

        // The inputs AppCore gathers on a re-apply, signed in: the tunnel adapter is the connection's own.
        FirewallInputs in;
        in.killSwitch = AppSettings::KSDuringAppLaunch;
        in.loggedIn = true;
        in.connected = true;
        in.vpnEnabled = true;
        in.publicIpAvailable = true;
        in.tunnelAdapter = c->connection()->tapAdapter();
        in.network = m_setup->core()->originalNetwork();
        const FirewallParams params = decideFirewallParams(in);
        QVERIFY(params.blockAll);
        m_setup->core()->applyFirewall(params);

        const auto flow = [](winapi::NET_LUID itf) {
            sim::WfpFlow f;
            f.localInterfaceLuid = itf.Value;
            f.appId = sim::wfpAppId(QStringLiteral("C:\\Program Files\\Browser\\browser.exe"));
            f.remoteAddress = QHostAddress(QStringLiteral("203.0.113.10"));
            f.remotePort = 443;
            f.localPort = 50000;
            return f;
        };
        QVERIFY(sim::wfpClassify(flow(sim::rasPppInterfaceLuid())).permitted);
        QVERIFY(!sim::wfpClassify(flow(winapi::NET_LUID::make(winapi::IF_TYPE_ETHERNET_CSMACD, 3))).permitted);
        c->disconnect();
        QVERIFY(sim::rasPhoneBook().isEmpty());
    }

    // A failing dial hangs up and removes the entry, then reports the RAS code for the error windows.
    void dialFailures_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("code");
        QTest::newRow("wrong password") << int(CC::PPTP) << "password" << 691;
        QTest::newRow("wrong key") << int(CC::L2TP) << "key" << 789;
        QTest::newRow("no answer") << int(CC::L2TP) << "server" << 809;
        QTest::newRow("dial refused at once") << int(CC::PPTP) << "dial" << 623;
        QTest::newRow("link dropped") << int(CC::PPTP) << "drop" << 628;
    }
    void dialFailures()
    {
        QFETCH(int, type);
        QFETCH(QString, fault);
        QFETCH(int, code);
        sim::SimRasServer s = acceptingServer();
        if (fault == "password")
            s.password = "another";
        if (fault == "key")
            s.presharedKey = "anotherkeyabcd";
        if (fault == "drop") {
            s.dropAfterMs = 300;
            s.dropError = 628;
        }
        if (fault != "server")
            sim::setRasServer(s);
        if (fault == "dial")
            sim::failCall("RasDial", winapi::Status(code));
        prepare(type);
        CC c;
        track(c);
        c.setCurrentServer(server());
        QSignalSpy disconnectedSpy(&c, &CC::disconnected);
        QSignalSpy connectedSpy(&c, &CC::connected);
        c.connect();
        QVERIFY(waitUntil([&] { return disconnectedSpy.count() == 1; }, 20000));
        QCOMPARE(c.status(), CC::Disconnected);
        QCOMPARE(connectedSpy.count(), fault == "drop" ? 1 : 0);
        QCOMPARE(m_events, (QStringList{"disconnected", QStringLiteral("error:%1").arg(code)}));
        QVERIFY(sim::rasPhoneBook().isEmpty());
        QVERIFY(sim::rasDials().isEmpty());
        QVERIFY(LogsWriter::instance()->savedLogs().contains(
            QStringLiteral("Error connection PPTP/L2TP, code error: %1. Go to remove file").arg(code)));
        QCOMPARE(c.attemptType(), type);
        QTest::qWait(200);
        QCOMPARE(disconnectedSpy.count(), 1);
    }

    // Nothing is dialled or written when the attempt cannot start.
    void failuresBeforeTheDial_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("asksPassword");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("no password") << "password" << "error:#1700" << true << "";
        QTest::newRow("no TAP adapter") << "tap" << "error:#1600" << false << "";
        QTest::newRow("no l2tp service") << "service" << "error:not all parameters was initialized" << false << "";
        // The one line of the program's log names the missing value and where to set it.
        QTest::newRow("no key configured")
            << "key" << "error:#1800" << false
            << "L2TP connection failed: No L2TP pre-shared key is configured: set \"Service/l2tpPresharedKey\" in the settings file";
    }
    void failuresBeforeTheDial()
    {
        QFETCH(QString, fault);
        QFETCH(QString, event);
        QFETCH(bool, asksPassword);
        QFETCH(QString, logLine);
        if (fault == "tap") {
            m_setup.reset();
            m_setup.reset(new OvpnTestSetup(false));
        }
        sim::setRasServer(acceptingServer());
        prepare(CC::L2TP);
        if (fault == "password")
            AppSettings::instance()->setPptpPwd(QString());
        if (fault == "key")
            AppSettings::instance()->setL2tpPresharedKey(QString());
        CC c;
        track(c);
        VPNServer* srv = fault == "service" ? m_setup->makeServer(1194, 1195) : server();
        c.setCurrentServer(srv);
        QSignalSpy disconnectedSpy(&c, &CC::disconnected);
        QSignalSpy needPassword(&c, &CC::needPptpPassword);
        c.connect();
        QVERIFY(waitUntil([&] { return disconnectedSpy.count() == 1; }, 20000));
        QCOMPARE(c.status(), CC::Disconnected);
        QVERIFY(!m_events.isEmpty());
        QVERIFY2(m_events.first().startsWith(event), qPrintable(m_events.join(", ")));
        QCOMPARE(needPassword.count(), asksPassword ? 1 : 0);
        QVERIFY(sim::callLog().filter("RasDial").isEmpty());
        QVERIFY(sim::rasPhoneBook().isEmpty());
        QVERIFY(!m_setup->core()->state().vpnEnabled());
        if (!logLine.isEmpty()) {
            const QStringList lines = LogsWriter::instance()->savedLogs().split('\n');
            QCOMPARE(lines.filter("pre-shared key").size(), 1);
            QVERIFY2(lines.filter("pre-shared key").first().endsWith(" => " + logLine), qPrintable(lines.join('\n')));
        }
    }

    // The user's disconnect while the dial is under way: Disconnected once, also when the dial's own
    // end report arrives afterwards; a new attempt is not disturbed by the old dial's reports.
    void disconnectWhileDialling()
    {
        sim::SimRasServer s = acceptingServer();
        s.stepDelayMs = 80;
        sim::setRasServer(s);
        prepare(CC::PPTP);
        CC c;
        track(c);
        c.setCurrentServer(server());
        QSignalSpy disconnectedSpy(&c, &CC::disconnected);
        c.connect();
        QVERIFY(waitUntil(dialUnderWay, 20000));
        c.disconnect();
        QCOMPARE(c.status(), CC::Disconnected);
        QTest::qWait(400);
        QCOMPARE(disconnectedSpy.count(), 1);
        QCOMPARE(m_events, QStringList{"disconnected"});
        QVERIFY(sim::rasPhoneBook().isEmpty());

        // Reconnect during a dial: the old dial's late report must not end the new one.
        c.connect();
        QVERIFY(waitUntil(dialUnderWay, 20000));
        c.connect();
        QCOMPARE(c.status(), CC::Connecting);
        QVERIFY(waitUntil([&] { return c.status() == CC::Connected; }, 20000));
        QTest::qWait(200);
        QCOMPARE(c.status(), CC::Connected);
        QCOMPARE(m_made.size(), 3);
        c.disconnect();
    }

    // The service may report a hung-up dial's end after a new dial began: that report names its own
    // dial and leaves the new one alone.
    void lateReportOfAnEarlierDial()
    {
        sim::SimRasServer s = acceptingServer();
        s.stepDelayMs = 80;
        s.lateEndReportMs = 250;
        sim::setRasServer(s);
        prepare(CC::PPTP);
        CC c;
        track(c);
        c.setCurrentServer(server());
        c.connect();
        QVERIFY(waitUntil(dialUnderWay, 20000));
        c.connect(); // a new dial while the first one is under way
        QCOMPARE(c.status(), CC::Connecting);
        QVERIFY(waitUntil([&] { return c.status() == CC::Connected; }, 20000));
        QCOMPARE(m_made.size(), 2);
        QCOMPARE(sim::rasDials().size(), 1);
        c.disconnect();
    }

    // Leaving the program while connected hangs up and takes the entry with its key away.
    void exitWhileConnected()
    {
        sim::setRasServer(acceptingServer());
        prepare(CC::L2TP);
        auto c = std::make_unique<CC>();
        c->setCurrentServer(server());
        c->connect();
        QVERIFY(waitUntil([&] { return c->status() == CC::Connected; }, 20000));
        QVERIFY(sim::rasEntry(kEntry) && sim::rasEntry(kEntry)->hasPresharedKey);
        c.reset();
        QVERIFY(sim::rasPhoneBook().isEmpty());
        QVERIFY(sim::rasDials().isEmpty());
    }

    // Auto: the real openvpn fails with an exit code over TCP and over UDP, then L2TP connects.
    void autoRotationEndsOnL2tp()
    {
        // openvpn stops at the unknown option while reading its configuration, so both attempts
        // fail without depending on the network.
        QVERIFY(m_setup->installConfigs({{OvpnTestSetup::kServerName,
                                          "dev null\r\nproto tcp\r\nremote 127.0.0.1 1\r\nnot-an-openvpn-option 1\r\n"}}));
        sim::setRasServer(acceptingServer());
        prepare(CC::Auto);
        CC c;
        track(c);
        QList<int> attempts;
        connect(&c, &CC::attemptToConnect, this, [&] { attempts << c.attemptType(); });
        c.setCurrentServer(server());
        QList<int> exitCodes;
        connect(&c, &CC::connectionChanged, this, [&] {
            // The exit code is read inside the disconnected handler, while the object is still
            // there; the next attempt replaces it. The final L2TP connection fails the cast and
            // adds no code, hence two codes for three attempts.
            if (auto* o = qobject_cast<OvpnConnection*>(c.connection()))
                connect(o, &Connection::disconnected, this, [&exitCodes, o] { exitCodes << o->lastExitCode(); });
        });
        c.connect();
        // Longer than elsewhere because a real process has to start and exit twice before the L2TP
        // dial.
        QVERIFY(waitUntil([&] { return c.status() == CC::Connected; }, 30000));
        QCOMPARE(attempts, (QList<int>{3, 5, 9}));
        QCOMPARE(exitCodes.size(), 2);
        QVERIFY(exitCodes.at(0) != 0 && exitCodes.at(1) != 0);
        QVERIFY(qobject_cast<L2TPConnection*>(c.connection()));
        QVERIFY(LogsWriter::instance()->savedLogs().contains("Auto (L2TP) connection is connected"));
        c.disconnect();
        // The attempt type does not stay at the 9 of the type that connected.
        QCOMPARE(c.attemptType(), 1);
        QVERIFY(sim::rasPhoneBook().isEmpty());
    }

    // No user name, password or pre-shared key reaches a log, the diagnostic output or any file.
    void secretsStayOut()
    {
        MessageCapture capture;
        sim::SimRasServer s = acceptingServer();
        sim::setRasServer(s);
        prepare(CC::L2TP);
        {
            CC c;
            c.setCurrentServer(server());
            c.connect();
            QVERIFY(waitUntil([&] { return c.status() == CC::Connected; }, 20000));
            c.disconnect();
            s.password = "another";
            sim::setRasServer(s);
            c.connect();
            QVERIFY(waitUntil([&] { return c.status() == CC::Disconnected; }, 20000));
        }
        const QStringList secrets = {QString::fromLatin1(OvpnTestSetup::kCode), kPassword, kKey};
        const QString output = capture.text() + LogsWriter::instance()->savedLogs();
        QVERIFY(output.contains("691"));
        QDirIterator it(QDir::currentPath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray content = f.readAll();
            ++files;
            for (const QString& secret : secrets)
                QVERIFY2(!content.contains(secret.toUtf8()), qPrintable(it.filePath()));
        }
        QVERIFY(files > 0);
        for (const QString& secret : secrets)
            QVERIFY2(!output.contains(secret), qPrintable(secret));
    }
};

// Provides an application object without a GUI; signals, timers and waits need its event loop. The
// moc include below is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestL2tp)
#include "tst_connection_l2tp.moc"
