// What the kill switch does to an L2TP or PPTP connection's own traffic, by the simulated filtering
// platform's classifier.
#include "catalogue/vpnserver.h"
#include "connection/connectioncontroller.h"
#include "connection/l2tp/l2tpconnection.h"
#include "core/appsettings.h"
#include "core/winappcore.h"
#include "firewall/firewallparams.h"
#include "network/winnetworkadapter.h"
#include "ovpntestsetup.h"
#include "testenv.h"
#include "waituntil.h"
#include "winapi/sim/control.h"

#include <QtTest>
#include <memory>

using namespace zvtest;
using CC = ConnectionController;
namespace sim = winapi::sim;

class TestL2tpKillSwitch : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestWorkDir> m_dir;
    std::unique_ptr<OvpnTestSetup> m_setup;

    sim::WfpFlow flow(winapi::NET_LUID itf, const QString& app, quint16 port) const
    {
        sim::WfpFlow f;
        f.localInterfaceLuid = itf.Value;
        f.appId = sim::wfpAppId(app);
        f.remoteAddress = QHostAddress(QStringLiteral("203.0.113.10"));
        f.remotePort = port;
        f.localPort = 50000;
        return f;
    }

private slots:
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

    // With the kill switch in force, the connected link's PPP interface carries traffic: the adapter permit
    // names the interface the connection reports. Other traffic stays blocked.
    void tunnelTrafficPasses_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("L2TP") << int(CC::L2TP);
        QTest::newRow("PPTP") << int(CC::PPTP);
    }
    void tunnelTrafficPasses()
    {
        QFETCH(int, type);
        sim::SimRasServer server;
        server.address = QStringLiteral("127.0.0.1");
        sim::setRasServer(server);
        AppSettings* s = AppSettings::instance();
        s->setPptpPwd(QStringLiteral("pptp-pass"));
        s->setL2tpPresharedKey(QStringLiteral("qwertyuiopasdf"));
        VPNServer* vpn = m_setup->makeServer(1194, 1195);
        ServiceRecord r;
        r.name = type == CC::L2TP ? QStringLiteral("l2tp") : QStringLiteral("pptp");
        r.ip = QHostAddress(QHostAddress::LocalHost);
        vpn->insertService(r.name, r);
        CC* c = m_setup->core()->connectContr();
        c->setCurrentConType(CC::ConnectType(type));
        c->setCurrentServer(vpn);
        c->connect();
        QVERIFY(waitUntil([&] { return c->status() == CC::Connected; }, 5000));

        // The inputs AppCore gathers on a re-apply, signed in with the kill switch on: the tunnel adapter is
        // the connection's own.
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

        const QString browser = QStringLiteral("C:\\Program Files\\Browser\\browser.exe");
        const winapi::NET_LUID physical = winapi::NET_LUID::make(winapi::IF_TYPE_ETHERNET_CSMACD, 3);
        QVERIFY(sim::wfpClassify(flow(sim::rasPppInterfaceLuid(), browser, 443)).permitted);
        QVERIFY(!sim::wfpClassify(flow(physical, browser, 443)).permitted);

        c->disconnect();
        QVERIFY(sim::rasPhoneBook().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestL2tpKillSwitch)
#include "tst_connection_l2tpkillswitch.moc"
