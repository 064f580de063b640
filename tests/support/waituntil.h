#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace zvtest {

// Runs the event loop until done() holds; false when timeoutMs passes first.
template<typename F>
bool waitUntil(F done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
    return true;
}

} // namespace zvtest
