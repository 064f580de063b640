#pragma once
#include "split/winapptracker.h"

// Classifies new processes into the bypass groups of its WinAppTracker.
class WinSplitTunnelTracker : public QObject
{
    Q_OBJECT
public:
    explicit WinSplitTunnelTracker(QObject* parent = nullptr);

    WinAppTracker& appTracker() { return m_apps; }
    std::set<QByteArray> appIds() const { return m_apps.appIds(); }

    // Takes ownership of both handles.
    void onNewProcess(winapi::HANDLE process, quint32 pid, winapi::HANDLE parent, quint32 parentPid);

signals:
    void appIdsChanged();

private:
    WinAppTracker m_apps;
};
