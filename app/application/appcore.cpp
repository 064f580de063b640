#include "application/appcore.h"

#include "core/appsettings.h"
#include "buildconfig.h"
#include "core/logswriter.h"
#include "system/systemmanager.h"
#include "system/winsystemsetup.h"
#include "network/networkmonitor.h"
#include "connection/connection.h"
#include "connection/openvpn/configsmanager.h"
#include "network/originalnetwork.h"
#include "catalogue/pingservice.h"
#include "catalogue/speedtest.h"
#include "catalogue/vpnserver.h"
#include "shell/systemtray.h"
#include "shell/testtcpserver.h"
#include "split/bypassvpnmanager.h"
#include "winapi/kernel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QMetaEnum>
#include <QMetaObject>

AppCore* AppCore::s_instance = nullptr;

AppCore::AppCore(QObject* parent) : QObject(parent)
{
    s_instance = this;
    setInstance(this);
    AppSettings::instance()->setSystemSetup(WinSystemSetup::instance());

    // The children, in this order, each with this as parent:
    m_servContr = new ServersController(this);
    m_connectContr = new ConnectionController(this);
    // It sends its first backend requests at once; their answers come through the event loop.
    m_settingsContr = new SettingsController(this, settingsLinks());
    // The account owns the configurations; the archive answer only arrives through the event loop.
    m_configsManager = new ConfigsManager(m_settingsContr);
    connect(m_configsManager, &ConfigsManager::prepareConfigsFinished, m_settingsContr,
            &SettingsController::onPrepareConfigsFinished);
    m_sysManager = new SystemManager(this);
    m_testServer = new TestTcpServer(this);
    // Last child: starts the scanner's worker thread, which lives until AppCore goes.
    m_bypassVpnManager = new BypassVpnManager(this);

    LogsWriter::writeLog(
        QStringLiteral("Application version %1 started. Build number %2").arg(QStringLiteral(ZV_APP_VERSION),
                                                                              QStringLiteral(ZV_BUILD_NUMBER)));

    // Wiring between the controllers, in this order:
    connect(m_connectContr, &ConnectionController::connected, m_testServer, &TestTcpServer::sendConnectSignal);
    connect(m_testServer, &TestTcpServer::disconnectSignalTaken, m_connectContr,
            [this] { m_connectContr->disconnect(ConnectionController::Disconnected); });
    connect(m_connectContr, &ConnectionController::disconnected, m_testServer, &TestTcpServer::afterDisconnected);
    connect(m_connectContr, &ConnectionController::attemptToConnect, m_testServer,
            &TestTcpServer::attemptToConnectSetData);
    connect(m_servContr, &ServersController::currentServerChanged, m_connectContr,
            &ConnectionController::setCurrentServer);
    connect(m_connectContr, &ConnectionController::connected, this, &AppCore::onConnected);
    connect(m_connectContr, &ConnectionController::disconnected, this, &AppCore::onDisconnected);
    connect(m_settingsContr, &SettingsController::isConfigsChanged, this, &AppCore::onCatalogueLoaded);
    connect(m_servContr, &ServersController::isServersChanged, this, &AppCore::onCatalogueLoaded);
    connect(AppSettings::instance(), &AppSettings::killSwitchChanged, this, &AppCore::scheduleFirewallReapply);

    m_networkMonitor = createNetworkMonitor();
    if (m_networkMonitor) {
        connect(m_networkMonitor.get(), &NetworkMonitor::networksChanged, this, &AppCore::onNetworksChanged);
        // Schedules the first firewall application for the first turn of the event loop.
        onNetworksChanged(m_networkMonitor->networks());
    }

    // The firewall rule needs the full path, which the first argument need not be.
    m_sysManager->setProgramData(QDir::toNativeSeparators(QCoreApplication::applicationFilePath()),
                                 QCoreApplication::arguments().mid(1));
}

AppCore::~AppCore()
{
    qDebug() << "Exit app";
    m_networkMonitor.reset();
    m_pending.clear();
    s_instance = nullptr;
    setInstance(nullptr);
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
    m_connectContr->updateNetScan(originalNetwork());
}

void AppCore::scheduleFirewallReapply()
{
    const Operation op = &AppCore::reapplyFirewallRules;
    if (m_pending.contains(op))
        return;
    // A non-empty list always has its processing posted: the list empties only when that runs.
    const bool posted = !m_pending.isEmpty();
    m_pending.append(op);
    if (!posted)
        QMetaObject::invokeMethod(this, &AppCore::processNotifications, Qt::QueuedConnection);
}

void AppCore::processNotifications()
{
    const QList<Operation> pending = std::exchange(m_pending, {});
    for (Operation op : pending)
        (this->*op)();
}

SettingsController::Links AppCore::settingsLinks()
{
    SettingsController::Links links;
    links.resetServers = [this] { m_servContr->resetServers(); };
    links.processServersData = [this](const QByteArray& xml) { m_servContr->processServersData(xml); };
    links.disconnect = [this] { m_connectContr->disconnect(ConnectionController::Disconnected); };
    links.currentConType = [this] { return int(m_connectContr->currentConType()); };
    links.setCurrentConType = [this](int type) {
        m_connectContr->setCurrentConType(ConnectionController::ConnectType(type));
    };
    links.connectionStatus = [this] { return int(m_connectContr->status()); };
    links.prepareConfigs = [this](const QByteArray& zip) {
        if (m_configsManager)
            m_configsManager->prepareConfigs(zip);
    };
    links.setTestPortPublicIp = [this](const QString& ip) {
        if (m_testServer)
            m_testServer->setPublicIp(ip);
    };
    links.configsPresent = [] { return ConfigsManager::hasConfigs(); };
    return links;
}

FirewallInputs AppCore::firewallInputs() const
{
    AppSettings* settings = AppSettings::instance();
    FirewallInputs in;
    in.connected = m_connectContr && m_connectContr->status() == ConnectionController::Connected;
    in.vpnEnabled = m_state.vpnEnabled();
    if (m_settingsContr) {
        in.publicIpAvailable = m_settingsContr->ipInfo()->state() == IpInfo::Available;
        in.loggedIn = m_settingsContr->isLogin();
    }
    in.killSwitch = settings->killSwitch();
    if (m_connectContr && m_connectContr->connection())
        in.tunnelAdapter = m_connectContr->connection()->tapAdapter();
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
    const char* status = QMetaEnum::fromType<ConnectionController::State>().valueToKey(m_connectContr->status());
    qInfo() << "Reapplying firewall rules;"
            << "state:" << status << "loggedIn:" << in.loggedIn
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
    // Runs each time configurations or servers finish loading while both are present.
    if (!m_settingsContr->isConfigs() || !m_servContr->isServers())
        return;
    qDebug() << "configs true and servers true";
    connectOnStart();
}

void AppCore::connectOnStart()
{
    const StartSelection choice = startSelection();
    if (choice.serverId != -1)
        m_servContr->serverSelected(choice.serverId);
    else
        m_servContr->countrySelected(choice.countryCode);
    if (choice.connect)
        m_connectContr->connect();
}

void AppCore::onConnected()
{
    onActionPerformed();
    m_settingsContr->auth();
    m_settingsContr->updateIP();
}

void AppCore::onDisconnected()
{
    onActionPerformed();
    m_settingsContr->setAuthCookie(QString());
    m_settingsContr->updateIP();
    m_settingsContr->setCurrentSelectedIP(QString());
}

void AppCore::onConnectionStatusChanged()
{
    PingService* pinger = m_servContr->pingService();
    if (m_connectContr->status() == ConnectionController::Disconnected)
        pinger->start();
    else
        pinger->stop();
}

void AppCore::init()
{
    // Windows 8 and later need none of the prerequisite repairs.
    if (!winapi::IsWindowsVersionOrGreater(6, 2, 0)) {
        AppSettings* settings = AppSettings::instance();
        settings->fromQMLSetDSN_ServiceToAutostart();
        settings->fromQMLSetDhcp_ServiceToAutostart();
        settings->fromQMLSetIKEEXT_ServiceToAutostart();
        settings->fromQMLSetIphlpsvc_ServiceToAutostart();
        settings->fromQMLSetLmhosts_ServiceToAutostart();
        settings->fromQMLSetEaphost_ServiceToAutostart();
        settings->fromQMLSetNetTcpPortSharing_ServiceToAutostart();
        settings->fromQMLSetTapiSrv_ServiceToAutostart();
        settings->fromQMLSetRasMan_ServiceToAutostart();
        settings->fromQMLSetMpsSvc_ServiceToAutostart();
        settings->setPPTPWeakCryptoReg(0);
        settings->setL2TPWeakCryptoReg(0);
        settings->setProhibitIpSecReg(0);
        m_sysManager->queryCodePage();
        m_sysManager->queryRunningServices();
    }
    if (AppSettings::instance()->getTestPortEnabled())
        m_testServer->start();
    // The tray is a widget: only a widget application has one.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        SystemTray* tray = SystemTray::instance();
        tray->updateIcon();
        connect(m_connectContr, &ConnectionController::statusChanged, tray, &SystemTray::changeTextConnect,
                Qt::UniqueConnection);
    }
    connect(m_connectContr, &ConnectionController::statusChanged, this, &AppCore::onConnectionStatusChanged,
            Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
    emit loadingStateChanged();
}

void AppCore::onActionPerformed()
{
    const char* type = QMetaEnum::fromType<ConnectionController::ConnectType>().valueToKey(
        m_connectContr->currentConType());
    LogsWriter::writeLog(QStringLiteral("Type connection %1").arg(QString::fromLatin1(type)));
}

void AppCore::stopBackgroundWork()
{
    m_servContr->pingService()->stop();
    // Paused, not stopped: the state saved on quit lets the user continue the test next time.
    Speedtest::instance()->pause();
}

void AppCore::closeApp()
{
    qInfo() << "Quitting app...";
    LogsWriter::writeLog(QStringLiteral("Close application"));
    stopBackgroundWork();
    if (m_connectContr->status() != ConnectionController::Disconnected) {
        quitAfter(m_connectContr, &ConnectionController::disconnected);
        m_connectContr->disconnect(ConnectionController::Disconnected);
        return;
    }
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
