/*
 * Answers shell calls from files on the host: ShellLink reads a shortcut stored as a JSON object,
 * and the free functions find known folders, localized names in desktop.ini and relative paths.
 * Calls that touch a file or folder first go through sim::enterCall, so an injected failure ends
 * them before any argument is checked. Windows paths are then turned into host paths with
 * sim::hostPath. A ShellLink has nothing to report until Load succeeds, and its getters only read
 * what Load kept. registerShellClasses must run before the class can be created by its CLSID.
 */
#include "winapi/kernel.h"
#include "winapi/shell.h"
#include "winapi/sim/com_internal.h"
#include "winapi/sim/disk_control.h"
#include "winapi/sim/disk_internal.h"
#include "winapi/sim/simcore.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextCodec>
#include <QThread>

#include <atomic>

namespace winapi {

namespace {

// Milliseconds that Load sleeps; 0 means no sleep. Atomic because a test may change it while
// another thread is loading a link.
std::atomic<int> g_loadDelayMs{0};

HRESULT fromStatus(Status status) { return HRESULT_FROM_WIN32(status); }

class ShellLink : public IShellLinkW, public IPersistFile, public sim::ComObject
{
public:
    ZV_SIM_COM_IUNKNOWN

    HRESULT Load(const QString& fileName, quint32) override
    {
        // The injected code is passed on without fromStatus, so a test has to inject an HRESULT
        // here, not a plain Win32 code.
        if (const Status failure = sim::enterCall("IPersistFile::Load", {fileName}))
            return static_cast<HRESULT>(failure);
        // Comes after the injected failure, which therefore returns at once even when a delay is
        // set.
        if (const int delay = g_loadDelayMs.load())
            QThread::msleep(static_cast<unsigned long>(delay));
        Status error = ERROR_SUCCESS;
        const QString host = sim::hostPath(fileName, &error);
        if (error)
            return fromStatus(error);
        QFile f(host);
        if (!f.open(QIODevice::ReadOnly))
            return fromStatus(f.exists() ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
        // At most 65536 bytes are read. An object cut off there no longer parses and becomes an
        // empty one, which then fails the marker test below like any file that is not a link.
        const QJsonObject json = QJsonDocument::fromJson(f.read(1 << 16)).object();
        if (json.value(QStringLiteral("zvShellLink")).toInt() != 1)
            return E_FAIL;
        // Assigned only after all checks, so a failed Load leaves the previously loaded link in
        // place.
        m_link = json;
        return S_OK;
    }

    HRESULT GetPath(QString* file, int bufferChars, void*, quint32) override
    {
        if (!file || bufferChars <= 0)
            return E_INVALIDARG;
        // Cleared before the link is looked at, so S_FALSE and the buffer error both leave an
        // empty string and not the caller's old text.
        file->clear();
        if (m_link.isEmpty() || m_link.value(QStringLiteral("shellItem")).toBool())
            return S_FALSE;
        const QString target = m_link.value(QStringLiteral("target")).toString();
        QString expanded;
        // The returned count includes the terminating null: a target that expands to 10 characters
        // needs bufferChars of at least 11.
        const quint32 needed = ExpandEnvironmentStrings(target, &expanded, 32768);
        if (needed == 0 || needed > static_cast<quint32>(bufferChars))
            return fromStatus(ERROR_INSUFFICIENT_BUFFER);
        *file = expanded;
        return expanded.isEmpty() ? S_FALSE : S_OK;
    }

    // Cuts text that is too long instead of failing, unlike the other two getters: with
    // bufferChars 5, four characters are returned and one place is left for the null.
    HRESULT GetArguments(QString* arguments, int bufferChars) override
    {
        if (!arguments || bufferChars <= 0)
            return E_INVALIDARG;
        *arguments = m_link.value(QStringLiteral("arguments")).toString().left(bufferChars - 1);
        return S_OK;
    }

    HRESULT GetIconLocation(QString* iconPath, int bufferChars, int* iconIndex) override
    {
        if (!iconPath || !iconIndex || bufferChars <= 0)
            return E_INVALIDARG;
        const QString path = m_link.value(QStringLiteral("iconPath")).toString();
        // The null counts here too: with bufferChars 260 a path of 259 characters fits and one of
        // 260 fails, leaving both outputs untouched.
        if (path.size() + 1 > bufferChars)
            return fromStatus(ERROR_INSUFFICIENT_BUFFER);
        *iconPath = path;
        *iconIndex = m_link.value(QStringLiteral("iconIndex")).toInt();
        return S_OK;
    }

protected:
    // The result travels as void*, so it must already point at the subobject of the requested
    // interface. IUnknown is answered through the IShellLinkW base each time, because COM compares
    // IUnknown pointers to decide whether two interfaces belong to one object.
    void* cast(const QUuid& iid) override
    {
        if (iid == IID_IUnknown || iid == IID_IShellLinkW)
            return static_cast<IShellLinkW*>(this);
        if (iid == IID_IPersistFile)
            return static_cast<IPersistFile*>(this);
        return nullptr;
    }

private:
    // Empty until a Load succeeds; GetPath then gives S_FALSE, and the other getters give empty
    // text and index 0.
    QJsonObject m_link;
};

// desktop.ini as the shell writes it: UTF-16 with a byte-order mark, or the local code page.
QString readIni(const QString& hostFile, const QString& section, const QString& key)
{
    QFile f(hostFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    // A byte-order mark selects the matching UTF codec; without one the local code page is used.
    const QString text = QTextCodec::codecForUtfText(data, local8BitCodec())->toUnicode(data);
    bool inSection = false;
    for (QString line : text.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // The section name is passed with its brackets, so the whole trimmed line can be
            // compared.
            inSection = line.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Splits at the first '=', so "a=b=c" has key "a" and value "b=c". A line with nothing
        // before the '=' is skipped, and the first matching key wins.
        if (inSection && eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

QStringList components(const QString& path)
{
    // Skipping empty parts drops doubled and trailing separators, but also a leading one;
    // PathRelativePathTo therefore tests for a rooted path on the original strings.
    return path.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
}

} // namespace

HRESULT SHGetKnownFolderPath(const QUuid& folderId, quint32 flags, void*, QString* path)
{
    if (const Status failure = sim::enterCall("SHGetKnownFolderPath", {folderId.toString()}))
        return static_cast<HRESULT>(failure);
    if (!path)
        return E_INVALIDARG;
    path->clear();
    QString folder;
    if (folderId == FOLDERID_CommonPrograms)
        folder = sim::commonProgramsFolder();
    else if (folderId == FOLDERID_Programs)
        folder = sim::userProgramsFolder();
    else
        return E_INVALIDARG;
    // KF_FLAG_DONT_VERIFY lets the caller learn the path of a folder that does not exist yet.
    if (!(flags & KF_FLAG_DONT_VERIFY) && !QFileInfo(folder).isDir())
        return fromStatus(ERROR_FILE_NOT_FOUND);
    *path = folder;
    return S_OK;
}

HRESULT SHGetLocalizedName(const QString& path, QString* resourceModule, quint32 bufferChars, int* resourceId)
{
    if (const Status failure = sim::enterCall("SHGetLocalizedName", {path}))
        return static_cast<HRESULT>(failure);
    if (!resourceModule || !resourceId)
        return E_INVALIDARG;
    Status error = ERROR_SUCCESS;
    const QString host = sim::hostPath(path, &error);
    if (error)
        return fromStatus(error);
    const QFileInfo info(host);
    if (!info.exists())
        return fromStatus(ERROR_FILE_NOT_FOUND);
    // A folder is named in its own desktop.ini, a file in that of its parent folder, where its
    // file name is the key.
    const QString value = info.isDir()
        ? readIni(host + QStringLiteral("/desktop.ini"), QStringLiteral("[.ShellClassInfo]"),
                  QStringLiteral("LocalizedResourceName"))
        : readIni(info.path() + QStringLiteral("/desktop.ini"), QStringLiteral("[LocalizedFileNames]"), info.fileName());
    // "@module,-id": the minus marks a resource id.
    const int comma = value.lastIndexOf(QLatin1Char(','));
    bool ok = false;
    const int number = value.mid(comma + 1).trimmed().toInt(&ok);
    // Taking the last comma allows commas in the module path. For "@app.dll,-101" the comma is at
    // 8, the module is the 7 characters from position 1, "app.dll", and -101 is negated to id 101.
    if (!value.startsWith(QLatin1Char('@')) || comma < 0 || !ok)
        return E_FAIL;
    const QString module = value.mid(1, comma - 1);
    if (static_cast<quint32>(module.size()) + 1 > bufferChars)
        return fromStatus(ERROR_INSUFFICIENT_BUFFER);
    *resourceModule = module;
    *resourceId = -number;
    return S_OK;
}

bool PathRelativePathTo(QString* path, const QString& from, quint32 attributesFrom, const QString& to, quint32)
{
    // Only logged: failures injected for this name are not looked up.
    sim::logCall("PathRelativePathTo", {from, to});
    if (!path)
        return false;
    QStringList fromParts = components(from);
    const QStringList toParts = components(to);
    // The result is relative to a folder, so when from names a file its last part is dropped
    // first.
    if (!(attributesFrom & FILE_ATTRIBUTE_DIRECTORY) && !fromParts.isEmpty())
        fromParts.removeLast();
    // Both must start at the same root: the same drive, or both at this host's root.
    const bool fromRooted = from.startsWith(QLatin1Char('/')) || from.startsWith(QLatin1Char('\\'));
    const bool toRooted = to.startsWith(QLatin1Char('/')) || to.startsWith(QLatin1Char('\\'));
    if (fromParts.isEmpty() || toParts.isEmpty() || fromRooted != toRooted
        || fromParts.first().compare(toParts.first(), Qt::CaseInsensitive) != 0)
        return false;
    int common = 0;
    while (common < fromParts.size() && common < toParts.size()
           && fromParts.at(common).compare(toParts.at(common), Qt::CaseInsensitive) == 0)
        ++common;
    // One ".." for each part of from beyond the common ones, then the rest of to. From the folder
    // C:\a\b to C:\a\c\d.txt, two parts are common and the result is "..\c\d.txt"; from the folder
    // C:\a nothing is left to climb and it is ".\c\d.txt".
    QStringList result;
    if (common == fromParts.size())
        result << QStringLiteral(".");
    for (int i = common; i < fromParts.size(); ++i)
        result << QStringLiteral("..");
    result += toParts.mid(common);
    const QString text = result.join(QLatin1Char('\\'));
    // MAX_PATH includes the null, so 259 characters is the longest result; a longer one leaves the
    // output untouched.
    if (static_cast<quint32>(text.size()) + 1 > MAX_PATH)
        return false;
    *path = text;
    return true;
}

namespace sim {
void registerShellClasses()
{
    // ShellLink has two IUnknown bases, so a direct cast would be ambiguous. Going through
    // IShellLinkW gives the same pointer that cast() returns for IUnknown.
    registerComClass(CLSID_ShellLink, [] { return static_cast<IUnknown*>(static_cast<IShellLinkW*>(new ShellLink)); });
}

// Stays in force for later loads until it is set again. Load casts the value to unsigned, so ms
// has to be 0 or more.
void setShellLinkLoadDelay(int ms) { g_loadDelayMs = ms; }
} // namespace sim

} // namespace winapi
