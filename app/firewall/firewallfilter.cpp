#include "firewall/firewallfilter.h"

#include "firewall/firewallengine.h"

using namespace winapi;

FirewallFilter::FirewallFilter(const QUuid& layer, quint32 action, quint8 weight, int conditionSlots)
    : conditions(size_t(conditionSlots))
{
    initFilter(filter);
    filter.layerKey = layer;
    filter.action.type = action;
    filter.weight.uint8 = weight;
    // Counts the slots, not the conditions added, so each slot must be filled before the filter is
    // used. The vector must not be resized, as filterCondition points into it.
    filter.numFilterConditions = quint32(conditions.size());
    filter.filterCondition = conditions.empty() ? nullptr : conditions.data();
}

FirewallFilter::~FirewallFilter()
{
    if (appId)
        FwpmFreeMemory0(reinterpret_cast<void**>(&appId));
}

// Slots are handed out in call order. The assertion is the only bound check and is absent from
// release builds.
FWP_CONDITION_VALUE0& FirewallFilter::next(const QUuid& field, FWP_DATA_TYPE type)
{
    Q_ASSERT(usedConditions < int(conditions.size()));
    FWPM_FILTER_CONDITION0& c = conditions[size_t(usedConditions++)];
    c.fieldKey = field;
    c.matchType = FWP_MATCH_EQUAL;
    c.conditionValue.type = type;
    return c.conditionValue;
}

void FirewallFilter::addCondition(const QUuid& field, quint16 port) { next(field, FWP_UINT16).uint16 = port; }

void FirewallFilter::addCondition(const QUuid& field, quint64* value) { next(field, FWP_UINT64).uint64 = value; }

// The mask types use the same equal match, which then means that the address lies in the subnet.
void FirewallFilter::addCondition(const QUuid& field, FWP_V4_ADDR_AND_MASK* addrMask)
{
    next(field, FWP_V4_ADDR_MASK).v4AddrMask = addrMask;
}

void FirewallFilter::addCondition(const QUuid& field, FWP_V6_ADDR_AND_MASK* addrMask)
{
    next(field, FWP_V6_ADDR_MASK).v6AddrMask = addrMask;
}

void FirewallFilter::addCondition(const QUuid& field, FWP_BYTE_BLOB* blob)
{
    next(field, FWP_BYTE_BLOB_TYPE).byteBlob = blob;
}
