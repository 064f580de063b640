#pragma once
#include "core/appcontext.h"
#include "core/appdata.h"
#include "core/appstate.h"
#include "connection/connectioncontroller.h"
#include "firewall/firewallparams.h"
#include "core/network.h"
#include "catalogue/serverscontroller.h"
#include "account/settingscontroller.h"
#include "system/systemmanager.h"
#include "shell/testtcpserver.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

class BypassVpnManager;
class ConfigsManager;
class NetworkAdapter;
class NetworkConnection;
class NetworkMonitor;

// The application object: builds and owns the controllers, wires them together, decides the
// firewall rule set and connect-at-start, and runs the quit sequence. WinAppCore derives from it.
class AppCore : public QObject, public AppContext
{
    Q_OBJECT
    // The controllers, fixed for the object's life; each keeps its own notify signal for QML.
    Q_PROPERTY(ServersController* servContr READ servContr NOTIFY servContrChanged)
    Q_PROPERTY(ConnectionController* connectContr READ connectContr NOTIFY connectContrChanged)
    Q_PROPERTY(SettingsController* settingsContr READ settingsContr NOTIFY settingsContrChanged)
    Q_PROPERTY(SystemManager* sysManager READ sysManager NOTIFY sysManagerChanged)
    Q_PROPERTY(TestTcpServer* testServer READ testServer NOTIFY testServerChanged)
    Q_PROPERTY(BypassVpnManager* bypassVpnManager READ bypassVpnManager NOTIFY bypassVpnManagerChanged)
public:
    explicit AppCore(QObject* parent = nullptr);
    ~AppCore() override;

    static AppCore* instance() { return s_instance; }

    std::shared_ptr<NetworkAdapter> tapAdapter() override;
    virtual void applyFirewall(const FirewallParams& params);

    ServersController* servContr() const override { return m_servContr; }
    ConnectionController* connectContr() const override { return m_connectContr; }
    SettingsController* settingsContr() const { return m_settingsContr; }
    SystemManager* sysManager() const { return m_sysManager; }
    TestTcpServer* testServer() const { return m_testServer; }
    BypassVpnManager* bypassVpnManager() const { return m_bypassVpnManager; }

    AppState& state() override { return m_state; }
    AppData& data() override { return m_data; }

    Network originalNetwork() const override;
    void scheduleFirewallReapply();

    // The network monitor's list changed (also called once during construction).
    void onNetworksChanged(const std::vector<NetworkConnection>& networks);
    // Null when the platform has none.
    NetworkMonitor* networkMonitor() const { return m_networkMonitor.get(); }

    // The server chosen at start: by id, or by country when the id is -1.
    struct StartSelection
    {
        int serverId = -1;
        QString countryCode;
        bool connect = false;
    };
    static StartSelection startSelection();

    // How long closeApp() waits for a disconnection before it quits anyway.
    static constexpr int closeTimeoutMs = 5000;

public slots:
    void init();
    void closeApp();
    void onActionPerformed();

signals:
    void loadingStateChanged();
    void networksChanged();
    void servContrChanged();
    void connectContrChanged();
    void settingsContrChanged();
    void sysManagerChanged();
    void testServerChanged();
    void bypassVpnManagerChanged();

protected:
    // Records the network the VPN runs over, then re-applies the firewall and tells the connection.
    // The monitor's list reaches it through onNetworksChanged (deriveOriginalNetwork).
    void setOriginalNetwork(const Network& network);
    // Quits now, or when `signal` of `sender` fires, and at the latest after closeTimeoutMs.
    template<typename Sender, typename Signal>
    void quitAfter(const Sender* sender, Signal signal);
    void quitNow();

private slots:
    void processNotifications();

private:
    using Operation = void (AppCore::*)();

    void reapplyFirewallRules();
    FirewallInputs firewallInputs() const;
    void onCatalogueLoaded();
    void connectOnStart();
    void stopBackgroundWork();
    void onConnected();
    void onDisconnected();
    // Server pinging runs only while the VPN is down.
    void onConnectionStatusChanged();
    // What the account asks of the catalogue, the connection controller and the configurations.
    SettingsController::Links settingsLinks();

    static AppCore* s_instance;

    QList<Operation> m_pending;
    AppState m_state;
    AppData m_data;
    std::unique_ptr<NetworkMonitor> m_networkMonitor;
    ServersController* m_servContr = nullptr;
    ConnectionController* m_connectContr = nullptr;
    SettingsController* m_settingsContr = nullptr;
    SystemManager* m_sysManager = nullptr;
    ConfigsManager* m_configsManager = nullptr; // the account's child
    TestTcpServer* m_testServer = nullptr;
    BypassVpnManager* m_bypassVpnManager = nullptr;
    bool m_quitting = false;
};

template<typename Sender, typename Signal>
void AppCore::quitAfter(const Sender* sender, Signal signal)
{
    connect(sender, signal, this, &AppCore::quitNow, Qt::DirectConnection);
    // A connection that never reports its end must not keep the program alive.
    QTimer::singleShot(closeTimeoutMs, this, [this] {
        if (!m_quitting)
            qWarning() << "No disconnection after" << closeTimeoutMs << "ms; quitting anyway";
        quitNow();
    });
}
