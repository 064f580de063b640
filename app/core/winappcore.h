#pragma once
#include "core/appcore.h"

#include <QtGlobal>

#include <memory>

class ServiceMonitor;
class WinDnsCacheControl;

// The Windows application object: applies the firewall parameters as WFP filters and finds the
// TAP adapter. Until that layer exists it is the portable AppCore.
class WinAppCore : public AppCore
{
    Q_OBJECT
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

    // --- Callout driver and DNS client service -------------------------------------------------
    static const QString calloutDriverServiceName; // "RIDURADaduziz"
    static constexpr int calloutDriverStartBudgetMs = 10000;
    ServiceMonitor* driverMonitor() const { return m_driverMonitor.get(); }
    WinDnsCacheControl* dnsCacheControl() const { return m_dnsCacheControl.get(); }
    // ----------------------------------------------------------------------------------------

private slots:
    void onAboutToConnect();

private:
    std::unique_ptr<WinDnsCacheControl> m_dnsCacheControl;
    quint64 m_tapGraceDeadline = 0;
    std::unique_ptr<ServiceMonitor> m_driverMonitor;
    bool m_driverStarting = false;
};
