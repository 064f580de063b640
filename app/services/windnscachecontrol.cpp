#include "services/windnscachecontrol.h"

#include "core/appcontext.h"
#include "core/appdata.h"
#include "services/servicehandle.h"
#include "winapi/kernel.h"
#include "winapi/process.h"
#include "winapi/scm.h"

#include <QCoreApplication>
#include <QDebug>

using namespace winapi;

const QString WinDnsCacheControl::serviceKeyPath = QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\Dnscache");
const QString WinDnsCacheControl::stubExecutableName = QStringLiteral("Zentrava-winsvcstub.exe");
const QString WinDnsCacheControl::normalHostName = QStringLiteral("svchost.exe");
// Compared exactly, including case and the optional "-p". With any other command line stub()
// leaves the service alone, because only these values can be restored later.
const QStringList WinDnsCacheControl::acceptedOriginalPaths = {
    QStringLiteral("%SystemRoot%\\system32\\svchost.exe -k NetworkService -p"),
    QStringLiteral("%SystemRoot%\\System32\\svchost.exe -k NetworkService -p"),
    QStringLiteral("%SystemRoot%\\system32\\svchost.exe -k NetworkService"),
    QStringLiteral("%SystemRoot%\\System32\\svchost.exe -k NetworkService"),
};

namespace {

const QString kImagePath = QStringLiteral("ImagePath");
const QString kType = QStringLiteral("Type");
constexpr quint32 kPathChars = MAX_PATH + 1;
constexpr quint32 kImageNameChars = 2048;
constexpr quint32 kEnumBufferBytes = 262144;
constexpr quint32 kConfigBufferBytes = 8192;
constexpr quint32 kKillExitCode = 0xFFFFFFFFu;

// The accepted originals as the NetworkService host runs them.
QStringList expandedOriginalPaths()
{
    QStringList expanded;
    for (const QString& path : WinDnsCacheControl::acceptedOriginalPaths) {
        QString out;
        const quint32 needed = ExpandEnvironmentStrings(path, &out, kPathChars);
        // The call returns 0 on failure and the needed size when the buffer is too small, so out
        // is complete only for 1 to 261 characters, terminator included.
        expanded.append(needed > 0 && needed <= kPathChars ? out : QString());
    }
    return expanded;
}

// The stored original path, but only as one of the accepted values: the settings file must not choose
// what the service manager runs.
QString acceptedOriginal(const QString& stored)
{
    for (const QString& path : WinDnsCacheControl::acceptedOriginalPaths)
        if (path == stored)
            return path;
    return QString();
}

AppData& appData()
{
    static AppData standalone;
    AppContext* core = AppContext::instance();
    return core ? core->data() : standalone;
}

QString errorText(Status code) { return ServiceHandle::errorText(code); }

} // namespace

WinDnsCacheControl::WinDnsCacheControl(const QString& programDir)
    : QObject(nullptr),
      m_dnscacheState(std::make_unique<WinServiceState>(QStringLiteral("Dnscache"), SERVICE_START))
{
    const QString dir = programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir;
    // "C:/App" becomes "C:\App\Zentrava-winsvcstub.exe", the form written to the registry.
    m_stubPath = QString(dir + QLatin1Char('/') + stubExecutableName).replace(QLatin1Char('/'), QLatin1Char('\\'));

    const Status opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, serviceKeyPath, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &m_key);
    if (opened != ERROR_SUCCESS) {
        // Null is the mark of an unusable key that the other methods test. The object still
        // follows the service, but stub() then refuses.
        m_key = nullptr;
        qWarning().noquote() << "Can't open Dnscache registry key -" << errorText(opened);
    }
    connect(m_dnscacheState.get(), &WinServiceState::stateChanged, this, &WinDnsCacheControl::updateState);
    m_retryTimer.setInterval(retryIntervalMs);
    // One shot for each refusal: onDnscacheRestarted() arms it again if the next try calls for it.
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &WinDnsCacheControl::restartService);
}

WinDnsCacheControl::~WinDnsCacheControl()
{
    m_retryTimer.stop();
    m_dnscacheState.reset(); // its last report (Deleted, pid 0) runs updateState once more
    // Closed after the state object because the last updateState() may still read the
    // configuration and put the original path back.
    if (m_key)
        RegCloseKey(m_key);
    closeProcess();
}

// The quotes keep a path with spaces together as one executable. They are part of the value that
// is later compared with the registry.
QString WinDnsCacheControl::stubImagePath() const { return QLatin1Char('"') + m_stubPath + QLatin1Char('"'); }

void WinDnsCacheControl::enableStub()
{
    if (m_stubWanted)
        return;
    qInfo() << "Enabling Dnscache stub service to disable DNS cache";
    m_stubWanted = true;
    m_startRefusals = 0;
    // Acts on the present state at once instead of waiting for a report. If the service is not
    // running, nothing is written now, and the stubbing starts when a normal process is reported.
    updateState(m_dnscacheState->state(), m_dnscacheState->pid());
}

void WinDnsCacheControl::restore()
{
    if (!m_stubWanted)
        return;
    qInfo() << "Restoring Dnscache service";
    m_stubWanted = false;
    m_startRefusals = 0;
    // If the stub is running, this ends it and starts the service again; if the service is down,
    // it only puts back a leftover stub path.
    updateState(m_dnscacheState->state(), m_dnscacheState->pid());
}

void WinDnsCacheControl::closeProcess()
{
    if (m_process)
        CloseHandle(m_process);
    m_process = nullptr;
}

void WinDnsCacheControl::restoreOriginalConfig()
{
    const QString original = acceptedOriginal(appData().winDnscacheOriginalPath());
    if (original.isEmpty()) {
        qWarning() << "Cannot restore Dnscache image path - original value is not known";
        return;
    }
    // The empty last argument means no rollback: if writing the type fails, the original path
    // stays.
    if (!writeServiceConfig(original, originalServiceType, QString()))
        qWarning() << "Failed to restore Dnscache settings";
}

void WinDnsCacheControl::updateState(WinServiceState::State state, quint32 pid)
{
    Q_UNUSED(state) // the process tells what runs
    const QString name = processImageName(pid);
    if (name == normalHostName) {
        qInfo() << "Dnscache is running normally with PID" << pid;
        m_mode = Normal;
        if (m_stubWanted) {
            qWarning() << "Dnscache is running normally when supposed to be stubbed; stubbing it now";
            stub(pid);
        }
    } else if (name == stubExecutableName) {
        qInfo() << "Dnscache is stubbed with PID" << pid;
        m_mode = Stubbed;
        // The next start by the system runs the normal service again.
        restoreOriginalConfig();
        if (!m_stubWanted) {
            // The original values were written just above, so finding the stub path here means
            // that the write did not succeed.
            if (readServiceConfig().imagePath == stubImagePath()) {
                // A restart would run the stub again, and again.
                qWarning() << "Dnscache still points at the stub; leaving the stub running";
            } else {
                qInfo() << "Stub is active when normal state is preferred, restart Dnscache" << pid << "now";
                terminateAndRestart(pid);
            }
        }
    } else {
        if (!name.isEmpty())
            qWarning() << "Dnscache has unexpected name" << name << "in PID" << pid << "- cannot determine state";
        else
            qInfo().nospace() << "Dnscache does not appear to be running (pid " << pid << ")";
        m_mode = Unknown;
        // While switching to the stub, the service is down with the stub path in the registry.
        // Reverting at that moment would bring back the normal host, so this is done only when no
        // stub is wanted.
        if (!m_stubWanted) {
            const ServiceConfig config = readServiceConfig();
            // Both conditions are needed: the stub path shows that an earlier switch was not
            // undone, and the stored original is what gets written back.
            if (!appData().winDnscacheOriginalPath().isEmpty() && config.imagePath == stubImagePath()) {
                qWarning() << "Dnscache stub path found from prior run - reverting";
                restoreOriginalConfig();
            }
        }
    }
    closeProcess();
}

QString WinDnsCacheControl::processImageName(quint32 pid)
{
    // At most one process handle is held; the one from an earlier check is closed first.
    closeProcess();
    if (pid == 0) {
        qInfo() << "Dnscache service is not running";
        return QString();
    }
    // The right to terminate is asked for already here because the same handle is used later to
    // end the process. If opening fails, the empty name makes updateState() set the mode to
    // Unknown.
    m_process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, false, pid);
    if (!m_process) {
        qInfo().noquote() << "Can't determine state of Dnscache; unable to open process" << pid << "-"
                          << errorText(GetLastError());
        return QString();
    }
    QString image;
    quint32 size = kImageNameChars;
    if (!QueryFullProcessImageNameW(m_process, 0, &image, &size)) {
        qInfo().noquote() << "Can't determine state of Dnscache; can't get name of process" << pid << "-"
                          << errorText(GetLastError());
        return QString();
    }
    // Takes whichever separator comes last: "C:\Windows\System32\svchost.exe" gives "svchost.exe".
    // Without a separator both searches give -1 and the whole string is returned.
    const int slash = qMax(image.lastIndexOf(QLatin1Char('\\')), image.lastIndexOf(QLatin1Char('/')));
    return image.mid(slash + 1);
}

// A failed read gives an empty path, which equals neither the stub path nor an accepted original,
// so stub() then changes nothing.
WinDnsCacheControl::ServiceConfig WinDnsCacheControl::readServiceConfig()
{
    if (!m_key)
        return {};
    QByteArray data;
    // The size is in bytes: 261 UTF-16 characters take 522.
    quint32 size = kPathChars * 2;
    // Read unexpanded because the accepted originals contain "%SystemRoot%" literally and would
    // not match an expanded path.
    const Status pathRead = RegGetValueW(m_key, QString(), kImagePath, RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr,
                                         &data, &size);
    if (pathRead != ERROR_SUCCESS) {
        qWarning().noquote() << "Can't stub Dnscache; unable to get existing image path:" << errorText(pathRead);
        return {};
    }
    ServiceConfig config;
    config.imagePath = regStringFromData(data);
    QByteArray typeData;
    quint32 typeSize = 4;
    quint32 valueType = 0;
    Status typeRead = RegQueryValueExW(m_key, kType, &valueType, &typeData, &typeSize);
    // A value of another type or length is treated as a failed read, so the conversion below gets
    // exactly four bytes.
    if (typeRead == ERROR_SUCCESS && (valueType != REG_DWORD || typeData.size() != 4))
        typeRead = ERROR_INVALID_DATA;
    if (typeRead != ERROR_SUCCESS) {
        qWarning().noquote() << "Can't stub Dnscache; unable to get existing type:" << errorText(typeRead);
        return {};
    }
    config.type = regDwordFromData(typeData);
    return config;
}

bool WinDnsCacheControl::setImagePath(const QString& path)
{
    // Without a key this reports an invalid handle, which also stops writeServiceConfig() before
    // it uses m_key itself.
    const Status s = m_key ? RegSetValueExW(m_key, kImagePath, REG_EXPAND_SZ, regStringData(path)) : ERROR_INVALID_HANDLE;
    if (s != ERROR_SUCCESS) {
        qWarning().noquote() << "Can't set Dnscache" << kImagePath << "to" << path << "-" << errorText(s);
        return false;
    }
    return true;
}

// Writes the path, then the type. The two writes are not one atomic step, so if the second fails,
// a non-empty previous path is put back, to avoid pairing the new path with the old type.
bool WinDnsCacheControl::writeServiceConfig(const QString& path, quint32 type, const QString& previous)
{
    if (!setImagePath(path))
        return false;
    const Status s = RegSetValueExW(m_key, kType, REG_DWORD, regDwordData(type));
    if (s != ERROR_SUCCESS) {
        qWarning().noquote() << "Can't set Dnscache type to" << type << "after setting path to" << path << "-"
                             << errorText(s);
        if (!previous.isEmpty())
            setImagePath(previous);
        return false;
    }
    return true;
}

void WinDnsCacheControl::stub(quint32 pid)
{
    if (!m_key) {
        qWarning() << "Can't stub Dnscache, couldn't open registry key";
        return;
    }
    // An expandable string would turn "%...%" in the program's path into something else.
    if (m_stubPath.contains(QLatin1Char('%'))) {
        qWarning() << "Can't stub Dnscache; the stub path" << m_stubPath << "holds '%'";
        return;
    }
    const ServiceConfig config = readServiceConfig();
    // The stored original is left as it is here; saving the current path would replace it with the
    // stub's.
    if (config.imagePath == stubImagePath()) {
        qWarning() << "Dnscache path was already set to stub path unexpectedly:" << config.imagePath << config.type;
    } else if (acceptedOriginalPaths.contains(config.imagePath) && config.type == originalServiceType) {
        qInfo() << "Found original Dnscache service image path/type:" << config.imagePath << config.type;
        // Saved before the registry is changed, since afterwards the original path can no longer
        // be read from there.
        appData().setWinDnscacheOriginalPath(config.imagePath);
    } else {
        qWarning() << "Can't stop Dnscache; original image path/type is not an expected value:" << config.imagePath
                   << config.type;
        return;
    }
    if (!writeServiceConfig(stubImagePath(), stubServiceType, config.imagePath)) {
        qWarning() << "Failed to set Dnscache stub settings, not able to stop Dnscache";
        return;
    }
    qInfo() << "Terminating Dnscache process" << pid << "to restart with stub";
    // The new path and type take effect only when the service starts, so the running process has
    // to end first.
    terminateAndRestart(pid);
}

void WinDnsCacheControl::terminateAndRestart(quint32 pid)
{
    if (m_process)
        TerminateProcess(m_process, kKillExitCode);
    // A retry still pending from an earlier refusal must not start the service in the middle of
    // this stop.
    m_retryTimer.stop();
    if (!m_dnscacheState)
        return;
    // TerminateProcess returns before the process is gone, so the restart waits for the service to
    // be reported stopped, for at most serviceWaitMs.
    const auto wait = TimeoutTask<void>::create(m_dnscacheState->waitForStopped(), serviceWaitMs);
    wait->then(this, [this, pid](const Error& result) { onDnscacheStopped(pid, result); });
}

// The result is only logged: the restart is tried even when the wait timed out or failed.
void WinDnsCacheControl::onDnscacheStopped(quint32 pid, const Error& result)
{
    qInfo() << "Result of waiting for Dnscache" << pid << "to stop after termination -" << result << "- restarting now";
    restartService();
}

void WinDnsCacheControl::restartService()
{
    // This call takes the place of a retry that is still pending, so two starts do not follow each
    // other.
    m_retryTimer.stop();
    // Going away: the state's last report rejects the waits, whose follow-ups end here.
    if (!m_dnscacheState)
        return;
    const auto wait = TimeoutTask<void>::create(m_dnscacheState->start(), serviceWaitMs);
    wait->then(this, [this](const Error& result) { onDnscacheRestarted(result); });
}

void WinDnsCacheControl::onDnscacheRestarted(const Error& result)
{
    qInfo().noquote() << "Result of restarting Dnscache -" << result.errorString();
    // Windows refuses this way when the service's SID type does not fit the process that would
    // host it, and ending such a host can clear that. Success or any other error ends the round
    // and resets the count.
    if (result.code() != Error::WinServiceIncompatibleSidType) {
        m_startRefusals = 0;
        return;
    }
    // Bounded: never an endless round of ending system processes.
    if (++m_startRefusals > maxStartRefusals) {
        qCritical() << "Dnscache start was refused" << m_startRefusals << "times in a row; giving up";
        m_startRefusals = 0;
        return;
    }
    // Once a host has been ended the start is tried at once; otherwise the next try waits for the
    // timer.
    if (killNetworkServiceHost())
        restartService();
    else
        m_retryTimer.start();
}

bool WinDnsCacheControl::killNetworkServiceHost()
{
    ServiceHandle manager(OpenSCManagerW(QString(), QString(), SC_MANAGER_ENUMERATE_SERVICE));
    if (!manager) {
        qWarning().noquote() << "Unable to open SCM to find NetworkService svchost -" << errorText(GetLastError());
        return false;
    }
    quint32 resume = 0;
    // Services arrive in pages of up to 262144 bytes, and resume carries the position from one
    // call to the next.
    for (;;) {
        std::vector<ENUM_SERVICE_STATUS_PROCESSW> services;
        quint32 needed = 0;
        quint32 returned = 0;
        const bool done = EnumServicesStatusExW(manager.get(), SC_ENUM_PROCESS_INFO, SERVICE_WIN32_SHARE_PROCESS,
                                                SERVICE_ACTIVE, &services, kEnumBufferBytes, &needed, &returned, &resume);
        const Status code = done ? ERROR_SUCCESS : GetLastError();
        // ERROR_MORE_DATA means a filled page with more to come, so its entries are checked before
        // the next page is fetched.
        if (!done && code != ERROR_MORE_DATA) {
            qWarning().noquote() << "Unable enumerate services -" << errorText(code);
            return false;
        }
        qInfo() << "Found" << returned << "active services";
        // Stops at the first host that was ended, so each refused start costs at most one process.
        for (const ENUM_SERVICE_STATUS_PROCESSW& entry : services)
            if (killIfNetworkServiceHost(manager.get(), entry))
                return true;
        if (done)
            break;
    }
    qWarning() << "Did not find any running NetworkService to kill";
    return false;
}

// Failures here return false, so that the enumeration moves on to the next service instead of
// stopping.
bool WinDnsCacheControl::killIfNetworkServiceHost(SC_HANDLE manager, const ENUM_SERVICE_STATUS_PROCESSW& entry)
{
    // The enumeration of active services also returns those that are starting, stopping or paused;
    // these are passed over.
    if (entry.ServiceStatusProcess.dwCurrentState != SERVICE_RUNNING)
        return false;
    ServiceHandle service(OpenServiceW(manager, entry.lpServiceName, SERVICE_QUERY_CONFIG));
    if (!service) {
        qWarning().noquote() << "Unable to open service" << entry.lpServiceName << "-" << errorText(GetLastError());
        return false;
    }
    QUERY_SERVICE_CONFIGW config;
    quint32 needed = 0;
    if (!QueryServiceConfigW(service.get(), &config, kConfigBufferBytes, &needed)) {
        qWarning().noquote() << "Unable to get config of service" << entry.lpServiceName << "-" << errorText(GetLastError());
        return false;
    }
    // Only a command line equal to one of the accepted originals after expansion counts, so shared
    // hosts of other service groups are left running.
    if (!expandedOriginalPaths().contains(config.lpBinaryPathName))
        return false;
    const quint32 pid = entry.ServiceStatusProcess.dwProcessId;
    qInfo() << "Found running NetworkService service" << entry.lpServiceName << "with PID" << pid;
    // A handle of its own, apart from m_process, which belongs to Dnscache.
    const HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, false, pid);
    if (!process) {
        qInfo().noquote() << "Can't open process" << pid << "-" << errorText(GetLastError());
        return false;
    }
    qInfo() << "Terminating NetworkService service" << entry.lpServiceName << "PID" << pid << "to allow Dnscache to restart";
    const bool ended = TerminateProcess(process, kKillExitCode);
    // The error is read before CloseHandle, which could overwrite it.
    if (!ended)
        qInfo().noquote() << "Failed to terminate process" << pid << "-" << errorText(GetLastError());
    CloseHandle(process);
    return ended;
}
