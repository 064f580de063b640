#include "split/runningworkerthread.h"

#include <QDebug>

RunningWorkerThread::RunningWorkerThread(int stopTimeoutMs) : m_stopTimeoutMs(stopTimeoutMs)
{
    m_thread = new QThread;
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->start();
}

RunningWorkerThread::~RunningWorkerThread()
{
    m_thread->requestInterruption();
    // Deferred deletes still run on the thread as it finishes, so the context's children (COM) go there.
    m_context->deleteLater();
    m_context = nullptr;
    m_thread->quit();
    if (!m_thread->wait(static_cast<unsigned long>(m_stopTimeoutMs))) {
        qWarning() << "Worker thread did not stop within" << m_stopTimeoutMs << "ms; leaving it to end on its own";
        // Destroying a running QThread aborts the process; the thread deletes itself once it ends instead.
        QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater, Qt::DirectConnection);
        m_thread = nullptr;
        return;
    }
    delete m_thread;
}
