#pragma once
#include <QObject>
#include <QVector>

// The last four round-trip times of a server and the latency figures derived from them.
class Ping : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int average READ average NOTIFY pingChanged)
    Q_PROPERTY(int minimum READ minimum NOTIFY pingChanged)
    Q_PROPERTY(int maximum READ maximum NOTIFY pingChanged)
    Q_PROPERTY(int signal READ signal NOTIFY pingChanged)
    Q_PROPERTY(double speed READ speed NOTIFY pingChanged)
public:
    static constexpr int MaxSamples = 4;

    explicit Ping(QObject* parent = nullptr);

    void addSample(int milliseconds);

    int average() const;
    int minimum() const;
    int maximum() const;
    int signal() const;
    double speed() const;

    // True once at least one echo was answered.
    bool hasSamples() const { return !samples.isEmpty(); }
    QVector<qint32> sampleList() const { return samples; }

    // Called after every change besides the signal: the owning server passes it on without a connection
    // per server.
    void setChangeHook(void (*hook)(void*), void* context)
    {
        m_hook = hook;
        m_hookContext = context;
    }

signals:
    void pingChanged();

private:
    quint32 sum() const;
    quint32 mean() const;
    int extreme(bool largest) const;

    QVector<qint32> samples;
    void (*m_hook)(void*) = nullptr;
    void* m_hookContext = nullptr;
};
