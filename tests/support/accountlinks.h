#pragma once
#include "account/settingscontroller.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace zvtest {

// Stands in for the catalogue, the connection controller and the configuration manager behind
// SettingsController's links, recording what the account asked of them.
struct AccountLinksRecorder
{
    int resets = 0;
    QList<QByteArray> serverLists;
    int disconnects = 0;
    int conType = SettingsController::ConnectTypeOpenVPNTCP;
    QList<int> conTypesSet;
    QList<QByteArray> archives;
    bool configsPresent = false;       // a complete set of configurations on disk
    int connectionStatus = 0;          // ConnectionController::State; 2 is Connected
    QStringList testPortPublicIps;

    SettingsController::Links links();
};

// Points "Service/backendBaseAddress" (and the in-tunnel address) of the settings file in the
// working directory at local fakes.
void pointServiceAt(const QString& backendAddress, const QString& inTunnelAddress = QString());

} // namespace zvtest
