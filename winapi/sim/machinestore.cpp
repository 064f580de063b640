#include "winapi/sim/machinestore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QMutex>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace winapi::sim {

namespace {
// Generous: a holder only ever keeps the lock for one file read and write.
constexpr int kLockTimeoutMs = 10000;

// An exclusive lock on the service's lock file. The kernel drops it with its holder, so a process
// killed while holding it (the crash tests do that) leaves nothing that blocks the next one.
class StoreLock
{
public:
    explicit StoreLock(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)),
          m_error(m_fd < 0 ? errno : 0)
    {
    }
    ~StoreLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);  // releases the lock
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    bool tryLock(int timeoutMs)
    {
        if (m_fd < 0)
            return false;
        for (int waited = 0;; waited += 2) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return true;
            m_error = errno;
            if (m_error != EWOULDBLOCK && m_error != EINTR)
                return false;
            if (waited >= timeoutMs)
                return false;
            QThread::msleep(2);
        }
    }
    // The errno of the failed open or of the last refused attempt.
    int error() const { return m_error; }

private:
    int m_fd;
    int m_error;
};

// The bytes of the last version of each file this process read or wrote, with their parse: a store call
// still reads the file, but need not parse it again while its bytes are unchanged. The bytes themselves
// are compared, not the file's inode and time, which a later file may reuse within one clock tick.
struct Parsed
{
    QByteArray bytes;
    QJsonObject document;
};

QMutex parsedMutex;
QHash<QString, Parsed>& parsedFiles()
{
    static QHash<QString, Parsed> files;
    return files;
}

void rememberParse(const QString& path, const QByteArray& bytes, const QJsonObject& document)
{
    QMutexLocker lock(&parsedMutex);
    parsedFiles().insert(path, {bytes, document});
}

} // namespace

MachineStore::MachineStore(const QString& service) : MachineStore(service, machineFolder()) {}

MachineStore::MachineStore(const QString& service, const QString& folder)
    : m_folder(folder),
      m_filePath(m_folder + QLatin1Char('/') + service + QLatin1String(".json")),
      m_lockPath(m_folder + QLatin1Char('/') + service + QLatin1String(".lock"))
{
}

QString MachineStore::machineFolder() { return QDir::current().absoluteFilePath(QStringLiteral("winsim")); }

void MachineStore::clearMachine() { QDir(machineFolder()).removeRecursively(); }

bool MachineStore::readFile(QJsonObject* document) const
{
    *document = QJsonObject();
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!file.exists())
            return true;
        qWarning() << "winsim: cannot read" << m_filePath << file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    {
        QMutexLocker lock(&parsedMutex);
        const auto it = parsedFiles().constFind(m_filePath);
        if (it != parsedFiles().constEnd() && it->bytes == bytes) {
            *document = it->document;
            return true;
        }
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        // Only a hand edit gets here (writes are atomic); start over rather than wedge the machine.
        qWarning() << "winsim: ignoring damaged" << m_filePath << error.errorString();
        return true;
    }
    *document = doc.object();
    rememberParse(m_filePath, bytes, *document);
    return true;
}

bool MachineStore::read(QJsonObject* document) const
{
    // Writers replace the file in one rename, so a plain read sees one whole version without the lock.
    return readFile(document);
}

QJsonObject MachineStore::read() const
{
    QJsonObject document;
    read(&document);
    return document;
}

bool MachineStore::update(const std::function<bool(QJsonObject&)>& change)
{
    std::unique_ptr<StoreLock> lock;
    for (int attempt = 0;; ++attempt) {
        lock.reset(new StoreLock(m_lockPath));
        // The folder is made when the lock file cannot be, not checked on every call.
        if (lock->error() == ENOENT && attempt < 3) {
            if (!QDir().mkpath(m_folder)) {
                qWarning() << "winsim: cannot create" << m_folder;
                return false;
            }
            continue;
        }
        if (lock->tryLock(kLockTimeoutMs))
            break;
        // A machine reset on another thread can remove the folder between making it and locking.
        if (attempt < 3 && !QDir(m_folder).exists())
            continue;
        qWarning() << "winsim: cannot lock" << m_lockPath << "- error" << lock->error();
        return false;
    }
    QJsonObject document;
    if (!readFile(&document))
        return false;
    if (!change(document))
        return true;
    // Replaced in one rename so that lock-free readers see one whole version. Not synced to disk:
    // the simulated machine need not outlive a crash of the host, and a sync per change costs
    // every caller milliseconds on a busy disk.
    const QString temporary = m_filePath + QLatin1String(".new");
    QFile file(temporary);
    const QByteArray bytes = QJsonDocument(document).toJson(QJsonDocument::Indented);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) < 0 || !file.flush()) {
        qWarning() << "winsim: cannot write" << temporary << file.errorString();
        file.close();
        QFile::remove(temporary);
        return false;
    }
    file.close();
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(m_filePath).constData()) != 0) {
        qWarning() << "winsim: cannot replace" << m_filePath;
        QFile::remove(temporary);
        return false;
    }
    rememberParse(m_filePath, bytes, document);
    return true;
}

} // namespace winapi::sim
