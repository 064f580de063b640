#include "instancelock.h"

#include "core/singleinstanceguard.h"

#include <QSharedMemory>
#include <QSystemSemaphore>

namespace zvtest {

void removeInstanceLock(const QString& instanceKey)
{
    const QString memKey = SingleInstanceGuard::hashedKey(instanceKey, QStringLiteral("_sharedmemKey"));
    {
        QSharedMemory stale(memKey);
        if (stale.attach())
            stale.detach(); // the last detach removes the segment
    }
    // Semaphores made in Create mode are removed when the object goes.
    QSystemSemaphore segmentLock(memKey, 1, QSystemSemaphore::Create);
    QSystemSemaphore guardLock(SingleInstanceGuard::hashedKey(instanceKey, QStringLiteral("_memLockKey")), 1,
                               QSystemSemaphore::Create);
}

} // namespace zvtest
