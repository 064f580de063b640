#pragma once

// Test control of the machine clock (GetTickCount64, Sleep). In memory, per process. Included by control.h.
namespace winapi::sim {

// The machine clock runs rate times as fast as the host's (1 at the start and after resetMachine()), so a
// 10-second budget of the program passes in a tenth of that at rate 10. rate must be positive.
void setClockRate(double rate);
double clockRate();

// Host milliseconds that the given machine milliseconds take at the current rate (at least 0).
qint64 hostMilliseconds(qint64 machineMs);

} // namespace winapi::sim
