/*
 * Reduces the interface list to the one physical network the program works with, and writes the
 * list to the log. Both functions are templates that need only the record fields they read.
 * Addresses become text through the two small helpers.
 */
#pragma once
#include "core/network.h"

#include <QDebug>
#include <QHostAddress>
#include <QMetaEnum>

#include <array>
#include <cstdint>

inline QString ipv4Text(std::uint32_t hostOrder)
{
    return hostOrder == 0 ? QString() : QHostAddress(hostOrder).toString();
}

// Unlike the IPv4 helper, an all-zero address gives "::", not an empty string.
inline QString ipv6Text(const std::array<std::uint8_t, 16>& bytes)
{
    return QHostAddress(bytes.data()).toString();
}

// The physical network from the monitor's interface list: the records holding the best default
// routes supply it, the last such record winning.
template<typename Records>
Network deriveOriginalNetwork(const Records& networks)
{
    Network n;
    for (const auto& r : networks) {
        // IPv4 and IPv6 are taken independently, so the two halves of the result can come from
        // different records. With no default route at all, the result stays as constructed.
        if (r.ipv4Default) {
            n.gatewayIp = ipv4Text(r.gateway4);
            n.interfaceName = r.id;
            n.mtu = r.mtu4;
            // Only the first address is used; for NetworkConnection records that is the lowest
            // one, since their constructor sorts the list.
            n.ipAddress = r.addresses4.empty() ? QString() : ipv4Text(r.addresses4.front().address);
            n.netPrefix = r.addresses4.empty() ? 0 : r.addresses4.front().prefixLength;
        }
        if (r.ipv6Default) {
            n.mtu6 = r.mtu6;
            if (r.addresses6.empty()) {
                n.ipAddress6.clear(); // the gateway of an earlier record stays
            } else {
                n.ipAddress6 = ipv6Text(r.addresses6.front().address.bytes);
                n.gatewayIp6 = ipv6Text(r.gateway6.bytes);
            }
        }
    }
    return n;
}

template<typename Records>
void logNetworks(const Records& networks)
{
    qInfo() << "Networks changed: currently" << int(networks.size()) << "networks";
    int i = 0;
    for (const auto& r : networks) {
        qInfo() << "Network" << i++;
        qInfo() << " - itf:" << r.id;
        // The key lookup needs the medium's enum to be registered with Q_ENUM.
        qInfo() << " - med:" << QMetaEnum::fromType<decltype(r.medium)>().valueToKey(r.medium);
        qInfo() << " - enc:" << r.encrypted;
        qInfo() << " - ssid:" << r.ssid;
        qInfo() << " - def4:" << r.ipv4Default;
        qInfo() << " - def6:" << r.ipv6Default;
        qInfo() << " - gw4:" << ipv4Text(r.gateway4);
        qInfo() << " - gw6:" << ipv6Text(r.gateway6.bytes);
        qInfo() << " - mtu4:" << r.mtu4;
        qInfo() << " - mtu6:" << r.mtu6;
        qInfo() << " - ip4:" << int(r.addresses4.size());
        int j = 0;
        for (const auto& a : r.addresses4)
            qInfo().nospace() << "   " << j++ << "-" << ipv4Text(a.address) << "/" << a.prefixLength;
        qInfo() << " - ip6:" << int(r.addresses6.size());
        j = 0;
        for (const auto& a : r.addresses6)
            qInfo().nospace() << "   " << j++ << "-" << ipv6Text(a.address.bytes) << "/" << a.prefixLength;
    }
}
