/*
 * Fills in interface records for the simulated machine; the builders only return values, while
 * addIpv4Network() registers a record together with its address and route.
 */
#include "simnetwork.h"

namespace zvtest {

winapi::sim::SimNetworkInterface simInterface(std::uint16_t ifType, std::uint32_t index, const QString& description,
                                              std::uint32_t automaticMetric)
{
    winapi::sim::SimNetworkInterface itf;
    itf.luid = winapi::NET_LUID::make(ifType, index);
    itf.index = index;
    // Index and type make the GUID repeatable and distinct: index 3 gives a first field of
    // 0x4d36e975, and the last byte is the low byte of ifType.
    itf.guid = QUuid(0x4d36e972u + index, 0xe325, 0x11ce, 0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, static_cast<uchar>(ifType));
    itf.type = ifType;
    itf.mediaType = ifType == winapi::IF_TYPE_IEEE80211 ? winapi::NdisMediumNative802_11 : winapi::NdisMedium802_3;
    itf.alias = QStringLiteral("Interface %1").arg(index);
    itf.description = description;
    winapi::sim::SimIpFamily family;
    family.automaticMetric = automaticMetric;
    itf.ipv4 = family;
    itf.ipv6 = family;
    return itf;
}

winapi::sim::SimNetworkInterface simTapAdapter(std::uint32_t index, std::uint32_t metric)
{
    winapi::sim::SimNetworkInterface itf =
        simInterface(winapi::IF_TYPE_ETHERNET_CSMACD, index, QStringLiteral("TAP-Windows Adapter V9"), metric);
    itf.alias = QStringLiteral("Ethernet 2");
    itf.operStatus = winapi::IfOperStatusDown;
    // simInterface() has filled in both families, so they can be dereferenced here.
    itf.ipv4->connected = false;
    itf.ipv6->connected = false;
    return itf;
}

void addIpv4Network(const winapi::sim::SimNetworkInterface& itf, const QString& address, std::uint8_t prefix,
                    const QString& gateway, std::uint32_t routeMetric)
{
    winapi::sim::addNetworkInterface(itf);
    winapi::sim::addUnicastAddress(itf.luid, QHostAddress(address), prefix);
    if (!gateway.isEmpty())
        winapi::sim::addRoute(itf.luid, QHostAddress(QHostAddress::AnyIPv4), 0, QHostAddress(gateway), routeMetric);
}

} // namespace zvtest
