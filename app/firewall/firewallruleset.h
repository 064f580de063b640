#pragma once
#include "firewall/firewallparams.h"
#include "firewall/killswitchfilters.h"
#include "firewall/splittunnelfilters.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <set>

class FirewallEngine;

struct FirewallApplyResult
{
    // Everything asked for is in force; false after a failed add, removal, begin or commit, and then
    // the caller applies again.
    bool complete = false;
    // Whether the DNS client stub goes with the rules now in force; empty when that did not change.
    std::optional<bool> stubWanted;
};

// The program's whole rule set in WFP: the kill-switch filters and the split-tunnel objects, brought in
// line with one FirewallParams inside one transaction. When the transaction does not commit, WFP keeps
// what it had and so does this object, so the next apply starts from what is really in force.
class FirewallRuleSet
{
public:
    // What an earlier run left in force is removed inside the first apply's transaction, so a kill switch
    // that held keeps holding until the new rule set replaces it.
    void removeEarlierRunOnFirstApply() { m_earlierRunCleanupPending = true; }

    // trackerIds are the split-tunnel tracker's application ids, used only with split tunnelling on;
    // tunnelIp is the tunnel device's local address.
    FirewallApplyResult apply(FirewallEngine* engine, const FirewallParams& params,
                              const std::set<QByteArray>& trackerIds, const QString& tunnelIp);

    const KillSwitchSlots& killSwitchSlots() const { return m_killSwitch.keys(); }
    const SplitTunnelFilters& split() const { return m_split; }
    SplitTunnelFilters& split() { return m_split; }

private:
    KillSwitchFilters m_killSwitch;
    SplitTunnelFilters m_split;
    bool m_earlierRunCleanupPending = false;
};
