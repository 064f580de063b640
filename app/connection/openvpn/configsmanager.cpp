#include "connection/openvpn/configsmanager.h"

#include "core/appsettings.h"
#include "connection/openvpn/configarchivecheck.h"
#include "connection/openvpn/ovpnconfigwriter.h"
#include "core/error.h"
#include "core/logswriter.h"
#include "core/settingscipher.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

QString configsDir = QStringLiteral("zentrava_certs");
QString configsWinDir = QStringLiteral("%1/%2").arg(configsDir, QStringLiteral("windows/config"));
QString configsZipPath = QStringLiteral("zentrava-vpn-certs.zip");
QString currentConfigName = QStringLiteral("current.ovpn");
QString currentConfigPath;
QString proxyAuthPath;

void initConfigPaths()
{
    currentConfigPath = QStringLiteral("%1/%2").arg(QDir(configsWinDir).absolutePath(), currentConfigName);
    // The program's own data folder, never a drive's root where every local user may read it.
    proxyAuthPath = QDir::current().absoluteFilePath(QStringLiteral("proxy.auth"));
}

namespace {

// Runs initConfigPaths() during static initialisation. It must stand below the path strings, since
// the statics of one file are built in order and the function reads them.
const int s_pathsReady = (initConfigPaths(), 0);

// The unpacking tool, cut off from any terminal: a prompt (a password, a file to replace) finds
// no one to answer it and ends in an error instead of a wait.
class DetachedProcess : public QProcess
{
public:
    using QProcess::QProcess;

protected:
#ifdef Q_OS_UNIX
    // Called in the child between fork and exec. A new session has no controlling terminal, so the
    // tool cannot open one to ask its question.
    void setupChildProcess() override { ::setsid(); }
#endif
};

// Judges by content, so a key is found whatever the file is called. "PRIVATE KEY-----" leaves out
// what comes before it and so matches the RSA, EC and plain PEM headers alike.
bool holdsKeyMaterial(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    return data.contains("PRIVATE KEY-----") || data.contains("-----BEGIN OpenVPN Static key")
        || data.contains("-----BEGIN OpenVPN tls-crypt-v2");
}

// The name becomes part of a path in readConfig(). Without separators and without "." or ".." it
// cannot lead out of the configurations' folder, while dots inside a name, as in "a.b", are
// allowed.
bool isSafeServerName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QChar(0))
        && !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r'));
}

} // namespace

// In milliseconds, shared by all instances and read at each start of the tool.
int ConfigsManager::unzipTimeoutMs = 60000;

ConfigsManager::ConfigsManager(QObject* parent)
    : QObject(parent), m_unzip(new DetachedProcess(this)), m_unzipTimer(new QTimer(this))
{
    // Comes before any new attempt, so that what an interrupted run left behind is cleared or put
    // back first.
    removeLeftovers();
    m_unzipTimer->setSingleShot(true);
    connect(m_unzipTimer, &QTimer::timeout, this, [this] {
        qWarning() << "The unpacking tool takes too long; stopping it";
        // Reports nothing itself: the killed process still emits finished(), with CrashExit, and
        // archiveExtracted() takes its failure path.
        m_unzip->kill();
    });
    m_unzip->setStandardInputFile(QProcess::nullDevice());
    m_unzip->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_unzip->setStandardOutputFile(QProcess::nullDevice());
    connect(m_unzip, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, [this](int code, QProcess::ExitStatus status) {
        m_unzipTimer->stop();
        archiveExtracted(code, status);
    });
    // Acts on FailedToStart alone, since no finished() follows that error. After a crash
    // finished() does come, and acting here too would report one attempt twice.
    connect(m_unzip, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        qDebug() << "ERROR WHILE EXCTRACTING ARCHIVE:" << m_unzip->program() << m_unzip->errorString();
        // Without the tool there is no result to wait for: report the failure.
        if (error == QProcess::FailedToStart) {
            m_unzipTimer->stop();
            failUnpacked();
        }
    });
}

ConfigsManager::~ConfigsManager()
{
    qDebug() << "Exit delete configs;";
}

// The result comes by prepareConfigsFinished(). For a refused archive it is emitted before this
// call returns, so the receiver must be connected beforehand.
void ConfigsManager::prepareConfigs(QByteArray data)
{
    if (m_unzip->state() != QProcess::NotRunning) {
        // A newer archive supersedes the one being unpacked.
        m_unzip->blockSignals(true);
        // With its signals blocked, the killed run cannot report a failure for an attempt that has
        // been replaced. The wait gives it up to 3 seconds to end before the same QProcess is
        // started again.
        m_unzip->kill();
        m_unzip->waitForFinished(3000);
        m_unzip->blockSignals(false);
        // Stopped by hand, because the finished() handler that does so otherwise was blocked.
        m_unzipTimer->stop();
    }
    if (QFile::exists(configsZipPath) && !QFile::remove(configsZipPath))
        qWarning() << "Certs file already exists, deleting failed";
    QFile zip(configsZipPath);
    if (zip.open(QIODevice::WriteOnly)) {
        zip.write(data);
        zip.close();
        LogsWriter::writeLog(QStringLiteral("Configs file was successfully saved"));
    } else {
        qWarning() << "Cannot open file to save zip." << zip.errorString();
        LogsWriter::writeLog(QStringLiteral("Cannot save configs file"));
    }

    // A failed save needs no return of its own above: with no archive on disk the check cannot
    // open it and refuses.
    QString reason;
    if (!ConfigArchiveCheck::checkArchive(configsZipPath, &reason)) {
        qWarning() << "Refusing the configuration archive:" << reason;
        LogsWriter::writeLog(QStringLiteral("Can't extract vpn configs from zip"));
        finish(false);
        return;
    }

    // Unpack into a fresh folder; the current set stays until the new one is complete.
    QDir fresh(freshDir());
    // Files of an earlier attempt would mix with the new set or make the tool ask whether to
    // replace them.
    if (fresh.exists() && !fresh.removeRecursively())
        qDebug() << freshDir() << "Can't Remove directory recursive with openvpn servers.";
    if (QDir().mkpath(freshDir()))
        qDebug() << "Create directory recursive with openvpn servers.";
    else
        qDebug() << "Can't create directory recursive with openvpn servers.";

    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/utils/unzip.exe");
    // The archive and the target are passed as relative paths, so the tool must run in the
    // directory they are relative to.
    m_unzip->setWorkingDirectory(QDir::currentPath());
    m_unzip->start(program, {configsZipPath, QStringLiteral("-d"), freshDir()});
    m_unzipTimer->start(unzipTimeoutMs);
}

// The order matters: links and limits are checked before a file is opened, and encryption comes
// before the swap, so the configurations are moved into configsDir already encrypted. Each failure
// goes through failUnpacked(), which drops the fresh folder.
void ConfigsManager::archiveExtracted(int exitCode, QProcess::ExitStatus currStatus)
{

    if (exitCode != 0 || currStatus != QProcess::NormalExit) {
        LogsWriter::writeLog(QStringLiteral("Can't extract vpn configs from zip"));
        qCritical() << "Can't extract vpn configs from zip: ";
        qDebug() << "Error number Zip archive: " << exitCode;
        failUnpacked();
        return;
    }
    qInfo() << "Vpn Configs extration complete";
    LogsWriter::writeLog(QStringLiteral("Vpn Configs extration complete"));

    QString reason;
    if (!ConfigArchiveCheck::checkUnpacked(freshDir(), &reason)) {
        qWarning() << "Refusing the unpacked configurations:" << reason;
        failUnpacked();
        return;
    }
    QDir(QStringLiteral("%1/%2").arg(freshDir(), QStringLiteral("mac os"))).removeRecursively();
    QDir(QStringLiteral("%1/%2").arg(freshDir(), QStringLiteral("other os"))).removeRecursively();
    const QString freshWinDir = QStringLiteral("%1/%2").arg(freshDir(), QStringLiteral("windows/config"));
    // Without this test, a well-formed archive with no configuration in it would replace a working
    // set with an empty one.
    if (QDir(freshWinDir).entryList({QStringLiteral("*.ovpn")}, QDir::Files).isEmpty()) {
        qWarning() << "Refusing the configuration archive: it holds no Windows configuration";
        failUnpacked();
        return;
    }

    try {
        // An Error halfway leaves some files encrypted and others not; the whole fresh folder is
        // then discarded, so a mixed set is not put in place.
        encryptConfigs(freshWinDir);
    } catch (const Error& e) {
        qInfo() << "can't crypt configs" << e;
        failUnpacked();
        return;
    }

    // Key files beside the configurations would stay in the clear: the configurations carry
    // their keys inline.
    for (const QString& name : removeKeyFiles(freshDir()))
        qWarning() << "Removed a key file from the configuration set:" << name;

    // Swap the complete new set in.
    const QString old = configsDir + QStringLiteral(".old");
    // A leftover folder of this name would make the rename below fail.
    QDir(old).removeRecursively();
    const bool hadOld = QFileInfo::exists(configsDir);
    // Between the two renames configsDir does not exist. If the program ends there,
    // removeLeftovers() finds only the ".old" folder at the next start and renames it back.
    if (hadOld && !QDir().rename(configsDir, old)) {
        qDebug() << configsDir << "Can't Remove directory recursive with openvpn servers.";
        failUnpacked();
        return;
    }
    // On failure the previous set is renamed back, so that the attempt leaves the configurations
    // it found.
    if (!QDir().rename(freshDir(), configsDir)) {
        qWarning() << "Cannot put the new configurations in place";
        if (hadOld)
            QDir().rename(old, configsDir);
        failUnpacked();
        return;
    }
    // Failing to delete the old set does not fail the attempt, as the new one is already in place;
    // the next start or update tries again.
    if (hadOld) {
        if (QDir(old).removeRecursively())
            qDebug() << configsDir << "Remove directory recursive with openvpn servers.";
        else
            qDebug() << configsDir << "Can't Remove directory recursive with openvpn servers.";
    }
    qDebug() << "done";
    finish(true);
}

// Emits last, when the archive is gone, so a receiver may start the next prepareConfigs() straight
// from the signal.
void ConfigsManager::finish(bool ok)
{
    // The archive holds every client key in the clear; the encrypted set is what is kept.
    QFile::remove(configsZipPath);
    emit prepareConfigsFinished(ok);
}

// For failures once the tool was to be started. A refusal before that calls finish() alone, as the
// fresh folder has not been made yet.
void ConfigsManager::failUnpacked()
{
    QDir(freshDir()).removeRecursively();
    finish(false);
}

// Goes by file names only and does not show that the files can be decrypted. A missing folder
// gives an empty list and so false.
bool ConfigsManager::hasConfigs()
{
    return !QDir(configsWinDir).entryList({QStringLiteral("*.ovpn")}, QDir::Files).isEmpty();
}

void ConfigsManager::removeLeftovers()
{
    // This file lies among the configurations and would otherwise be counted by hasConfigs().
    QFile::remove(currentConfigPath);
    QFile::remove(proxyAuthPath);
    QFile::remove(configsZipPath);
    QDir(freshDir()).removeRecursively();
    // A swap cut short: the old set is still the complete one.
    const QString old = configsDir + QStringLiteral(".old");
    if (!QFileInfo::exists(configsDir) && QFileInfo::exists(old))
        QDir().rename(old, configsDir);
    // Must follow the restore above, which needs this folder. When it has just been renamed, there
    // is nothing left to remove.
    QDir(old).removeRecursively();
}

// Returns the removed files relative to dir. It spares just what encryptConfigs() handles:
// "windows/config/a.ovpn" is skipped, while "windows/a.ovpn" and "windows/config/sub/a.ovpn" are
// searched for keys.
QStringList ConfigsManager::removeKeyFiles(const QString& dir)
{
    // Absolute, because it is compared with absolutePath() of each file while dir may be relative.
    const QString winDir = QFileInfo(dir + QStringLiteral("/windows/config")).absoluteFilePath();
    QStringList removed;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const bool encrypted = info.absolutePath() == winDir && info.suffix() == QLatin1String("ovpn");
        if (!encrypted && holdsKeyMaterial(info.filePath()) && QFile::remove(info.filePath()))
            removed << QDir(dir).relativeFilePath(info.filePath());
    }
    return removed;
}

// Rewrites the .ovpn files directly in dir in place and throws at the first failure. The caller
// must then discard the folder, since earlier files are already encrypted.
void ConfigsManager::encryptConfigs(const QString& dir)
{
    // Configurations hold the client keys: never keep them on disk without the cipher.
    if (!SettingsCipher::hasKey())
        throw Error(ZV_HERE, Error::Unknown, QStringLiteral("no key to encrypt the configurations"));
    const QFileInfoList files = QDir(dir).entryInfoList({QStringLiteral("*.ovpn")}, QDir::Files);
    for (const QFileInfo& info : files) {
        QFile f(info.filePath());
        if (!f.open(QIODevice::ReadWrite))
            throw Error(ZV_HERE, Error::Unknown, QStringLiteral("cannot open %1").arg(info.fileName()));
        const QByteArray plain = f.readAll();
        const QByteArray encrypted = SettingsCipher::encrypt(plain);
        if (encrypted.isEmpty())
            throw Error(ZV_HERE, Error::Unknown, QStringLiteral("cannot encrypt %1").arg(info.fileName()));
        // Truncates only once the encrypted bytes are ready. Reading left the position at the old
        // end, so without the seek the data would start after a gap; comparing the sizes catches a
        // short write.
        if (!f.resize(0) || !f.seek(0) || f.write(encrypted) != encrypted.size())
            throw Error(ZV_HERE, Error::Unknown, QStringLiteral("cannot write %1").arg(info.fileName()));
    }
}

// Gives the plain text in memory only and leaves the file encrypted. Every failure is thrown as an
// Error, so a returned text is never empty.
QString ConfigsManager::readConfig(const QString& name)
{
    // Checked before the name is put into a path.
    if (!isSafeServerName(name))
        throw Error(ZV_HERE, Error::Unknown, QStringLiteral("server name cannot name a configuration"));
    QFile f(QStringLiteral("%1/%2.ovpn").arg(configsWinDir, name));
    if (!f.open(QIODevice::ReadOnly))
        throw Error(ZV_HERE, Error::Unknown, QStringLiteral("cannot open the configuration of %1").arg(name));
    // Far beyond any real configuration, even encrypted: not worth reading into memory.
    if (f.size() > 4ll * OvpnConfigWriter::maxStoredSize)
        throw Error(ZV_HERE, Error::Unknown, QStringLiteral("the configuration of %1 is too large").arg(name));
    if (!SettingsCipher::hasKey())
        throw Error(ZV_HERE, Error::Unknown, QStringLiteral("no key to decrypt the configurations"));
    const QByteArray plain = SettingsCipher::decrypt(f.readAll());
    // An empty result counts as a failed decryption, so a configuration without content is refused
    // as well.
    if (plain.isEmpty())
        throw Error(ZV_HERE, Error::Unknown, QStringLiteral("cannot decrypt the configuration of %1").arg(name));
    return QString::fromUtf8(plain);
}
