/*
 * Implements two command-line tools on top of the service control manager: one lists running
 * services, the other starts a service and prints its state. Both check their arguments first,
 * then open a manager handle, do their work and close their handles before printing. Failures are
 * turned into text through the system's message table and reported through the exit code, with no
 * retry.
 */
#include "wintool.h"

#include "winapi/kernel.h"
#include "winapi/scm.h"

#include <QTextCodec>

#include <algorithm>

using namespace winapi;

namespace {

// A process exit code keeps only its low 8 bits on this host: a failure must not read as success.
int exitCodeFor(Status error) { return (error & 0xFF) ? int(error) : 1; }

// Trimming drops the line break that ends system messages, so callers control the spacing around
// the text.
QString message(Status error) { return local8BitCodec()->toUnicode(FormatMessage(error)).trimmed(); }

QString stateName(quint32 state)
{
    switch (state) {
    case SERVICE_STOPPED: return QStringLiteral("STOPPED");
    case SERVICE_START_PENDING: return QStringLiteral("START_PENDING");
    case SERVICE_STOP_PENDING: return QStringLiteral("STOP_PENDING");
    case SERVICE_RUNNING: return QStringLiteral("RUNNING");
    // Paused and the other pending states end up here as well.
    default: return QStringLiteral("UNKNOWN");
    }
}

} // namespace

// wmic service where (state="running") get name: the names of the running services.
int wintool::wmic(const QStringList& arguments)
{
    QString query = arguments.join(QLatin1Char(' ')).toLower();
    // Case and quote style are forgiven, spacing is not: Service Where (State='Running') Get Name
    // matches, but state = "running" does not.
    query.replace(QLatin1Char('\''), QLatin1Char('"'));
    if (query != QLatin1String("service where (state=\"running\") get name")) {
        err("Invalid query\r\n");
        return 1;
    }
    const SC_HANDLE manager = OpenSCManagerW({}, {}, SC_MANAGER_ENUMERATE_SERVICE);
    if (!manager) {
        err(QStringLiteral("ERROR:\r\nDescription = %1\r\n").arg(message(GetLastError())));
        return 1;
    }
    std::vector<ENUM_SERVICE_STATUS_PROCESSW> services;
    quint32 needed = 0, returned = 0, resume = 0;
    // Active also covers services that are starting, stopping or paused, hence the state check
    // below. One call with a 16 MiB limit must return the whole list, since resume is never used
    // to continue.
    const bool listed = EnumServicesStatusExW(manager, SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_ACTIVE, &services,
                                              1u << 24, &needed, &returned, &resume);
    // Read before the handle is closed, because closing may overwrite the last error.
    const Status error = GetLastError();
    CloseServiceHandle(manager);
    if (!listed) {
        err(QStringLiteral("ERROR:\r\nDescription = %1\r\n").arg(message(error)));
        return 1;
    }
    QStringList names;
    for (const ENUM_SERVICE_STATUS_PROCESSW& s : services)
        if (s.ServiceStatusProcess.dwCurrentState == SERVICE_RUNNING)
            names << s.lpServiceName;
    if (names.isEmpty()) {
        err("No Instance(s) Available.\r\n");
        return 0;
    }
    // Starts at the length of the heading "Name". The negative width below pads on the right, so
    // with Dnscache as the longest name every row is 8 characters plus two blanks.
    int width = 4;
    for (const QString& n : names)
        width = std::max(width, int(n.size()));
    QString text = QStringLiteral("%1  \r\n").arg(QStringLiteral("Name"), -width);
    for (const QString& n : names)
        text += QStringLiteral("%1  \r\n").arg(n, -width);
    out(text + QStringLiteral("\r\n"));
    return 0;
}

// sc start <service>.
int wintool::sc(const QStringList& arguments)
{
    if (arguments.size() < 2 || arguments.first().compare(QLatin1String("start"), Qt::CaseInsensitive) != 0) {
        out("DESCRIPTION:\r\n        SC is a command line program used for communicating with the\r\n"
            "        Service Control Manager and services.\r\n");
        return 1639;
    }
    const QString name = arguments.at(1);
    // Error 1056 (0x420) is returned unchanged, while 1280 (0x500) has a zero low byte and becomes
    // 1.
    const auto failed = [](const char* call, Status error) {
        out(QStringLiteral("[SC] %1 FAILED %2:\r\n\r\n%3\r\n\r\n").arg(QLatin1String(call)).arg(error).arg(message(error)));
        return exitCodeFor(error);
    };
    const SC_HANDLE manager = OpenSCManagerW({}, {}, SC_MANAGER_CONNECT);
    if (!manager)
        return failed("OpenSCManager", GetLastError());
    const SC_HANDLE service = OpenServiceW(manager, name, SERVICE_START | SERVICE_QUERY_STATUS);
    if (!service) {
        const Status error = GetLastError();
        CloseServiceHandle(manager);
        return failed("OpenService", error);
    }
    const bool started = StartServiceW(service);
    const Status error = GetLastError();
    SERVICE_STATUS_PROCESS status;
    // Queried only after a successful start, so status is filled only when both flags are true.
    // The service may still be START_PENDING.
    const bool queried = started && QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, &status);
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
    if (!started)
        return failed("StartService", error);
    if (!queried)
        return failed("QueryServiceStatusEx", GetLastError());
    // The type is printed in hexadecimal without a prefix: 0x10 appears as 10.
    out(QStringLiteral("\r\nSERVICE_NAME: %1 \r\n        TYPE               : %2\r\n"
                       "        STATE              : %3  %4\r\n        PID                : %5\r\n\r\n")
            .arg(name)
            .arg(status.dwServiceType, 0, 16)
            .arg(status.dwCurrentState)
            .arg(stateName(status.dwCurrentState))
            .arg(status.dwProcessId));
    return 0;
}
