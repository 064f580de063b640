#pragma once
#include "winapi/iphlp.h"
#include "winapi/ras.h"

#include <QList>
#include <QString>

#include <optional>

// Test control of the simulated Remote Access Service. Included by control.h.
namespace winapi::sim {

// What a VPN server at one address does with a dial. The default accepts any credentials and any key.
struct SimRasServer
{
    QString address;                     // the entry's phone number that reaches this server
    // Steps reported before the dial is connected (or fails), in order.
    QList<RASCONNSTATE> steps = {RASCS_OpenPort, RASCS_PortOpened, RASCS_ConnectDevice, RASCS_DeviceConnected,
                                 RASCS_AllDevicesConnected, RASCS_Authenticate, RASCS_Authenticated};
    int stepDelayMs = 10;
    // A failure reported with the step at this index of `steps` (the step is reported with the error and the
    // dial ends); -1: none.
    int failAtStep = -1;
    Status failError = 0;
    // Accepted credentials; empty accepts any. A wrong user name or password fails with 691 at RASCS_Authenticate.
    QString userName;
    QString password;
    // The L2TP pre-shared key accepted; empty accepts any. A missing or wrong key fails with 789 at
    // RASCS_ConnectDevice.
    QString presharedKey;
    // Which strategies the server speaks; another fails with 800 at RASCS_ConnectDevice.
    bool l2tp = true;
    bool pptp = true;
    // Traffic counters while connected, per second.
    quint32 bytesSentPerSecond = 20000;
    quint32 bytesReceivedPerSecond = 100000;
    // A connected link drops after this long (0: never), reported as RASCS_Disconnected with dropError.
    int dropAfterMs = 0;
    Status dropError = 0;
    // A dial hung up while dialling reports its end this long after RasHangUp returned, as the service
    // may; 0: before RasHangUp returns.
    int lateEndReportMs = 0;
    // The address the PPP interface gets while connected.
    QString clientAddress = QStringLiteral("10.213.0.2");
};

// Adds or replaces the server at server.address. A dial to an address without a server fails with 809 after
// its ConnectDevice step.
void setRasServer(const SimRasServer& server);
void clearRasServers();

// The phone book's entries (kept in the machine folder).
struct SimRasEntry
{
    QString name;
    RASENTRYW entry;
    bool hasPresharedKey = false;
};
QList<SimRasEntry> rasPhoneBook();
std::optional<SimRasEntry> rasEntry(const QString& name);
// Whether the entry's stored pre-shared key is this one (the phone book keeps no key in the clear).
bool rasPresharedKeyIs(const QString& entryName, const QString& key);

// Dials of this process not hung up yet, with their last step and error.
struct SimRasDial
{
    QString entryName;
    QString userName;
    RASCONNSTATE state = RASCS_OpenPort;
    Status error = 0;
    bool pppInterfaceUp = false;
};
QList<SimRasDial> rasDials();

// The LUID the PPP interface of a connected dial gets in the IP Helper tables.
NET_LUID rasPppInterfaceLuid();

// Hangs up every dial without notifications and forgets the servers (also done by resetMachine()).
void clearRas();

} // namespace winapi::sim
