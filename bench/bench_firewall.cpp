// One full apply of the largest kill-switch rule set (kill switch on, an IPv6 address, the ten LAN
// filters, both application ids) through WinAppCore and the simulated engine, against the same number
// of raw filter adds in one transaction.
#include "core/settingscipher.h"
#include "application/winappcore.h"
#include "firewall/firewallengine.h"
#include "firewall/firewallfilter.h"
#include "firewallbed.h"
#include "loopbackservice.h"
#include "testenv.h"
#include "winapi/sim/control.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr int kRounds = 40;
constexpr int kFilters = 20; // what the largest rule set adds

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

FirewallParams allOff()
{
    FirewallParams p;
    p.allowVPN = p.allowDHCP = p.allowLAN = p.allowZTV = p.allowLoopback = false;
    return p;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    zvtest::TestWorkDir dir;
    winapi::sim::resetMachine();
    zvtest::keepServiceOnLoopback();
    SettingsCipher::initCrypto();
    zvtest::FirewallBed bed;
    const QtMessageHandler previous = qInstallMessageHandler(quiet);

    qint64 ours = 0;
    qint64 reference = 0;
    {
        WinAppCore core;
        QCoreApplication::processEvents();
        FirewallEngine* engine = core.engine();
        const FirewallParams full = bed.params(AppSettings::KSDuringAppLaunch, true, true, true, true, true, false);
        core.applyFirewall(full);
        const int applied = winapi::sim::wfpObjectCount() - 2;
        if (applied != kFilters) {
            std::fprintf(stderr, "the full rule set made %d filters, not %d\n", applied, kFilters);
            return 1;
        }
        // Interleaved rounds, so load on the machine hits both sides alike.
        QElapsedTimer timer;
        for (int i = 0; i < kRounds; ++i) {
            core.applyFirewall(allOff());
            timer.start();
            core.applyFirewall(full);
            ours += timer.nsecsElapsed();
            core.applyFirewall(allOff());

            QList<QUuid> keys;
            timer.start();
            winapi::FwpmTransactionBegin0(engine->handle(), 0);
            for (int f = 0; f < kFilters; ++f) {
                FirewallFilter filter(winapi::FWPM_LAYER_ALE_AUTH_CONNECT_V4, winapi::FWP_ACTION_BLOCK, 0, 0);
                winapi::FwpmFilterAdd0(engine->handle(), &filter.filter, nullptr, nullptr);
                keys << filter.filter.filterKey;
            }
            winapi::FwpmTransactionCommit0(engine->handle());
            reference += timer.nsecsElapsed();
            winapi::FwpmTransactionBegin0(engine->handle(), 0);
            for (const QUuid& k : qAsConst(keys))
                winapi::FwpmFilterDeleteByKey0(engine->handle(), &k);
            winapi::FwpmTransactionCommit0(engine->handle());
        }
    }
    qInstallMessageHandler(previous);

    std::printf("firewall_apply %.1f us per full apply, raw facade %.1f us per transaction of %d adds\n",
                ours / 1000.0 / kRounds, reference / 1000.0 / kRounds, kFilters);
    std::printf("ratio firewall_apply %.3f\n", double(ours) / double(reference));
    return 0;
}
