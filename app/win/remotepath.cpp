#include "win/remotepath.h"

#include "winapi/kernel.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// "X:" at index i of p.
bool driveAt(const QString& p, int i)
{
    return p.size() >= i + 2 && p.at(i).unicode() < 128 && p.at(i).isLetter() && p.at(i + 1) == QLatin1Char(':');
}

// "X:" or "X:\..." at the start of p.
bool startsWithDrive(const QString& p)
{
    return driveAt(p, 0) && (p.size() == 2 || p.at(2) == QLatin1Char('\\'));
}

bool driveIsRemote(QChar letter)
{
    const quint32 type = winapi::GetDriveType(QString(letter.toUpper()) + QStringLiteral(":\\"));
    // A drive the system cannot tell about may be a mapping not yet reconnected.
    return type == winapi::DRIVE_REMOTE || type == winapi::DRIVE_UNKNOWN;
}

// The first component of p (no leading separator), and the rest after its separator.
QString head(const QString& p, QString* rest)
{
    const int cut = p.indexOf(QLatin1Char('\\'));
    if (rest)
        *rest = cut < 0 ? QString() : p.mid(cut + 1);
    return cut < 0 ? p : p.left(cut);
}

bool is(const QString& name, const char* word) { return name.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; }

bool remoteNtPath(const QString& p, int depth);

// What follows "\\?\", "\\.\" or "\??\": a name in the object manager's table of DOS devices.
bool remoteDosDevice(const QString& p, int depth)
{
    if (startsWithDrive(p))
        return driveIsRemote(p.at(0));
    QString rest;
    const QString name = head(p, &rest);
    if (is(name, "GLOBALROOT"))
        return remoteNtPath(QLatin1Char('\\') + rest, depth + 1);
    static const QRegularExpression localDevice(
        QStringLiteral("^(Volume\\{[0-9A-Fa-f-]+\\}|HarddiskVolume[0-9]+|CdRom[0-9]+)$"),
        QRegularExpression::CaseInsensitiveOption);
    // UNC, Mup and every other device: not a local volume.
    return !localDevice.match(name).hasMatch();
}

// A path in the object manager's namespace ("\Device\...", "\??\...", "\GLOBAL??\...").
bool remoteNtPath(const QString& p, int depth)
{
    if (depth > 8)
        return true;
    QString rest;
    const QString name = head(p.mid(1), &rest);
    if (is(name, "??") || is(name, "GLOBAL??") || is(name, "DosDevices"))
        return remoteDosDevice(rest, depth);
    if (is(name, "Device")) {
        static const QRegularExpression localDevice(
            QStringLiteral("^(HarddiskVolume[0-9]+|Harddisk[0-9]+|CdRom[0-9]+|Floppy[0-9]+)$"),
            QRegularExpression::CaseInsensitiveOption);
        // Mup, LanmanRedirector, WebDavRedirector, RdpDr ...: redirectors to other machines.
        return !localDevice.match(head(rest, nullptr)).hasMatch();
    }
    // "\Windows\..." on the current drive.
    return false;
}

} // namespace

bool isRemotePath(const QString& path)
{
    QString p = path.trimmed();
    if (p.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(p);
        if (!url.isValid())
            return true;
        if (!url.host().isEmpty() && url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
            return true;
        p = url.path();
        // "file:///C:/x" has the path "/C:/x".
        if (p.startsWith(QLatin1Char('/')) && driveAt(p, 1))
            p.remove(0, 1);
    }
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // "X:\..." and "X:file" (relative to the drive's current folder) are on that drive.
    if (driveAt(p, 0))
        return driveIsRemote(p.at(0));
    if (!p.startsWith(QLatin1Char('\\')))
        return false; // relative to the current folder
    if (p.startsWith(QLatin1String("\\\\?\\")) || p.startsWith(QLatin1String("\\\\.\\")))
        return remoteDosDevice(p.mid(4), 0);
    if (p.startsWith(QLatin1String("\\\\")))
        return true; // \\server\share
    return remoteNtPath(p, 0);
}
