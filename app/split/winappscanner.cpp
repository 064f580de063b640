/*
 * Finds Start-menu programs and works out their display names. scan posts a job to the worker
 * thread, where a scan context walks two folders, keeps one shortcut per target and turns the
 * survivors into maps; the list then goes back to the scanner's thread as a signal. The path and
 * name functions further down serve that scan, and localizedName also serves appNameFromPath.
 * Their failed lookups end as an empty string or list.
 */
#include "split/winappscanner.h"

#include "core/error.h"
#include "split/systemapplication.h"
#include "split/wincominit.h"
#include "win/hresulttext.h"
#include "win/remotepath.h"
#include "win/shelllinkreader.h"
#include "win/winresourcemodule.h"
#include "winapi/kernel.h"
#include "winapi/shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace {

QString makeWebHostPath()
{
    QString dir;
    // A return of MAX_PATH or more is the size needed, not a length. The joined path must fit as
    // well: C:\Windows\System32 has 19 characters, 31 with the file name added.
    const quint32 length = winapi::GetSystemDirectory(&dir, winapi::MAX_PATH);
    if (length == 0 || length >= winapi::MAX_PATH)
        return {};
    const QString joined = dir + QStringLiteral("\\WWAHost.exe");
    return static_cast<quint32>(joined.size()) < winapi::MAX_PATH ? joined : QString();
}

const QString g_webHostPath = makeWebHostPath();

// The last component of a path with either separator (QFileInfo knows only '/' on this host).
QString fileNameOf(const QString& path)
{
    const int cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

QString withoutLastExtension(const QString& fileName)
{
    // "Foo 1.2.lnk" gives "Foo 1.2"; a name whose only dot comes first, such as ".lnk", is kept
    // whole.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

bool isLink(const QString& path) { return path.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive); }

struct LinkEntry
{
    int argumentLength = -1;
    QString root;
    QFileInfo fileInfo;
};

// One scan's state, made and destroyed on the worker thread.
class WinAppScanContext
{
public:
    WinAppScanContext()
        : m_ownDirectory(canonicalPath(QDir::toNativeSeparators(QCoreApplication::applicationDirPath())))
    {
    }

    void scanFolder(const QUuid& folderId)
    {
        QString root;
        const winapi::HRESULT hr = winapi::SHGetKnownFolderPath(folderId, winapi::KF_FLAG_DONT_VERIFY, nullptr, &root);
        if (winapi::FAILED(hr) || root.isEmpty()) {
            qWarning() << "Unable to get folder path -" << hresultText(hr) << root;
            return;
        }
        QDirIterator it(root, {QStringLiteral("*.lnk")}, QDir::Files | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext() && !RunningWorkerThread::stopRequested()) {
            it.next();
            addLink(root, it.fileInfo());
        }
    }

    QVariantList applications() const
    {
        QVariantList list;
        for (auto it = m_links.cbegin(); it != m_links.cend(); ++it) {
            const QString linkPath = QDir::toNativeSeparators(it->fileInfo.filePath());
            QString name = localizedName(linkPath);
            if (name.isEmpty())
                name = withoutLastExtension(fileNameOf(linkPath));
            // Only a temporary for building the map: the QObject dies here on the worker thread,
            // and plain values cross to the scanner's thread.
            SystemApplication app;
            app.setName(name);
            app.setPath(linkPath);
            app.setFolders(folderChain(it->root, linkPath));
            list.append(app.toVariantMap());
        }
        return list;
    }

private:
    void addLink(const QString& root, const QFileInfo& fileInfo)
    {
        const QString linkPath = fileInfo.filePath();
        if (!m_reader.load(linkPath))
            return;
        QString target = m_reader.target(linkPath);
        if (target.isEmpty())
            return;
        target = canonicalPath(target);
        if (target.isEmpty() || !isOfferedTarget(target, m_ownDirectory))
            return;
        const int argumentLength = m_reader.argumentsLength(linkPath);
        // Fewer argument characters win, so a plain shortcut replaces one that starts the program
        // with options: 0 beats 12. On a tie the first found stays, which favours the all-users
        // folder, scanned first.
        const auto found = m_links.find(target);
        if (found == m_links.end())
            m_links.insert(target, {argumentLength, root, fileInfo});
        else if (argumentLength < found->argumentLength)
            *found = {argumentLength, root, fileInfo};
    }

    ShellLinkReader m_reader;
    QString m_ownDirectory;
    QHash<QString, LinkEntry> m_links;
};

QVariantList scanApplications()
{
    QVariantList list;
    try {
        WinAppScanContext context;
        context.scanFolder(winapi::FOLDERID_CommonPrograms);
        context.scanFolder(winapi::FOLDERID_Programs);
        // Assigned last, so an Error on the way leaves the list empty; the scan still reports
        // completion.
        list = context.applications();
    } catch (const Error& e) {
        qWarning() << "Unable to scan applications:" << e;
    }
    return list;
}

} // namespace

// Shared with each posted job, so the mutex outlives the scanner if a job still needs it. A null
// scanner means the result is dropped.
struct WinAppScanner::Receiver
{
    QMutex mutex;
    WinAppScanner* scanner = nullptr;
};

WinAppScanner::WinAppScanner() : m_receiver(std::make_shared<Receiver>())
{
    m_receiver->scanner = this;
    QObject* context = m_worker.context();
    // runBlocking waits, so COM is initialised on the worker thread before a scan can be posted.
    m_worker.runBlocking([context] { new WinComInit(context); });
}

WinAppScanner::~WinAppScanner()
{
    // The lock ends with this body, before the members are destroyed, so a worker waiting for it
    // can go on, find the null pointer and finish.
    QMutexLocker lock(&m_receiver->mutex);
    m_receiver->scanner = nullptr;
}

void WinAppScanner::scan()
{
    m_worker.post([receiver = m_receiver] {
        const QVariantList list = scanApplications();
        // Taken only after the long scan, so the destructor does not wait on the mutex for all of
        // it, and held across the post so the scanner cannot vanish between the check and
        // invokeMethod.
        QMutexLocker lock(&receiver->mutex);
        if (WinAppScanner* scanner = receiver->scanner)
            QMetaObject::invokeMethod(
                scanner, [scanner, list] { emit scanner->applicationScanComplete(list); }, Qt::QueuedConnection);
    });
}

std::unique_ptr<AppScanner> createAppScanner() { return std::make_unique<WinAppScanner>(); }

QString webHostPath() { return g_webHostPath; }
QString webHostName() { return QStringLiteral("Windows Web Applications"); }

QString appNameFromPath(const QString& path)
{
    const QString native = QDir::toNativeSeparators(path);
    if (!g_webHostPath.isEmpty() && native.compare(g_webHostPath, Qt::CaseInsensitive) == 0)
        return webHostName();
    const QString name = localizedName(native);
    if (!name.isEmpty())
        return name;
    // A shortcut loses its extension, an executable keeps it: Foo.lnk gives Foo, foo.exe stays
    // foo.exe.
    return isLink(native) ? withoutLastExtension(fileNameOf(native)) : fileNameOf(native);
}

QString localizedName(const QString& path)
{
    QString module;
    int id = 0;
    if (winapi::FAILED(winapi::SHGetLocalizedName(path, &module, winapi::MAX_PATH, &id)))
        return {};
    // Each Error thrown in this block is caught below, so the caller gets the same empty string
    // whichever step failed.
    try {
        if (id < 0) {
            qInfo() << "Resource ID for localized name is invalid -" << id << "-" << path;
            throw Error(ZV_HERE, Error::Unknown);
        }
        QString expanded;
        const quint32 needed = winapi::ExpandEnvironmentStrings(module, &expanded, winapi::MAX_PATH);
        if (needed == 0 || needed > winapi::MAX_PATH || expanded.isEmpty()) {
            qInfo() << "Couldn't expand path" << module;
            throw Error(ZV_HERE, Error::Unknown);
        }
        // Checked after expansion, because a variable may hold a remote path, and before
        // WinResourceModule is given the file.
        if (isRemotePath(expanded)) {
            qInfo() << "Localized name of" << path << "is kept on another machine";
            throw Error(ZV_HERE, Error::Unknown);
        }
        return WinResourceModule(expanded).loadString(static_cast<winapi::UINT>(id));
    } catch (const Error& e) {
        qInfo() << "Couldn't get localized name for" << path << "-" << e;
        return {};
    }
}

QStringList folderChain(const QString& root, const QString& linkPath)
{
    QString relative;
    if (!winapi::PathRelativePathTo(&relative, root, winapi::FILE_ATTRIBUTE_DIRECTORY, linkPath,
                                    winapi::FILE_ATTRIBUTE_NORMAL)) {
        qWarning() << "Can't construct relative path from" << root << "to" << linkPath;
        return {};
    }
    const int cut = relative.lastIndexOf(QLatin1Char('\\'));
    if (cut < 0)
        return {};
    relative.truncate(cut);
    if (relative.startsWith(QLatin1String(".\\")))
        relative.remove(0, 2);
    if (relative == QLatin1String("."))
        return {};
    QStringList names;
    QString running = root;
    for (const QString& component : relative.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        // Grows by one folder a turn, as the localized name is looked up by full path: root/Tools,
        // then root/Tools/Net.
        running += QLatin1Char('/') + component;
        QString name = localizedName(QDir::toNativeSeparators(running));
        if (name.isEmpty())
            name = fileNameOf(running);
        names.append(name);
    }
    return names;
}

QString canonicalPath(const QString& path)
{
    QString longPath;
    // Expands short names such as PROGRA~1, so that a short and a long spelling compare alike. A
    // result of MAX_PATH or more is a needed size, not a length.
    const quint32 result = winapi::GetLongPathName(path, &longPath, winapi::MAX_PATH);
    if (result == 0 || result >= winapi::MAX_PATH) {
        qWarning() << "Can't canonicalize path" << path << "-" << result;
        return {};
    }
    return longPath.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

bool isOfferedTarget(const QString& target, const QString& ownDirectory)
{
    if (!target.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        return false;
    // With the separator, so a sibling such as "<own dir> Tools\x.exe" is not taken for our own.
    QString own = ownDirectory;
    // An unknown own directory filters nothing out; without this return, own would become a lone
    // backslash.
    if (own.isEmpty())
        return true;
    if (!own.endsWith(QLatin1Char('\\')))
        own += QLatin1Char('\\');
    return !target.startsWith(own, Qt::CaseInsensitive);
}
