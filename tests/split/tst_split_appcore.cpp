#include "core/settingscipher.h"
#include "application/winappcore.h"
#include "firewall/calloutdriver.h"
#include "firewallbed.h"
#include "loopbackservice.h"
#include "services/windnscachecontrol.h"
#include "split/winappmonitor.h"
#include "testenv.h"
#include "waituntil.h"
#include "winapi/sim/control.h"

#include <QtTest>

#include <memory>

using namespace winapi;
using zvtest::FirewallBed;

namespace {

const QString kServer = QStringLiteral("203.0.113.10");
const QString kTool = QStringLiteral("C:\\Apps\\tool.exe");
const QString kHelper = QStringLiteral("C:\\Apps\\helper.exe");

} // namespace

// The process monitor and the split-tunnel filters inside WinAppCore's firewall apply.
class TestSplitAppCore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(SettingsCipher::initCrypto()); }
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
        zvtest::keepServiceOnLoopback();
    }
    void cleanup()
    {
        sim::resetMachine();
        m_dir.reset();
    }

    // Kill switch in force, split tunnelling on: the bypassed program and its tracked child leave over the
    // physical adapter, others do not; the DNS client stub runs while the rules rewrite bypass DNS, the normal
    // service once they do not; switching split tunnelling off removes every split object.
    void bypassUnderKillSwitch()
    {
        FirewallBed bed;
        FirewallBed::installCalloutDriver();
        QVERIFY(sim::startService(CalloutDriver::serviceName));
        const SignerCertificate maker = sim::certificate(QStringLiteral("Maker"));
        sim::signFile(kTool, {maker});
        sim::signFile(kHelper, {maker});
        sim::writeModule(kTool, {});
        sim::writeModule(kHelper, {});
        sim::setDnsServers({QStringLiteral("192.168.1.1")});
        {
            WinAppCore core;
            QMap<QString, QString> bypass;
            bypass.insert(kTool, QString());
            core.appMonitor()->setExcludeApps(bypass);
            const quint32 tool = sim::startProcess({kTool, 0, 0, 0, false});
            WinDnsCacheControl* dns = core.dnsCacheControl();

            auto apply = [&](bool split, bool connected) {
                core.applyFirewall(bed.params(AppSettings::KSDuringAppLaunch, true, connected, true, true, false, split));
            };
            apply(true, true);
            QVERIFY(bed.bypasses(kTool, kServer, 443));
            QVERIFY(!bed.bypasses(FirewallBed::otherApp(), kServer, 443));
            QVERIFY(!FirewallBed::permits(bed.flow(FirewallBed::otherApp(), kServer, 443)));
            QVERIFY(!bed.bypasses(kHelper, kServer, 443));
            QCOMPARE(bed.calloutsAt(FWPM_LAYER_ALE_CONNECT_REDIRECT_V4, kTool, kServer, 443).value(0).context,
                     QByteArray::fromHex("0a01a8c00101a8c00a01a8c0"));
            // (The service itself switches asynchronously; the end-to-end test follows it.)
            QVERIFY(dns->stubWanted());

            // A child signed alike joins; its id reaches the filters.
            sim::startProcess({kHelper, tool});
            QVERIFY(zvtest::waitUntil([&] { return core.appMonitor()->appIds().size() == 2; }, 20000));
            apply(true, true);
            QVERIFY(bed.bypasses(kHelper, kServer, 443));

            const quint64 changes = sim::wfpChangeCount();
            apply(true, true);
            QCOMPARE(sim::wfpChangeCount(), changes); // nothing changed, no WFP call

            // Disconnected: bypass DNS is no longer rewritten, so the normal DNS client is back.
            apply(true, false);
            QVERIFY(bed.bypasses(kTool, kServer, 443));
            QVERIFY(!dns->stubWanted());
            apply(true, true);
            QVERIFY(dns->stubWanted());

            apply(false, true);
            QVERIFY(!bed.bypasses(kTool, kServer, 443));
            QVERIFY(!FirewallBed::permits(bed.flow(kTool, kServer, 443)));
            QVERIFY(core.splitTunnelFilters().appFilters.empty());
            QVERIFY(core.splitTunnelFilters().providerContextKey.isNull());
            QVERIFY(!dns->stubWanted());
        }
        QCOMPARE(sim::wfpObjectCount(), 0);
        QVERIFY(zvtest::waitUntil([] { return sim::comObjectCount() == 0; }, 20000));
        QCOMPARE(sim::openProcessHandles(), 0);
    }

    // With split tunnelling off nothing of the bypass list reaches the split-tunnel rules: no ids, no
    // physical address, so the same parameters twice build nothing twice.
    void splitTunnellingOffHandsOverNothing()
    {
        FirewallBed bed;
        sim::writeModule(kTool, {});
        static QStringList* s_log = nullptr;
        QStringList log;
        s_log = &log;
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            s_log->append(m);
        });
        {
            WinAppCore core;
            QMap<QString, QString> bypass;
            bypass.insert(kTool, QString());
            core.appMonitor()->setExcludeApps(bypass);
            QCOMPARE(core.appMonitor()->appIds().size(), size_t(1));
            const FirewallParams p = bed.params(AppSettings::KSDuringAppLaunch, true, false, false, false, false, false);
            core.applyFirewall(p);
            log.clear();
            core.applyFirewall(p);
        }
        qInstallMessageHandler(previous);
        auto has = [&](const QString& text) {
            return std::any_of(log.begin(), log.end(), [&](const QString& line) { return line.startsWith(text); });
        };
        QVERIFY2(has(QStringLiteral("splitTunnel enabled: false")), qPrintable(log.join('\n')));
        QVERIFY2(has(QStringLiteral("Number of excluded apps 0")), qPrintable(log.join('\n')));
        QVERIFY2(has(QStringLiteral("Split tunnel rules have not changed - excluded: 0")), qPrintable(log.join('\n')));
        QVERIFY(!has(QStringLiteral("Creating split tunnel rules")));
    }

private:
    std::unique_ptr<zvtest::TestWorkDir> m_dir;
};

QTEST_MAIN(TestSplitAppCore)
#include "tst_split_appcore.moc"
