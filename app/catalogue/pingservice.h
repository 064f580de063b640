#pragma once
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTimer>

class VPNServer;
class WinIcmpEcho;

// Measures server latency with ICMP echo, one server at a time.
class PingService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
public:
    static constexpr int EchoTimeoutMs = 10000;
    static constexpr quint16 PayloadSize = 32;

    explicit PingService(QObject* parent = nullptr);
    ~PingService() override;

    bool running() const { return m_running; }

    // Servers are held by guarded pointer: the catalogue deletes them when the list is replaced.
    void setServers(const QHash<int, VPNServer*>& servers);
    void clearServers();
    void start();
    void stop();
    void processNext();

    Q_INVOKABLE void addToQueue(int id);
    Q_INVOKABLE int isInQueue(int id) const;

signals:
    void runningChanged();
    void pingingFinished(int id);
    void addedToQueue(int id);

private slots:
    void readPingReply(uint address, qulonglong roundTripTime);
    void onPingErrorReceived(uint address, int errCode);

protected:
    void setRunning(bool running);
    // Stops sending without forgetting the queue: the guard timer must not drop a queued id meanwhile.
    void halt();
    // The server whose echo was sent last and has not been answered yet, or -1.
    int pendingId() const { return m_pendingId; }
    QHash<int, QPointer<VPNServer>> serverMap;
    QList<int> queue;

private:
    void forgetEchoesInFlight();

    bool m_running = false;
    int m_pendingId = -1;
    // Echoes not answered yet; answers of a replaced list must not reach the new one, even from the same address.
    QList<QPointer<WinIcmpEcho>> inFlight;
    QMap<quint32, int> addressMap;
    QTimer timer;
};
