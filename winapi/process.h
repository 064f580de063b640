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

} // namespace winapi
