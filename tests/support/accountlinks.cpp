/*
 * Turns a plain recorder struct into the set of callbacks a settings controller calls, and
 * redirects the service addresses in the application settings. The callbacks capture the
 * recorder's address, so it must stay in place and outlive them.
 */
#include "accountlinks.h"

#include "core/appsettings.h"

namespace zvtest {

SettingsController::Links AccountLinksRecorder::links()
{
    SettingsController::Links l;
    l.resetServers = [this] { ++resets; };
    l.processServersData = [this](const QByteArray& xml) { serverLists << xml; };
    l.disconnect = [this] { ++disconnects; };
    l.currentConType = [this] { return conType; };
    // Updates the current type as well as the history, so a later currentConType call returns what
    // was just set.
    l.setCurrentConType = [this](int type) {
        conType = type;
        conTypesSet << type;
    };
    l.prepareConfigs = [this](const QByteArray& zip) { archives << zip; };
    l.configsPresent = [this] { return configsPresent; };
    l.connectionStatus = [this] { return connectionStatus; };
    l.setTestPortPublicIp = [this](const QString& ip) { testPortPublicIps << ip; };
    return l;
}

void pointServiceAt(const QString& backendAddress, const QString& inTunnelAddress)
{
    AppSettings* settings = AppSettings::instance();
    settings->setBackendBaseAddress(backendAddress);
    // An empty address leaves the stored one as it was.
    if (!inTunnelAddress.isEmpty())
        settings->setInTunnelAddress(inTunnelAddress);
}

} // namespace zvtest
