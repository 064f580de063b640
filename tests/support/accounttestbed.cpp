/*
 * Copies Qt log messages into a list before passing them on, and brings up the fake backend with
 * the settings pointed at it. The capture's sink is global, so captures must not overlap.
 */
#include "accounttestbed.h"

#include "core/logswriter.h"

#include <QMutex>

namespace zvtest {

namespace {
QStringList* g_sink = nullptr;
QtMessageHandler g_next = nullptr;
QMutex g_sinkMutex; // messages also come from system threads (RAS dial progress)
} // namespace

QString MessageCapture::text() const
{
    QMutexLocker lock(&g_sinkMutex);
    return m_messages.join(QLatin1Char('\n'));
}

MessageCapture::MessageCapture()
{
    g_sink = &m_messages;
    m_previous = qInstallMessageHandler(&MessageCapture::handler);
    g_next = m_previous;
}

MessageCapture::~MessageCapture()
{
    // The old handler goes back first; a call already under way then finds a null sink under the
    // lock.
    qInstallMessageHandler(m_previous);
    QMutexLocker lock(&g_sinkMutex);
    g_sink = nullptr;
    g_next = nullptr;
}

void MessageCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        QMutexLocker lock(&g_sinkMutex);
        if (g_sink)
            g_sink->append(message);
    }
    if (g_next)
        g_next(type, context, message);
}

bool AccountTestBed::start(const QString& inTunnelAddress)
{
    if (!backend.start())
        return false;
    // The port is picked by listening, so the address is known only after start().
    pointServiceAt(backend.baseAddress(), inTunnelAddress);
    LogsWriter::instance()->clearLogs();
    return true;
}

} // namespace zvtest
