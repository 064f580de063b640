#pragma once
#include <QtGlobal>

namespace winapi::sim {

// Frees a module LoadLibraryEx loaded for its resources; false for any other handle. FreeLibrary
// asks this first. Simulation only.
bool freeResourceModule(quintptr module);

} // namespace winapi::sim
