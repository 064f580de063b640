#pragma once
#include "winapi/errors.h"
#include <QByteArray>
#include <QString>

class QTextCodec;

// Kernel services: last error, error texts, environment, OS version, user name, clock, crash filter, 8-bit codec.
namespace winapi {

Status GetLastError();
void SetLastError(Status code);

// The system message for a code, as FormatMessage gives it (trailing line break included),
// encoded in the local 8-bit code page. Empty when the table has no text; last error is then set.
QByteArray FormatMessage(Status code);

constexpr quint32 MAX_PATH = 260;
constexpr quint32 UNLEN = 256;

// Expands %NAME% references (names case-insensitive) against the process's environment. A reference to an
// unknown variable, or a '%' without a closing one, stays as written. Returns, as Windows does, the number
// of characters the result needs including its terminator; when that exceeds bufferChars, *destination is
// left empty and the last error is ERROR_INSUFFICIENT_BUFFER (a null destination with bufferChars 0 asks
// for the size only). 0 on failure (last error set).
quint32 ExpandEnvironmentStrings(const QString& source, QString* destination, quint32 bufferChars = MAX_PATH);

// The long form of an existing path (drive paths name the machine's disk; the text comes back as given
// when it has no short components). Returns the length without terminator, or, when the result does not
// fit bufferChars, the size needed including it (*longPath then untouched). 0 on failure: last error
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, or ERROR_BAD_NETPATH for a path on another machine.
quint32 GetLongPathName(const QString& shortPath, QString* longPath, quint32 bufferChars = MAX_PATH);

// GetDriveType: what kind of drive a root ("C:\\") is on.
constexpr quint32 DRIVE_UNKNOWN = 0;
constexpr quint32 DRIVE_NO_ROOT_DIR = 1;
constexpr quint32 DRIVE_REMOVABLE = 2;
constexpr quint32 DRIVE_FIXED = 3;
constexpr quint32 DRIVE_REMOTE = 4;
constexpr quint32 DRIVE_CDROM = 5;
constexpr quint32 DRIVE_RAMDISK = 6;
// rootPath is a drive's root with its trailing backslash ("X:\\"); DRIVE_NO_ROOT_DIR for one that does not exist.
quint32 GetDriveType(const QString& rootPath);

// The system directory ("C:\Windows\system32"), with the same return convention as GetLongPathName.
quint32 GetSystemDirectory(QString* path, quint32 bufferChars = MAX_PATH);

// The name of the user the process runs as, without a domain part. bufferChars counts the terminator;
// a name that does not fit fails with ERROR_INSUFFICIENT_BUFFER and leaves *name untouched.
bool GetUserName(QString* name, quint32 bufferChars = UNLEN + 1);

// The path by which this host starts a program file of the machine (on Windows: the path itself). Child
// processes are real here, so a program in the system directory ("C:\Windows\system32\schtasks.exe")
// must be started from where the machine keeps it.
QString ProcessImagePath(const QString& path);

struct OsVersionInfo
{
    quint32 majorVersion = 10;
    quint32 minorVersion = 0;
    quint32 buildNumber = 19045;
    quint16 servicePackMajor = 0;
    quint16 servicePackMinor = 0;
    // What QSysInfo::productVersion() gives on that Windows: "10", "8.1", "8", "7sp1", "7", ...
    QString productVersion = QStringLiteral("10");
};

// The version of the running Windows (the true one, not the compatibility-shimmed one).
bool GetVersionEx(OsVersionInfo* info);

// True when the system is at least major.minor with at least servicePackMajor, compared in that order
// (as VerifyVersionInfo does with VER_GREATER_EQUAL on all three), so 10.0 SP0 passes a 6.1 SP1 check.
bool IsWindowsVersionOrGreater(quint32 major, quint32 minor, quint16 servicePackMajor);

// 100-ns units since boot, not counting time asleep; monotonic.
bool QueryUnbiasedInterruptTime(quint64* time);

// The machine clock of waits and polls: milliseconds since boot. (The simulation can run it faster than
// the host's clock; Sleep follows it.)
quint64 GetTickCount64();
// Suspends the calling thread for the given milliseconds of the machine clock.
void Sleep(quint32 milliseconds);

// Frees memory the system allocated for the caller (service name lists...). Null in, null out; returns
// null on success.
void* LocalFree(void* memory);

// Unhandled structured exceptions.
constexpr Status EXCEPTION_ACCESS_VIOLATION = 0xC0000005u;
constexpr Status EXCEPTION_IN_PAGE_ERROR = 0xC0000006u;
constexpr Status EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001Du;
constexpr Status EXCEPTION_FLT_DIVIDE_BY_ZERO = 0xC000008Eu;
constexpr Status EXCEPTION_FLT_INEXACT_RESULT = 0xC000008Fu;
constexpr Status EXCEPTION_FLT_INVALID_OPERATION = 0xC0000090u;
constexpr Status EXCEPTION_FLT_OVERFLOW = 0xC0000091u;
constexpr Status EXCEPTION_FLT_UNDERFLOW = 0xC0000093u;
constexpr Status EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094u;
constexpr Status EXCEPTION_INT_OVERFLOW = 0xC0000095u;
constexpr Status EXCEPTION_DATATYPE_MISALIGNMENT = 0x80000002u;
constexpr Status STATUS_FATAL_APP_EXIT = 0x40000015u;

constexpr long EXCEPTION_EXECUTE_HANDLER = 1;
constexpr long EXCEPTION_CONTINUE_SEARCH = 0;
constexpr long EXCEPTION_CONTINUE_EXECUTION = -1;

struct ExceptionRecord
{
    Status exceptionCode = 0;
    quintptr exceptionAddress = 0; // the faulting instruction
};
using TopLevelExceptionFilter = long (*)(const ExceptionRecord& record);

// Installs the process's unhandled-exception filter and returns the previous one. The filter runs on the
// faulting thread. Its verdict: EXCEPTION_EXECUTE_HANDLER ends the process at once with the exception code
// as exit code (of which this host keeps the low 8 bits); EXCEPTION_CONTINUE_SEARCH lets the system's
// default handling end it (here: the signal's default action, a crash); EXCEPTION_CONTINUE_EXECUTION
// resumes at the fault. A fault inside the filter itself gets the default handling.
// On this host: SIGSEGV, SIGILL, SIGFPE, SIGBUS and SIGABRT (the latter as STATUS_FATAL_APP_EXIT).
TopLevelExceptionFilter SetUnhandledExceptionFilter(TopLevelExceptionFilter filter);

// Libraries. A module handle stands for a loaded library; 0 is none.
using HMODULE = quintptr;
using HINSTANCE = HMODULE;

// The program's own module for an empty name, else a loaded library's handle (no reference taken);
// 0 with ERROR_MOD_NOT_FOUND when the library is not loaded.
HMODULE GetModuleHandle(const QString& moduleName = QString());
// Loads a system library by file name ("user32.dll"; the ".dll" suffix and letter case do not matter)
// and takes one reference; 0 with ERROR_MOD_NOT_FOUND when the system has no such library.
HMODULE LoadLibrary(const QString& fileName);
// The address of an exported function, to be cast to its type; null with ERROR_PROC_NOT_FOUND when the
// library lacks it on this system (it may be newer than the running Windows).
void* GetProcAddress(HMODULE module, const QByteArray& procName);
// Drops one reference; false with ERROR_INVALID_HANDLE for a handle that is not loaded.
bool FreeLibrary(HMODULE module);

// The local 8-bit (ANSI) code page: 1252 until setLocal8BitCodec switches it.
quint32 GetACP();
// The codec for every conversion between text and the local 8-bit encoding (log file, error texts...).
// Use it instead of QString::toLocal8Bit, which on this host means the Linux locale.
QTextCodec* local8BitCodec();
// Switches the process-wide local 8-bit codec ("IBM 866", "IBM 850", "Windows-1252"); false, and no change,
// when Qt has no codec of that name.
bool setLocal8BitCodec(const QByteArray& name);

} // namespace winapi
