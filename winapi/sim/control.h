#pragma once
#include "winapi/errors.h"
#include "winapi/kernel.h"
#include "winapi/window.h"
#include "winapi/sim/com_control.h"
#include "winapi/sim/disk_control.h"
#include "winapi/sim/iphlp_control.h"
#include "winapi/sim/ras_control.h"
#include "winapi/sim/tools_control.h"
#include "winapi/sim/wfp_control.h"
#include "winapi/sim/wlan_control.h"
#include "winapi/sim/clock_control.h"
#include "winapi/sim/registry_control.h"
#include "winapi/sim/scm_control.h"
#include "winapi/sim/wmi_control.h"
#include "winapi/sim/trust_control.h"
#include "winapi/sim/dns_control.h"
#include "winapi/sim/security_control.h"

#include <QList>
#include <QString>
#include <QStringList>

// Test control of the simulated Windows machine. Tests only: the program never includes this header.
namespace winapi::sim {

// Make the facade call `name` (the Windows function name, e.g. "FwpmFilterAdd") fail with code:
// times > 0 for that many calls, times < 0 for every call, times == 0 (or code ERROR_SUCCESS) clears it.
// The first `after` calls still succeed. Failures are per process.
void failCall(const QString& name, Status code, int times = 1, int after = 0);
void clearFailures();

// The facade calls this process made, oldest first, as "Name(arg, arg)".
QStringList callLog();
void clearCallLog();

// A fresh machine: removes the machine folder of the working directory and clears this process's in-memory
// state (injected failures, call log, environment, user name, clock offset, 8-bit codec and every service's
// own in-memory state).
void resetMachine();

// The OS version every process on this machine sees (kept in the machine folder). An empty
// productVersion is derived from the numbers ("10", "8.1", "7sp1", ...).
void setOsVersion(const OsVersionInfo& version);

// The simulated Windows environment of this process. A null value removes the variable.
void setEnvironmentVariable(const QString& name, const QString& value);
void setUserName(const QString& name);

// Moves QueryUnbiasedInterruptTime forward by the given number of 100-ns units.
void advanceUnbiasedInterruptTime(quint64 units);

// The machine's table of top-level windows, live entries only.
struct WindowEntry
{
    HWND hwnd = 0;
    qint64 processId = 0;
    QString className;
    QString title;
    bool visible = false;
};
QList<WindowEntry> windowTable();

// What the system does when it broadcasts a message (WM_POWERBROADCAST on suspend and resume, display
// changes...): every top-level window of the machine receives it, hidden ones included, message-only ones
// not. A window of this thread gets it before the call returns, others queued on their creating thread.
void broadcastSystemMessage(UINT message, WPARAM wParam, LPARAM lParam);

// System libraries: what a library exports (from which Windows version on), so LoadLibrary and
// GetProcAddress find it. The simulation's services and tests define them.
void defineLibraryExport(const QString& library, const QByteArray& symbol, void* address, quint32 minMajor = 0,
                         quint32 minMinor = 0);
// Makes an export missing (a system that lacks it) or present again; resetMachine() restores all.
void hideLibraryExport(const QString& library, const QByteArray& symbol, bool hidden = true);
// The references this process holds on a library (0 when it is not loaded).
int libraryReferences(const QString& library);

// ICMP echo. Real echoes go on the wire; a scripted address gets the scripted outcome instead.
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

// ---- Monitors and DPI -----------------------------------------------------------------------------------
#include <QRect>
namespace winapi::sim {

struct SimMonitor
{
    QRect rect;
    QRect workArea;
    UINT dpi = USER_DEFAULT_SCREEN_DPI;
};

// The DPI of the screen device context (GetDeviceCaps) and of every monitor not given its own.
void setSystemDpi(UINT dpi);
// The DPI of the monitor of the toolkit's screen with that index.
void setMonitorDpi(int screenIndex, UINT dpi);
// Replaces the monitors derived from the toolkit's screens (for instance to split one screen in two);
// an empty list goes back to them. Windows on a monitor whose DPI changed hear of it at once.
void setMonitorLayout(const QList<SimMonitor>& layout);
QList<SimMonitor> monitorList();
// The procedure a toolkit window had when its native window went away (after its WM_NCDESTROY); 0 for
// a window not seen going.
qintptr windowProcAtDestruction(HWND hwnd);
// Has every subclassed toolkit window check its monitor's DPI now (they also do on every move).
void notifyDpiChange();

} // namespace winapi::sim
