#pragma once
#include "winapi/errors.h"
#include "winapi/event.h"

#include <QString>

// Processes of the machine: opening one by id, its image name, terminating it. Handles are closed with
// CloseHandle (winapi/event.h).
namespace winapi {

constexpr quint32 PROCESS_TERMINATE = 0x0001;
constexpr quint32 PROCESS_QUERY_INFORMATION = 0x0400;
constexpr quint32 PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;
constexpr quint32 SYNCHRONIZE = 0x00100000;

constexpr quint32 PROCESS_NAME_NATIVE = 0x1;

// Null on failure (last error set): ERROR_INVALID_PARAMETER for a process id that is not running.
HANDLE OpenProcess(quint32 desiredAccess, bool inheritHandle, quint32 processId);
// The full path of the process's executable. *size holds the buffer size in characters (terminator
// included) on entry and the path's length on return; a path that does not fit fails with
// ERROR_INSUFFICIENT_BUFFER. Needs PROCESS_QUERY_(LIMITED_)INFORMATION.
bool QueryFullProcessImageNameW(HANDLE process, quint32 flags, QString* exeName, quint32* size);
// Ends the process; every service it hosts stops. Needs PROCESS_TERMINATE. A process that has already
// ended gives ERROR_ACCESS_DENIED, as on Windows.
bool TerminateProcess(HANDLE process, quint32 exitCode);
// The exit code of an ended process; STILL_ACTIVE while it runs.
constexpr quint32 STILL_ACTIVE = 259;
bool GetExitCodeProcess(HANDLE process, quint32* exitCode);

// A count of 100-ns units since 1601-01-01 UTC, in two halves.
struct FILETIME
{
    quint32 dwLowDateTime = 0;
    quint32 dwHighDateTime = 0;
};
inline quint64 fileTimeValue(const FILETIME& t) { return (quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime; }
inline FILETIME toFileTime(quint64 v) { return FILETIME{quint32(v), quint32(v >> 32)}; }
// -1, 0 or 1 as a is before, equal to or after b.
long CompareFileTime(const FILETIME* a, const FILETIME* b);

// Creation and exit time of the process (exit time zero while it runs); kernel and user times may be null.
// Needs PROCESS_QUERY_(LIMITED_)INFORMATION.
bool GetProcessTimes(HANDLE process, FILETIME* creationTime, FILETIME* exitTime, FILETIME* kernelTime,
                     FILETIME* userTime);
// The id of the process a handle names; 0 (last error set) for a handle that is not a process handle.
quint32 GetProcessId(HANDLE process);
// The executable in device form ("\Device\HarddiskVolume3\..."). Returns the characters copied without
// the terminator; a path that does not fit is cut to size - 1 characters (return value size - 1... as
// Windows, which then also sets ERROR_INSUFFICIENT_BUFFER). 0 on failure.
quint32 GetProcessImageFileNameW(HANDLE process, QString* imageFileName, quint32 size);

// A process handle opened with SYNCHRONIZE is signalled when the process ends, so an EventNotifier on it
// fires then.

} // namespace winapi
