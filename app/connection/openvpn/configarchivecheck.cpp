#include "connection/openvpn/configarchivecheck.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

quint16 u16(const char* p) { return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(p)); }
quint32 u32(const char* p) { return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(p)); }

bool fail(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

} // namespace

bool ConfigArchiveCheck::isSafeEntryName(const QString& raw)
{
    QString name = raw;
    // Both separators count: the unpacking tool on Windows takes either.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QChar(0)))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

bool ConfigArchiveCheck::checkArchive(const QString& zipPath, QString* reason)
{
    QFile f(zipPath);
    if (!f.open(QIODevice::ReadOnly))
        return fail(reason, QStringLiteral("cannot open the archive"));
    const qint64 size = f.size();
    if (size < 22)
        return fail(reason, QStringLiteral("not a zip archive"));
    const qint64 tailSize = qMin<qint64>(size, 22 + 65535);
    f.seek(size - tailSize);
    const QByteArray tail = f.read(tailSize);
    int eocd = -1;
    for (int i = tail.size() - 22; i >= 0; --i) {
        if (u32(tail.constData() + i) == 0x06054b50u) {
            eocd = i;
            break;
        }
    }
    if (eocd < 0)
        return fail(reason, QStringLiteral("not a zip archive"));
    const char* e = tail.constData() + eocd;
    const quint16 diskEntries = u16(e + 8), entries = u16(e + 10);
    const quint32 cdSize = u32(e + 12), cdOffset = u32(e + 16);
    if (u16(e + 4) != 0 || u16(e + 6) != 0 || diskEntries != entries)
        return fail(reason, QStringLiteral("multi-part archives are not supported"));
    if (entries == 0xFFFF || cdOffset == 0xFFFFFFFFu || cdSize == 0xFFFFFFFFu)
        return fail(reason, QStringLiteral("zip64 archives are not supported"));
    if (entries > maxEntries)
        return fail(reason, QStringLiteral("too many entries"));
    if (qint64(cdOffset) + cdSize > size)
        return fail(reason, QStringLiteral("damaged central directory"));
    f.seek(cdOffset);
    const QByteArray cd = f.read(cdSize);
    if (cd.size() != qint64(cdSize))
        return fail(reason, QStringLiteral("damaged central directory"));

    qint64 total = 0;
    int pos = 0;
    for (int n = 0; n < entries; ++n) {
        if (pos + 46 > cd.size() || u32(cd.constData() + pos) != 0x02014b50u)
            return fail(reason, QStringLiteral("damaged central directory"));
        const char* h = cd.constData() + pos;
        const quint16 madeBy = u16(h + 4), flags = u16(h + 8);
        const quint32 unpacked = u32(h + 24);
        const quint16 nameLen = u16(h + 28), extraLen = u16(h + 30), commentLen = u16(h + 32);
        const quint32 external = u32(h + 38);
        if (pos + 46 + nameLen > cd.size())
            return fail(reason, QStringLiteral("damaged central directory"));
        const QByteArray rawName(h + 46, nameLen);
        const QString name = (flags & 0x0800) ? QString::fromUtf8(rawName) : QString::fromLatin1(rawName);
        if (!isSafeEntryName(name))
            return fail(reason, QStringLiteral("entry leaves the folder: %1").arg(name));
        const int host = madeBy >> 8;
        const quint32 mode = external >> 16;
        if (host == 3 && (mode & 0170000u) == 0120000u)
            return fail(reason, QStringLiteral("entry is a link: %1").arg(name));
        if (unpacked == 0xFFFFFFFFu)
            return fail(reason, QStringLiteral("zip64 archives are not supported"));
        total += unpacked;
        if (total > maxUnpackedBytes)
            return fail(reason, QStringLiteral("unpacked size exceeds %1 bytes").arg(maxUnpackedBytes));
        pos += 46 + nameLen + extraLen + commentLen;
    }
    return true;
}

bool ConfigArchiveCheck::checkUnpacked(const QString& dir, QString* reason)
{
    qint64 total = 0;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            return fail(reason, QStringLiteral("unpacked entry is a link: %1").arg(info.filePath()));
        if (info.isFile())
            total += info.size();
        if (total > maxUnpackedBytes)
            return fail(reason, QStringLiteral("unpacked size exceeds %1 bytes").arg(maxUnpackedBytes));
    }
    return true;
}
