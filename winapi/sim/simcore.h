#pragma once
#include "winapi/errors.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

// Shared plumbing of the simulated facade calls. Used by the simulation only; the program never includes it.
namespace winapi::sim {

// Every facade implementation starts with this: it records the call in the call log and returns the
// failure a test injected for that name (ERROR_SUCCESS when none). The caller then fails the call the
// way Windows would with that code (set last error, return the status...).
Status enterCall(const char* name, std::initializer_list<QString> args = {});

// The injected failure for name, consuming one count; ERROR_SUCCESS when there is none.
Status shouldFail(const char* name);

void logCall(const char* name, std::initializer_list<QString> args = {});

// In-memory state of a service that resetMachine() must clear.
void addResetHook(std::function<void()> hook);
void runResetHooks();

// Other kinds of kernel handle that CloseHandle closes (process handles...): a closer returns true when the
// handle was one of its own and is now closed.
void addHandleCloser(bool (*closer)(void* handle));
bool closeOtherHandle(void* handle);

// Process identity for tables in the machine folder: a pid plus the process's start time, so an entry of a
// dead process is not taken for a later process that got the same pid.
qint64 currentProcessId();
quint64 processStartTime(qint64 pid);
bool isProcessAlive(qint64 pid, quint64 startTime);

} // namespace winapi::sim
