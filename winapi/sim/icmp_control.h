#pragma once
#include "winapi/errors.h"

#include <QString>

// Test control of the ICMP echo. Tests only.
namespace winapi::sim {

// What an echo to a scripted address gives instead of a real echo.
struct ScriptedEcho
{
    bool answered = true;           // false: no reply at all; the buffer then holds `status` as its error
    Status status = IP_SUCCESS;     // the reply's status (or the error when not answered)
    quint32 roundTripTime = 0;      // milliseconds, for an answered echo
    QString replyAddress;           // the answering host; empty: the pinged address
    int replies = 1;                // how many replies the buffer holds when answered
    int delayMs = 0;                // when the echo completes
};

// times < 0: every echo to the address; else that many echoes.
void scriptEcho(const QString& address, const ScriptedEcho& echo, int times = -1);
void clearEchoScripts();

// Which socket real echoes use. Auto: a raw ICMP socket, else an unprivileged ICMP datagram socket.
enum class EchoSocket { Auto, Raw, Datagram, None };
void setEchoSocket(EchoSocket kind);

// Echo requests this process put on the wire (scripted ones not counted).
int realEchoesSent();

} // namespace winapi::sim
