#include "ovpntestsetup.h"

#include "core/appsettings.h"
#include "connection/openvpn/configsmanager.h"
#include "loopbackservice.h"
#include "ovpnconfigarchive.h"
#include "core/settingscipher.h"
#include "simnetwork.h"
#include "catalogue/vpnserver.h"
#include "application/winappcore.h"
#include "network/winnetworkadapter.h"
#include "winapi/sim/control.h"

#include <QDir>
#include <QSignalSpy>

namespace zvtest {

OvpnTestSetup::OvpnTestSetup(bool withTapAdapter, const std::function<void()>& prepare)
{
    prepareMachine(withTapAdapter);
    if (prepare)
        prepare();
    // The application object's account controller asks the backend at once: keep it on loopback.
    keepServiceOnLoopback();
    m_core.reset(new WinAppCore);
    // Stored after the start: a code found at start without a signed-in session is reset.
    AppSettings::instance()->setCode(QString::fromLatin1(kCode));
}

// Needs no application object, so UiTestEnv uses it too. The reset comes first because the
// interfaces are added to the emptied machine.
void OvpnTestSetup::prepareMachine(bool withTapAdapter)
{
    winapi::sim::resetMachine();
    winapi::sim::addNetworkInterface(simEthernet(3));
    if (withTapAdapter)
        winapi::sim::addNetworkInterface(simTapAdapter(7));
    SettingsCipher::initCrypto(QByteArray("ovpn test machine"));
    initConfigPaths();
    initOpenVpnPaths();
    // Tests run side by side: each keeps its OpenVPN log in its own folder.
    openvpnLogPath = QDir::current().absoluteFilePath(QStringLiteral("openvpn.log"));
    AppSettings* s = AppSettings::instance();
    s->setObfuscationKey(QString(128, QLatin1Char('k')));
    s->setChameleon(true);
}

OvpnTestSetup::~OvpnTestSetup()
{
    qDeleteAll(m_servers);
    m_core.reset();
}

// Packs the configurations under "staging" in the working directory and passes the archive to
// ConfigsManager. The result is the first argument of its finished signal.
bool OvpnTestSetup::installConfigs(const QMap<QString, QString>& configs)
{
    const QByteArray zip = makeConfigArchive(QDir::current().absoluteFilePath(QStringLiteral("staging")), configs);
    if (zip.isEmpty())
        return false;
    ConfigsManager manager;
    QSignalSpy done(&manager, &ConfigsManager::prepareConfigsFinished);
    manager.prepareConfigs(zip);
    // The signal may already have come during prepareConfigs(); waiting for another would time
    // out, so wait() runs only while the spy is empty.
    if (done.isEmpty() && !done.wait(30000))
        return false;
    return done.first().first().toBool();
}

// The setup owns the record and deletes it in its destructor, so callers must not delete it. Ids
// count up from 900: the first server gets 900, the second 901.
VPNServer* OvpnTestSetup::makeServer(quint16 tcpPort, quint16 udpPort, const QString& name)
{
    auto* server = new VPNServer;
    server->setId(900 + m_servers.size());
    server->setNameEn(name);
    server->setCountryCode(QStringLiteral("DE"));
    server->setPublicIps({QHostAddress(QHostAddress::LocalHost)});
    ServiceRecord tcp;
    tcp.name = QStringLiteral("ovpn_tcp");
    tcp.ip = QHostAddress(QHostAddress::LocalHost);
    tcp.port = tcpPort;
    tcp.serviceId = 1;
    server->insertService(tcp.name, tcp);
    ServiceRecord udp = tcp;
    udp.name = QStringLiteral("ovpn_udp");
    udp.port = udpPort;
    udp.serviceId = 2;
    server->insertService(udp.name, udp);
    m_servers << server;
    return server;
}

QString OvpnTestSetup::tapDevNode()
{
    const auto adapters = getAllNetworkAdapters(kTapAdapterDescription);
    return adapters.isEmpty() ? QString() : adapters.first()->devNode();
}

} // namespace zvtest
