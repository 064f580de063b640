#pragma once
#include "core/async.h"
#include "winapi/scm.h"

#include <QSharedPointer>
#include <QString>

// Starting the split-tunnel callout driver's service before a connection attempt.
class CalloutDriverStart : public Task<void>
{
public:
    enum Result {
        Started = 20,          // started and reached the running state
        Failed = 21,           // opening, starting or querying failed, or it left start-pending for another state
        AlreadyRunning = 22,
        NotInstalled = 43,
        MarkedForDeletion = 50, // a restart of the system is needed
        TimedOut = 51,          // still start-pending when the budget ran out
    };

    static const QString serviceName; // "RIDUraDaduziz"; the service manager ignores letter case
    static constexpr int pollIntervalMs = 300;

    // Starts the service on a worker thread, polling within budgetMs; the task resolves on the calling
    // thread with result() set, so the caller's event loop keeps running meanwhile.
    static QSharedPointer<CalloutDriverStart> run(int budgetMs);

    int result() const { return m_result; }

private:
    CalloutDriverStart() = default;
    int m_result = Failed;
};

// The synchronous start, on the calling thread: one of the results above.
int startCalloutDriver(int budgetMs);
int startServiceAndWait(winapi::SC_HANDLE service, int budgetMs);
