#pragma once
#include "winapi/iphlp.h"

#include <QObject>
#include <QTimer>

#include <functional>

// One IP Helper change-notification registration, cancelled on destruction. A registration the system
// refuses is logged and tried again later instead of leaving the owner deaf for the rest of the run.
class WinIpChangeNotification : public QObject
{
    Q_OBJECT
public:
    using Register = std::function<winapi::Status(winapi::HANDLE*)>;

    // failureText: the warning written, followed by the code, when registering fails.
    WinIpChangeNotification(const char* failureText, Register registerFn, QObject* parent = nullptr);
    ~WinIpChangeNotification() override;

    // Registers now; on failure a retry is scheduled. True when registered.
    bool start();
    // Ends the registration and any retry; returns once no callback of it can run any more.
    void cancel();
    bool isRegistered() const { return m_handle != nullptr; }

    // The first retry waits this long; each further one twice as long, up to maxRetryIntervalMs.
    static void setRetryInterval(int firstMs, int maxMs);

signals:
    // A retry succeeded: changes made while unregistered were not reported.
    void registeredLate();

private:
    void retry();

    const char* m_failureText;
    Register m_register;
    winapi::HANDLE m_handle = nullptr;
    QTimer m_retryTimer;
    int m_nextDelayMs = 0;
};
