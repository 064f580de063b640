#pragma once
#include "winapi/errors.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <vector>

// IP Helper: interfaces, addresses, routes, adapters, interface metrics and their change notifications.
namespace winapi {

using HANDLE = void*;

using ADDRESS_FAMILY = std::uint16_t;
constexpr ADDRESS_FAMILY AF_UNSPEC = 0;
constexpr ADDRESS_FAMILY AF_INET = 2;
constexpr ADDRESS_FAMILY AF_INET6 = 23;

// Interface types (IANA ifType) the program names.
constexpr std::uint16_t IF_TYPE_OTHER = 1;
constexpr std::uint16_t IF_TYPE_ETHERNET_CSMACD = 6;
constexpr std::uint16_t IF_TYPE_PPP = 23;
constexpr std::uint16_t IF_TYPE_SOFTWARE_LOOPBACK = 24;
constexpr std::uint16_t IF_TYPE_PROP_VIRTUAL = 53;
constexpr std::uint16_t IF_TYPE_IEEE80211 = 71;
constexpr std::uint16_t IF_TYPE_TUNNEL = 131;

// NDIS_MEDIUM values of an interface row.
constexpr std::uint32_t NdisMedium802_3 = 0;
constexpr std::uint32_t NdisMediumWan = 3;
constexpr std::uint32_t NdisMediumNative802_11 = 16;
constexpr std::uint32_t NdisMediumIP = 19;
constexpr std::uint32_t NdisMediumLoopback = 20;

// IF_OPER_STATUS.
constexpr std::uint32_t IfOperStatusUp = 1;
constexpr std::uint32_t IfOperStatusDown = 2;
constexpr std::uint32_t IfOperStatusNotPresent = 6;

// The 64-bit interface LUID: 24 reserved bits, a 24-bit index, the 16-bit interface type.
struct NET_LUID
{
    std::uint64_t Value = 0;

    std::uint32_t Reserved() const { return static_cast<std::uint32_t>(Value & 0xFFFFFFu); }
    std::uint32_t NetLuidIndex() const { return static_cast<std::uint32_t>((Value >> 24) & 0xFFFFFFu); }
    std::uint16_t IfType() const { return static_cast<std::uint16_t>(Value >> 48); }

    static NET_LUID make(std::uint16_t ifType, std::uint32_t netLuidIndex)
    {
        return NET_LUID{(static_cast<std::uint64_t>(ifType) << 48) | (static_cast<std::uint64_t>(netLuidIndex & 0xFFFFFFu) << 24)};
    }
    bool operator==(const NET_LUID& o) const { return Value == o.Value; }
    bool operator!=(const NET_LUID& o) const { return Value != o.Value; }
};

// MIB_IF_ROW2: the fields of one network interface.
struct MIB_IF_ROW2
{
    NET_LUID InterfaceLuid;
    std::uint32_t InterfaceIndex = 0;
    QUuid InterfaceGuid;
    QString Alias;
    QString Description;
    std::uint32_t Mtu = 0;
    std::uint16_t Type = IF_TYPE_OTHER;
    std::uint32_t MediaType = NdisMedium802_3;
    std::uint32_t OperStatus = IfOperStatusUp;
};

// MIB_IPINTERFACE_ROW: one interface in one address family.
struct MIB_IPINTERFACE_ROW
{
    ADDRESS_FAMILY Family = AF_UNSPEC;
    NET_LUID InterfaceLuid;
    std::uint32_t InterfaceIndex = 0;
    bool UseAutomaticMetric = true;
    std::uint32_t Metric = 0;
    std::uint32_t NlMtu = 0;
    std::uint32_t SitePrefixLength = 0;
    bool Connected = false;
};

// MIB_UNICASTIPADDRESS_ROW.
struct MIB_UNICASTIPADDRESS_ROW
{
    QHostAddress Address;
    NET_LUID InterfaceLuid;
    std::uint32_t InterfaceIndex = 0;
    std::uint8_t OnLinkPrefixLength = 0;
};

struct IP_ADDRESS_PREFIX
{
    QHostAddress Prefix;
    std::uint8_t PrefixLength = 0;
};

// MIB_IPFORWARD_ROW2.
struct MIB_IPFORWARD_ROW2
{
    NET_LUID InterfaceLuid;
    std::uint32_t InterfaceIndex = 0;
    IP_ADDRESS_PREFIX DestinationPrefix;
    QHostAddress NextHop;
    std::uint32_t Metric = 0;
};

// The tables come back in their own containers; they free themselves, so there is no FreeMibTable.
Status GetIfTable2(std::vector<MIB_IF_ROW2>* table);
Status GetIpInterfaceTable(ADDRESS_FAMILY family, std::vector<MIB_IPINTERFACE_ROW>* table);
Status GetUnicastIpAddressTable(ADDRESS_FAMILY family, std::vector<MIB_UNICASTIPADDRESS_ROW>* table);
Status GetIpForwardTable2(ADDRESS_FAMILY family, std::vector<MIB_IPFORWARD_ROW2>* table);

// Sets Family, InterfaceLuid to "unspecified" and the rest to the defaults Windows uses.
void InitializeIpInterfaceEntry(MIB_IPINTERFACE_ROW* row);
// Reads the row named by row->Family and row->InterfaceLuid (or InterfaceIndex when the LUID is 0).
// An automatic metric reads back as the metric the system chose, with UseAutomaticMetric set.
Status GetIpInterfaceEntry(MIB_IPINTERFACE_ROW* row);
// Writes the metric, the automatic-metric flag and (when not 0) the MTU; the connected state is the
// system's and is not written. IPv4 rows must carry SitePrefixLength 0 (ERROR_INVALID_PARAMETER
// otherwise), as on Windows. Raises a parameter notification for the interface.
Status SetIpInterfaceEntry(const MIB_IPINTERFACE_ROW& row);

Status ConvertInterfaceGuidToLuid(const QUuid& guid, NET_LUID* luid);
Status ConvertInterfaceLuidToGuid(const NET_LUID& luid, QUuid* guid);

// GetAdaptersAddresses flags.
constexpr std::uint32_t GAA_FLAG_SKIP_UNICAST = 0x0001;
constexpr std::uint32_t GAA_FLAG_SKIP_ANYCAST = 0x0002;
constexpr std::uint32_t GAA_FLAG_SKIP_MULTICAST = 0x0004;
constexpr std::uint32_t GAA_FLAG_SKIP_DNS_SERVER = 0x0008;
constexpr std::uint32_t GAA_FLAG_INCLUDE_PREFIX = 0x0010;
constexpr std::uint32_t GAA_FLAG_SKIP_FRIENDLY_NAME = 0x0020;
constexpr std::uint32_t GAA_FLAG_INCLUDE_WINS_INFO = 0x0040;
constexpr std::uint32_t GAA_FLAG_INCLUDE_GATEWAYS = 0x0080;

// IP_ADAPTER_ADDRESSES: one adapter entry, with the fields the program reads.
struct IP_ADAPTER_ADDRESSES
{
    std::uint32_t IfIndex = 0;
    QByteArray AdapterName; // the adapter's GUID in braces, 8-bit text
    QString Description;
    QString FriendlyName;
    std::uint32_t Mtu = 0;
    std::uint16_t IfType = IF_TYPE_OTHER;
    std::uint32_t OperStatus = IfOperStatusUp;
    std::uint32_t Ipv6IfIndex = 0;
    NET_LUID Luid;
    std::vector<MIB_UNICASTIPADDRESS_ROW> UnicastAddresses; // Address and OnLinkPrefixLength only
    std::vector<QHostAddress> GatewayAddresses;             // with GAA_FLAG_INCLUDE_GATEWAYS
};

// The list fills a buffer the caller sizes: *sizePointer is the caller's buffer size on entry. When the
// list needs more, ERROR_BUFFER_OVERFLOW and *sizePointer is set to the size needed; the list is then
// not filled. ERROR_NO_DATA when the machine has no adapter of the family.
Status GetAdaptersAddresses(ADDRESS_FAMILY family, std::uint32_t flags, void* reserved,
                            std::vector<IP_ADAPTER_ADDRESSES>* adapterAddresses, std::uint32_t* sizePointer);

// MIB_NOTIFICATION_TYPE.
enum MIB_NOTIFICATION_TYPE : int {
    MibParameterNotification = 0,
    MibAddInstance = 1,
    MibDeleteInstance = 2,
    MibInitialNotification = 3,
};

// Callbacks run on a system thread. The row is null for the initial notification.
using PIPINTERFACE_CHANGE_CALLBACK = void (*)(void* callerContext, const MIB_IPINTERFACE_ROW* row,
                                              MIB_NOTIFICATION_TYPE notificationType);
using PUNICAST_IPADDRESS_CHANGE_CALLBACK = void (*)(void* callerContext, const MIB_UNICASTIPADDRESS_ROW* row,
                                                    MIB_NOTIFICATION_TYPE notificationType);
using PIPFORWARD_CHANGE_CALLBACK = void (*)(void* callerContext, const MIB_IPFORWARD_ROW2* row,
                                            MIB_NOTIFICATION_TYPE notificationType);

Status NotifyIpInterfaceChange(ADDRESS_FAMILY family, PIPINTERFACE_CHANGE_CALLBACK callback, void* callerContext,
                               bool initialNotification, HANDLE* notificationHandle);
Status NotifyUnicastIpAddressChange(ADDRESS_FAMILY family, PUNICAST_IPADDRESS_CHANGE_CALLBACK callback,
                                    void* callerContext, bool initialNotification, HANDLE* notificationHandle);
Status NotifyRouteChange2(ADDRESS_FAMILY family, PIPFORWARD_CHANGE_CALLBACK callback, void* callerContext,
                          bool initialNotification, HANDLE* notificationHandle);
// Ends a registration; when its callback is running on another thread, waits until it returns, so no
// callback reaches the context afterwards.
Status CancelMibChangeNotify2(HANDLE notificationHandle);

} // namespace winapi
