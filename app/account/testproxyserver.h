#pragma once
#include <QAtomicInt>
#include <QFutureWatcher>
#include <QObject>
#include <QSharedPointer>

// Decides whether the user's proxy ("Proxy" settings) works; the backend requests use it only
// while its "IsValid" flag is set.
class TestProxyServer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isValid READ isValid NOTIFY isValidChanged)
public:
    enum TestProxyError {
        HostIsEmpty = 0,
        UserNameIsEmpty = 1,
        PwdIsEmpty = 2,
        // The probe ran and the proxy did not carry it; also when it was already marked not valid.
        ProxyNotWorking = 3,
    };
    Q_ENUM(TestProxyError)

    explicit TestProxyServer(QObject* parent = nullptr);
    ~TestProxyServer() override;

    bool isValid() const;
    bool isChecking() const { return m_watcher.isRunning(); }

    // How long one probe may take.
    static constexpr int probeTimeoutMs = 10000;

public slots:
    void checkProxyServer();
    void cancel();

signals:
    void isValidChanged();
    // Every check that ran to its end (not one cancelled or replaced), with its answer.
    void checkFinished(bool valid);
    void testProxyError(TestProxyServer::TestProxyError error);

private slots:
    void pingCompleted();

private:
    void stopProbe();

    bool cancelled = false;
    QSharedPointer<QAtomicInt> m_probeCancel;
    QFutureWatcher<quint64> m_watcher;
};
