#include "catalogue/speedtest.h"
#include "catalogue/serverscontroller.h"
#include "core/appcontext.h"
#include "core/appsettings.h"

#include <QCoreApplication>
#include <algorithm>
#include <QDebug>
#include <QSettings>

namespace {
const QString kGroup = QStringLiteral("speedtest");
}

Speedtest* Speedtest::instance()
{
    static Speedtest test;
    static const bool savesOnQuit = [] {
        // Saved while the application and its settings still exist, not from the static destructor.
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, &test, &Speedtest::saveState);
        return true;
    }();
    Q_UNUSED(savesOnQuit)
    return &test;
}

Speedtest::Speedtest(QObject* parent) : PingService(parent)
{
    connect(this, &PingService::runningChanged, this, [this] {
        if (!running() && m_state == Running)
            setState(Stopped);
    });
    connect(this, &PingService::pingingFinished, this, &Speedtest::testIterationEnded);
    loadState();
}

void Speedtest::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void Speedtest::loadState()
{
    QSettings settings(AppSettings::defaultFileName(), QSettings::IniFormat);
    settings.beginGroup(kGroup);
    bool ok = false;
    const int saved = settings.value(QStringLiteral("state")).toInt(&ok);
    // Nothing runs yet at start, so a saved Running comes back as Paused; unknown values as Stopped.
    if (!ok || (saved != Running && saved != Paused))
        return;
    // The file keeps keys sorted, not in the order written: the queue comes back in id order.
    settings.beginGroup(QStringLiteral("id"));
    QList<int> ids;
    const QStringList keys = settings.childKeys();
    for (const QString& key : keys) {
        bool idOk = false;
        const int id = settings.value(key).toInt(&idOk);
        if (idOk && !ids.contains(id))
            ids.append(id);
    }
    std::sort(ids.begin(), ids.end());
    queue = ids;
    setState(Paused);
}

void Speedtest::saveState()
{
    pause();
    QSettings settings(AppSettings::defaultFileName(), QSettings::IniFormat);
    settings.remove(kGroup);
    settings.beginGroup(kGroup);
    settings.setValue(QStringLiteral("state"), static_cast<int>(m_state));
    for (int id : qAsConst(queue))
        settings.setValue(QStringLiteral("id/%1").arg(id), id);
}

void Speedtest::stopBackgroundPinger()
{
    AppContext* core = AppContext::instance();
    if (core && core->servContr())
        core->servContr()->pingService()->stop();
}

void Speedtest::start(bool all)
{
    if (all) {
        if (m_state == Running) {
            setState(Stopped);
            PingService::stop();
        }
        if (m_state != Paused) {
            queue.clear();
            for (auto it = serverMap.constBegin(); it != serverMap.constEnd(); ++it) {
                qDebug() << "speed test queues server" << it.key();
                queue.append(it.key());
            }
            emit addedToQueue(-1);
            // Marked running so that the base start does not queue every server a second time.
            if (!queue.isEmpty())
                setRunning(true);
        }
    }
    setState(Running);
    stopBackgroundPinger();
    PingService::start();
    // Nothing to ping (no servers): the test is over at once rather than running forever.
    if (!running())
        setState(Stopped);
}

void Speedtest::pause()
{
    if (m_state != Running)
        return;
    setState(Paused);
    halt();
    // The answer to the echo in flight will be ignored: that server is tested again on continuing.
    const int pending = pendingId();
    if (pending >= 0 && !queue.contains(pending))
        queue.prepend(pending);
}

void Speedtest::stop()
{
    if (m_state != Running && m_state != Paused)
        return;
    setState(Stopped);
    PingService::stop();
}

void Speedtest::dropUnknownIds()
{
    for (auto it = queue.begin(); it != queue.end();) {
        if (serverMap.contains(*it))
            ++it;
        else
            it = queue.erase(it);
    }
}

void Speedtest::continueTesting()
{
    if (m_state != Paused)
        return;
    dropUnknownIds();
    for (int id : qAsConst(queue))
        emit addedToQueue(id);
    setState(Running);
    stopBackgroundPinger();
    setRunning(true);
    processNext();
}

bool Speedtest::isInQueue(int id) const
{
    return queue.contains(id);
}

void Speedtest::addToQueue(int id)
{
    if (queue.contains(id))
        return;
    queue.append(id);
    emit addedToQueue(id);
    start(false);
}
