#include "portlistener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace zvtest {

namespace {

// Socket inodes of TCP listeners on the port that loopback connections reach.
QSet<QString> listenerInodes(quint16 port)
{
    QSet<QString> inodes;
    const QString portHex = QStringLiteral("%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    static const QStringList reached{
        QStringLiteral("0100007F"), QStringLiteral("00000000"), // 127.0.0.1, 0.0.0.0
        QStringLiteral("00000000000000000000000000000000"),      // ::
        QStringLiteral("0000000000000000FFFF00000100007F")};     // ::ffff:127.0.0.1
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        f.readLine(); // header
        while (!f.atEnd()) {
            const QStringList fields = QString::fromLatin1(f.readLine()).simplified().split(QLatin1Char(' '));
            if (fields.size() < 10 || fields.at(3) != QLatin1String("0A")) // LISTEN
                continue;
            const QStringList local = fields.at(1).split(QLatin1Char(':'));
            if (local.size() == 2 && local.at(1) == portHex && reached.contains(local.at(0)))
                inodes.insert(fields.at(9));
        }
    }
    return inodes;
}

QString commandLine(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(f.readAll()).replace(QChar(0), QLatin1Char(' ')).trimmed();
}

} // namespace

qint64 tcpListenerPid(quint16 port)
{
    const QSet<QString> inodes = listenerInodes(port);
    if (inodes.isEmpty())
        return 0;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool number = false;
        const qint64 id = pid.toLongLong(&number);
        if (!number)
            continue;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
            // "socket:[inode]", made a path in the folder.
            const QString name = QFileInfo(fd.symLinkTarget()).fileName();
            if (name.startsWith(QLatin1String("socket:[")) && inodes.contains(name.mid(8, name.size() - 9)))
                return id;
        }
    }
    return -1;
}

QString foreignListener(quint16 port, qint64 expectedPid)
{
    const qint64 holder = tcpListenerPid(port);
    if (holder == expectedPid)
        return QString();
    if (holder == 0)
        return QStringLiteral("nothing listens on 127.0.0.1:%1").arg(port);
    if (holder < 0)
        return QStringLiteral("127.0.0.1:%1 is held by a process this test cannot see; nothing was sent").arg(port);
    return QStringLiteral("127.0.0.1:%1 is held by process %2 (%3), not by the one this test started (%4); nothing was sent")
        .arg(port)
        .arg(holder)
        .arg(commandLine(holder))
        .arg(expectedPid);
}

} // namespace zvtest
