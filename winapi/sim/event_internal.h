#pragma once
#include "winapi/event.h"

// Simulation-side view of the event table.
namespace winapi::sim {

// True while the handle names an open event.
bool isEventOpen(HANDLE event);

// Another kind of kernel object that can be waited on (a process handle): it gets a manual-reset entry
// here so EventNotifier works on it. CloseHandle drops the entry and then lets the object's own closer run.
void registerWaitable(HANDLE handle, bool signalled);
void signalWaitable(HANDLE handle);
// Open event and waitable entries of this process.
int openEventEntries();

} // namespace winapi::sim
