#pragma once
#include "ovpntestserver.h"

#include <QMap>
#include <QString>
#include <functional>
#include <memory>

class VPNServer;
class WinAppCore;

namespace zvtest {

// Everything a connection test needs around the program's connection classes, in the current
// working directory: a fresh simulated machine with an Ethernet and a TAP adapter, the cipher, the settings
// (access code, obfuscation key), the OpenVPN paths (the log inside the working directory),
// the application object, and helpers for the archive and the server record.
class OvpnTestSetup
{
public:
    static constexpr const char* kCode = "123456789012345";
    static constexpr const char* kServerName = "Local, Test";

    // prepare runs on the prepared machine, before the application object is built.
    explicit OvpnTestSetup(bool withTapAdapter = true, const std::function<void()>& prepare = {});
    ~OvpnTestSetup();

    WinAppCore* core() const { return m_core.get(); }

    // What the constructor prepares before it builds the application object: the machine, the
    // cipher, the OpenVPN paths and the obfuscation settings.
    static void prepareMachine(bool withTapAdapter = true);

    // Unpacks an archive with these per-server configurations through ConfigsManager.
    bool installConfigs(const QMap<QString, QString>& configs);
    // A server record whose OpenVPN services are 127.0.0.1 at these ports.
    VPNServer* makeServer(quint16 tcpPort, quint16 udpPort, const QString& name = QString::fromLatin1(kServerName));

    // The TAP adapter's device node as the simulation names it.
    static QString tapDevNode();

private:
    std::unique_ptr<WinAppCore> m_core;
    QList<VPNServer*> m_servers;
};

} // namespace zvtest
