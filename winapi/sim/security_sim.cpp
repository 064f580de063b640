#include "winapi/security.h"
#include "winapi/kernel.h"
#include "winapi/sim/disk_internal.h"
#include "winapi/sim/security_control.h"
#include "winapi/sim/simcore.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winapi {

namespace {

struct Created
{
    QList<AccessAllowed> access;
    quint64 inode = 0;
};

struct SecurityState
{
    QMutex mutex;
    QHash<QString, Created> files; // by host path
};

SecurityState& security()
{
    static SecurityState* s = [] {
        auto* state = new SecurityState;
        sim::addResetHook([state] {
            QMutexLocker lock(&state->mutex);
            state->files.clear();
        });
        return state;
    }();
    return *s;
}

quint64 inodeOf(const QString& hostPath)
{
    struct stat st {};
    if (::stat(QFile::encodeName(hostPath).constData(), &st) != 0)
        return 0;
    return static_cast<quint64>(st.st_ino);
}

} // namespace

QString GetCurrentUserSid()
{
    if (const Status failure = sim::enterCall("GetTokenInformation")) {
        SetLastError(failure);
        return QString();
    }
    return sim::currentUserSid();
}

Status CreateFileWithAccessList(const QString& path, const QList<AccessAllowed>& access, const QByteArray& content)
{
    if (const Status failure = sim::enterCall("CreateFileW", {path}))
        return failure;
    if (access.isEmpty())
        return ERROR_INVALID_PARAMETER;
    Status error = ERROR_SUCCESS;
    const QString host = sim::hostPath(path, &error);
    if (host.isEmpty())
        return error ? error : ERROR_INVALID_PARAMETER;
    // The host's nearest form of the list: the owner alone, from creation on, and never through a link.
    const int fd = ::open(QFile::encodeName(host).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return errno == EEXIST ? ERROR_FILE_EXISTS : errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
    qint64 written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + written, size_t(content.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return ERROR_WRITE_FAULT;
        }
        written += n;
    }
    ::close(fd);
    SecurityState& s = security();
    QMutexLocker lock(&s.mutex);
    s.files.insert(QFileInfo(host).absoluteFilePath(), Created{access, inodeOf(host)});
    return ERROR_SUCCESS;
}

namespace sim {

std::optional<QList<AccessAllowed>> fileAccessList(const QString& path)
{
    const QString host = QFileInfo(hostPath(path)).absoluteFilePath();
    SecurityState& s = security();
    QMutexLocker lock(&s.mutex);
    const auto it = s.files.constFind(host);
    // Another file now at the path did not get this list.
    if (it == s.files.constEnd() || it->inode == 0 || inodeOf(host) != it->inode)
        return std::nullopt;
    return it->access;
}

QString currentUserSid() { return QStringLiteral("S-1-5-21-3623811015-3361044348-30300820-1013"); }

} // namespace sim

} // namespace winapi
