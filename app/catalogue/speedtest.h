#pragma once
#include "catalogue/pingservice.h"

// The user's run of the pinger over every server, with a pause that survives a restart.
class Speedtest : public PingService
{
    Q_OBJECT
    Q_PROPERTY(State state READ state WRITE setState NOTIFY stateChanged)
public:
    enum State { Running = 0, Paused = 1, Stopped = 2 };
    Q_ENUM(State)

    static Speedtest* instance();

    explicit Speedtest(QObject* parent = nullptr);

    State state() const { return m_state; }
    void setState(State state);

    // Writes the state and the queue to the settings file; a running test is paused first.
    void saveState();

public slots:
    void start(bool all = true);
    void pause();
    void stop();
    void continueTesting();
    bool isInQueue(int id) const;
    void addToQueue(int id);

signals:
    void stateChanged();
    void testIterationEnded(int id);

private:
    void loadState();
    void dropUnknownIds();
    void stopBackgroundPinger();

    State m_state = Stopped;
};
