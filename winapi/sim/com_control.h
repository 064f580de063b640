#pragma once
#include "winapi/com.h"

// Test control of simulated COM. Included by control.h.
namespace winapi::sim {

// COM objects of this process that are not yet fully released.
int comObjectCount();

// The calling thread's apartment: -1 outside COM, else COINIT_MULTITHREADED or COINIT_APARTMENTTHREADED.
int comApartment();

} // namespace winapi::sim
