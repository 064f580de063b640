/*
 * Stages files and links on disk, packs them with the external zip command and returns the
 * archive's bytes. makeConfigArchive() only lists the entries, and makeZip() does the disk and
 * process work. An empty result means failure.
 */
#include "ovpnconfigarchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace zvtest {

QByteArray makeZip(const QString& stagingDir, const ZipSpec& spec, QString* error)
{
    // Files live two levels down so that names climbing out of "root" still land in staging.
    const QString root = QDir(stagingDir).filePath("a/b/root");
    // Only root is cleared; leftovers above it stay out because zip receives explicit names.
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    QStringList names;
    for (const auto& f : spec.files) {
        // With root at a/b/root, "../x" is staged as a/b/x.
        const QString path = QDir::cleanPath(QDir(root).filePath(f.first));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(f.second) != f.second.size()) {
            if (error)
                *error = QStringLiteral("cannot stage %1").arg(f.first);
            return {};
        }
        // zip gets the name as given, not the cleaned path, so a climbing name reaches the
        // archive.
        names << f.first;
    }
    for (const auto& l : spec.links) {
        const QString path = QDir(root).filePath(l.first);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::link(l.second, path);
        names << l.first;
    }
    const QString zipPath = QDir(stagingDir).filePath("built.zip");
    // zip adds to an archive it finds, so entries of an earlier call would remain.
    QFile::remove(zipPath);
    QProcess zip;
    zip.setWorkingDirectory(root);
    zip.setProcessChannelMode(QProcess::MergedChannels);
    // -y stores symbolic links as links instead of the files they point to.
    zip.start(QStringLiteral("zip"), QStringList{"-q", "-y", zipPath} + names);
    if (!zip.waitForFinished(60000) || zip.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("zip failed: %1").arg(QString::fromLocal8Bit(zip.readAll()));
        return {};
    }
    QFile built(zipPath);
    built.open(QIODevice::ReadOnly);
    return built.readAll();
}

QByteArray makeConfigArchive(const QString& stagingDir, const QMap<QString, QString>& serverConfigs, QString* error)
{
    ZipSpec spec;
    for (auto it = serverConfigs.begin(); it != serverConfigs.end(); ++it)
        spec.files.append({QStringLiteral("windows/config/%1.ovpn").arg(it.key()), it.value().toUtf8()});
    spec.files.append({QStringLiteral("mac os/config/mac.ovpn"), QByteArray("mac\n")});
    spec.files.append({QStringLiteral("other os/readme.txt"), QByteArray("other\n")});
    return makeZip(stagingDir, spec, error);
}

} // namespace zvtest
