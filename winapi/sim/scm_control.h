#pragma once
#include "winapi/errors.h"

#include <QList>
#include <QString>
#include <QStringList>

// Test control of the simulated service manager and process table (kept in the machine folder, so every
// process of the machine sees them). Included by control.h. Service names in any letter case.
//
// A fresh machine runs a few services in svchost.exe host processes: "Dnscache", "NlaSvc" and
// "LanmanWorkstation" share the NetworkService host ("%SystemRoot%\system32\svchost.exe -k NetworkService
// -p"), "WlanSvc" and "Dhcp" have hosts of their own kind. Each service's configuration is its registry key
// below "SYSTEM\CurrentControlSet\Services".
namespace winapi::sim {

struct ServiceInfo
{
    bool exists = false;
    QString name;              // as installed
    quint32 state = 0;         // SERVICE_STOPPED...; 0 when it does not exist
    quint32 processId = 0;
    bool markedForDelete = false;
    quint32 exitCode = 0;      // of the last stop
    int starts = 0;            // StartServiceW calls that started it
};

ServiceInfo serviceInfo(const QString& name);
QStringList serviceNames();

// Installs a stopped service: its registry key ("ImagePath", "Type", "Start", "DisplayName", "ObjectName")
// and its entry; managers watching for created services are told.
void createService(const QString& name, const QString& imagePath, quint32 type, quint32 startType = 3,
                   const QString& objectName = QString());
// Marks the service for deletion; it goes (and watchers are told) once it is stopped, at once when it is.
void deleteService(const QString& name);

// How the service's next starts go: pendingMs of the machine clock start-pending (< 0: for ever), then
// running, or stopped with ERROR_PROCESS_ABORTED when endsRunning is false. Default: 50 ms, running.
void setServiceStartBehaviour(const QString& name, int pendingMs, bool endsRunning = true);
// The next `times` StartServiceW calls for the service fail with code (times < 0: every one).
void refuseServiceStart(const QString& name, Status code, int times = 1);

// Starts the service as the system would, at once (no start-pending phase). False when it cannot start.
bool startService(const QString& name);
// Stops it (pendingMs of stop-pending first); a host process that then hosts nothing ends.
void stopService(const QString& name, int pendingMs = 0);

// Stops and starts it in one step, as a restart between two looks at it: running again in a new process.
void restartService(const QString& name);

struct ProcessInfo
{
    quint32 processId = 0;
    QString imagePath;   // the executable, expanded
    QString commandLine; // as the service manager started it
    QStringList services;
    quint32 parentId = 0;
    quint64 creationTime = 0; // FILETIME units
};
QList<ProcessInfo> processes();
ProcessInfo processInfo(quint32 processId); // processId 0 when it does not run
// A plain process running the given command line; returns its id.
quint32 createProcess(const QString& commandLine);
// A plain process as a test scripts it. processId 0 takes the next free id; a free id given is reused (a
// busy one is not: the next free id is taken). creationTime 0: now. notify: WMI subscribers of this process
// hear of it.
struct ProcessSpec
{
    QString imagePath;
    quint32 parentId = 0;
    quint64 creationTime = 0;
    quint32 processId = 0;
    bool notify = true;
};
quint32 startProcess(const ProcessSpec& spec);
// Ends a process as if it exited; false when it does not run. Handles on it become signalled.
bool endProcess(quint32 processId, quint32 exitCode = 0);
// Process handles this process holds open.
int openProcessHandles();
// The system time as a FILETIME count (100-ns units since 1601, UTC).
quint64 fileTimeNow();
// Tells this process's WMI process-creation subscribers (wmi_control.h) of a running process.
void announceProcessCreation(quint32 processId);

// Processes ended by TerminateProcess since the machine was made, oldest first.
QList<ProcessInfo> terminatedProcesses();

// This process's notification requests that have not been delivered or cancelled.
int outstandingServiceNotifications();

} // namespace winapi::sim
