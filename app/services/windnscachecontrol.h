#pragma once
#include "core/error.h"
#include "services/winservicestate.h"
#include "winapi/event.h"
#include "winapi/registry.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace winapi {
struct ENUM_SERVICE_STATUS_PROCESSW;
struct SC_HANDLE__;
}

// Puts a stub in place of the Windows DNS client service ("Dnscache") while it is wanted, and the normal
// service back afterwards, by rewriting the service's registry configuration and restarting it.
class WinDnsCacheControl : public QObject
{
    Q_OBJECT
public:
    enum DnscacheMode { Normal = 0, Stubbed = 1, Unknown = 2 };
    Q_ENUM(DnscacheMode)

    static const QString serviceKeyPath; // below HKEY_LOCAL_MACHINE
    static const QString stubExecutableName;
    static const QString normalHostName;
    static const QStringList acceptedOriginalPaths;
    static constexpr quint32 originalServiceType = 32;
    static constexpr quint32 stubServiceType = 16;
    static constexpr int retryIntervalMs = 1000;
    static constexpr int serviceWaitMs = 10000;
    // Starts refused because of the host's account (2100) in one restart sequence before it gives up.
    static constexpr int maxStartRefusals = 3;

    // programDir: where the stub is; the application's directory when empty.
    explicit WinDnsCacheControl(const QString& programDir = QString());
    ~WinDnsCacheControl() override;

    void enableStub();
    void restore();

    DnscacheMode mode() const { return m_mode; }
    bool stubWanted() const { return m_stubWanted; }
    // The registry value that points the service at the stub: the stub path in double quotes.
    QString stubImagePath() const;

private:
    struct ServiceConfig
    {
        QString imagePath;
        quint32 type = 0;
    };

    void updateState(WinServiceState::State state, quint32 pid);
    QString processImageName(quint32 pid);
    ServiceConfig readServiceConfig();
    bool setImagePath(const QString& path);
    bool writeServiceConfig(const QString& path, quint32 type, const QString& previous);
    void restoreOriginalConfig();
    void stub(quint32 pid);
    void terminateAndRestart(quint32 pid);
    void restartService();
    void onDnscacheStopped(quint32 pid, const Error& result);
    void onDnscacheRestarted(const Error& result);
    bool killNetworkServiceHost();
    bool killIfNetworkServiceHost(winapi::SC_HANDLE__* manager, const winapi::ENUM_SERVICE_STATUS_PROCESSW& entry);
    void closeProcess();

    QString m_stubPath;
    bool m_stubWanted = false;
    winapi::HKEY m_key = nullptr;
    std::unique_ptr<WinServiceState> m_dnscacheState;
    DnscacheMode m_mode = Unknown;
    QTimer m_retryTimer;
    winapi::HANDLE m_process = nullptr; // opened by processImageName, kept while updateState runs
    int m_startRefusals = 0;
};
