#pragma once
#include "firewall/firewallparams.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

class FirewallEngine;

// One condition of a filter as plain values, so that what a slot wants compares with what is in force.
struct FilterCondition
{
    enum Kind { Port, Value64, V4Subnet, V6Subnet, AppPath };
    QUuid field;
    Kind kind = Port;
    quint64 value = 0; // port, 64-bit value, IPv4 address (host order) or IPv6 prefix length
    quint32 mask = 0;  // IPv4 mask
    QByteArray address6;
    QString path; // the executable an application id is made from

    bool operator==(const FilterCondition& o) const
    {
        return field == o.field && kind == o.kind && value == o.value && mask == o.mask && address6 == o.address6
            && path == o.path;
    }
};

// Everything a kill-switch filter is made from.
struct FilterSpec
{
    QUuid layer;
    quint32 action = 0;
    quint8 weight = 0;
    std::vector<FilterCondition> conditions;

    bool operator==(const FilterSpec& o) const
    {
        return layer == o.layer && action == o.action && weight == o.weight && conditions == o.conditions;
    }
    bool operator!=(const FilterSpec& o) const { return !(*this == o); }
};

// One named key slot per kill-switch filter; the null key marks a filter that is not present.
struct KillSwitchSlots
{
    QUuid blockAll[2];
    QUuid permitAdapter[2];
    QUuid permitDHCP[2];
    QUuid permitLAN[10];
    QUuid permitZTV[2];
    QUuid permitLocalhost[2];

    static constexpr int count = 20;
    // The slots in the order of the rule table.
    QUuid& at(int index);
    const QUuid& at(int index) const { return const_cast<KillSwitchSlots*>(this)->at(index); }
};

// The rule table: what each rule wants of its slots for one set of parameters.
struct KillSwitchSlotWant
{
    int slot = 0;
    QString name; // "_filters.blockAll[0]" ...
    std::optional<FilterSpec> want;
};
struct KillSwitchRule
{
    const char* name; // "blockAll(IPv4)" ...
    bool on = false;
    std::vector<KillSwitchSlotWant> wants;
};
// adapterLuid is the tunnel adapter's interface LUID (0 without one); the own-executables rule makes its
// application ids from selfPath and openvpnPath.
std::vector<KillSwitchRule> killSwitchRules(const FirewallParams& params, quint64 adapterLuid,
                                            const QString& selfPath, const QString& openvpnPath);

// The kill-switch filters in force. apply() compares what every slot wants with what it holds and
// changes only what differs: a slot whose wanted filter differs from the one in force (weight,
// conditions, application id) gets the new filter first and loses the old one after, so a failed add
// leaves the old filter in force; a filter whose removal fails keeps its key and is removed by a later
// apply. A plain value, so an aborted transaction can put the last committed one back.
class KillSwitchFilters
{
public:
    // True when every slot holds what it wants and nothing is left to remove.
    bool apply(FirewallEngine* engine, const FirewallParams& params);

    const KillSwitchSlots& keys() const { return m_keys; }

private:
    struct Leftover
    {
        QUuid key;
        QString name;
    };
    bool runSlot(FirewallEngine* engine, const KillSwitchSlotWant& slot);
    bool removeLeftovers(FirewallEngine* engine);

    KillSwitchSlots m_keys;
    std::optional<FilterSpec> m_inForce[KillSwitchSlots::count]; // what each held key was made from
    std::vector<Leftover> m_leftovers; // replaced filters whose removal failed
};
