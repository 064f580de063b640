#pragma once
#include <QSharedMemory>
#include <QString>
#include <QSystemSemaphore>

// One running copy per key: an 8-byte shared-memory segment held for the life of the process,
// guarded by a named system semaphore. Both names are SHA-1 digests of the key.
class SingleInstanceGuard
{
public:
    explicit SingleInstanceGuard(const QString& key);
    ~SingleInstanceGuard();

    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    bool acquireInstance();
    void releaseInstance();

    static QString hashedKey(const QString& key, const QString& salt);

private:
    const QString key;
    const QString memLockKey;
    const QString sharedmemKey;
    QSharedMemory sharedMemory;
    QSystemSemaphore memLock;
};
