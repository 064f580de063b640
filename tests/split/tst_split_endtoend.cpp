// Split tunnelling through the whole program: the bypass list in the settings file, a connection to a
// real openvpn server on 127.0.0.1, and the simulated processes' connections as the filters classify them.
#include "catalogue/vpnserver.h"
#include "connection/connectioncontroller.h"
#include "core/appsettings.h"
#include "application/winappcore.h"
#include "firewall/calloutdriver.h"
#include "firewallbed.h"
#include "ovpntestserver.h"
#include "ovpntestsetup.h"
#include "services/windnscachecontrol.h"
#include "simnetwork.h"
#include "split/winappmonitor.h"
#include "testenv.h"
#include "waituntil.h"
#include "winapi/sim/control.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace winapi;
using namespace zvtest;

namespace {

const QString kServer = QStringLiteral("203.0.113.10");
const QString kTool = QStringLiteral("C:\\Apps\\tool.exe");
const QString kHelper = QStringLiteral("C:\\Apps\\helper.exe");
const QString kBrowser = FirewallBed::otherApp();
// What the driver gets while connected: the physical address, the LAN DNS server, sent from the physical address.
const QByteArray kConnectedContext = QByteArray::fromHex("0a01a8c00101a8c00a01a8c0");
const QByteArray kDisconnectedContext = QByteArray::fromHex("0a01a8c00000000000000000");

QByteArray redirectContext(const FirewallBed& bed, const QString& app)
{
    return bed.calloutsAt(FWPM_LAYER_ALE_CONNECT_REDIRECT_V4, app, kServer, 443).value(0).context;
}

} // namespace

class TestSplitEndToEnd : public QObject
{
    Q_OBJECT
    QTemporaryDir m_serverDir;
    std::unique_ptr<OvpnTestServer> m_server;

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<OvpnTestServer>(m_serverDir.path());
        QString error;
        QVERIFY2(m_server->start(OvpnTestServer::Tcp, &error), qPrintable(error));
    }
    void cleanupTestCase() { m_server.reset(); }

    void bypassWhileConnected()
    {
        TestWorkDir dir;
        QVERIFY(m_server->waitReady(OvpnTestServer::Tcp));
        std::unique_ptr<FirewallBed> bed;
        auto prepare = [&] {
            bed = std::make_unique<FirewallBed>(simEthernet(3), simTapAdapter(7));
            FirewallBed::installCalloutDriver(); // stopped: the connection attempt starts it
            const SignerCertificate maker = sim::certificate(QStringLiteral("Maker"));
            sim::signFile(kTool, {maker});
            sim::signFile(kHelper, {maker});
            sim::writeModule(kTool, {});
            sim::writeModule(kHelper, {});
            sim::setDnsServers({QStringLiteral("192.168.1.1")});
            AppSettings* s = AppSettings::instance();
            s->setBypassEnabled(true);
            s->setIsSelectedProgramBypass(kTool, QString());
        };
        {
            OvpnTestSetup setup(true, prepare);
            QFile settings(AppSettings::defaultFileName());
            QVERIFY(settings.open(QIODevice::ReadOnly));
            QVERIFY(settings.readAll().contains("[AppsBypassVpn]"));
            WinAppCore* core = setup.core();
            QCOMPARE(core->appMonitor()->appIds(), std::set<QByteArray>{sim::wfpAppId(kTool)});

            // Before connecting the rules are in force, DNS untouched; the driver does not run yet, so nothing
            // reaches its callouts.
            QVERIFY(waitUntil([&] {
                return sim::wfpProviderContextData(core->splitTunnelFilters().providerContextKey) == kDisconnectedContext;
            }, 20000));
            QVERIFY(redirectContext(*bed, kTool).isEmpty());

            QVERIFY(setup.installConfigs({{OvpnTestSetup::kServerName, m_server->clientConfig()}}));
            ConnectionController* c = core->connectContr();
            c->setCurrentConType(ConnectionController::OpenVPNTCP);
            c->setCurrentServer(setup.makeServer(m_server->tcpPort(), m_server->udpPort()));
            c->connect();
            QVERIFY2(waitUntil([&] { return c->status() == ConnectionController::Connected; }, 30000),
                     qPrintable(m_server->serverLog(OvpnTestServer::Tcp)));
            QCOMPARE(sim::serviceInfo(CalloutDriver::serviceName).state, SERVICE_RUNNING);

            // The bypassed program and the child it starts leave over the physical adapter with the LAN DNS;
            // another program is not redirected (it keeps to the tunnel's routes).
            const quint32 tool = sim::startProcess({kTool});
            const quint32 browser = sim::startProcess({kBrowser});
            sim::startProcess({kHelper, tool});
            QVERIFY(waitUntil([&] { return core->appMonitor()->appIds().size() == 2; }, 20000));
            QVERIFY(waitUntil([&] { return redirectContext(*bed, kHelper) == kConnectedContext; }, 20000));
            QVERIFY(bed->bypasses(kTool, kServer, 443));
            QVERIFY(bed->bypasses(kHelper, kServer, 443));
            QVERIFY(!bed->bypasses(kBrowser, kServer, 443));
            QVERIFY(redirectContext(*bed, kBrowser).isEmpty());
            QVERIFY(waitUntil([&] { return core->dnsCacheControl()->mode() == WinDnsCacheControl::Stubbed; }, 20000));
            sim::endProcess(browser);

            // Disconnected: no DNS rewriting, the normal DNS client back.
            c->disconnect();
            QVERIFY(waitUntil([&] { return c->status() == ConnectionController::Disconnected; }, 15000));
            QVERIFY(waitUntil([&] { return redirectContext(*bed, kTool) == kDisconnectedContext; }, 20000));
            QVERIFY(core->splitTunnelFilters().ipInbound.isNull());
            QVERIFY(waitUntil([&] { return core->dnsCacheControl()->mode() == WinDnsCacheControl::Normal; }, 20000));

            // Split tunnelling switched off: the split rules go at once.
            AppSettings::instance()->setBypassEnabled(false);
            QVERIFY(waitUntil([&] { return core->splitTunnelFilters().providerContextKey.isNull(); }, 20000));
            QVERIFY(!bed->bypasses(kTool, kServer, 443));
            QVERIFY(core->splitTunnelFilters().appFilters.empty());
            QVERIFY(core->splitTunnelFilters().splitCalloutBind.isNull());
            sim::endProcess(tool);
        }
        QCOMPARE(sim::wfpObjectCount(), 0);
        QCOMPARE(sim::openProcessHandles(), 0);
    }
};

QTEST_MAIN(TestSplitEndToEnd)
#include "tst_split_endtoend.moc"
