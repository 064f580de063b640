#pragma once
#include "winapi/errors.h"

#include <QString>

#include <vector>

// The service control manager: services, their status and configuration, and status-change notifications.
namespace winapi {

struct SC_HANDLE__;
using SC_HANDLE = SC_HANDLE__*;

// Manager access rights.
constexpr quint32 SC_MANAGER_CONNECT = 0x0001;
constexpr quint32 SC_MANAGER_CREATE_SERVICE = 0x0002;
constexpr quint32 SC_MANAGER_ENUMERATE_SERVICE = 0x0004;
constexpr quint32 SC_MANAGER_LOCK = 0x0008;
constexpr quint32 SC_MANAGER_QUERY_LOCK_STATUS = 0x0010;
constexpr quint32 SC_MANAGER_ALL_ACCESS = 0xF003F;

// Service access rights.
constexpr quint32 SERVICE_QUERY_CONFIG = 0x0001;
constexpr quint32 SERVICE_CHANGE_CONFIG = 0x0002;
constexpr quint32 SERVICE_QUERY_STATUS = 0x0004;
constexpr quint32 SERVICE_ENUMERATE_DEPENDENTS = 0x0008;
constexpr quint32 SERVICE_START = 0x0010;
constexpr quint32 SERVICE_STOP = 0x0020;
constexpr quint32 SERVICE_ALL_ACCESS = 0xF01FF;

// Service types.
constexpr quint32 SERVICE_KERNEL_DRIVER = 0x01;
constexpr quint32 SERVICE_FILE_SYSTEM_DRIVER = 0x02;
constexpr quint32 SERVICE_DRIVER = 0x0B;
constexpr quint32 SERVICE_WIN32_OWN_PROCESS = 0x10;
constexpr quint32 SERVICE_WIN32_SHARE_PROCESS = 0x20;
constexpr quint32 SERVICE_WIN32 = 0x30;

// Start types.
constexpr quint32 SERVICE_BOOT_START = 0;
constexpr quint32 SERVICE_SYSTEM_START = 1;
constexpr quint32 SERVICE_AUTO_START = 2;
constexpr quint32 SERVICE_DEMAND_START = 3;
constexpr quint32 SERVICE_DISABLED = 4;

// Current states.
constexpr quint32 SERVICE_STOPPED = 1;
constexpr quint32 SERVICE_START_PENDING = 2;
constexpr quint32 SERVICE_STOP_PENDING = 3;
constexpr quint32 SERVICE_RUNNING = 4;
constexpr quint32 SERVICE_CONTINUE_PENDING = 5;
constexpr quint32 SERVICE_PAUSE_PENDING = 6;
constexpr quint32 SERVICE_PAUSED = 7;

// Enumeration state filter.
constexpr quint32 SERVICE_ACTIVE = 1;
constexpr quint32 SERVICE_INACTIVE = 2;
constexpr quint32 SERVICE_STATE_ALL = 3;

constexpr quint32 SC_STATUS_PROCESS_INFO = 0;
constexpr quint32 SC_ENUM_PROCESS_INFO = 0;

struct SERVICE_STATUS
{
    quint32 dwServiceType = 0;
    quint32 dwCurrentState = 0;
    quint32 dwControlsAccepted = 0;
    quint32 dwWin32ExitCode = 0;
    quint32 dwServiceSpecificExitCode = 0;
    quint32 dwCheckPoint = 0;
    quint32 dwWaitHint = 0;
};

struct SERVICE_STATUS_PROCESS
{
    quint32 dwServiceType = 0;
    quint32 dwCurrentState = 0;
    quint32 dwControlsAccepted = 0;
    quint32 dwWin32ExitCode = 0;
    quint32 dwServiceSpecificExitCode = 0;
    quint32 dwCheckPoint = 0;
    quint32 dwWaitHint = 0;
    quint32 dwProcessId = 0;
    quint32 dwServiceFlags = 0;
};

struct QUERY_SERVICE_CONFIGW
{
    quint32 dwServiceType = 0;
    quint32 dwStartType = 0;
    quint32 dwErrorControl = 0;
    QString lpBinaryPathName; // expanded
    QString lpLoadOrderGroup;
    quint32 dwTagId = 0;
    QString lpDependencies;
    QString lpServiceStartName;
    QString lpDisplayName;
};

struct ENUM_SERVICE_STATUS_PROCESSW
{
    QString lpServiceName;
    QString lpDisplayName;
    SERVICE_STATUS_PROCESS ServiceStatusProcess;
};

// machineName and databaseName empty: the local machine's active database ("ServicesActive" is accepted).
// Null on failure (last error set).
SC_HANDLE OpenSCManagerW(const QString& machineName, const QString& databaseName, quint32 desiredAccess);
// Service names are matched without regard to letter case; a service marked for deletion still opens.
// Null on failure (ERROR_SERVICE_DOES_NOT_EXIST, ERROR_INVALID_NAME...).
SC_HANDLE OpenServiceW(SC_HANDLE manager, const QString& serviceName, quint32 desiredAccess);
// Also cancels the handle's outstanding notification request (its callback never runs).
bool CloseServiceHandle(SC_HANDLE handle);

// Starts the service from its registry configuration ("ImagePath", "Type"): an own-process service gets a
// new process, a shared one joins a running process of the same command line or starts one. Returns once
// the service is start-pending. Needs SERVICE_START.
bool StartServiceW(SC_HANDLE service, quint32 numArgs = 0, const QStringList& args = {});
// Need SERVICE_QUERY_STATUS.
bool QueryServiceStatus(SC_HANDLE service, SERVICE_STATUS* status);
bool QueryServiceStatusEx(SC_HANDLE service, quint32 infoLevel, SERVICE_STATUS_PROCESS* status,
                          quint32 bufSize = sizeof(SERVICE_STATUS_PROCESS), quint32* bytesNeeded = nullptr);
// bufSize counts bytes as Windows lays the record out (fixed part and UTF-16 strings); a buffer too
// small fails with ERROR_INSUFFICIENT_BUFFER and *bytesNeeded. Needs SERVICE_QUERY_CONFIG.
bool QueryServiceConfigW(SC_HANDLE service, QUERY_SERVICE_CONFIGW* config, quint32 bufSize, quint32* bytesNeeded);

// Lists services of the given types and states in name order, as many as fit in bufSize bytes (Windows'
// layout). When not all fit: false with ERROR_MORE_DATA, *resumeHandle set for the next call and
// *bytesNeeded the size the rest needs. Start with *resumeHandle 0. Needs SC_MANAGER_ENUMERATE_SERVICE.
bool EnumServicesStatusExW(SC_HANDLE manager, quint32 infoLevel, quint32 serviceType, quint32 serviceState,
                           std::vector<ENUM_SERVICE_STATUS_PROCESSW>* services, quint32 bufSize,
                           quint32* bytesNeeded, quint32* servicesReturned, quint32* resumeHandle,
                           const QString& groupName = QString());

// Notification masks.
constexpr quint32 SERVICE_NOTIFY_STOPPED = 0x001;
constexpr quint32 SERVICE_NOTIFY_START_PENDING = 0x002;
constexpr quint32 SERVICE_NOTIFY_STOP_PENDING = 0x004;
constexpr quint32 SERVICE_NOTIFY_RUNNING = 0x008;
constexpr quint32 SERVICE_NOTIFY_CONTINUE_PENDING = 0x010;
constexpr quint32 SERVICE_NOTIFY_PAUSE_PENDING = 0x020;
constexpr quint32 SERVICE_NOTIFY_PAUSED = 0x040;
constexpr quint32 SERVICE_NOTIFY_CREATED = 0x080;
constexpr quint32 SERVICE_NOTIFY_DELETED = 0x100;
constexpr quint32 SERVICE_NOTIFY_DELETE_PENDING = 0x200;

constexpr quint32 SERVICE_NOTIFY_STATUS_CHANGE = 2;

using PFN_SC_NOTIFY_CALLBACK = void (*)(void* parameter);

struct SERVICE_NOTIFYW
{
    quint32 dwVersion = 0;
    PFN_SC_NOTIFY_CALLBACK pfnNotifyCallback = nullptr;
    void* pContext = nullptr;
    quint32 dwNotificationStatus = 0;
    SERVICE_STATUS_PROCESS ServiceStatus;
    quint32 dwNotificationTriggered = 0;
    // Created and deleted services of a manager notification: NUL-terminated names one after another, ended
    // by an empty one; a created service's name starts with "/". Allocated by the system; the caller frees it
    // with LocalFree.
    char16_t* pszServiceNames = nullptr;
};

// Asks for one notification: on a service handle when the service enters a state of the mask (at once when
// it is in one already and the handle has not been told of that state and process), or with status
// ERROR_SERVICE_MARKED_FOR_DELETE when it is deleted; on a manager handle when services are created or
// deleted. The callback runs as an APC on the requesting thread (here: a queued call run by its event
// loop), with the buffer filled in. One outstanding request per handle (a second fails with
// ERROR_ALREADY_REGISTERED); closing the handle cancels it. Returns ERROR_SUCCESS or the failure:
// ERROR_SERVICE_MARKED_FOR_DELETE, ERROR_SERVICE_NOTIFY_CLIENT_LAGGING...
Status NotifyServiceStatusChangeW(SC_HANDLE handle, quint32 notifyMask, SERVICE_NOTIFYW* notifyBuffer);

} // namespace winapi
