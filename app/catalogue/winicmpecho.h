#pragma once
#include "winapi/event.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

// One ICMP echo request, sent without blocking; reports once and deletes itself.
class WinIcmpEcho : public QObject
{
    Q_OBJECT
public:
    static constexpr quint32 DefaultTimeoutMs = 10000;

    // address in host byte order; null when the echo could not be started.
    static QPointer<WinIcmpEcho> send(quint32 address, quint32 timeoutMs, quint16 payloadSize);
    static QString ipErrorText(quint32 code);

    ~WinIcmpEcho() override;

signals:
    void receivedReply(uint address, qulonglong roundtripTime);
    void receivedError(uint address, int errCode);

private:
    WinIcmpEcho(winapi::HANDLE event, quint16 payloadSize);
    void onReply();

    winapi::HANDLE event;
    QByteArray replyBuffer;
    winapi::EventNotifier notifier;
    bool done = false;
};
