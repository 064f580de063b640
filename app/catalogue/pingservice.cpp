/*
 * Pings queued servers one after another and stores the round-trip times in their ping data. start
 * fills the queue from serverMap and calls processNext, which sends one echo, arms the timer and
 * returns. An answer, an error or the time-out leads back to processNext, until the queue is empty
 * and running turns false. addressMap turns the address in an answer back into a server id.
 */
#include "catalogue/pingservice.h"
#include "catalogue/vpnserver.h"
#include "catalogue/winicmpecho.h"

#include <QDebug>
#include <QHostAddress>

PingService::PingService(QObject* parent) : QObject(parent)
{
    timer.setSingleShot(true);
    timer.setInterval(EchoTimeoutMs);
    timer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5% early
    // The service listens to its own signal, so the reply handlers only have to emit it to move
    // the queue on.
    connect(this, &PingService::pingingFinished, this, [this] {
        qDebug() << "pinging finished";
        processNext();
    });
    connect(&timer, &QTimer::timeout, this, [this] {
        qDebug() << "in timer timeout";
        processNext();
    });
}

PingService::~PingService()
{
    stop();
}

void PingService::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    emit runningChanged();
}

void PingService::setServers(const QHash<int, VPNServer*>& servers)
{
    serverMap.clear();
    serverMap.reserve(servers.size());
    for (auto it = servers.constBegin(); it != servers.constEnd(); ++it)
        serverMap.insert(it.key(), it.value());
    forgetEchoesInFlight();
}

void PingService::clearServers()
{
    stop();
    serverMap.clear();
    forgetEchoesInFlight();
}

void PingService::forgetEchoesInFlight()
{
    // The pointer is null once its echo object is gone; live echoes are disconnected from this
    // service, not deleted.
    for (const QPointer<WinIcmpEcho>& echo : qAsConst(inFlight)) {
        if (echo)
            disconnect(echo.data(), nullptr, this, nullptr);
    }
    inFlight.clear();
    addressMap.clear();
}

void PingService::start()
{
    if (serverMap.isEmpty())
        return;
    if (!m_running) {
        for (auto it = serverMap.constBegin(); it != serverMap.constEnd(); ++it)
            queue.append(it.key());
        // Here -1 stands for the whole list instead of one id.
        emit addedToQueue(-1);
    }
    setRunning(true);
    processNext();
}

void PingService::halt()
{
    setRunning(false);
    timer.stop();
}

void PingService::stop()
{
    // With running off, an answer that still arrives is ignored.
    setRunning(false);
    qInfo() << "Stopping pinging..." << m_running;
    timer.stop();
    queue.clear();
}

void PingService::processNext()
{
    m_pendingId = -1;
    // An id without a live server, a usable IPv4 address or a sent echo is skipped in the same
    // pass, without a signal.
    for (;;) {
        if (queue.isEmpty()) {
            setRunning(false);
            qDebug() << "Pinging finished - queue empty";
            return;
        }
        // The id leaves the queue before m_running is checked, so a call while not running uses it
        // up.
        const int id = queue.takeFirst();
        const QPointer<VPNServer> server = serverMap.value(id);
        const QString address = server && !server->publicIps().isEmpty() ? server->publicIps().first().toString() : QString();
        if (!m_running)
            return;
        bool ok = false;
        const quint32 number = QHostAddress(address).toIPv4Address(&ok);
        qDebug() << "address" << address << number;
        if (!ok || number == 0)
            continue;
        const QPointer<WinIcmpEcho> echo = WinIcmpEcho::send(number, EchoTimeoutMs, PayloadSize);
        if (!echo)
            continue;
        timer.start();
        m_pendingId = id;
        qDebug() << "pinging id = " << id << "adress:" << address;
        addressMap.insert(number, id);
        connect(echo.data(), &WinIcmpEcho::receivedReply, this, &PingService::readPingReply);
        connect(echo.data(), &WinIcmpEcho::receivedError, this, &PingService::onPingErrorReceived);
        // Entries whose echo object is gone are dropped, so the list does not grow with every
        // ping.
        inFlight.removeAll(nullptr);
        inFlight.append(echo);
        qDebug() << number << echo.data();
        return;
    }
}

void PingService::readPingReply(uint address, qulonglong roundTripTime)
{
    if (!m_running)
        return;
    qDebug() << "pinging finished" << address << roundTripTime;
    // An answer we have no entry for names no server (id 0 may be a real one).
    const auto it = addressMap.find(address);
    if (it == addressMap.end()) {
        // The signal is needed even here, because it moves the queue on.
        emit pingingFinished(0);
        return;
    }
    const int id = it.value();
    // Erased before the signal, which runs processNext at once and may insert the same address
    // again.
    addressMap.erase(it);
    if (VPNServer* server = serverMap.value(id).data())
        server->pingData()->addSample(static_cast<int>(roundTripTime));
    emit pingingFinished(id);
}

void PingService::onPingErrorReceived(uint address, int errCode)
{
    Q_UNUSED(errCode)
    if (!m_running)
        return;
    emit pingingFinished(addressMap.take(address));
}

void PingService::addToQueue(int id)
{
    // Unknown ids and ids already waiting are ignored; queuing alone does not start the sending.
    if (!serverMap.contains(id) || queue.contains(id))
        return;
    queue.append(id);
    emit addedToQueue(id);
}

int PingService::isInQueue(int id) const
{
    return queue.contains(id) ? 1 : 0;
}
