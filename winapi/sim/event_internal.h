#pragma once
#include "winapi/event.h"

// Simulation-side view of the event table.
namespace winapi::sim {

// True while the handle names an open event.
bool isEventOpen(HANDLE event);

} // namespace winapi::sim
