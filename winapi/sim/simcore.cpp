#include "winapi/sim/simcore.h"
#include "winapi/sim/control.h"
#include "winapi/sim/machinestore.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <csignal>
#include <unistd.h>

namespace winapi::sim {

namespace {

struct Failure
{
    Status code = ERROR_SUCCESS;
    int remaining = 0; // < 0: always
    int skip = 0;      // calls that still succeed first
};

struct CallState
{
    QMutex mutex;
    QHash<QString, Failure> failures;
    QStringList log;
    QList<std::function<void()>> resetHooks;
};

CallState& state()
{
    // Built on first use, so hooks may be added while other files' statics are still being
    // initialised.
    static CallState s;
    return s;
}

} // namespace

void failCall(const QString& name, Status code, int times, int after)
{
    CallState& s = state();
    QMutexLocker lock(&s.mutex);
    if (times == 0 || code == ERROR_SUCCESS)
        s.failures.remove(name);
    else
        s.failures.insert(name, Failure{code, times, qMax(0, after)});
}

void clearFailures()
{
    CallState& s = state();
    QMutexLocker lock(&s.mutex);
    s.failures.clear();
}

QStringList callLog()
{
    CallState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.log;
}

void clearCallLog()
{
    CallState& s = state();
    QMutexLocker lock(&s.mutex);
    s.log.clear();
}

Status shouldFail(const char* name)
{
    CallState& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.failures.isEmpty())
        return ERROR_SUCCESS;
    const auto it = s.failures.find(QLatin1String(name));
    if (it == s.failures.end())
        return ERROR_SUCCESS;
    if (it->skip > 0) {
        --it->skip;
        return ERROR_SUCCESS;
    }
    const Status code = it->code;
    if (it->remaining > 0 && --it->remaining == 0)
        s.failures.erase(it);
    return code;
}

void logCall(const char* name, std::initializer_list<QString> args)
{
    QString entry = QLatin1String(name) + QLatin1Char('(');
    bool first = true;
    for (const QString& a : args) {
        if (!first)
            entry += QLatin1String(", ");
        entry += a;
        first = false;
    }
    entry += QLatin1Char(')');
    CallState& s = state();
    QMutexLocker lock(&s.mutex);
    s.log.append(entry);
}

Status enterCall(const char* name, std::initializer_list<QString> args)
{
    // Logged first, so a call that is made to fail still appears in the log.
    logCall(name, args);
    return shouldFail(name);
}

void addResetHook(std::function<void()> hook)
{
    CallState& s = state();
    QMutexLocker lock(&s.mutex);
    s.resetHooks.append(std::move(hook));
}

void runResetHooks()
{
    QList<std::function<void()>> hooks;
    {
        CallState& s = state();
        QMutexLocker lock(&s.mutex);
        s.failures.clear();
        s.log.clear();
        // Copied so that the hooks run without the lock: the mutex is not recursive, and a hook
        // that used the call log or failures would otherwise deadlock. The hooks stay registered
        // for the next reset.
        hooks = s.resetHooks;
    }
    for (const auto& hook : hooks)
        hook();
}

void resetMachine()
{
    // The hooks run after the stored machine has been cleared, not before.
    MachineStore::clearMachine();
    runResetHooks();
}

namespace {
struct Closers
{
    QMutex mutex;
    QList<bool (*)(void*)> list;
};
Closers& closers()
{
    // Never deleted, so handles can still be closed while statics are being destroyed at exit.
    static Closers* c = new Closers;
    return *c;
}
} // namespace

void addHandleCloser(bool (*closer)(void* handle))
{
    QMutexLocker lock(&closers().mutex);
    closers().list.append(closer);
}

bool closeOtherHandle(void* handle)
{
    QList<bool (*)(void*)> list;
    {
        QMutexLocker lock(&closers().mutex);
        list = closers().list;
    }
    // Runs on a copy, without the lock. The first closer that accepts the handle ends the search,
    // so later ones never see it.
    for (const auto closer : list)
        if (closer(handle))
            return true;
    return false;
}

qint64 currentProcessId() { return static_cast<qint64>(::getpid()); }

namespace {
// The fields of /proc/<pid>/stat after the parenthesised command name (which may hold blanks):
// element 0 is field 3 (the state letter), element 19 is field 22 (the start time).
QList<QByteArray> procStat(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = f.readAll();
    // The command name may itself hold a ')', so the last one counts: "12 (a) b) S 1" gives "S"
    // and "1" once the parenthesis and the blank are skipped.
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return {};
    return line.mid(close + 2).split(' ');
}
} // namespace

quint64 processStartTime(qint64 pid)
{
    const QList<QByteArray> fields = procStat(pid);
    // 0 stands for an unknown start time, which isProcessAlive accepts as matching.
    return fields.size() > 19 ? fields.at(19).toULongLong() : 0;
}

bool isProcessAlive(qint64 pid, quint64 startTime)
{
    // kill() takes 0 and negative values as process groups, not as a single process.
    if (pid <= 0)
        return false;
    // Signal 0 sends nothing and only checks the pid; EPERM means that the process exists but
    // belongs to someone else.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return false;
    const QList<QByteArray> fields = procStat(pid);
    if (fields.size() <= 19)
        return true; // without /proc there is nothing to compare; trust the pid
    if (fields.at(0) == "Z" || fields.at(0) == "X")
        return false; // ended, not yet reaped
    return startTime == 0 || fields.at(19).toULongLong() == startTime;
}

} // namespace winapi::sim
