#pragma once
#include "winapi/errors.h"
#include "winapi/event.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// IP Helper ICMP echo. Addresses are IPv4 in network byte order, as Windows takes them.
namespace winapi {

// One echo reply as IcmpParseReplies finds it in a reply buffer.
struct IcmpEchoReply
{
    quint32 address = 0; // the answering host, network byte order
    Status status = IP_SUCCESS;
    quint32 roundTripTime = 0; // milliseconds
};

// Space a reply buffer needs for one reply with the given payload size.
constexpr quint32 icmpReplyBufferSize(quint16 payloadSize) { return 8u + 16u + payloadSize + 8u; }

// INVALID_HANDLE_VALUE on failure (last error set).
HANDLE IcmpCreateFile();
bool IcmpCloseHandle(HANDLE icmpHandle);

using PIO_APC_ROUTINE = std::function<void()>;

// Starts one echo. With an event (or an APC routine, queued to the calling thread) the call returns 0 at once
// with last error ERROR_IO_PENDING; the system fills replyBuffer and then signals the event. The reply buffer
// must stay alive until then; closing the event first makes the system drop the result.
// A failure returns 0 with another last error.
quint32 IcmpSendEcho2(HANDLE icmpHandle, HANDLE event, PIO_APC_ROUTINE apcRoutine, quint32 destinationAddress,
                      const QByteArray& requestData, const void* requestOptions, QByteArray* replyBuffer,
                      quint32 timeoutMs);

// The number of replies in the buffer (appended to *replies when given); 0 with the echo's status as last
// error when there is none.
quint32 IcmpParseReplies(const QByteArray& replyBuffer, QList<IcmpEchoReply>* replies);

// The IP Helper's text for an IP status. *size: the room in characters on entry, the text's length on return.
Status GetIpErrorString(Status errorCode, QString* buffer, quint32* size);

} // namespace winapi
