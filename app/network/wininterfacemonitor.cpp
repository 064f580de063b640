/*
 * Turns the system's interface notifications into Qt signals, through one shared monitor. The
 * system calls back with the monitor as context, and the callback only posts work to the monitor's
 * own thread, where the signals are emitted.
 */
#include "network/wininterfacemonitor.h"

#include "network/winipchangenotification.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>

namespace {
WinInterfaceMonitor* s_instance = nullptr;
} // namespace

WinInterfaceMonitor* WinInterfaceMonitor::instance()
{
    // Created once, on first use. After the application's cleanup routine has deleted the monitor,
    // this returns null instead of building another, so late callers must check.
    static WinInterfaceMonitor* const monitor = [] {
        auto* created = new WinInterfaceMonitor;
        s_instance = created;
        if (QCoreApplication::instance())
            qAddPostRoutine([] {
                delete s_instance;
                s_instance = nullptr;
            });
        return created;
    }();
    Q_UNUSED(monitor)
    return s_instance;
}

WinInterfaceMonitor::WinInterfaceMonitor() : QObject(nullptr)
{
    m_notification = new WinIpChangeNotification(
        "Couldn't enable interface change notifications:",
        [this](winapi::HANDLE* handle) {
            // Passing true asks for an initial notification right after registration, and
            // AF_UNSPEC covers both IPv4 and IPv6.
            return winapi::NotifyIpInterfaceChange(winapi::AF_UNSPEC, &WinInterfaceMonitor::interfaceChangeCallback,
                                                   this, true, handle);
        },
        this);
    m_notification->start();
}

WinInterfaceMonitor::~WinInterfaceMonitor()
{
    if (m_notification->isRegistered())
        qInfo() << "Closing IP interface change callback";
    else
        qInfo() << "IP interface change callback was not initialized, nothing to clean up";
    // The registration holds a pointer to this object, so it is cancelled before the object goes
    // away.
    m_notification->cancel();
}

void WinInterfaceMonitor::interfaceChangeCallback(void* context, const winapi::MIB_IPINTERFACE_ROW*,
                                                  winapi::MIB_NOTIFICATION_TYPE type)
{
    auto* self = static_cast<WinInterfaceMonitor*>(context);
    // Queued because the system calls from a thread of its own. A mere parameter change emits
    // configChanged alone; added, deleted and initial notifications emit interfacesChanged after
    // it.
    QMetaObject::invokeMethod(self, [self] { emit self->configChanged(); }, Qt::QueuedConnection);
    if (type == winapi::MibAddInstance || type == winapi::MibDeleteInstance || type == winapi::MibInitialNotification)
        QMetaObject::invokeMethod(self, [self] { emit self->interfacesChanged(); }, Qt::QueuedConnection);
}
