#pragma once
#include <QObject>

#include <atomic>

// Carries the RAS dial's progress from the Remote Access Service's thread to the GUI thread. The
// notifier RAS calls has no context, so one process-wide instance stands for every dial.
class L2TPWinHelper : public QObject
{
    Q_OBJECT
public:
    // Created on first use, which must be on the GUI thread (by the first L2TPConnection).
    static L2TPWinHelper* instance();

    // Starts a new dial's numbering: reports of an earlier dial still queued carry an older number.
    quint64 beginDial();
    // From the RAS thread. Each notification carries its own dial's number, step and error, so nothing
    // is shared.
    void report(quint64 dial, quint32 step, quint32 error);

signals:
    void internalStateChanged(quint32 step, quint32 error, quint64 dial);

private:
    L2TPWinHelper() = default;
    std::atomic<quint64> m_dial{0};
};
