#pragma once
#include "split/winsplittunneltracker.h"
#include "winapi/process.h"
#include "winapi/wmi.h"

#include <QMap>
#include <QMutex>
#include <QObject>

#include <atomic>

// Keeps the set of application ids that leave the tunnel up to date while programs start and exit: owns
// the bypass trackers and, while a bypass rule is signed, listens to WMI's process-creation events.
class WinAppMonitor : public QObject
{
    Q_OBJECT
public:
    WinAppMonitor();
    ~WinAppMonitor() override;

    void setExcludeApps(const QMap<QString, QString>& bypass);
    // Byte copies of the ids, in appIdLess order.
    std::set<QByteArray> appIds() const { return m_tracker.appIds(); }

    bool isActive() const { return m_sink || m_stub; }
    WinSplitTunnelTracker& tracker() { return m_tracker; }

    // "%04d-%02d-%02d %02d:%02d:%02d.%03d" in UTC, with "(+N00ns)" for a rest below a microsecond.
    static QString timeText(quint64 fileTime);

signals:
    void appIdsChanged();

private:
    class WbemEventSink;

    bool connectWmi();
    void activate();
    void deactivate();
    // WMI ended the subscription on its own (a service restart): subscribe again.
    void renew(const void* endedSink);
    void onProcessEvent(winapi::IWbemClassObject* event, winapi::ISWbemDateTime* dateTime);
    void handleProcess(winapi::IWbemClassObject* process, winapi::ISWbemDateTime* dateTime);

    WinSplitTunnelTracker m_tracker;
    winapi::IWbemServices* m_services = nullptr;
    bool m_connectTried = false;
    WbemEventSink* m_sink = nullptr;
    winapi::IWbemObjectSink* m_stub = nullptr;
};

class WinAppMonitor::WbemEventSink : public winapi::IWbemObjectSink
{
public:
    WbemEventSink(winapi::ISWbemDateTime* dateTime, WinAppMonitor* owner);

    winapi::HRESULT QueryInterface(const QUuid& iid, void** object) override;
    quint32 AddRef() override;
    quint32 Release() override;
    winapi::HRESULT Indicate(long objectCount, winapi::IWbemClassObject** objects) override;
    winapi::HRESULT SetStatus(long flags, winapi::HRESULT result, const QString& param,
                              winapi::IWbemClassObject* object) override;

    void detach();

private:
    ~WbemEventSink() override;

    std::atomic<quint32> m_refs{0};
    winapi::ISWbemDateTime* m_dateTime;
    QMutex m_mutex;
    WinAppMonitor* m_owner;
};
