#pragma once
#include "winapi/wfp.h"

#include <vector>

// A filter description: the record and its condition slots, sized once; optionally an owned application
// id for an application condition. Values that conditions point at belong to the caller and must live
// until the filter is added.
class FirewallFilter
{
public:
    FirewallFilter(const QUuid& layer, quint32 action, quint8 weight, int conditionSlots);
    ~FirewallFilter();

    FirewallFilter(const FirewallFilter&) = delete;
    FirewallFilter& operator=(const FirewallFilter&) = delete;

    void addCondition(const QUuid& field, quint16 port);
    void addCondition(const QUuid& field, quint64* value);
    void addCondition(const QUuid& field, winapi::FWP_V4_ADDR_AND_MASK* addrMask);
    void addCondition(const QUuid& field, winapi::FWP_V6_ADDR_AND_MASK* addrMask);
    void addCondition(const QUuid& field, winapi::FWP_BYTE_BLOB* blob);

    winapi::FWPM_FILTER0 filter;
    std::vector<winapi::FWPM_FILTER_CONDITION0> conditions;
    int usedConditions = 0;
    winapi::FWP_BYTE_BLOB* appId = nullptr; // released with FwpmFreeMemory0

private:
    winapi::FWP_CONDITION_VALUE0& next(const QUuid& field, winapi::FWP_DATA_TYPE type);
};
