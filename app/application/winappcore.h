#pragma once
#include "application/appcore.h"
#include "core/error.h"
#include "firewall/firewallruleset.h"
#include "win/messagewnd.h"

#include <QSharedPointer>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <QtGlobal>

#include <memory>

class FirewallEngine;
class ServiceMonitor;
class WinDnsCacheControl;
class WinAppMonitor;
class CalloutDriverStart;

// The Windows application object: applies the firewall parameters as WFP filters, finds the TAP
// adapter, follows suspend and resume through a hidden window, and removes every WFP object of the
// program when it goes.
class WinAppCore : public AppCore, public MessageWnd
{
    Q_OBJECT
    // Why the firewall could not be set up; empty while it works.
    Q_PROPERTY(QString firewallError READ firewallError CONSTANT)
public:
    explicit WinAppCore(QObject* parent = nullptr);
    ~WinAppCore() override;

    // --- Tunnel adapter lookup ------------------------------------------------------------
    // The TAP adapter; throws Error NetworkAdapterNotFound (1600) when there is none. A missing
    // adapter is flagged in AppState only once the grace period after a suspend or resume is over.
    std::shared_ptr<NetworkAdapter> tapAdapter() override;
    // Looks for the adapter for the flag's sake only.
    void checkTapAdapter();
    // Microseconds until the grace deadline; 0 once it has passed.
    qint64 tapGraceRemaining() const;
    // A suspend or resume gives the adapter 60 seconds to come back.
    void startTapGracePeriod();
    static constexpr quint64 tapGraceUnits = 600000000ull; // 100-ns units
    // ----------------------------------------------------------------------------------------

    void applyFirewall(const FirewallParams& params) override;
    winapi::LRESULT windowProc(winapi::UINT message, winapi::WPARAM wParam, winapi::LPARAM lParam) override;

    // Null when the firewall could not be set up.
    FirewallEngine* engine() const { return m_engine; }
    QString firewallError() const { return m_firewallError; }

    const KillSwitchSlots& killSwitchSlots() const { return m_firewall.killSwitchSlots(); }
    // Whether an apply that did not fully take effect is to be retried, and after how long.
    bool firewallRetryPending() const { return m_firewallRetry.isActive(); }
    int firewallRetryDelayMs() const { return m_firewallRetryDelayMs; }
    static constexpr int firewallRetryFirstDelayMs = 100;
    static constexpr int firewallRetryMaxDelayMs = 30000;

    // --- Callout driver and DNS client service -------------------------------------------------
    static const QString calloutDriverServiceName; // "RIDURADaduziz"
    static constexpr int calloutDriverStartBudgetMs = 10000;
    ServiceMonitor* driverMonitor() const { return m_driverMonitor.get(); }
    WinDnsCacheControl* dnsCacheControl() const { return m_dnsCacheControl.get(); }
    WinAppMonitor* appMonitor() const { return m_appMonitor.get(); }
    const SplitTunnelFilters& splitTunnelFilters() const { return m_firewall.split(); }
    // ----------------------------------------------------------------------------------------

private slots:
    void onAboutToConnect();

private:
    void setUpFirewall();

    std::unique_ptr<WinAppMonitor> m_appMonitor;
    std::unique_ptr<WinDnsCacheControl> m_dnsCacheControl;
    quint64 m_tapGraceDeadline = 0;
    // Goes first of the members, before the DNS client control.
    std::unique_ptr<ServiceMonitor> m_driverMonitor;
    // The driver start under way, which a second attempt waits for.
    QSharedPointer<CalloutDriverStart> m_driverStart;
    FirewallEngine* m_engine = nullptr;
    FirewallRuleSet m_firewall;
    QTimer m_firewallRetry;
    int m_firewallRetryDelayMs = firewallRetryFirstDelayMs;
    QString m_firewallError;
};
