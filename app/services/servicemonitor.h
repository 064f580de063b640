#pragma once
#include "core/appstate.h"
#include "services/servicehandle.h"

#include <QObject>
#include <QString>

#include <memory>

struct WinServiceNotify;

// Whether a Windows service is installed, kept current through the service manager's create and delete
// notifications (or by hand, through recheck(), where those are unreliable).
class ServiceMonitor : public QObject
{
    Q_OBJECT
public:
    using NetExtensionState = AppState::NetExtensionState;

    explicit ServiceMonitor(const QString& name);
    ~ServiceMonitor() override;

    NetExtensionState state() const { return m_state; }
    bool notificationsBroken() const { return m_notificationsBroken; }
    // Checks again when notifications are not relied on; nothing otherwise.
    void recheck();

    // Windows 10 up to this build does not deliver create/delete notifications reliably.
    static constexpr quint32 lastBrokenBuild = 10585;

signals:
    void serviceStateChanged(AppState::NetExtensionState serviceState);

private:
    void checkInitialState();
    bool checkService();
    winapi::Status requestNotification();
    void handleNotification(std::shared_ptr<WinServiceNotify> record);
    void setState(NetExtensionState state);
    static void serviceNotifyCallback(void* parameter);

    bool m_notificationsBroken = false;
    NetExtensionState m_state = AppState::NotInstalled;
    QString m_name;
    ServiceHandle m_manager;
    std::unique_ptr<WinServiceNotify> m_pending;
};
