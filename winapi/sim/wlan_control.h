#pragma once
#include "winapi/wlan.h"

#include <QByteArray>

// Test control of the simulated Native Wifi service (in memory). Included by control.h.
namespace winapi::sim {

// The WLAN AutoConfig service: while it is stopped WlanOpenHandle fails; stopping it ends every client's
// notifications. Running at the start.
void setWlanServiceRunning(bool running);

// A Wi-Fi interface (its GUID is the one of the IP Helper interface it belongs to). Raises ACM
// interface arrival / removal.
void addWlanInterface(const QUuid& guid, const QString& description);
void removeWlanInterface(const QUuid& guid);

// Associates the interface with a network: connection start, MSM associating/associated/connected and
// connection complete, as Windows sends them. The SSID may be up to 32 bytes; a longer one is reported
// with its true length in the notification and cut to 32 in the interface state.
void wlanConnect(const QUuid& guid, const QByteArray& ssid, bool securityEnabled);
// Disconnecting, MSM disconnected and disconnected.
void wlanDisconnect(const QUuid& guid);
// The state the interface list reports without changing what the current-connection query reports,
// for a system that changes its mind between the two calls.
void setWlanInterfaceListState(const QUuid& guid, WLAN_INTERFACE_STATE state);

// Raises one notification as given to every registered client whose sources include its source.
void raiseWlanNotification(const WLAN_NOTIFICATION_DATA& data);

// Waits until every Native Wifi notification raised so far has run its callbacks; false on time-out.
bool waitForWlanNotifications(int timeoutMs = 5000);
// Clients opened and not closed.
int wlanClientCount();

// Removes every Wi-Fi interface, closes every client and starts the service (also done by resetMachine()).
void clearWlan();

} // namespace winapi::sim
