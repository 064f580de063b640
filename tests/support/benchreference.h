#pragma once
#include <vector>

namespace zvtest {

// The baseline of the start-up and memory benchmarks: a bare window with the same imports as
// main.qml and the program's QML types registered. Runs the event loop; 1 when it did not load.
// With oneRectangle the window also draws a single plain rectangle, which shows what drawing
// anything at all costs on this host's renderer.
int runReferenceWindow(int argc, char* argv[], bool oneRectangle = false);

// The middle value of a benchmark's rounds (the upper one of an even count); 0 for none.
double median(std::vector<double> values);

} // namespace zvtest
