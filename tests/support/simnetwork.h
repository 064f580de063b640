#pragma once
#include "winapi/sim/control.h"

#include <QHostAddress>
#include <QString>

// Small builders for simulated machines' network tables.
namespace zvtest {

// An interface with both families (IPv4 and IPv6 rows), connected, automatic metrics.
winapi::sim::SimNetworkInterface simInterface(std::uint16_t ifType, std::uint32_t index,
                                              const QString& description = QString(),
                                              std::uint32_t automaticMetric = 25);
inline winapi::sim::SimNetworkInterface simEthernet(std::uint32_t index, std::uint32_t metric = 25)
{
    return simInterface(winapi::IF_TYPE_ETHERNET_CSMACD, index, QStringLiteral("Intel(R) Ethernet Connection"), metric);
}
inline winapi::sim::SimNetworkInterface simWifi(std::uint32_t index, std::uint32_t metric = 50)
{
    return simInterface(winapi::IF_TYPE_IEEE80211, index, QStringLiteral("Intel(R) Wi-Fi 6 AX201 160MHz"), metric);
}
// The OpenVPN tunnel adapter ("TAP-Windows Adapter V9"), as its installer leaves it.
winapi::sim::SimNetworkInterface simTapAdapter(std::uint32_t index, std::uint32_t metric = 35);

// Adds the interface with one IPv4 address and an IPv4 default route through gateway (when not empty).
void addIpv4Network(const winapi::sim::SimNetworkInterface& itf, const QString& address, std::uint8_t prefix,
                    const QString& gateway, std::uint32_t routeMetric = 0);

} // namespace zvtest
