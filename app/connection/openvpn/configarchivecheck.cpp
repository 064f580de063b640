/*
 * Decides whether a zip archive may be unpacked and, afterwards, whether the unpacked folder may
 * be kept. checkArchive() finds the end record from the back of the file, reads the central
 * directory it points to and walks the entries, checking names, flags and sizes, then each local
 * header and the length of the data as really inflated. checkUnpacked() applies the link, size and
 * count limits again to what lies on disk. Both stop at the first violation, and fail() turns it
 * into false with a reason. Nothing here writes to disk.
 */
#include "connection/openvpn/configarchivecheck.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <vector>
#include <zlib.h>

namespace {

// Zip fields are little-endian and need not be aligned, so they are read through the byte pointer.
// The caller must have made sure that the 2 or 4 bytes are there.
quint16 u16(const char* p) { return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(p)); }
quint32 u32(const char* p) { return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(p)); }

// Returns false so that a check can end in one statement; the reason may be null.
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
    // "C:x" names a drive without any leading slash.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        // Only a whole part climbs out of the folder: "a/../b" is refused, "a..b" is allowed.
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

namespace {

// Inflates (or copies) one entry's data and counts what it really holds, stopping as soon as it
// is more than declared: the directory's sizes are only what the archive claims.
bool realSizeIs(QFile& f, qint64 dataStart, qint64 packed, int method, qint64 declared)
{
    if (!f.seek(dataStart))
        return false;
    // Stored data is not compressed, so its length is the packed size, which checkArchive() has
    // already found to fit in the file.
    if (method == 0)
        return packed == declared;
    z_stream z{};
    // Negative window bits select raw deflate: zip entries carry no zlib header or checksum.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    QByteArray in;
    std::vector<unsigned char> out(64 * 1024);
    qint64 left = packed, produced = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        // Running out of packed bytes, or a failed read, leaves rc short of Z_STREAM_END, so
        // cut-off data fails the final test.
        if (z.avail_in == 0) {
            if (left == 0)
                break;
            in = f.read(qMin<qint64>(left, 64 * 1024));
            if (in.isEmpty())
                break;
            left -= in.size();
            z.next_in = reinterpret_cast<Bytef*>(in.data());
            z.avail_in = uInt(in.size());
        }
        // The same buffer is overwritten each round, since only the count matters. At most 64 KiB
        // beyond the declared size is ever produced, however far the data would expand.
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        produced += qint64(out.size() - z.avail_out);
        if (produced > declared)
            break;
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END && produced == declared;
}

} // namespace

bool ConfigArchiveCheck::checkArchive(const QString& zipPath, QString* reason)
{
    QFile f(zipPath);
    if (!f.open(QIODevice::ReadOnly))
        return fail(reason, QStringLiteral("cannot open the archive"));
    const qint64 size = f.size();
    // An end record without a comment takes 22 bytes, so nothing shorter can be a zip.
    if (size < 22)
        return fail(reason, QStringLiteral("not a zip archive"));
    // The archive comment has a 16-bit length, so the end record starts within the last 22 + 65535
    // = 65557 bytes.
    const qint64 tailSize = qMin<qint64>(size, 22 + 65535);
    f.seek(size - tailSize);
    const QByteArray tail = f.read(tailSize);
    int eocd = -1;
    // Searches backwards, so the signature nearest the end wins. Starting 22 bytes before the end
    // keeps the fixed fields read below inside the tail.
    for (int i = tail.size() - 22; i >= 0; --i) {
        if (u32(tail.constData() + i) == 0x06054b50u) {
            eocd = i;
            break;
        }
    }
    if (eocd < 0)
        return fail(reason, QStringLiteral("not a zip archive"));
    // For a file of 100000 bytes the tail starts at 34443; a record found at 65535 in it lies at
    // 99978, exactly 22 bytes before the end.
    const qint64 eocdOffset = size - tailSize + eocd;
    const char* e = tail.constData() + eocd;
    const quint16 diskEntries = u16(e + 8), entries = u16(e + 10);
    const quint32 cdSize = u32(e + 12), cdOffset = u32(e + 16);
    if (u16(e + 4) != 0 || u16(e + 6) != 0 || diskEntries != entries)
        return fail(reason, QStringLiteral("multi-part archives are not supported"));
    if (entries == 0xFFFF || cdOffset == 0xFFFFFFFFu || cdSize == 0xFFFFFFFFu)
        return fail(reason, QStringLiteral("zip64 archives are not supported"));
    if (entries > maxEntries)
        return fail(reason, QStringLiteral("too many entries"));
    // The directory ends where the end record starts: nothing hides between them.
    if (qint64(cdOffset) + cdSize != eocdOffset)
        return fail(reason, QStringLiteral("damaged central directory"));
    // The directory is known to end inside the file by now, so a false size cannot ask for more
    // than the file holds.
    f.seek(cdOffset);
    const QByteArray cd = f.read(cdSize);
    if (cd.size() != qint64(cdSize))
        return fail(reason, QStringLiteral("damaged central directory"));

    qint64 total = 0;
    int pos = 0;
    QSet<QString> names;
    for (int n = 0; n < entries; ++n) {
        if (pos + 46 > cd.size() || u32(cd.constData() + pos) != 0x02014b50u)
            return fail(reason, QStringLiteral("damaged central directory"));
        const char* h = cd.constData() + pos;
        const quint16 madeBy = u16(h + 4), flags = u16(h + 8), method = u16(h + 10);
        const quint32 packed = u32(h + 20), unpacked = u32(h + 24);
        const quint16 nameLen = u16(h + 28), extraLen = u16(h + 30), commentLen = u16(h + 32);
        const quint32 external = u32(h + 38), localOffset = u32(h + 42);
        // Only the name is read here. An extra field or comment reaching past the directory shows
        // up in the next round's bounds test or in the final comparison of pos.
        if (pos + 46 + nameLen > cd.size())
            return fail(reason, QStringLiteral("damaged central directory"));
        const QByteArray rawName(h + 46, nameLen);
        // Flag 0x0800 marks a UTF-8 name. Latin-1 maps each byte to one character, so no other
        // name fails to decode.
        const QString name = (flags & 0x0800) ? QString::fromUtf8(rawName) : QString::fromLatin1(rawName);
        if (!isSafeEntryName(name))
            return fail(reason, QStringLiteral("entry leaves the folder: %1").arg(name));
        // Two entries of one name would make the unpacking tool ask whether to replace.
        QString key = name.toLower();
        // Names are compared as Windows would see them: "A\b.ovpn" and "a/B.ovpn" both become
        // "a/b.ovpn".
        key.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (names.contains(key))
            return fail(reason, QStringLiteral("entry named twice: %1").arg(name));
        names.insert(key);
        const int host = madeBy >> 8;
        // For entries made on Unix (host 3) the upper half holds the file mode: 0120777 masked
        // with 0170000 gives 0120000, a symbolic link.
        const quint32 mode = external >> 16;
        if (host == 3 && (mode & 0170000u) == 0120000u)
            return fail(reason, QStringLiteral("entry is a link: %1").arg(name));
        // The unpacking tool would wait for a password.
        if (flags & 0x0041)
            return fail(reason, QStringLiteral("entry is encrypted: %1").arg(name));
        if (unpacked == 0xFFFFFFFFu || packed == 0xFFFFFFFFu || localOffset == 0xFFFFFFFFu)
            return fail(reason, QStringLiteral("zip64 archives are not supported"));
        // 0 is stored and 8 is deflate, the two methods that realSizeIs() can measure.
        if (method != 0 && method != 8)
            return fail(reason, QStringLiteral("entry uses an unsupported compression: %1").arg(name));
        // The declared sizes are capped before the entry is inflated, which bounds the work;
        // realSizeIs() then holds the entry to its declaration.
        total += unpacked;
        if (total > maxUnpackedBytes)
            return fail(reason, QStringLiteral("unpacked size exceeds %1 bytes").arg(maxUnpackedBytes));

        // The entry's own header: what the unpacking tool reads the data by.
        f.seek(localOffset);
        const QByteArray local = f.read(30);
        if (local.size() != 30 || u32(local.constData()) != 0x04034b50u)
            return fail(reason, QStringLiteral("damaged entry: %1").arg(name));
        if (u16(local.constData() + 6) & 0x0041)
            return fail(reason, QStringLiteral("entry is encrypted: %1").arg(name));
        // The lengths come from the local header, because its extra field may differ in size from
        // the directory's.
        const qint64 dataStart = qint64(localOffset) + 30 + u16(local.constData() + 26) + u16(local.constData() + 28);
        if (dataStart + packed > cdOffset)
            return fail(reason, QStringLiteral("damaged entry: %1").arg(name));
        if (!realSizeIs(f, dataStart, packed, method, unpacked))
            return fail(reason, QStringLiteral("entry holds more or less than it declares: %1").arg(name));
        pos += 46 + nameLen + extraLen + commentLen;
    }
    // Records past the declared count would be unpacked too.
    if (pos != cd.size())
        return fail(reason, QStringLiteral("damaged central directory"));
    return true;
}

// An empty or absent folder passes; archiveExtracted() refuses it later for want of a
// configuration.
bool ConfigArchiveCheck::checkUnpacked(const QString& dir, QString* reason)
{
    qint64 total = 0;
    int count = 0;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // Tested before isFile(), which follows a link and would answer for its target.
        if (info.isSymLink())
            return fail(reason, QStringLiteral("unpacked entry is a link: %1").arg(info.filePath()));
        if (info.isFile())
            total += info.size();
        if (total > maxUnpackedBytes)
            return fail(reason, QStringLiteral("unpacked size exceeds %1 bytes").arg(maxUnpackedBytes));
        // Folders count too: the 10000th item still passes, the 10001st does not.
        if (++count > maxEntries)
            return fail(reason, QStringLiteral("too many entries"));
    }
    return true;
}
