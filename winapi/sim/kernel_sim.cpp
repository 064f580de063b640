/*
 * Serves the process-level Windows calls from in-memory state, a machine store and POSIX
 * primitives. A single KernelState, built on first use and restored by a reset hook, holds the
 * environment, user name, clock offset and codec, while the OS version is read from and written to
 * the store. The setters in the sim namespace change what later calls return. Crash handling is a
 * separate path: signals are turned into exception records, handed to the registered filter, and
 * its verdict decides whether the process resumes, exits or dies by the signal. Failing calls
 * report through their return value and leave the reason in a per-thread last error.
 */
#include "winapi/kernel.h"
#include "winapi/sim/control.h"
#include "winapi/sim/machinestore.h"
#include "winapi/sim/simcore.h"

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QTextCodec>

#include <atomic>
#include <csignal>
#include <ctime>
#include <ucontext.h>
#include <unistd.h>

namespace winapi {

namespace {
// One value per thread, so a failure on one thread cannot overwrite the code another is about to
// read. Success does not clear it, so it is meaningful only right after a call has reported
// failure.
thread_local Status t_lastError = ERROR_SUCCESS;

// The simulation's own message table: the texts a Windows machine gives for these codes.
const QHash<Status, const char*>& messageTable()
{
    // Built on first use, so it is ready even for callers that run during static initialisation.
    // The texts carry no line ending, because FormatMessage adds it, and inserts such as %1 are
    // returned unfilled.
    static const QHash<Status, const char*> table = {
        {ERROR_SUCCESS, "The operation completed successfully."},
        {ERROR_INVALID_FUNCTION, "Incorrect function."},
        {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
        {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
        {ERROR_ACCESS_DENIED, "Access is denied."},
        {ERROR_INVALID_HANDLE, "The handle is invalid."},
        {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
        {ERROR_INVALID_DATA, "The data is invalid."},
        {ERROR_LOCK_VIOLATION, "The process cannot access the file because another process has locked a portion of the file."},
        {ERROR_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
        {ERROR_NOT_SUPPORTED, "The request is not supported."},
        {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
        {ERROR_BUFFER_OVERFLOW, "The file name is too long."},
        {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
        {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
        {ERROR_ENVVAR_NOT_FOUND, "The system could not find the environment option that was entered."},
        {ERROR_MR_MID_NOT_FOUND, "The system cannot find message text for message number 0x%1 in the message file for %2."},
        {ERROR_NO_DATA, "The pipe is being closed."},
        {ERROR_MORE_DATA, "More data is available."},
        {WAIT_TIMEOUT, "The wait operation timed out."},
        {ERROR_NO_MORE_ITEMS, "No more data is available."},
        {ERROR_OPERATION_ABORTED, "The I/O operation has been aborted because of either a thread exit or an application request."},
        {ERROR_IO_PENDING, "Overlapped I/O operation is in progress."},
        {ERROR_SERVICE_REQUEST_TIMEOUT, "The service did not respond to the start or control request in a timely fashion."},
        {ERROR_SERVICE_ALREADY_RUNNING, "An instance of the service is already running."},
        {ERROR_SERVICE_DISABLED, "The service cannot be started, either because it is disabled or because it has no enabled devices associated with it."},
        {ERROR_SERVICE_DOES_NOT_EXIST, "The specified service does not exist as an installed service."},
        {ERROR_SERVICE_CANNOT_ACCEPT_CTRL, "The service cannot accept control messages at this time."},
        {ERROR_SERVICE_NOT_ACTIVE, "The service has not been started."},
        {ERROR_SERVICE_MARKED_FOR_DELETE, "The specified service has been marked for deletion."},
        {ERROR_SERVICE_EXISTS, "The specified service already exists."},
        {ERROR_NOT_FOUND, "Element not found."},
        {ERROR_CANCELLED, "The operation was canceled by the user."},
        {ERROR_NETWORK_UNREACHABLE, "The network location cannot be reached. For information about network troubleshooting, see Windows Help."},
        {ERROR_HOST_UNREACHABLE, "The remote system is not reachable by the transport."},
        {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle."},
        {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
        {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found."},
        {ERROR_CANNOT_FIND_WND_CLASS, "Cannot find window class."},
        {ERROR_CLASS_ALREADY_EXISTS, "Class already exists."},
        {ERROR_CLASS_DOES_NOT_EXIST, "Class does not exist."},
        {ERROR_CLASS_HAS_WINDOWS, "Class still has open windows."},
        {ERROR_INVALID_INDEX, "Invalid index."},
        {ERROR_INVALID_STATE, "The group or resource is not in the correct state to perform the requested operation."},
        {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
        {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
        {ERROR_BADKEY, "Configuration registry key is invalid."},
        {ERROR_KEY_DELETED, "Illegal operation attempted on a registry key that has been marked for deletion."},
        {ERROR_INVALID_SERVICE_CONTROL, "The requested control is not valid for this service."},
        {ERROR_SERVICE_NO_THREAD, "A thread could not be created for the service."},
        {ERROR_DATABASE_DOES_NOT_EXIST, "The database specified does not exist."},
        {ERROR_SERVICE_SPECIFIC_ERROR, "The service has returned a service-specific error code."},
        {ERROR_PROCESS_ABORTED, "The process terminated unexpectedly."},
        {ERROR_ALREADY_REGISTERED, "The service is already registered."},
        {ERROR_DIFFERENT_SERVICE_ACCOUNT, "The account specified for this service is different from the account specified for other services running in the same process."},
        {ERROR_SERVICE_NOTIFY_CLIENT_LAGGING, "The service notification client is lagging too far behind the current state of services in the machine."},
        {ERROR_UNSUPPORTED_TYPE, "Data of this type is not supported."},
        {WSAEINVALIDPROVIDER, "The requested service provider is invalid."},
    };
    return table;
}

const char* const kDefaultUser = "User";

// The environment a fresh interactive logon of kDefaultUser has on a 64-bit Windows 10.
QMap<QString, QString> defaultEnvironment(const QString& user)
{
    // The per-user paths all derive from this one. For "User" it is C:\Users\User, so TEMP becomes
    // C:\Users\User\AppData\Local\Temp, while HOMEPATH is \Users\User because HOMEDRIVE supplies
    // the drive.
    const QString profile = QStringLiteral("C:\\Users\\") + user;
    return {
        {QStringLiteral("ALLUSERSPROFILE"), QStringLiteral("C:\\ProgramData")},
        {QStringLiteral("APPDATA"), profile + QStringLiteral("\\AppData\\Roaming")},
        {QStringLiteral("CommonProgramFiles"), QStringLiteral("C:\\Program Files\\Common Files")},
        {QStringLiteral("CommonProgramFiles(x86)"), QStringLiteral("C:\\Program Files (x86)\\Common Files")},
        {QStringLiteral("COMPUTERNAME"), QStringLiteral("DESKTOP-ZV")},
        {QStringLiteral("ComSpec"), QStringLiteral("C:\\Windows\\system32\\cmd.exe")},
        {QStringLiteral("HOMEDRIVE"), QStringLiteral("C:")},
        {QStringLiteral("HOMEPATH"), QStringLiteral("\\Users\\") + user},
        {QStringLiteral("LOCALAPPDATA"), profile + QStringLiteral("\\AppData\\Local")},
        {QStringLiteral("NUMBER_OF_PROCESSORS"), QStringLiteral("4")},
        {QStringLiteral("OS"), QStringLiteral("Windows_NT")},
        {QStringLiteral("Path"), QStringLiteral("C:\\Windows\\system32;C:\\Windows;C:\\Windows\\System32\\Wbem")},
        {QStringLiteral("PATHEXT"), QStringLiteral(".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH;.MSC")},
        {QStringLiteral("PROCESSOR_ARCHITECTURE"), QStringLiteral("AMD64")},
        {QStringLiteral("ProgramData"), QStringLiteral("C:\\ProgramData")},
        {QStringLiteral("ProgramFiles"), QStringLiteral("C:\\Program Files")},
        {QStringLiteral("ProgramFiles(x86)"), QStringLiteral("C:\\Program Files (x86)")},
        {QStringLiteral("ProgramW6432"), QStringLiteral("C:\\Program Files")},
        {QStringLiteral("PUBLIC"), QStringLiteral("C:\\Users\\Public")},
        {QStringLiteral("SystemDrive"), QStringLiteral("C:")},
        {QStringLiteral("SystemRoot"), QStringLiteral("C:\\Windows")},
        {QStringLiteral("TEMP"), profile + QStringLiteral("\\AppData\\Local\\Temp")},
        {QStringLiteral("TMP"), profile + QStringLiteral("\\AppData\\Local\\Temp")},
        {QStringLiteral("USERDOMAIN"), QStringLiteral("DESKTOP-ZV")},
        {QStringLiteral("USERNAME"), user},
        {QStringLiteral("USERPROFILE"), profile},
        {QStringLiteral("windir"), QStringLiteral("C:\\Windows")},
    };
}

// Qt owns the codec objects, so the pointer may be stored and shared but must not be deleted.
QTextCodec* defaultCodec() { return QTextCodec::codecForName("Windows-1252"); }

// Per-process kernel state that is not machine-wide.
struct KernelState
{
    // Guards userName and environment. It is not recursive, so code holding it must not call
    // another function that locks it. The two atomics below are read without it.
    QMutex mutex;
    // Keyed by the upper-case name; the value keeps the name as it was set.
    QHash<QString, QPair<QString, QString>> environment;
    QString userName;
    // Added to the host's monotonic clock, in units of 100 nanoseconds.
    std::atomic<quint64> clockOffset{0};
    // Null only until reset() has stored a codec; local8BitCodec() falls back to the default if it
    // finds null.
    std::atomic<QTextCodec*> codec{nullptr};

    // Returns the state to that of a fresh logon. The environment is cleared before it is
    // refilled, so variables added since the last reset disappear instead of surviving beside the
    // defaults. The crash filter and the last error are outside this struct and stay as they are.
    void reset()
    {
        QMutexLocker lock(&mutex);
        userName = QLatin1String(kDefaultUser);
        environment.clear();
        const auto defaults = defaultEnvironment(userName);
        // "Path" is stored under "PATH" with the pair ("Path", value), which makes lookups
        // case-insensitive without losing the original spelling.
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            environment.insert(it.key().toUpper(), qMakePair(it.key(), it.value()));
        clockOffset = 0;
        codec = defaultCodec();
    }
};

// The static initialiser runs once even if several threads arrive together, and reset() has filled
// the state before the pointer is available to them. The reset hook is registered in the same
// step, so it is added just once.
KernelState& kernel()
{
    static KernelState* s = [] {
        auto* k = new KernelState; // never destroyed: the crash filter may run during exit
        k->reset();
        sim::addResetHook([k] { k->reset(); });
        return k;
    }();
    return *s;
}

// --- OS version, kept in the machine folder ---

// Functions, not globals: the firewall reads the version during static initialisation.
QString kernelService() { return QStringLiteral("kernel"); }
// setOsVersion() writes under this key and GetVersionEx() reads from it, so both must go on using
// the same function.
QString osVersionKey() { return QStringLiteral("osVersion"); }

// Builds the short product name from the version numbers: 6.1 with service pack 1 gives "7sp1",
// 6.3 gives "8.1", and 5.1 and 5.2 both give "xp". From major version 10 on the minor number is
// dropped. Versions without a name, such as 4.0, come out as "4.0".
QString derivedProductVersion(const OsVersionInfo& v)
{
    QString name;
    if (v.majorVersion >= 10)
        name = QString::number(v.majorVersion);
    else if (v.majorVersion == 6 && v.minorVersion == 3)
        name = QStringLiteral("8.1");
    else if (v.majorVersion == 6 && v.minorVersion == 2)
        name = QStringLiteral("8");
    else if (v.majorVersion == 6 && v.minorVersion == 1)
        name = QStringLiteral("7");
    else if (v.majorVersion == 6 && v.minorVersion == 0)
        name = QStringLiteral("vista");
    else if (v.majorVersion == 5)
        name = QStringLiteral("xp");
    else
        name = QStringLiteral("%1.%2").arg(v.majorVersion).arg(v.minorVersion);
    // Service pack 0 means none and adds no suffix. The minor service pack number plays no part in
    // the name.
    if (v.servicePackMajor > 0)
        name += QStringLiteral("sp") + QString::number(v.servicePackMajor);
    return name;
}

// --- Crash filter ---

std::atomic<TopLevelExceptionFilter> g_filter{nullptr};
// Set while a filter is running, so a second crash, whether inside the filter or on another
// thread, takes the default action instead of entering the filter again.
std::atomic<bool> g_inFilter{false};
// Used both to install the handler and to restore the default actions, so the two always cover the
// same signals. A signal added here also needs a case in exceptionCodeFor(), or it is reported as
// STATUS_FATAL_APP_EXIT.
const int kCrashSignals[] = {SIGSEGV, SIGILL, SIGFPE, SIGBUS, SIGABRT};

// Picks the Windows exception code for a signal, using si_code where one signal covers several
// causes. A null info is accepted and leads to the general code of that signal.
Status exceptionCodeFor(int sig, const siginfo_t* info)
{
    switch (sig) {
    case SIGSEGV:
        return EXCEPTION_ACCESS_VIOLATION;
    case SIGILL:
        return EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGBUS:
        // Only an alignment fault is told apart. Other bus errors, such as touching a mapped page
        // beyond the end of its file, count as failed page-ins.
        return info && info->si_code == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
    case SIGFPE:
        // Without info the code is taken as 0, which matches no FPE_ constant and so ends in the
        // invalid-operation default.
        switch (info ? info->si_code : 0) {
        case FPE_INTDIV: return EXCEPTION_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF: return EXCEPTION_INT_OVERFLOW;
        case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF: return EXCEPTION_FLT_OVERFLOW;
        case FPE_FLTUND: return EXCEPTION_FLT_UNDERFLOW;
        case FPE_FLTRES: return EXCEPTION_FLT_INEXACT_RESULT;
        default: return EXCEPTION_FLT_INVALID_OPERATION;
        }
    // SIGABRT arrives here: it comes from abort() and not from a processor fault, so no hardware
    // exception code fits.
    default:
        return STATUS_FATAL_APP_EXIT;
    }
}

// Prefers the program counter saved in the signal context, because for SIGSEGV and SIGBUS si_addr
// is the memory address that was touched and not the instruction that touched it.
quintptr faultingInstruction(const siginfo_t* info, void* context)
{
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    if (uc)
        return static_cast<quintptr>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    if (uc)
        return static_cast<quintptr>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    if (uc)
        return static_cast<quintptr>(uc->uc_mcontext.pc);
#endif
    // Reached on other architectures or without a context. For SIGILL and SIGFPE si_addr is the
    // instruction itself; for memory faults it is only the data address. Zero means nothing is
    // known.
    return info ? reinterpret_cast<quintptr>(info->si_addr) : 0;
}

// Restores the default action for every crash signal, not just this one, so a different fault on
// the way out cannot enter the handler again. If the signal is still blocked because its handler
// is running, the raise stays pending and takes effect when the handler returns; if it has been
// unblocked, the process ends inside raise().
void defaultHandling(int sig)
{
    for (int s : kCrashSignals)
        std::signal(s, SIG_DFL);
    // Synchronous faults re-fault on return with the default action in place; the others need a raise.
    ::raise(sig);
}

void crashSignalHandler(int sig, siginfo_t* info, void* context)
{
    const TopLevelExceptionFilter filter = g_filter.load();
    // The order of the two tests matters: without a filter the flag is never touched. The exchange
    // is atomic, so when two threads crash together just one gets into the filter and the other
    // takes the default path.
    if (!filter || g_inFilter.exchange(true)) {
        defaultHandling(sig);
        return;
    }
    ExceptionRecord record;
    record.exceptionCode = exceptionCodeFor(sig, info);
    record.exceptionAddress = faultingInstruction(info, context);
    // The filter runs on the faulting thread, as on Windows; it may fault itself, so unblock the signal to
    // let such a fault reach defaultHandling instead of hanging.
    sigset_t set;
    // The system blocks a signal while its handler runs, so only this one has to be unblocked; the
    // handler is installed with an empty mask and the other crash signals are not held back.
    sigemptyset(&set);
    sigaddset(&set, sig);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    const long verdict = filter(record);
    // _exit skips exit handlers and static destructors, which might otherwise run on state the
    // crash has damaged. A waiting parent sees only the low eight bits of the exception code.
    if (verdict == EXCEPTION_EXECUTE_HANDLER)
        ::_exit(static_cast<int>(record.exceptionCode));
    // Returning runs the faulting instruction again, so the filter must have removed the cause or
    // the same fault comes straight back. The flag is cleared first so that such a crash reaches
    // the filter. After abort() the process still ends, since abort() does not return even when
    // its signal is handled.
    if (verdict == EXCEPTION_CONTINUE_EXECUTION) {
        g_inFilter = false;
        return;
    }
    // Any other verdict ends here. The flag stays set, because the process is not expected to go
    // on.
    defaultHandling(sig);
}

} // namespace

Status GetLastError() { return t_lastError; }
void SetLastError(Status code) { t_lastError = code; }

// Returns the text in the current local codec with a trailing CR LF. An unknown code gives an
// empty array and sets the last error, so a caller that still needs the earlier error must save it
// first.
QByteArray FormatMessage(Status code)
{
    const auto it = messageTable().constFind(code);
    if (it == messageTable().constEnd()) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return {};
    }
    return local8BitCodec()->fromUnicode(QString::fromLatin1(it.value())) + "\r\n";
}

// Replaces each %NAME% by its value and returns the length in UTF-16 units including the
// terminating null. A result larger than bufferChars means nothing was delivered and tells the
// size to retry with; 0 means the call itself failed. The text is built in a local string, so
// source and destination may be the same object.
quint32 ExpandEnvironmentStrings(const QString& source, QString* destination, quint32 bufferChars)
{
    // A non-zero status makes the call fail here, before any state is read or the destination is
    // touched. The other calls that start with enterCall follow the same pattern.
    if (const Status failure = sim::enterCall("ExpandEnvironmentStrings", {source})) {
        SetLastError(failure);
        return 0;
    }
    QString result;
    {
        KernelState& k = kernel();
        QMutexLocker lock(&k.mutex);
        int i = 0;
        const int n = source.size();
        while (i < n) {
            const QChar c = source.at(i);
            if (c == QLatin1Char('%')) {
                const int close = source.indexOf(QLatin1Char('%'), i + 1);
                // False both when no closing '%' exists (close is -1) and for "%%", where the name
                // would be empty. In "%%" both signs are therefore kept.
                if (close > i + 1) {
                    const auto it = k.environment.constFind(source.mid(i + 1, close - i - 1).toUpper());
                    if (it != k.environment.constEnd()) {
                        // The value goes straight to the result and is not scanned again, so a
                        // variable whose value contains %OTHER% is not expanded further.
                        result += it->second;
                        i = close + 1;
                        continue;
                    }
                }
                // Unknown or unclosed: the '%' stays and scanning goes on right after it, as Windows does
                // ("%NOPE%PATH%" keeps "%NOPE" and expands "%PATH%").
            }
            result += c;
            ++i;
        }
    }
    // "%SystemDrive%\x" expands to "C:\x", 4 characters, so 5 are needed: a buffer of 5 succeeds,
    // while one of 4 fails and returns 5.
    const quint32 needed = static_cast<quint32>(result.size()) + 1;
    if (needed > bufferChars) {
        if (destination)
            destination->clear();
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return needed;
    }
    if (destination)
        *destination = result;
    return needed;
}

// The buffer must also hold the terminating null, so "User" needs bufferChars of at least 5. On
// failure the name is left untouched and the needed size is not reported.
bool GetUserName(QString* name, quint32 bufferChars)
{
    if (const Status failure = sim::enterCall("GetUserName")) {
        SetLastError(failure);
        return false;
    }
    KernelState& k = kernel();
    QMutexLocker lock(&k.mutex);
    if (static_cast<quint32>(k.userName.size()) + 1 > bufferChars) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    *name = k.userName;
    return true;
}

// Keeps no copy of the version: each call reads the store, so a change made by setOsVersion() does
// not need to be announced here. The output is written only on success.
bool GetVersionEx(OsVersionInfo* info)
{
    if (const Status failure = sim::enterCall("GetVersionEx")) {
        SetLastError(failure);
        return false;
    }
    // A missing key turns into an empty object, and the defaults of OsVersionInfo then stand. Once
    // an object is stored, a field absent from it reads as 0 or an empty string, not as that
    // default.
    const QJsonObject v = sim::MachineStore(kernelService()).read().value(osVersionKey()).toObject();
    OsVersionInfo result;
    if (!v.isEmpty()) {
        result.majorVersion = static_cast<quint32>(v.value(QStringLiteral("major")).toInt());
        result.minorVersion = static_cast<quint32>(v.value(QStringLiteral("minor")).toInt());
        result.buildNumber = static_cast<quint32>(v.value(QStringLiteral("build")).toInt());
        result.servicePackMajor = static_cast<quint16>(v.value(QStringLiteral("servicePackMajor")).toInt());
        result.servicePackMinor = static_cast<quint16>(v.value(QStringLiteral("servicePackMinor")).toInt());
        result.productVersion = v.value(QStringLiteral("productVersion")).toString();
    }
    *info = result;
    return true;
}

// Compares major, then minor, then service pack, and the first difference decides. On 6.1 without
// a service pack, asking for 6.0 service pack 2 gives true, because minor 1 exceeds 0 and the
// service pack is never reached. If the version cannot be read the answer is false.
bool IsWindowsVersionOrGreater(quint32 major, quint32 minor, quint16 servicePackMajor)
{
    OsVersionInfo v;
    if (!GetVersionEx(&v))
        return false;
    if (v.majorVersion != major)
        return v.majorVersion > major;
    if (v.minorVersion != minor)
        return v.minorVersion > minor;
    return v.servicePackMajor >= servicePackMajor;
}

// Counts in units of 100 nanoseconds: 2 seconds and 500 nanoseconds give 20000005, plus whatever
// offset has been added by advanceUnbiasedInterruptTime().
bool QueryUnbiasedInterruptTime(quint64* time)
{
    timespec ts{};
    // CLOCK_MONOTONIC stops while the host sleeps, like the unbiased interrupt time.
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    *time = static_cast<quint64>(ts.tv_sec) * 10000000ull + static_cast<quint64>(ts.tv_nsec) / 100
        + kernel().clockOffset.load();
    return true;
}

// Swaps in the new filter and returns the previous one, null the first time. Passing null does not
// remove the signal handlers; a later crash then finds no filter and takes the default action.
TopLevelExceptionFilter SetUnhandledExceptionFilter(TopLevelExceptionFilter filter)
{
    // The handlers are installed once, on the first call, and before the filter is stored. A crash
    // between the two steps finds a null filter and is handled by default.
    static const bool installed = [] {
        struct sigaction action{};
        action.sa_sigaction = crashSignalHandler;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        for (int sig : kCrashSignals)
            sigaction(sig, &action, nullptr);
        return true;
    }();
    Q_UNUSED(installed);
    return g_filter.exchange(filter);
}

// Derives the code page from the codec's name by keeping its digits: "windows-1252" gives 1252 and
// "IBM866" gives 866. UTF-8 needs its own case, since its digits would give 8. A name without
// digits gives 0.
quint32 GetACP()
{
    const QByteArray name = local8BitCodec()->name();
    if (name.compare("UTF-8", Qt::CaseInsensitive) == 0)
        return 65001;
    // "windows-1252", "IBM866", "IBM850", "ISO-8859-1" (28591 on Windows, but never our local codec)...
    QByteArray digits;
    for (char c : name)
        if (c >= '0' && c <= '9')
            digits += c;
    return digits.toUInt();
}

// FormatMessage() and GetACP() both come through here, so the message encoding and the reported
// code page change together.
QTextCodec* local8BitCodec()
{
    QTextCodec* codec = kernel().codec.load();
    return codec ? codec : defaultCodec();
}

// An unknown name returns false and keeps the current codec. A successful change lasts until the
// next reset.
bool setLocal8BitCodec(const QByteArray& name)
{
    QTextCodec* codec = QTextCodec::codecForName(name);
    if (!codec)
        return false;
    kernel().codec = codec;
    return true;
}

namespace sim {

// Stores the version for GetVersionEx(), which reads the same field names, so a rename must be
// made in both places.
void setOsVersion(const OsVersionInfo& version)
{
    QJsonObject v;
    // QJsonValue has no unsigned constructor, so the 32-bit fields need a cast; the 16-bit ones
    // promote to int by themselves.
    v.insert(QStringLiteral("major"), static_cast<int>(version.majorVersion));
    v.insert(QStringLiteral("minor"), static_cast<int>(version.minorVersion));
    v.insert(QStringLiteral("build"), static_cast<int>(version.buildNumber));
    v.insert(QStringLiteral("servicePackMajor"), version.servicePackMajor);
    v.insert(QStringLiteral("servicePackMinor"), version.servicePackMinor);
    // An empty product version is filled in from the numbers; a given one is stored as it is, even
    // if it does not match them.
    v.insert(QStringLiteral("productVersion"),
             version.productVersion.isEmpty() ? derivedProductVersion(version) : version.productVersion);
    MachineStore(kernelService()).update([&](QJsonObject& doc) {
        doc.insert(osVersionKey(), v);
        return true;
    });
}

// A null value removes the variable, while an empty but non-null one keeps it defined and makes it
// expand to nothing. Setting "PATH" replaces an existing "Path", along with its spelling.
void setEnvironmentVariable(const QString& name, const QString& value)
{
    KernelState& k = kernel();
    QMutexLocker lock(&k.mutex);
    if (value.isNull())
        k.environment.remove(name.toUpper());
    else
        k.environment.insert(name.toUpper(), qMakePair(name, value));
}

// The name and the USERNAME variable change under one lock, so no reader can see one updated
// without the other.
void setUserName(const QString& name)
{
    KernelState& k = kernel();
    QMutexLocker lock(&k.mutex);
    k.userName = name;
    k.environment.insert(QStringLiteral("USERNAME"), qMakePair(QStringLiteral("USERNAME"), name));
}

// Moves the reported time forward without waiting. Calls add up until a reset sets the offset back
// to 0, and the atomic add needs no lock.
void advanceUnbiasedInterruptTime(quint64 units) { kernel().clockOffset += units; }

} // namespace sim
} // namespace winapi
