/*
 * Sends ICMP echoes through the Windows ICMP API and turns the outcome into Qt signals without
 * blocking the caller. send() starts the request with an event and a reply buffer held by a new
 * object; when the event is signalled, the notifier calls onReply(), which parses the buffer,
 * reports and schedules the object's deletion. The requests share one process-wide ICMP handle.
 * Addresses are in host byte order on the caller's side and big-endian in the system's structures.
 */
#include "catalogue/winicmpecho.h"
#include "core/error.h"

#include "winapi/icmp.h"
#include "winapi/kernel.h"

#include <QDebug>
#include <QHostAddress>
#include <QtEndian>

namespace {

// The process's one ICMP handle, opened on first use and closed at exit.
struct IcmpHandleHolder
{
    IcmpHandleHolder()
    {
        const winapi::HANDLE h = winapi::IcmpCreateFile();
        // A failed open leaves handle at 0, which makes send() return null. The holder is built
        // once, so the open is not tried again in this process.
        if (h == winapi::INVALID_HANDLE_VALUE) {
            const auto err = winapi::GetLastError();
            qWarning() << "Failed to open ICMP:" << err << systemMessageText(static_cast<int>(err));
            return;
        }
        handle = h;
    }
    ~IcmpHandleHolder()
    {
        if (handle)
            winapi::IcmpCloseHandle(handle);
    }
    winapi::HANDLE handle = 0;
};

winapi::HANDLE icmpHandle()
{
    // The first caller opens it; a function-local static is initialised once, safely against a second thread.
    static IcmpHandleHolder holder;
    return holder.handle;
}

QString addressText(quint32 address)
{
    return QHostAddress(address).toString();
}

// The address given with receivedError when no reply could be parsed and so no sender is known.
constexpr quint32 AllBitsAddress = 0xFFFFFFFFu;

bool isQuietStatus(quint32 status)
{
    return status == winapi::IP_DEST_NET_UNREACHABLE || status == winapi::IP_DEST_HOST_UNREACHABLE
        || status == winapi::IP_REQ_TIMED_OUT;
}

} // namespace

// The system writes the answer into replyBuffer after send() has returned, so the buffer lives in
// the object and must not be resized while the echo is pending.
WinIcmpEcho::WinIcmpEcho(winapi::HANDLE event, quint16 payloadSize)
    : event(event), replyBuffer(static_cast<int>(payloadSize) + 44, '\0'), notifier(event)
{
    connect(&notifier, &winapi::EventNotifier::activated, this, &WinIcmpEcho::onReply);
}

WinIcmpEcho::~WinIcmpEcho()
{
    // Closing the event first tells the system the reply buffer is gone.
    if (event)
        winapi::CloseHandle(event);
}

QPointer<WinIcmpEcho> WinIcmpEcho::send(quint32 address, quint32 timeoutMs, quint16 payloadSize)
{
    const winapi::HANDLE icmp = icmpHandle();
    if (!icmp) {
        qDebug() << "Can't send ICMP echo - ICMP handle couldn't be opened";
        return nullptr;
    }
    const winapi::HANDLE ev = winapi::CreateEventW(false, false);
    if (!ev) {
        const auto err = winapi::GetLastError();
        qDebug() << "Unable to ping" << addressText(address) << "- failed to create event:" << err
                 << systemMessageText(static_cast<int>(err));
        return nullptr;
    }
    // From here the object owns the event, so deleting it on failure closes the event too.
    auto* echo = new WinIcmpEcho(ev, payloadSize);
    const quint32 result = winapi::IcmpSendEcho2(icmp, ev, nullptr, qToBigEndian(address),
                                                 QByteArray(payloadSize, '\0'), nullptr, &echo->replyBuffer, timeoutMs);
    // Read before the logging below, which could change the thread's last error.
    const auto err = winapi::GetLastError();
    // A started echo returns 0 with ERROR_IO_PENDING; a 0 with any other error did not start and will never
    // signal its event.
    if (result == 0 && err == winapi::ERROR_IO_PENDING)
        return echo;
    qDebug() << "Unable to ping" << addressText(address) << "- result" << result << "- error" << err
             << systemMessageText(static_cast<int>(err));
    delete echo;
    return nullptr;
}

void WinIcmpEcho::onReply()
{
    // deleteLater() waits for the event loop, so a second activation could still arrive before the
    // object is gone.
    if (done)
        return;
    done = true;
    QList<winapi::IcmpEchoReply> replies;
    const quint32 n = winapi::IcmpParseReplies(replyBuffer, &replies);
    if (n > 0 && !replies.isEmpty()) {
        if (n > 1) {
            qWarning() << "Received" << n << "responses to ICMP echo, expected 1";
            for (int i = 0; i < replies.size(); ++i)
                qWarning() << "-" << i << "-" << addressText(qFromBigEndian(replies.at(i).address)) << "- status:"
                           << replies.at(i).status << "- rtt:" << replies.at(i).roundTripTime;
        }
        // One request gives one report: further replies are only logged above.
        const winapi::IcmpEchoReply& first = replies.first();
        const quint32 from = qFromBigEndian(first.address);
        if (first.status == winapi::IP_SUCCESS) {
            emit receivedReply(from, first.roundTripTime);
        } else if (!isQuietStatus(first.status)) {
            qWarning() << "Received error from ICMP echo to" << addressText(from) << "-" << first.status << "-"
                       << ipErrorText(first.status);
            emit receivedError(from, static_cast<int>(first.status));
        }
    } else {
        const quint32 e = winapi::GetLastError();
        if (e != 0 && !isQuietStatus(e))
            qWarning() << "Couldn't parse ICMP echo reply status:" << e << "- possible messages:" << ipErrorText(e)
                       << "/" << systemMessageText(static_cast<int>(e));
        emit receivedError(AllBitsAddress, static_cast<int>(e));
    }
    deleteLater();
}

QString WinIcmpEcho::ipErrorText(quint32 code)
{
    QString text;
    // Goes in as the room for the text; what the call leaves in it is the length kept.
    quint32 size = 1023;
    if (winapi::GetIpErrorString(code, &text, &size) == winapi::NO_ERROR)
        return text.left(static_cast<int>(size));
    return systemMessageText(static_cast<int>(code));
}
