/*
 * Performs asynchronous ICMP echoes and reports them through a caller's buffer plus an event or
 * APC. IcmpSendEcho2 checks its arguments, then takes a scripted result or lets Engine send a real
 * packet. A receiver thread matches answers to pending requests by sequence number and expires
 * overdue ones. Both routes end in Engine::deliver, which fills the buffer on the requesting
 * thread before signalling; IcmpParseReplies then reads that layout back. One Engine mutex guards
 * handles, scripts and pending requests, and closing the ICMP handle cancels what is still
 * outstanding.
 */
#include "winapi/icmp.h"
#include "winapi/kernel.h"
#include "winapi/sim/event_internal.h"
#include "winapi/sim/control.h"
#include "winapi/sim/delivery.h"
#include "winapi/sim/simcore.h"

#include <QHash>
#include <QHostAddress>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QTimer>
#include <QtEndian>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// The echo is real on this host: a raw ICMP socket (or an unprivileged ICMP datagram socket where the kernel
// allows one), replies matched by identifier and sequence on a receiver thread, and completion handed to the
// requesting thread the way the system signals the event there.
namespace winapi {

namespace {

using Clock = std::chrono::steady_clock;

// Holds either replies or, when there are none, the error that explains why. The data is shared by
// all replies of the completion.
struct Completion
{
    quint32 count = 0;
    Status error = ERROR_SUCCESS;
    QList<IcmpEchoReply> replies;
    QByteArray data;
};

struct Request
{
    HANDLE icmp = 0;
    HANDLE event = 0;
    PIO_APC_ROUTINE apc;
    // Borrowed from the caller. It must stay alive until the completion has run, or until the ICMP
    // handle or the event is closed, which makes deliver skip the write.
    QByteArray* buffer = nullptr;
    sim::Delivery context; // the requesting thread
    quint32 destination = 0; // network order
    QByteArray payload;
    Clock::time_point sent;
    Clock::time_point deadline;
};

// Internet checksum: adds big-endian 16-bit words, folds the carries back in and inverts. For 08
// 00 00 00 12 34 00 01 the sum is 0x1a35 and the result 0xe5ca. The checksum field itself must be
// zero while this runs.
quint16 checksum(const unsigned char* data, int size)
{
    quint32 sum = 0;
    for (int i = 0; i + 1 < size; i += 2)
        sum += (quint32(data[i]) << 8) | data[i + 1];
    // An odd last byte counts as the high half of a word padded with zero.
    if (size & 1)
        sum += quint32(data[size - 1]) << 8;
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<quint16>(~sum);
}

Status statusForError(quint8 type, quint8 code)
{
    switch (type) {
    case 3: // destination unreachable
        switch (code) {
        case 0: return IP_DEST_NET_UNREACHABLE;
        case 1: return IP_DEST_HOST_UNREACHABLE;
        case 2: return IP_DEST_PROT_UNREACHABLE;
        case 3: return IP_DEST_PORT_UNREACHABLE;
        case 4: return IP_PACKET_TOO_BIG;
        // Codes without a status of their own, such as 13, are reported as host unreachable.
        default: return IP_DEST_HOST_UNREACHABLE;
        }
    case 4: return IP_SOURCE_QUENCH;
    case 11: return code == 0 ? IP_TTL_EXPIRED_TRANSIT : IP_TTL_EXPIRED_REASSEM;
    case 12: return IP_PARAM_PROBLEM;
    default: return IP_GENERAL_FAILURE;
    }
}

// Lays out a 4-byte reply count, a 4-byte error, then one record per reply: a 16-byte head
// followed by the payload. With a 32-byte payload a record takes 48 bytes, so one reply needs 56
// bytes and two need 104. IcmpParseReplies depends on these offsets.
void writeCompletion(QByteArray* buffer, const Completion& c, int payloadSize)
{
    buffer->fill('\0');
    if (buffer->size() < 8)
        return;
    auto* out = reinterpret_cast<unsigned char*>(buffer->data());
    quint32 written = 0;
    int pos = 8;
    for (const IcmpEchoReply& r : c.replies) {
        const int record = 16 + payloadSize;
        // Replies that no longer fit are dropped, and the count written at the end covers just the
        // stored records.
        if (pos + record > buffer->size())
            break;
        qToLittleEndian<quint32>(r.address, out + pos);
        qToLittleEndian<quint32>(r.status, out + pos + 4);
        qToLittleEndian<quint32>(r.roundTripTime, out + pos + 8);
        qToLittleEndian<quint16>(static_cast<quint16>(payloadSize), out + pos + 12);
        // The answer may carry less data than was sent, or none for an ICMP error; the rest of the
        // record keeps the zeros from the fill above. Longer data is cut to the payload size.
        std::memcpy(out + pos + 16, c.data.constData(), std::min<int>(payloadSize, c.data.size()));
        pos += record;
        ++written;
    }
    qToLittleEndian<quint32>(written, out);
    qToLittleEndian<quint32>(c.error, out + 4);
}

// The public data members are used under the mutex, which callers lock themselves. send,
// resetSocket and stopThread lock it on their own, so they must be called without it; dropHandle
// and the other private helpers that touch the pending map expect it held.
class Engine
{
public:
    static Engine& get()
    {
        static Engine engine;
        static const bool hooked = [] {
            // A reset clears just the scripts; open handles, pending echoes and the sent counter
            // survive it.
            sim::addResetHook([] {
                Engine& e = Engine::get();
                QMutexLocker lock(&e.mutex);
                e.scripts.clear();
            });
            return true;
        }();
        Q_UNUSED(hooked)
        return engine;
    }

    // The thread has to be joined first, since destroying a joinable std::thread terminates the
    // process.
    ~Engine() { stopThread(); }

    QMutex mutex;
    QSet<HANDLE> handles;
    quintptr nextHandle = 0x7000;
    QHash<QString, QPair<sim::ScriptedEcho, int>> scripts;
    sim::EchoSocket socketChoice = sim::EchoSocket::Auto;
    int realSent = 0;

    // Runs the completion on the requesting thread: the buffer is written only while its event is open,
    // since the caller closes the event before it frees the buffer.
    static void deliver(const Request& req, const Completion& c)
    {
        // expire and complete call this with the mutex held, and the posted body locks it again,
        // so it must not run inside their call. The request and result are captured by copy
        // because the pending entry is erased right afterwards.
        req.context.post([req, c] {
            {
                Engine& e = Engine::get();
                QMutexLocker lock(&e.mutex);
                // dropHandle cannot reach a completion that is already posted; this test stops it
                // once the ICMP handle is closed.
                if (!e.handles.contains(req.icmp))
                    return;
            }
            if (req.event && !sim::isEventOpen(req.event))
                return;
            // The buffer is complete before the event or APC announces it. The mutex is free again
            // by now, so an APC may start the next echo.
            writeCompletion(req.buffer, c, req.payload.size());
            if (req.event)
                SetEvent(req.event);
            if (req.apc)
                req.apc();
        });
    }

    // Sends a real echo; the error status when it cannot be sent.
    Status send(Request req)
    {
        // Held until the request is in the pending map. A reply that arrives at once waits for the
        // mutex in the receiver thread and then finds its entry.
        QMutexLocker lock(&mutex);
        if (!ensureSocket())
            return ERROR_ACCESS_DENIED;
        quint16 seq = m_nextSeq++;
        // The counter wraps from 65535 to 0, so a number still in flight is skipped; reusing it
        // would overwrite the older request.
        while (m_pending.contains(seq))
            seq = m_nextSeq++;

        QByteArray packet(8 + req.payload.size(), '\0');
        auto* p = reinterpret_cast<unsigned char*>(packet.data());
        p[0] = 8; // echo request
        qToBigEndian<quint16>(m_identifier, p + 4);
        qToBigEndian<quint16>(seq, p + 6);
        std::memcpy(p + 8, req.payload.constData(), req.payload.size());
        // Written last, because the checksum covers the whole packet with its own field still
        // zero.
        qToBigEndian<quint16>(checksum(p, packet.size()), p + 2);

        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = req.destination;
        req.sent = Clock::now();
        const ssize_t n = ::sendto(m_fd, packet.constData(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        // A failed send leaves no pending entry, so no completion follows and the caller gets the
        // status directly.
        if (n < 0) {
            switch (errno) {
            case ENETUNREACH: return IP_DEST_NET_UNREACHABLE;
            case EHOSTUNREACH: return IP_DEST_HOST_UNREACHABLE;
            case EACCES: case EPERM: return ERROR_ACCESS_DENIED;
            case EMSGSIZE: return IP_PACKET_TOO_BIG;
            case ENOBUFS: case ENOMEM: return IP_NO_RESOURCES;
            default: return IP_GENERAL_FAILURE;
            }
        }
        ++realSent;
        m_pending.insert(seq, req);
        // The receiver may be sleeping without a timeout or until a later deadline; waking it
        // makes it work out the timeout with this request included.
        wake();
        return ERROR_SUCCESS;
    }

    // Needs the mutex held. The requests end without a completion, and a late answer finds no
    // entry in complete.
    void dropHandle(HANDLE h)
    {
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (it->icmp == h)
                it = m_pending.erase(it);
            else
                ++it;
        }
    }

    void resetSocket()
    {
        // Comes before the lock because stopThread takes the same non-recursive mutex, and before
        // the close because the thread polls this descriptor.
        stopThread();
        QMutexLocker lock(&mutex);
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        // Lets the next send open a socket again, even after an earlier failure. Requests still
        // pending are discarded without a completion.
        m_triedOpen = false;
        m_pending.clear();
    }

private:
    Engine()
    {
        // Takes the upper half of the 32-bit product, so neighbouring process ids get distant
        // identifiers: pid 1 gives 0x9e37, pid 2 gives 0x3c6e.
        m_identifier = static_cast<quint16>((::getpid() * 2654435761u) >> 16);
        m_nextSeq = static_cast<quint16>(Clock::now().time_since_epoch().count());
    }

    bool ensureSocket()
    {
        if (m_fd >= 0)
            return true;
        // A failed attempt is remembered, so later sends fail at once until resetSocket runs.
        if (m_triedOpen)
            return false;
        m_triedOpen = true;
        int fd = -1;
        if (socketChoice == sim::EchoSocket::Auto || socketChoice == sim::EchoSocket::Raw) {
            fd = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
            m_datagram = false;
        }
        // Auto gets here when the raw socket was refused. None skips both attempts and ends in the
        // failure below. m_datagram must match the socket opened last, since handlePacket parses
        // the two kinds differently.
        if (fd < 0 && (socketChoice == sim::EchoSocket::Auto || socketChoice == sim::EchoSocket::Datagram)) {
            fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
            m_datagram = true;
        }
        if (fd < 0) {
            qWarning("ICMP echo unavailable: no raw or datagram ICMP socket may be opened (%s)", std::strerror(errno));
            return false;
        }
        m_fd = fd;
        if (::pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0) {
            ::close(m_fd);
            m_fd = -1;
            return false;
        }
        // stopThread leaves this flag set, and a new thread would exit at once. The thread starts
        // after the socket and pipe exist, and its first pass waits for the mutex that send still
        // holds.
        m_stop = false;
        m_thread = std::thread([this] { run(); });
        return true;
    }

    void wake()
    {
        if (m_wake[1] >= 0) {
            const char c = 1;
            // The result can be ignored: the pipe does not block, and when it is full a wake-up is
            // already waiting to be read.
            [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &c, 1);
        }
    }

    // Also works when no thread was started. The flag is set and the mutex released before the
    // join, because the thread needs that mutex to see the flag. The pipe is closed only after the
    // join, while nobody polls it.
    void stopThread()
    {
        {
            QMutexLocker lock(&mutex);
            m_stop = true;
            wake();
        }
        if (m_thread.joinable())
            m_thread.join();
        QMutexLocker lock(&mutex);
        for (int& fd : m_wake) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
    }

    // Each pass expires overdue requests, sleeps until the nearest deadline, a packet or a
    // wake-up, and then handles what arrived. The mutex is not held during poll, so sends can go
    // on meanwhile.
    void run()
    {
        unsigned char buf[4096];
        for (;;) {
            // Stays -1, an unlimited wait, while nothing is pending.
            int timeoutMs = -1;
            int fd = -1;
            {
                QMutexLocker lock(&mutex);
                if (m_stop)
                    return;
                fd = m_fd;
                expire();
                const auto now = Clock::now();
                for (const Request& r : qAsConst(m_pending)) {
                    // The cast drops fractions, so 1 is added: with 0.4 ms left the wait is 1 ms
                    // rather than 0, which would spin until the deadline.
                    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(r.deadline - now).count() + 1;
                    if (timeoutMs < 0 || left < timeoutMs)
                        timeoutMs = static_cast<int>(std::max<qint64>(left, 0));
                }
            }
            pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            ::poll(fds, 2, timeoutMs);
            if (fds[1].revents & POLLIN) {
                char drain[64];
                // Empties the pipe, as leftover bytes would make the next poll return immediately.
                while (::read(m_wake[0], drain, sizeof drain) > 0) {}
            }
            if (fds[0].revents & POLLIN) {
                // Reads until the non-blocking socket has nothing left, locking per packet.
                for (;;) {
                    sockaddr_in from{};
                    socklen_t fromLen = sizeof from;
                    const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
                    if (n <= 0)
                        break;
                    QMutexLocker lock(&mutex);
                    handlePacket(buf, static_cast<int>(n), from.sin_addr.s_addr);
                }
            }
        }
    }

    void expire()
    {
        const auto now = Clock::now();
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (it->deadline <= now) {
                Completion c;
                c.error = IP_REQ_TIMED_OUT;
                // The completion has no reply, so the caller parses a count of 0 and finds
                // IP_REQ_TIMED_OUT as the error.
                deliver(*it, c);
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
    }

    void complete(quint16 seq, quint32 from, Status status, const unsigned char* data, int dataSize)
    {
        auto it = m_pending.find(seq);
        // The answer is late, a duplicate, or belongs to a closed handle. The first answer erases
        // the entry, so a request completes once.
        if (it == m_pending.end())
            return;
        Completion c;
        c.count = 1;
        IcmpEchoReply reply;
        reply.address = from;
        // An ICMP error also counts as one reply: its status goes into the record, while the
        // completion's own error stays ERROR_SUCCESS.
        reply.status = status;
        reply.roundTripTime = static_cast<quint32>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - it->sent).count());
        c.replies.append(reply);
        if (data && dataSize > 0)
            c.data = QByteArray(reinterpret_cast<const char*>(data), dataSize);
        deliver(*it, c);
        m_pending.erase(it);
    }

    void handlePacket(const unsigned char* buf, int size, quint32 from)
    {
        if (m_datagram) {
            // The kernel hands us only our own socket's ICMP, without the IP header, identifier rewritten.
            if (size < 8 || buf[0] != 0)
                return;
            complete(qFromBigEndian<quint16>(buf + 6), from, IP_SUCCESS, buf + 8, size - 8);
            return;
        }
        if (size < 20)
            return;
        // The low four bits give the IP header length in 32-bit words: 0x45 means 5 * 4 = 20
        // bytes, so the ICMP part starts at offset 20 and the packet needs at least 28 bytes.
        const int ihl = (buf[0] & 0x0f) * 4;
        if (size < ihl + 8)
            return;
        const unsigned char* icmp = buf + ihl;
        const quint8 type = icmp[0];
        const quint8 code = icmp[1];
        if (type == 0) {
            // Replies of other processes' pings reach a raw socket too; ours carry our identifier.
            if (qFromBigEndian<quint16>(icmp + 4) != m_identifier)
                return;
            complete(qFromBigEndian<quint16>(icmp + 6), from, IP_SUCCESS, icmp + 8, size - ihl - 8);
            return;
        }
        if (type == 3 || type == 4 || type == 11 || type == 12) {
            // The error quotes our request: its IP header and the first 8 bytes of its ICMP header.
            const unsigned char* inner = icmp + 8;
            const int innerSize = size - ihl - 8;
            if (innerSize < 20)
                return;
            // The quoted IP header has its own length. With two 20-byte headers the quoted echo
            // request starts at 20 + 8 + 20 = 48.
            const int innerIhl = (inner[0] & 0x0f) * 4;
            if (innerSize < innerIhl + 8 || inner[9] != IPPROTO_ICMP)
                return;
            const unsigned char* quoted = inner + innerIhl;
            // Errors about other processes' traffic arrive here too; the quoted identifier tells
            // ours apart.
            if (quoted[0] != 8 || qFromBigEndian<quint16>(quoted + 4) != m_identifier)
                return;
            // The reply address is the host that reported the error, which need not be the one
            // pinged.
            complete(qFromBigEndian<quint16>(quoted + 6), from, statusForError(type, code), nullptr, 0);
        }
        // Anything else, including our own requests seen on loopback (type 8), is not an answer.
    }

    int m_fd = -1;
    bool m_datagram = false;
    bool m_triedOpen = false;
    bool m_stop = false;
    // Read end, then write end; -1 marks a closed end.
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    quint16 m_identifier = 0;
    quint16 m_nextSeq = 0;
    // Keyed by the sequence number sent in the packet, which is how an answer finds its request.
    QMap<quint16, Request> m_pending;
};

const QHash<Status, const char*>& ipErrorTable()
{
    static const QHash<Status, const char*> table = {
        {IP_SUCCESS, "Success."},
        {IP_BUF_TOO_SMALL, "Buffer too small."},
        {IP_DEST_NET_UNREACHABLE, "Destination net unreachable."},
        {IP_DEST_HOST_UNREACHABLE, "Destination host unreachable."},
        {IP_DEST_PROT_UNREACHABLE, "Destination protocol unreachable."},
        {IP_DEST_PORT_UNREACHABLE, "Destination port unreachable."},
        {IP_NO_RESOURCES, "No resources."},
        {IP_BAD_OPTION, "Bad option specified."},
        {IP_HW_ERROR, "Hardware error."},
        {IP_PACKET_TOO_BIG, "Packet needs to be fragmented but DF set."},
        {IP_REQ_TIMED_OUT, "Request timed out."},
        {IP_BAD_REQ, "Bad request."},
        {IP_BAD_ROUTE, "Bad route."},
        {IP_TTL_EXPIRED_TRANSIT, "TTL expired in transit."},
        {IP_TTL_EXPIRED_REASSEM, "TTL expired during reassembly."},
        {IP_PARAM_PROBLEM, "Parameter problem."},
        {IP_SOURCE_QUENCH, "Source quench received."},
        {IP_OPTION_TOO_BIG, "Option too big."},
        {IP_BAD_DESTINATION, "Bad destination."},
        {IP_GENERAL_FAILURE, "General failure."},
    };
    return table;
}

} // namespace

HANDLE IcmpCreateFile()
{
    if (const Status failure = sim::enterCall("IcmpCreateFile")) {
        SetLastError(failure);
        // Failure is INVALID_HANDLE_VALUE here, not the 0 that CreateEventW returns.
        return INVALID_HANDLE_VALUE;
    }
    Engine& e = Engine::get();
    QMutexLocker lock(&e.mutex);
    const HANDLE h = reinterpret_cast<HANDLE>(e.nextHandle);
    e.nextHandle += 4;
    e.handles.insert(h);
    SetLastError(ERROR_SUCCESS);
    return h;
}

bool IcmpCloseHandle(HANDLE icmpHandle)
{
    sim::logCall("IcmpCloseHandle");
    Engine& e = Engine::get();
    QMutexLocker lock(&e.mutex);
    if (!e.handles.remove(icmpHandle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    e.dropHandle(icmpHandle);
    return true;
}

// Returns 0 in every case. An accepted request is recognised by ERROR_IO_PENDING as the last
// error; any other value means that no completion will follow.
quint32 IcmpSendEcho2(HANDLE icmpHandle, HANDLE event, PIO_APC_ROUTINE apcRoutine, quint32 destinationAddress,
                      const QByteArray& requestData, const void* /*requestOptions*/, QByteArray* replyBuffer,
                      quint32 timeoutMs)
{
    // This text is also the key for the script lookup, so scripts must use the same dotted form.
    const QString target = QHostAddress(qFromBigEndian(destinationAddress)).toString();
    if (const Status failure = sim::enterCall("IcmpSendEcho2", {target})) {
        SetLastError(failure);
        return 0;
    }
    Engine& e = Engine::get();
    {
        QMutexLocker lock(&e.mutex);
        if (!e.handles.contains(icmpHandle)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
    }
    // The size limit has to be tested before the cast to quint16 below, which would otherwise
    // wrap.
    if (!replyBuffer || (!event && !apcRoutine) || requestData.size() > 65500) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (event && !sim::isEventOpen(event)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (static_cast<quint32>(replyBuffer->size()) < icmpReplyBufferSize(static_cast<quint16>(requestData.size()))) {
        SetLastError(IP_BUF_TOO_SMALL);
        return 0;
    }
    replyBuffer->fill('\0');

    Request req;
    req.icmp = icmpHandle;
    req.event = event;
    req.apc = std::move(apcRoutine);
    req.buffer = replyBuffer;
    req.context = sim::Delivery::currentThread();
    req.destination = destinationAddress;
    req.payload = requestData;
    req.sent = Clock::now();
    req.deadline = req.sent + std::chrono::milliseconds(timeoutMs);

    sim::ScriptedEcho script;
    bool scripted = false;
    {
        QMutexLocker lock(&e.mutex);
        auto it = e.scripts.find(target);
        if (it != e.scripts.end()) {
            scripted = true;
            script = it->first;
            // A positive count runs down and removes the script at zero: with times = 2 the third
            // echo is no longer scripted. A negative count is left alone and lasts.
            if (it->second > 0 && --it->second == 0)
                e.scripts.erase(it);
        }
    }
    if (scripted) {
        Completion c;
        if (script.answered) {
            IcmpEchoReply reply;
            reply.address = script.replyAddress.isEmpty() ? destinationAddress
                                                         : qToBigEndian(QHostAddress(script.replyAddress).toIPv4Address());
            reply.status = script.status;
            reply.roundTripTime = script.roundTripTime;
            // An answered echo gives at least one reply, even if the script asks for 0.
            for (int i = 0; i < qMax(1, script.replies); ++i)
                c.replies.append(reply);
            c.count = static_cast<quint32>(c.replies.size());
            c.data = requestData;
        } else {
            c.error = script.status;
        }
        const int delay = qMax(0, script.delayMs);
        // Posting first creates the timer on the requesting thread, whose event loop must run for
        // it to fire. The request's timeout is not applied to scripted echoes.
        req.context.post([req, c, delay] { QTimer::singleShot(delay, [req, c] { Engine::deliver(req, c); }); });
    } else {
        const Status st = e.send(req);
        if (st != ERROR_SUCCESS) {
            SetLastError(st);
            return 0;
        }
    }
    SetLastError(ERROR_IO_PENDING);
    return 0;
}

// Appends to the list without clearing it; a null list is accepted when just the count is wanted.
// With no replies, the error stored in the buffer becomes the last error.
quint32 IcmpParseReplies(const QByteArray& replyBuffer, QList<IcmpEchoReply>* replies)
{
    if (replyBuffer.size() < 8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(replyBuffer.constData());
    const quint32 count = qFromLittleEndian<quint32>(in);
    if (count == 0) {
        SetLastError(qFromLittleEndian<quint32>(in + 4));
        return 0;
    }
    int pos = 8;
    for (quint32 i = 0; i < count && pos + 16 <= replyBuffer.size(); ++i) {
        IcmpEchoReply r;
        r.address = qFromLittleEndian<quint32>(in + pos);
        r.status = qFromLittleEndian<quint32>(in + pos + 4);
        r.roundTripTime = qFromLittleEndian<quint32>(in + pos + 8);
        const quint16 dataSize = qFromLittleEndian<quint16>(in + pos + 12);
        if (replies)
            replies->append(r);
        // Steps over the head and payload: with 32 data bytes the records start at 8 and 56.
        pos += 16 + dataSize;
    }
    return count;
}

// On input the size must include room for a terminator, but on success it returns the bare length.
// "Success." needs 9 and gives back 8; a smaller size is replaced by 9.
Status GetIpErrorString(Status errorCode, QString* buffer, quint32* size)
{
    if (!buffer || !size)
        return ERROR_INVALID_PARAMETER;
    const auto it = ipErrorTable().constFind(errorCode);
    if (it == ipErrorTable().constEnd())
        return ERROR_INVALID_PARAMETER;
    const QString text = QString::fromLatin1(it.value());
    if (static_cast<quint32>(text.size()) + 1 > *size) {
        *size = static_cast<quint32>(text.size()) + 1;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    *buffer = text;
    *size = static_cast<quint32>(text.size());
    return NO_ERROR;
}

namespace sim {

// Replaces an earlier script for the address, including its remaining count; times = 0 removes it.
void scriptEcho(const QString& address, const ScriptedEcho& echo, int times)
{
    Engine& e = Engine::get();
    QMutexLocker lock(&e.mutex);
    if (times == 0)
        e.scripts.remove(address);
    else
        e.scripts.insert(address, qMakePair(echo, times));
}

void clearEchoScripts()
{
    Engine& e = Engine::get();
    QMutexLocker lock(&e.mutex);
    e.scripts.clear();
}

void setEchoSocket(EchoSocket kind)
{
    Engine& e = Engine::get();
    // Called before locking, since it takes the mutex itself. The next real echo opens a socket of
    // the new kind.
    e.resetSocket();
    QMutexLocker lock(&e.mutex);
    e.socketChoice = kind;
}

int realEchoesSent()
{
    Engine& e = Engine::get();
    QMutexLocker lock(&e.mutex);
    return e.realSent;
}

} // namespace sim

} // namespace winapi
