#include "firewall/firewallruleset.h"

#include "core/error.h"
#include "firewall/firewallengine.h"
#include "firewall/firewalltransaction.h"

#include <QDebug>

FirewallApplyResult FirewallRuleSet::apply(FirewallEngine* engine, const FirewallParams& params,
                                           const std::set<QByteArray>& trackerIds, const QString& tunnelIp)
{
    FirewallApplyResult result;
    const FirewallRuleSet before = *this;
    FirewallTransaction transaction(engine);
    const bool atomic = transaction.isOpen();
    bool committed = false;
    try {
        if (m_earlierRunCleanupPending) {
            engine->removeAll();
            m_earlierRunCleanupPending = false;
        }
        bool complete = m_killSwitch.apply(engine, params);

        qInfo() << "splitTunnel enabled:" << params.enableSplitTunnel;
        SplitTunnelState split;
        std::set<QByteArray> ids;
        if (params.enableSplitTunnel) {
            ids = trackerIds;
            qInfo() << params.network;
            split.physicalIp = params.network.ipAddress;
        }
        qInfo() << "Number of excluded apps" << ids.size();
        split.tunnelIp = tunnelIp;
        split.connected = params.connected;
        split.haveConnected = params.vpnReady;
        split.vpnDefaultRoute = true;
        split.forceBypassDns = params.connected;
        split.dnsServers = existingDnsServers();
        const SplitTunnelUpdate update = m_split.update(engine, split, ids);
        complete = update.complete && complete;

        // Without a transaction every change took effect as it was made.
        committed = !atomic || transaction.commit();
        result.complete = committed && complete;
        if (committed)
            result.stubWanted = update.stubWanted;
    } catch (const Error& e) {
        qCritical() << "Firewall update failed:" << e;
    } catch (const std::exception& e) {
        qCritical() << "Firewall update failed:" << e.what();
    }
    // An aborted transaction leaves WFP as it was, so the slots must say the same: the next apply then
    // rebuilds what is missing instead of trusting keys of filters that never came.
    if (atomic && !committed)
        *this = before;
    return result;
}
