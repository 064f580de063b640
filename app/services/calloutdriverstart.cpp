/*
 * Starts a driver service and waits for it to leave the start-pending state, on the calling thread
 * or as a task on a pool thread. The blocking work opens the manager and the service, then starts
 * and polls. run() sends the result back to the task's thread in a queued call.
 */
#include "services/calloutdriverstart.h"

#include "services/servicehandle.h"
#include "winapi/kernel.h"

#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

using namespace winapi;

const QString CalloutDriverStart::serviceName = QStringLiteral("RIDUraDaduziz");

namespace {

int startFailure(Status code)
{
    switch (code) {
    case ERROR_SERVICE_ALREADY_RUNNING: return CalloutDriverStart::AlreadyRunning;
    case ERROR_SERVICE_MARKED_FOR_DELETE: return CalloutDriverStart::MarkedForDeletion;
    default: return CalloutDriverStart::Failed;
    }
}

} // namespace

int startServiceAndWait(SC_HANDLE service, int budgetMs)
{
    // Counts poll intervals, not clock time: 1000 goes 700, 400, 100, -200, so four sleeps come
    // before TimedOut. With a budget of zero or less the service is still started, but never
    // queried.
    int remaining = budgetMs;
    if (!StartServiceW(service))
        return startFailure(GetLastError());
    for (;;) {
        if (remaining <= 0)
            return CalloutDriverStart::TimedOut;
        remaining -= CalloutDriverStart::pollIntervalMs;
        Sleep(CalloutDriverStart::pollIntervalMs);
        SERVICE_STATUS status;
        if (!QueryServiceStatus(service, &status))
            return startFailure(GetLastError());
        if (status.dwCurrentState == SERVICE_START_PENDING)
            continue;
        return status.dwCurrentState == SERVICE_RUNNING ? CalloutDriverStart::Started : CalloutDriverStart::Failed;
    }
}

int startCalloutDriver(int budgetMs)
{
    ServiceHandle manager(OpenSCManagerW(QString(), QString(), SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_QUERY_LOCK_STATUS));
    if (!manager)
        return CalloutDriverStart::Failed;
    ServiceHandle service(OpenServiceW(manager.get(), CalloutDriverStart::serviceName, SERVICE_QUERY_STATUS | SERVICE_START));
    if (!service)
        return GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST ? CalloutDriverStart::NotInstalled : CalloutDriverStart::Failed;
    const int result = startServiceAndWait(service.get(), budgetMs);
    service.release();
    manager.release();
    return result;
}

QSharedPointer<CalloutDriverStart> CalloutDriverStart::run(int budgetMs)
{
    QSharedPointer<CalloutDriverStart> task(new CalloutDriverStart());
    // The worker's reference moves into the queued call, so the task is never released on the worker.
    QtConcurrent::run([task, budgetMs]() mutable {
        const int result = startCalloutDriver(budgetMs);
        // Read before the call because the capture below empties task, and the order of evaluating
        // arguments is not fixed.
        CalloutDriverStart* raw = task.data();
        QMetaObject::invokeMethod(raw, [t = std::move(task), result] {
            // Set before resolve(), so that follow-ups read the final result().
            t->m_result = result;
            t->resolve();
        }, Qt::QueuedConnection);
    });
    return task;
}
