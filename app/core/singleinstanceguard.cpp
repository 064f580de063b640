/*
 * Detects a second running copy through a named shared-memory segment whose existence, not
 * content, is the signal. The constructor clears a leftover segment, acquireInstance() tries to
 * create a new one, and releaseInstance() or the destructor lets it go. A semaphore shared between
 * the copies surrounds these steps.
 */
#include "core/singleinstanceguard.h"

#include <QCryptographicHash>

QString SingleInstanceGuard::hashedKey(const QString& key, const QString& salt)
{
    // The salt is appended to the key before hashing, so one key gives two different names and the
    // semaphore and segment do not collide.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(key.toUtf8());
    hash.addData(salt.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

SingleInstanceGuard::SingleInstanceGuard(const QString& key)
    : key(key),
      memLockKey(hashedKey(key, QStringLiteral("_memLockKey"))),
      sharedmemKey(hashedKey(key, QStringLiteral("_sharedmemKey"))),
      sharedMemory(sharedmemKey),
      memLock(memLockKey, 1, QSystemSemaphore::Open)
{
    // A copy that was killed leaves its segment behind on Unix. Attaching and detaching once
    // removes a segment nobody else is attached to; a live copy keeps its own.
    memLock.acquire();
    {
        // The destructor detaches at the end of this block, which is why the block closes before
        // the semaphore is released.
        QSharedMemory fix(sharedmemKey);
        fix.attach();
    }
    memLock.release();
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    releaseInstance();
}

bool SingleInstanceGuard::acquireInstance()
{
    if (!sharedMemory.isAttached()) {
        memLock.acquire();
        // A successful attach means another copy holds the segment. It is detached at once, or
        // this process would keep the segment alive after that copy ends.
        const bool running = sharedMemory.attach();
        if (running)
            sharedMemory.detach();
        memLock.release();
        if (running)
            return false;
    }
    memLock.acquire();
    // The semaphore was free for a moment, so another copy may have created the segment since the
    // check. Creation then fails and this copy gives way.
    const bool created = sharedMemory.create(8);
    memLock.release();
    if (created)
        return true;
    memLock.acquire();
    if (sharedMemory.isAttached())
        sharedMemory.detach();
    memLock.release();
    return false;
}

void SingleInstanceGuard::releaseInstance()
{
    memLock.acquire();
    if (sharedMemory.isAttached())
        sharedMemory.detach();
    memLock.release();
}
