#pragma once
#include <QString>

namespace zvtest {

// Removes what a killed copy of the program leaves for its instance key: the shared-memory
// segment, the segment's own lock and the guard's semaphore (System V objects outlive a process).
void removeInstanceLock(const QString& instanceKey);

} // namespace zvtest
