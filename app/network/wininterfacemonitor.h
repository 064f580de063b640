#pragma once
#include "winapi/iphlp.h"

#include <QObject>

class WinIpChangeNotification;

// The process-wide turn of IP interface change notifications into Qt signals on the GUI thread.
class WinInterfaceMonitor : public QObject
{
    Q_OBJECT
public:
    // Created on first use (from the GUI thread), destroyed at exit.
    static WinInterfaceMonitor* instance();
    ~WinInterfaceMonitor() override;

signals:
    // Any change of an interface's parameters.
    void configChanged();
    // An interface came or went (and once shortly after the first instance() call).
    void interfacesChanged();

private:
    WinInterfaceMonitor();
    static void interfaceChangeCallback(void* context, const winapi::MIB_IPINTERFACE_ROW* row,
                                        winapi::MIB_NOTIFICATION_TYPE type);

    WinIpChangeNotification* m_notification = nullptr;
};
