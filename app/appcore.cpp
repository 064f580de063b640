#include "appcore.h"

#include "appsettings.h"
#include "buildconfig.h"
#include "logswriter.h"
#include "networkmonitor.h"
#include "originalnetwork.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>

AppCore* AppCore::s_instance = nullptr;

AppCore::AppCore(QObject* parent) : QObject(parent)
{
    s_instance = this;

    // The children, in this order, each with this as parent:
    // ServersController is created here.
    // ConnectionController is created here.
    // SettingsController is created here (it sends its first backend requests at once).
    // SystemManager is created here.
    // TestTcpServer is created here.
    // BypassVpnManager is created here.

    LogsWriter::writeLog(
        QStringLiteral("Application version %1 started. Build number %2").arg(QStringLiteral(ZV_APP_VERSION),
                                                                              QStringLiteral(ZV_BUILD_NUMBER)));

    // Wiring between the controllers, in this order:
    // connectContr connected() -> testServer sendConnectSignal()
    // testServer disconnectSignalTaken() -> connectContr disconnect()
    // connectContr disconnected() -> testServer afterDisconnected()
    // connectContr attemptToConnect() -> testServer attemptToConnectSetData()
    // servContr currentServerChanged(VPNServer*) -> connectContr setCurrentServer(VPNServer*)
    // connectContr connected() -> onActionPerformed(), settingsContr auth(), settingsContr updateIP()
    // connectContr disconnected() -> onActionPerformed(), settingsContr setAuthCookie(""), updateIP(),
    //                                setCurrentSelectedIP("")
    // settingsContr isConfigsChanged() -> onCatalogueLoaded()
    // servContr isServersChanged() -> onCatalogueLoaded()
    connect(AppSettings::instance(), &AppSettings::killSwitchChanged, this, &AppCore::scheduleFirewallReapply);

    m_networkMonitor = createNetworkMonitor();
    if (m_networkMonitor) {
        connect(m_networkMonitor.get(), &NetworkMonitor::networksChanged, this, &AppCore::onNetworksChanged);
        // Schedules the first firewall application for the first turn of the event loop.
        onNetworksChanged(m_networkMonitor->networks());
    }

    // SystemManager::setProgramData(program path, remaining arguments) is called here.
}

AppCore::~AppCore()
{
    qDebug() << "Exit app";
    m_networkMonitor.reset();
    m_pending.clear();
    s_instance = nullptr;
}

std::shared_ptr<NetworkAdapter> AppCore::tapAdapter()
{
    return {};
}

void AppCore::applyFirewall(const FirewallParams&) {}

Network AppCore::originalNetwork() const
{
    Network n;
    n.gatewayIp = m_state.originalGatewayIp();
    n.interfaceName = m_state.originalInterface();
    n.ipAddress = m_state.originalInterfaceIp();
    n.netPrefix = m_state.originalInterfaceNetPrefix();
    n.mtu = m_state.originalMtu();
    n.ipAddress6 = m_state.originalInterfaceIp6();
    n.gatewayIp6 = m_state.originalGatewayIp6();
    n.mtu6 = m_state.originalMtu6();
    return n;
}

void AppCore::onNetworksChanged(const std::vector<NetworkConnection>& networks)
{
    logNetworks(networks);
    setOriginalNetwork(deriveOriginalNetwork(networks));
}

void AppCore::setOriginalNetwork(const Network& network)
{
    m_state.setOriginalGatewayIp(network.gatewayIp);
    m_state.setOriginalInterface(network.interfaceName);
    m_state.setOriginalInterfaceNetPrefix(network.netPrefix);
    m_state.setOriginalMtu(network.mtu);
    m_state.setOriginalInterfaceIp(network.ipAddress);
    m_state.setOriginalInterfaceIp6(network.ipAddress6);
    m_state.setOriginalGatewayIp6(network.gatewayIp6);
    m_state.setOriginalMtu6(network.mtu6);
    emit networksChanged();
    scheduleFirewallReapply();
    // connectContr->updateNetScan(originalNetwork()) is called here.
}

void AppCore::scheduleFirewallReapply()
{
    const Operation op = &AppCore::reapplyFirewallRules;
    if (m_pending.contains(op))
        return;
    m_pending.append(op);
    if (!m_processingPosted) {
        m_processingPosted = true;
        QMetaObject::invokeMethod(this, &AppCore::processNotifications, Qt::QueuedConnection);
    }
}

void AppCore::processNotifications()
{
    m_processingPosted = false;
    const QList<Operation> pending = std::exchange(m_pending, {});
    for (Operation op : pending)
        (this->*op)();
}

FirewallInputs AppCore::firewallInputs() const
{
    AppSettings* settings = AppSettings::instance();
    FirewallInputs in;
    // connected: connectContr's status is Connected.
    in.vpnEnabled = m_state.vpnEnabled();
    // publicIpAvailable: settingsContr's ipInfo() state is Available (only read while vpnEnabled).
    // loggedIn: settingsContr's isLogin.
    in.killSwitch = settings->killSwitch();
    // tunnelAdapter: the current connection's tapAdapter() when connectContr has a connection.
    in.splitTunnelEnabled = settings->bypassEnabled();
    in.network = originalNetwork();
    in.bypassList = settings->bypassList();
    in.blockIPv6Setting = settings->getBlockIPv6();
    return in;
}

void AppCore::reapplyFirewallRules()
{
    const FirewallInputs in = firewallInputs();
    const FirewallParams params = decideFirewallParams(in);
    // The state key comes from ConnectionController::State once the controller exists.
    qInfo() << "Reapplying firewall rules;"
            << "state:" << (in.connected ? "Connected" : "Disconnected") << "loggedIn:" << in.loggedIn
            << "killswitch:" << in.killSwitch << "blockIPv6:" << in.blockIPv6Setting;
    applyFirewall(params);
}

AppCore::StartSelection AppCore::startSelection()
{
    AppSettings* s = AppSettings::instance();
    StartSelection choice;
    if (s->getConnectToStartServer()) {
        choice.serverId = s->startServerID();
        choice.countryCode = choice.serverId == -1 ? s->getStartServerCode() : QString();
        choice.connect = true;
    } else {
        choice.serverId = s->getLastUsedServerId();
        choice.countryCode = choice.serverId == -1 ? s->getLastUsedServerCode() : QString();
        choice.connect = s->getConnectToLastUsedServer();
    }
    return choice;
}

void AppCore::onCatalogueLoaded()
{
    // Runs each time configurations or servers finish loading while both are present:
    // settingsContr->isConfigs() && servContr->isServers().
    qDebug() << "configs true and servers true";
    connectOnStart();
}

void AppCore::connectOnStart()
{
    const StartSelection choice = startSelection();
    Q_UNUSED(choice)
    // servContr->serverSelected(choice.serverId), or servContr->countrySelected(choice.countryCode)
    // when the id is -1; then connectContr->connect() when choice.connect.
}

void AppCore::init()
{
    // Before Windows 8 the prerequisite registry values are written here and SystemManager
    // queries the console code page and the running services.
    // testServer->start() when the setting TestPortEnabled is on.
    // SystemTray updates its icon; connectContr statusChanged() goes to the tray's
    // changeTextConnect() and, direct, to starting server pinging when Disconnected and
    // stopping it otherwise.
    emit loadingStateChanged();
}

void AppCore::onActionPerformed()
{
    // Writes "Type connection %1" with the ConnectionController::ConnectType key of connectContr's
    // current type; only the controller's connected()/disconnected() call it.
}

void AppCore::stopBackgroundWork()
{
    // Server pinging and the speed test are stopped here.
}

void AppCore::closeApp()
{
    qInfo() << "Quitting app...";
    LogsWriter::writeLog(QStringLiteral("Close application"));
    stopBackgroundWork();
    // While connectContr's status is not Disconnected: quitAfter(connectContr,
    // &ConnectionController::disconnected), then connectContr->disconnect(Disconnected).
    quitNow();
}

void AppCore::quitNow()
{
    if (m_quitting)
        return;
    m_quitting = true;
    stopBackgroundWork();
    QCoreApplication::quit();
}
