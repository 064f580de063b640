#pragma once
#include "winapi/iphlp.h"

#include <optional>
#include <vector>

// Test control of the simulated IP Helper tables (in memory, as on Windows). Included by control.h.
namespace winapi::sim {

// One interface in one address family.
struct SimIpFamily
{
    bool connected = true;
    bool useAutomaticMetric = true;
    std::uint32_t automaticMetric = 25; // what the system picks while the metric is automatic
    std::uint32_t metric = 0;           // the fixed metric, used when useAutomaticMetric is off
    std::uint32_t nlMtu = 1500;
};

struct SimNetworkInterface
{
    NET_LUID luid;
    std::uint32_t index = 0;
    QUuid guid;
    QString alias;       // the friendly name
    QString description; // e.g. "TAP-Windows Adapter V9"
    std::uint16_t type = IF_TYPE_ETHERNET_CSMACD;
    std::uint32_t mediaType = NdisMedium802_3;
    std::uint32_t operStatus = IfOperStatusUp;
    std::uint32_t mtu = 1500;
    std::optional<SimIpFamily> ipv4;
    std::optional<SimIpFamily> ipv6;
};

// Replaces the machine's interfaces; addresses and routes of interfaces no longer present go with them.
// Raises interface delete/add notifications for what went and came.
void setNetworkInterfaces(const std::vector<SimNetworkInterface>& interfaces);
void addNetworkInterface(const SimNetworkInterface& itf);
void removeNetworkInterface(NET_LUID luid);
std::vector<SimNetworkInterface> networkInterfaces();
std::optional<SimNetworkInterface> networkInterface(NET_LUID luid);

// Changes of one interface family; each raises a parameter notification for the interface.
void setIpInterfaceConnected(NET_LUID luid, ADDRESS_FAMILY family, bool connected);

// Each raises the matching add/delete notification.
void addUnicastAddress(NET_LUID luid, const QHostAddress& address, std::uint8_t onLinkPrefixLength);
void removeUnicastAddress(NET_LUID luid, const QHostAddress& address);
void addRoute(NET_LUID luid, const QHostAddress& destination, std::uint8_t prefixLength, const QHostAddress& nextHop,
              std::uint32_t metric);
void removeRoute(NET_LUID luid, const QHostAddress& destination, std::uint8_t prefixLength, const QHostAddress& nextHop);

// Raises notifications without changing any table (the system reports changes that change nothing).
void raiseRouteChange(const MIB_IPFORWARD_ROW2& row, MIB_NOTIFICATION_TYPE type);
void raiseUnicastAddressChange(const MIB_UNICASTIPADDRESS_ROW& row, MIB_NOTIFICATION_TYPE type);
void raiseIpInterfaceChange(const MIB_IPINTERFACE_ROW& row, MIB_NOTIFICATION_TYPE type);
// A route "modify" notification of the first route (or an empty row): the usual network-change event.
void raiseNetworkChange();

// Removes every interface, address and route without notifications (also done by resetMachine()).
void clearNetwork();

// Waits until every IP Helper notification raised so far has run its callbacks; false on time-out.
bool waitForIpHelperNotifications(int timeoutMs = 5000);
// Registrations not cancelled yet.
int ipHelperRegistrationCount();

} // namespace winapi::sim
