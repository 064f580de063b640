#include "winapi/kernel.h"
#include "winapi/sim/disk_control.h"
#include "winapi/sim/disk_internal.h"
#include "winapi/sim/machinestore.h"
#include "winapi/sim/simcore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCodec>

namespace winapi {

namespace sim {

namespace {

const QRegularExpression& separators()
{
    static const QRegularExpression re(QStringLiteral("[\\\\/]"));
    return re;
}

bool isDrivePath(const QString& path)
{
    // The limit of 128 keeps out letters beyond ASCII, which isLetter() accepts.
    return path.size() >= 2 && path.at(0).isLetter() && path.at(0).unicode() < 128 && path.at(1) == QLatin1Char(':');
}

// Follows components without regard to case, as the machine's file system does.
QString resolveComponents(QString current, const QStringList& parts)
{
    // Once a component has no match, nothing below it can exist either, so the rest is appended as
    // written without listing folders.
    bool missing = false;
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            current = QFileInfo(current).path();
            continue;
        }
        QString next = current + QLatin1Char('/') + part;
        // The exact spelling is tried first, so it wins over entries that differ only in case, and
        // the folder is listed only on a miss.
        if (!missing && !QFileInfo::exists(next)) {
            const QStringList entries = QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                | QDir::NoDotAndDotDot);
            missing = true;
            for (const QString& entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    next = current + QLatin1Char('/') + entry;
                    missing = false;
                    break;
                }
            }
        }
        current = next;
    }
    return current;
}

void writeFile(const QString& path, const QByteArray& data)
{
    // Host paths pass through here as well, which lets writeLocalizedName() hand over a path it
    // has already resolved.
    const QString host = diskPath(path);
    QDir().mkpath(QFileInfo(host).path());
    // QSaveFile writes to a temporary file and renames it on commit, so a reader sees the old
    // content or the new, not half of it.
    QSaveFile f(host);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(data);
        f.commit();
    }
}

QJsonObject moduleJson(const SimModule& module)
{
    QJsonArray groups;
    for (const SimIconGroup& g : module.iconGroups) {
        QJsonObject group;
        // A group carries either an id or a name in the JSON, not both; the name wins when it is
        // set.
        if (g.name.isEmpty())
            group.insert(QStringLiteral("id"), g.id);
        else
            group.insert(QStringLiteral("name"), g.name);
        QJsonArray images;
        for (const SimIconImage& image : g.images)
            images.append(QJsonObject{{QStringLiteral("size"), image.size},
                                      {QStringLiteral("color"), image.color.name(QColor::HexArgb)}});
        group.insert(QStringLiteral("images"), images);
        groups.append(group);
    }
    QJsonObject strings;
    for (auto it = module.strings.begin(); it != module.strings.end(); ++it)
        strings.insert(QString::number(it.key()), it.value());
    return QJsonObject{{QStringLiteral("zvModule"), 1},
                       {QStringLiteral("iconGroups"), groups},
                       {QStringLiteral("strings"), strings}};
}

const int kSystemIconGroups = 20;

QMutex& seedMutex()
{
    static QMutex m;
    return m;
}

} // namespace

namespace {

struct Drives
{
    QMutex mutex;
    QMap<QChar, quint32> types;
    QStringList networkOpens;
};

Drives& drives()
{
    static Drives* d = [] {
        auto* created = new Drives;
        addResetHook([created] {
            QMutexLocker lock(&created->mutex);
            created->types.clear();
            created->networkOpens.clear();
        });
        return created;
    }();
    return *d;
}

bool onRemoteDrive(const QString& path)
{
    return isDrivePath(path) && driveType(path.at(0)) == DRIVE_REMOTE;
}

} // namespace

quint32 driveType(QChar letter)
{
    const QChar l = letter.toUpper();
    {
        Drives& d = drives();
        QMutexLocker lock(&d.mutex);
        const auto it = d.types.constFind(l);
        if (it != d.types.constEnd())
            return it.value();
    }
    if (l == QLatin1Char('C') || QFileInfo::exists(MachineStore::machineFolder() + QStringLiteral("/disk/") + l))
        return DRIVE_FIXED;
    return DRIVE_NO_ROOT_DIR;
}

void setDriveType(QChar letter, quint32 type)
{
    Drives& d = drives();
    QMutexLocker lock(&d.mutex);
    d.types.insert(letter.toUpper(), type);
}

QStringList networkPathOpens()
{
    Drives& d = drives();
    QMutexLocker lock(&d.mutex);
    return d.networkOpens;
}

// As the object manager resolves it: the Win32 and NT device prefixes lead to a volume, or to the
// multiple UNC provider and its redirectors, which reach other machines.
bool isRemotePath(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (isDrivePath(p))
        return onRemoteDrive(p);
    if (p.startsWith(QLatin1String("\\\\")) && !p.startsWith(QLatin1String("\\\\?\\"))
        && !p.startsWith(QLatin1String("\\\\.\\")))
        return true;
    // One name space from here on: "\??\X:", "\??\UNC\...", "\Device\Mup\...".
    if (p.startsWith(QLatin1String("\\\\")))
        p = QStringLiteral("\\??\\") + p.mid(4);
    static const QRegularExpression prefix(QStringLiteral("^\\\\(GLOBAL\\?\\?|\\?\\?|DosDevices)\\\\GLOBALROOT(?=\\\\)"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (int i = 0; i < 8; ++i) {
        const QRegularExpressionMatch m = prefix.match(p);
        if (!m.hasMatch())
            break;
        p = p.mid(m.capturedLength());
    }
    static const QRegularExpression dos(QStringLiteral("^\\\\(GLOBAL\\?\\?|\\?\\?|DosDevices)\\\\"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = dos.match(p);
    if (m.hasMatch()) {
        const QString rest = p.mid(m.capturedLength());
        if (isDrivePath(rest))
            return onRemoteDrive(rest);
        return rest.startsWith(QLatin1String("UNC\\"), Qt::CaseInsensitive)
            || rest.startsWith(QLatin1String("Mup\\"), Qt::CaseInsensitive);
    }
    return p.startsWith(QLatin1String("\\Device\\Mup\\"), Qt::CaseInsensitive)
        || p.startsWith(QLatin1String("\\Device\\LanmanRedirector\\"), Qt::CaseInsensitive)
        || p.startsWith(QLatin1String("\\Device\\WebDavRedirector\\"), Qt::CaseInsensitive);
}

QString hostPath(const QString& path, Status* error)
{
    if (error)
        *error = ERROR_SUCCESS;
    if (path.isEmpty()) {
        if (error)
            *error = ERROR_PATH_NOT_FOUND;
        return {};
    }
    if (isRemotePath(path)) {
        {
            Drives& d = drives();
            QMutexLocker lock(&d.mutex);
            d.networkOpens.append(path);
        }
        if (error)
            *error = ERROR_BAD_NETPATH;
        return {};
    }
    QString p = path;
    if (p.startsWith(QLatin1String("\\\\?\\")) || p.startsWith(QLatin1String("\\\\.\\")))
        p = p.mid(4);
    if (isDrivePath(p)) {
        ensureSystemFiles();
        const QString root = MachineStore::machineFolder() + QStringLiteral("/disk/") + p.at(0).toUpper();
        return resolveComponents(root, p.mid(2).split(separators()));
    }
    QString host = p;
    host.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!host.startsWith(QLatin1Char('/')))
        host = QDir::current().absoluteFilePath(host);
    return resolveComponents(QStringLiteral(""), host.split(QLatin1Char('/')));
}

QString systemDirectory() { return QStringLiteral("C:\\Windows\\system32"); }

// Spreads the hues evenly, 18 degrees apart for 20 groups: position 5 gives 90, and position 20
// wraps round to 0.
QColor systemIconColor(int position) { return QColor::fromHsv((position * 360 / kSystemIconGroups) % 360, 255, 220).toRgb(); }

void ensureSystemFiles()
{
    // Seeding writes drive paths, which come back here.
    static thread_local bool seeding = false;
    // The nested call would otherwise lock seedMutex() a second time on the same thread and hang.
    // The flag is per thread, so calls from other threads still go through the checks below.
    if (seeding)
        return;
    const QString shell32 = systemDirectory() + QStringLiteral("\\shell32.dll");
    const QString seeded = MachineStore::machineFolder() + QStringLiteral("/disk/C/Windows/system32/shell32.dll");
    // The file itself marks the seeding as done, so a machine folder that has been removed is
    // seeded again at the next drive path.
    if (QFileInfo::exists(seeded))
        return;
    QMutexLocker lock(&seedMutex());
    // Another thread may have written the file while this one waited for the mutex.
    if (QFileInfo::exists(seeded))
        return;
    seeding = true;
    SimModule module;
    for (int i = 0; i < kSystemIconGroups; ++i) {
        SimIconGroup group;
        // Ids start at 1 while positions start at 0, so the group at position 4 has id 5.
        group.id = static_cast<quint16>(i + 1);
        for (int size : {16, 32, 48, 256})
            group.images.append({size, systemIconColor(i)});
        module.iconGroups.append(group);
    }
    module.strings.insert(kAccessoriesNameId, QStringLiteral("Accessories"));
    module.strings.insert(kSystemToolsNameId, QStringLiteral("System Tools"));
    module.strings.insert(21787, QStringLiteral("Startup"));
    writeModule(shell32, module);
    SimModule host;
    SimIconGroup group;
    group.images.append({32, QColor(0x20, 0x20, 0x20)});
    host.iconGroups.append(group);
    writeModule(systemDirectory() + QStringLiteral("\\WWAHost.exe"), host);
    seeding = false;
}

QString diskPath(const QString& path) { return hostPath(path); }

QString commonProgramsFolder()
{
    return hostPath(QStringLiteral("C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"));
}

QString userProgramsFolder()
{
    QString name;
    GetUserName(&name);
    return hostPath(QStringLiteral("C:\\Users\\%1\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs").arg(name));
}

void writeShellLink(const QString& path, const SimShellLink& link)
{
    const QJsonObject json{{QStringLiteral("zvShellLink"), 1},
                           {QStringLiteral("target"), link.target},
                           {QStringLiteral("shellItem"), link.shellItem},
                           {QStringLiteral("arguments"), link.arguments},
                           {QStringLiteral("iconPath"), link.iconPath},
                           {QStringLiteral("iconIndex"), link.iconIndex}};
    writeFile(path, QJsonDocument(json).toJson(QJsonDocument::Compact));
}

void writeModule(const QString& path, const SimModule& module)
{
    writeFile(path, QJsonDocument(moduleJson(module)).toJson(QJsonDocument::Compact));
}

void writeLocalizedName(const QString& folder, const QString& fileName, const QString& resource)
{
    const QString ini = diskPath(folder) + QStringLiteral("/desktop.ini");
    QString text;
    QFile in(ini);
    // peek() leaves the bytes in place for readAll(). The byte-order mark picks the codec, and a
    // file without one is read as UTF-16LE.
    if (in.open(QIODevice::ReadOnly))
        text = QTextCodec::codecForUtfText(in.peek(4), QTextCodec::codecForName("UTF-16LE"))->toUnicode(in.readAll());
    in.close();
    const QString section = fileName.isEmpty() ? QStringLiteral("[.ShellClassInfo]") : QStringLiteral("[LocalizedFileNames]");
    const QString line = (fileName.isEmpty() ? QStringLiteral("LocalizedResourceName") : fileName) + QLatin1Char('=') + resource;
    // Skipping empty parts drops the one after the final line break, so rewriting the file does
    // not add a blank line each time.
    QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Looks for the whole header line. A new entry goes directly below it, so it stays in its
    // section even when another section follows; an earlier entry for the same name is kept
    // beneath it.
    const int at = lines.indexOf(section);
    if (at < 0)
        lines << section << line;
    else
        lines.insert(at + 1, line);
    QByteArray data("\xFF\xFE", 2);
    const QString all = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // Two bytes per UTF-16 unit, copied in the host's byte order; this matches the little-endian
    // mark above on a little-endian host.
    data += QByteArray(reinterpret_cast<const char*>(all.utf16()), all.size() * 2);
    writeFile(ini, data);
}

} // namespace sim

quint32 GetDriveType(const QString& rootPath)
{
    if (const Status failure = sim::enterCall("GetDriveType", {rootPath})) {
        SetLastError(failure);
        return DRIVE_UNKNOWN;
    }
    // A root only: "X:\\" (or "X:" and "X:/").
    if (rootPath.size() < 2 || rootPath.size() > 3 || !sim::isDrivePath(rootPath)
        || (rootPath.size() == 3 && rootPath.at(2) != QLatin1Char('\\') && rootPath.at(2) != QLatin1Char('/')))
        return DRIVE_NO_ROOT_DIR;
    return sim::driveType(rootPath.at(0));
}

quint32 GetLongPathName(const QString& shortPath, QString* longPath, quint32 bufferChars)
{
    if (const Status failure = sim::enterCall("GetLongPathName", {shortPath})) {
        SetLastError(failure);
        return 0;
    }
    Status error = ERROR_SUCCESS;
    const QString host = sim::hostPath(shortPath, &error);
    if (error) {
        SetLastError(error);
        return 0;
    }
    if (!QFileInfo::exists(host)) {
        // The parent decides the code: a missing file in an existing folder gives
        // ERROR_FILE_NOT_FOUND, a missing folder ERROR_PATH_NOT_FOUND.
        SetLastError(QFileInfo::exists(QFileInfo(host).path()) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        return 0;
    }
    // The caller gets its own spelling back, not the host path or the case found on disk.
    const quint32 length = static_cast<quint32>(shortPath.size());
    if (length + 1 > bufferChars)
        return length + 1;
    *longPath = shortPath;
    return length;
}

quint32 GetSystemDirectory(QString* path, quint32 bufferChars)
{
    if (const Status failure = sim::enterCall("GetSystemDirectory")) {
        SetLastError(failure);
        return 0;
    }
    const QString dir = sim::systemDirectory();
    const quint32 length = static_cast<quint32>(dir.size());
    // A short buffer leaves *path untouched and returns the size needed with the terminator. The
    // directory has 19 characters, so a buffer of 19 returns 20, while one of 20 is filled and
    // returns 19.
    if (length + 1 > bufferChars)
        return length + 1;
    *path = dir;
    return length;
}

} // namespace winapi
