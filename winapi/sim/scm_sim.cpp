/*
 * Simulates the Windows service manager and process handles over one JSON table that all processes
 * of the simulated machine share. Machine holds the rules for changing that table; current() reads
 * it and change() edits it under the store's lock, both first moving pending states whose time has
 * come. Scm holds what belongs to this process alone: open handles, notification requests and
 * watches. After a change, checkNotifications compares the table with the waiting requests and
 * posts callbacks to the threads that asked, while a timer looks for other processes' changes as
 * long as a request waits. The test control functions at the end go through the same two routes as
 * the Windows calls.
 */
#include "winapi/kernel.h"
#include "winapi/process.h"
#include "winapi/registry.h"
#include "winapi/scm.h"
#include "winapi/sim/callbackgate.h"
#include "winapi/sim/clock_control.h"
#include "winapi/sim/defaultmachine.h"
#include "winapi/sim/delivery.h"
#include "winapi/sim/event_internal.h"
#include "winapi/sim/machinestore.h"
#include "winapi/sim/registry_control.h"
#include "winapi/sim/scm_control.h"
#include "winapi/sim/scm_internal.h"
#include "winapi/sim/simcore.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace winapi {

namespace sim {

// Held in a function rather than a global so that it is ready whenever it is first asked for, even
// during static initialisation.
const QString& servicesKeyPathRef()
{
    static const QString path = QStringLiteral("SYSTEM\\CurrentControlSet\\Services");
    return path;
}

QString servicesKeyPath() { return servicesKeyPathRef(); }

// The services a new machine starts with. Machine::seed turns them into table entries and starts
// those flagged as running.
const QList<DefaultService>& defaultServices()
{
    static const QList<DefaultService> list = [] {
        // Three services use this one command line, and an equal command line is what puts
        // services into the same host process. A service given a different one gets a process of
        // its own.
        const QString networkService = QStringLiteral("%SystemRoot%\\system32\\svchost.exe -k NetworkService -p");
        return QList<DefaultService>{
            {QStringLiteral("Dhcp"), QStringLiteral("DHCP Client"),
             QStringLiteral("%SystemRoot%\\system32\\svchost.exe -k LocalServiceNetworkRestricted -p"), 0x20, 2,
             QStringLiteral("NT Authority\\LocalService"), true},
            {QStringLiteral("Dnscache"), QStringLiteral("DNS Client"), networkService, 0x20, 2,
             QStringLiteral("NT AUTHORITY\\NetworkService"), true},
            {QStringLiteral("LanmanWorkstation"), QStringLiteral("Workstation"), networkService, 0x20, 2,
             QStringLiteral("NT AUTHORITY\\NetworkService"), true},
            {QStringLiteral("NlaSvc"), QStringLiteral("Network Location Awareness"), networkService, 0x20, 2,
             QStringLiteral("NT AUTHORITY\\NetworkService"), true},
            {QStringLiteral("WlanSvc"), QStringLiteral("WLAN AutoConfig"),
             QStringLiteral("%SystemRoot%\\system32\\svchost.exe -k LocalSystemNetworkRestricted -p"), 0x20, 2,
             QStringLiteral("LocalSystem"), true},
        };
    }();
    return list;
}

} // namespace sim

namespace {

// Used at two levels: at the top of the table it maps lower-case ids to services, and inside a
// process entry it lists the ids that process hosts.
const QString kServices = QStringLiteral("services");
// Maps process ids, written as decimal text, to running processes. Ended ones move out of here.
const QString kProcesses = QStringLiteral("processes");
// Processes that were terminated, oldest first, so that open handles can still learn their name,
// exit code and exit time.
const QString kEnded = QStringLiteral("ended");
const QString kEvents = QStringLiteral("events");
// Names both the table's event counter and the number each event carries.
const QString kSeq = QStringLiteral("seq");
const QString kNextPid = QStringLiteral("nextPid");

// FILETIME values lie beyond the integers a JSON number (a double) holds exactly: kept as decimal text.
QJsonValue fileTimeJson(quint64 t) { return QString::number(t); }
// Takes text or a plain number. A present-day value such as 133000000000000000 is beyond 2^53,
// about 9007000000000000, so as a double it would lose its last digits and comparing creation
// times would go wrong.
quint64 fileTimeOf(const QJsonValue& v) { return v.isString() ? v.toString().toULongLong() : quint64(v.toDouble()); }
constexpr int kDefaultPendingMs = 50;
// Caps the event list and also the list of ended processes, so the table does not grow without
// end.
constexpr int kMaxEvents = 256;

// The real clock in milliseconds. The "until" times in the table are on this clock, which the
// processes of one machine have in common.
qint64 hostNow() { return QDateTime::currentMSecsSinceEpoch(); }

QString serviceKey(const QString& name) { return sim::servicesKeyPath() + QLatin1Char('\\') + name; }

// State 1 gives bit 0x1 and state 4 gives 0x8. Anything outside 1 to 7, such as the 0 of a missing
// entry, gives 0 and so matches no mask.
quint32 notifyBit(quint32 state) { return state >= 1 && state <= 7 ? 1u << (state - 1) : 0; }

// ---- the machine's table ------------------------------------------------------------------------------

struct Config
{
    QString imagePath; // expanded
    // This default and the next one hold when the registry key lacks the value.
    quint32 type = SERVICE_WIN32_OWN_PROCESS;
    quint32 startType = SERVICE_DEMAND_START;
    QString displayName;
    QString objectName;
};

// Reads the configuration from the registry afresh each time, so an edited key counts from the
// next start or query. The table itself keeps no copy of it.
Config readConfig(const QString& name)
{
    Config c;
    const sim::RegistryValue image = sim::registryValue(serviceKey(name), QStringLiteral("ImagePath"));
    QString expanded;
    ExpandEnvironmentStrings(image.value().toString(), &expanded, 32767);
    c.imagePath = expanded;
    const sim::RegistryValue type = sim::registryValue(serviceKey(name), QStringLiteral("Type"));
    // Only a value that is present replaces the default; reading a missing one as 0 would be taken
    // for a real type.
    if (type.exists)
        c.type = type.value().toUInt();
    const sim::RegistryValue start = sim::registryValue(serviceKey(name), QStringLiteral("Start"));
    if (start.exists)
        c.startType = start.value().toUInt();
    c.displayName = sim::registryValue(serviceKey(name), QStringLiteral("DisplayName")).value().toString();
    c.objectName = sim::registryValue(serviceKey(name), QStringLiteral("ObjectName")).value().toString();
    if (c.displayName.isEmpty())
        c.displayName = name;
    return c;
}

// Takes the program out of a command line. For "C:\My App\a.exe" -k x, with the quotes, the
// closing quote sets the end and C:\My App\a.exe comes out. Without quotes the first space ends
// the path. A missing closing quote gives all that follows the opening one.
QString executableOf(const QString& commandLine)
{
    const QString line = commandLine.trimmed();
    if (line.startsWith(QLatin1Char('"'))) {
        const int close = line.indexOf(QLatin1Char('"'), 1);
        return close < 0 ? line.mid(1) : line.mid(1, close - 1);
    }
    const int space = line.indexOf(QLatin1Char(' '));
    return space < 0 ? line : line.left(space);
}

// A working view of the table for the length of one store update. JSON objects are values: each
// method copies the part it needs, changes the copy and inserts it back, so a change that is not
// put back is lost, and a copy put back late overwrites what was written in between. The class
// takes no lock of its own.
class Machine
{
public:
    explicit Machine(QJsonObject& doc) : m_doc(doc)
    {
        // A table without services is a new machine. Constructing a Machine is therefore enough to
        // fill it.
        if (!m_doc.contains(kServices))
            seed();
    }

    QJsonObject services() const { return m_doc.value(kServices).toObject(); }
    // Entries are keyed by lower-case name, while their "name" field keeps the spelling used at
    // installation. A missing service gives an empty object.
    QJsonObject service(const QString& name) const { return services().value(name.toLower()).toObject(); }
    bool exists(const QString& name) const { return services().contains(name.toLower()); }
    // Replaces the whole entry, so the object passed in must hold every field that is to stay.
    void putService(const QString& name, const QJsonObject& s)
    {
        QJsonObject all = services();
        all.insert(name.toLower(), s);
        m_doc.insert(kServices, all);
    }
    QJsonObject processesObj() const { return m_doc.value(kProcesses).toObject(); }

    // Moves every pending state whose time has come on; true when something changed.
    bool advance(qint64 now)
    {
        // Called at the start of each update, so that later steps see the states as they are now
        // and not as they were last written.
        bool changed = false;
        // Walks a copy, since the calls in the loop rewrite the service table and may even remove
        // an entry.
        const QJsonObject all = services();
        for (auto it = all.begin(); it != all.end(); ++it) {
            QJsonObject s = it.value().toObject();
            const qint64 until = qint64(s.value(QStringLiteral("until")).toDouble());
            // Skips entries with no pending change, which read as 0, and those meant to stay
            // pending for ever, stored as -1.
            if (until <= 0 || until > now)
                continue;
            const quint32 next = quint32(s.value(QStringLiteral("next")).toInt());
            s.remove(QStringLiteral("until"));
            s.remove(QStringLiteral("next"));
            putService(it.key(), s);
            // A stop has more to do than set a state: the host process may end and a marked
            // service may go. The other pending states need only the new value. The local copy
            // still has "nextExit" at this point.
            if (next == SERVICE_STOPPED)
                stop(it.key(), quint32(s.value(QStringLiteral("nextExit")).toInt()));
            else
                setField(it.key(), QStringLiteral("state"), double(next));
            changed = true;
        }
        return changed;
    }

    // Read-only counterpart of advance, which lets current() avoid a write when nothing is due.
    // Its test on "until" must stay the same as the one there.
    static bool hasDue(const QJsonObject& doc, qint64 now)
    {
        const QJsonObject all = doc.value(kServices).toObject();
        for (auto it = all.begin(); it != all.end(); ++it) {
            const qint64 until = qint64(it.value().toObject().value(QStringLiteral("until")).toDouble());
            if (until > 0 && until <= now)
                return true;
        }
        return false;
    }

    // The service must exist: on an unknown name this would create an entry holding nothing but
    // the one field, which is why callers ask exists() first.
    void setField(const QString& name, const QString& field, const QJsonValue& value)
    {
        QJsonObject s = service(name);
        s.insert(field, value);
        putService(name, s);
    }

    // Starts a service, at once or by way of start-pending. The checks run in a fixed order, and a
    // failure before the refusal step leaves the table as it was.
    Status start(const QString& name, bool immediate)
    {
        if (!exists(name))
            return ERROR_SERVICE_DOES_NOT_EXIST;
        QJsonObject s = service(name);
        if (s.value(QStringLiteral("marked")).toBool())
            return ERROR_SERVICE_MARKED_FOR_DELETE;
        if (quint32(s.value(QStringLiteral("state")).toInt()) != SERVICE_STOPPED)
            return ERROR_SERVICE_ALREADY_RUNNING;
        // Set by refuseServiceStart. A count of 2 fails two starts and then reaches 0; a negative
        // count is not lowered and goes on refusing. Since the state is checked earlier, starting
        // a service that already runs does not use one up.
        const int refusals = s.value(QStringLiteral("refusals")).toInt();
        if (refusals != 0) {
            if (refusals > 0)
                s.insert(QStringLiteral("refusals"), refusals - 1);
            putService(name, s);
            return Status(s.value(QStringLiteral("refusal")).toDouble());
        }
        const Config config = readConfig(s.value(QStringLiteral("name")).toString());
        if (config.startType == SERVICE_DISABLED)
            return ERROR_SERVICE_DISABLED;
        quint32 pid = 0;
        // A driver runs in no process and keeps pid 0. A shared service joins a host with the same
        // command line if there is one; otherwise a new process is made.
        if (!(config.type & SERVICE_DRIVER)) {
            if (config.type & SERVICE_WIN32_SHARE_PROCESS)
                pid = findHost(config.imagePath);
            if (pid == 0)
                pid = newProcess(config.imagePath);
            // This changes the process part of the table only, so the service copy in s is still
            // current when it is put back at the end.
            addToProcess(pid, name.toLower());
        }
        s.insert(QStringLiteral("pid"), double(pid));
        // Immediate starts are counted as well as those that pass through start-pending.
        s.insert(QStringLiteral("starts"), s.value(QStringLiteral("starts")).toInt() + 1);
        s.insert(QStringLiteral("exitCode"), 0);
        const int pendingMs = s.contains(QStringLiteral("pendingMs")) ? s.value(QStringLiteral("pendingMs")).toInt()
                                                                      : kDefaultPendingMs;
        const bool endsRunning = !s.contains(QStringLiteral("endsRunning"))
            || s.value(QStringLiteral("endsRunning")).toBool();
        if (immediate) {
            s.insert(QStringLiteral("state"), double(SERVICE_RUNNING));
        } else {
            s.insert(QStringLiteral("state"), double(SERVICE_START_PENDING));
            // -1 means pending for ever, as advance passes it over. Otherwise the delay is
            // converted from the machine's clock to real time and is at least 1 ms, so even a
            // delay of 0 leaves a time that advance can recognise.
            s.insert(QStringLiteral("until"),
                     pendingMs < 0 ? -1.0 : double(hostNow() + std::max<qint64>(1, sim::hostMilliseconds(pendingMs))));
            // What advance will make of the entry when the time comes. A start set to fail becomes
            // a stop with ERROR_PROCESS_ABORTED, which also releases the process made above.
            s.insert(QStringLiteral("next"), double(endsRunning ? SERVICE_RUNNING : SERVICE_STOPPED));
            s.insert(QStringLiteral("nextExit"), double(endsRunning ? 0 : ERROR_PROCESS_ABORTED));
        }
        putService(name, s);
        return ERROR_SUCCESS;
    }

    // Stops the service now: pid 0, its host process ends when it hosts nothing else, a service marked for
    // deletion goes.
    void stop(const QString& name, quint32 exitCode)
    {
        // The process id is read before it is cleared, as it is needed below to find the host.
        QJsonObject s = service(name);
        const quint32 pid = quint32(s.value(QStringLiteral("pid")).toDouble());
        s.insert(QStringLiteral("state"), double(SERVICE_STOPPED));
        s.insert(QStringLiteral("pid"), 0);
        s.insert(QStringLiteral("exitCode"), double(exitCode));
        s.remove(QStringLiteral("until"));
        s.remove(QStringLiteral("next"));
        putService(name, s);
        if (pid != 0) {
            QJsonObject procs = processesObj();
            QJsonObject p = procs.value(QString::number(pid)).toObject();
            QJsonArray hosted = p.value(kServices).toArray();
            // Runs backwards so that removing an element does not shift those still to be looked
            // at.
            for (int i = hosted.size() - 1; i >= 0; --i)
                if (hosted.at(i).toString() == name.toLower())
                    hosted.removeAt(i);
            p.insert(kServices, hosted);
            // Only a process made for services ends with its last one, and it ends without an
            // entry in the list of ended processes. The branch after it writes back a host that
            // lives on, and checks that the process is still there so that a vanished one is not
            // created anew.
            if (hosted.isEmpty() && p.value(QStringLiteral("serviceHost")).toBool())
                procs.remove(QString::number(pid));
            else if (procs.contains(QString::number(pid)))
                procs.insert(QString::number(pid), p);
            m_doc.insert(kProcesses, procs);
        }
        // Comes last: the entry must not be written again once remove() has taken it out.
        if (s.value(QStringLiteral("marked")).toBool())
            remove(name);
    }

    // Takes the service out of the table and records the deletion for manager handles. Its
    // registry key is left alone.
    void remove(const QString& name)
    {
        // Read before the entry goes, because the event carries the name as installed and not the
        // lower-case key.
        const QString shown = service(name).value(QStringLiteral("name")).toString();
        QJsonObject all = services();
        all.remove(name.toLower());
        m_doc.insert(kServices, all);
        addEvent(shown, false);
    }

    // Appends a creation or deletion under the next sequence number. Each manager handle remembers
    // the last number it has seen, so dropping the oldest event, when a 257th comes in, does not
    // upset the others' positions.
    void addEvent(const QString& name, bool created)
    {
        const qint64 seq = qint64(m_doc.value(kSeq).toDouble()) + 1;
        m_doc.insert(kSeq, double(seq));
        QJsonArray events = m_doc.value(kEvents).toArray();
        events.append(QJsonObject{{kSeq, double(seq)}, {QStringLiteral("name"), name}, {QStringLiteral("created"), created}});
        while (events.size() > kMaxEvents)
            events.removeFirst();
        m_doc.insert(kEvents, events);
    }

    void install(const QString& name)
    {
        QJsonObject s{{QStringLiteral("name"), name}, {QStringLiteral("state"), double(SERVICE_STOPPED)},
                      {QStringLiteral("pid"), 0}};
        const QJsonObject old = service(name);
        for (const QString& keep : {QStringLiteral("pendingMs"), QStringLiteral("endsRunning")})
            if (old.contains(keep))
                s.insert(keep, old.value(keep));
        putService(name, s);
        addEvent(name, true);
    }

    // Adds a process and returns its id. A creation time of 0 means now, and serviceHost decides
    // whether services may join it and whether it ends with the last of them.
    quint32 newProcess(const QString& commandLine, bool serviceHost = true, quint32 parentId = 0,
                       quint64 created = 0, quint32 wantedPid = 0)
    {
        quint32 pid = wantedPid;
        // A wanted id that is free is used as it is and leaves the counter alone. Otherwise the
        // counter supplies it: 1000 on a new machine, then 1004, 1008 and so on.
        if (pid == 0 || processesObj().contains(QString::number(pid))) {
            pid = quint32(m_doc.value(kNextPid).toDouble());
            if (pid == 0)
                pid = 1000;
            m_doc.insert(kNextPid, double(pid + 4));
        }
        QJsonObject procs = processesObj();
        procs.insert(QString::number(pid),
                     QJsonObject{{QStringLiteral("image"), executableOf(commandLine)},
                                 {QStringLiteral("commandLine"), commandLine},
                                 {QStringLiteral("serviceHost"), serviceHost},
                                 {QStringLiteral("parent"), double(parentId)},
                                 {QStringLiteral("created"), fileTimeJson(created ? created : sim::fileTimeNow())},
                                 {kServices, QJsonArray()}});
        m_doc.insert(kProcesses, procs);
        return pid;
    }

    // Finds a host whose whole command line is the same in any letter case. Plain processes are
    // passed over even if theirs matches, and 0 means there is none.
    quint32 findHost(const QString& commandLine) const
    {
        const QJsonObject procs = processesObj();
        for (auto it = procs.begin(); it != procs.end(); ++it) {
            const QJsonObject p = it.value().toObject();
            if (p.value(QStringLiteral("serviceHost")).toBool()
                && p.value(QStringLiteral("commandLine")).toString().compare(commandLine, Qt::CaseInsensitive) == 0)
                return it.key().toUInt();
        }
        return 0;
    }

    // The id must be in lower case, because stop() looks for it in that form, and the process must
    // already be in the table.
    void addToProcess(quint32 pid, const QString& id)
    {
        QJsonObject procs = processesObj();
        QJsonObject p = procs.value(QString::number(pid)).toObject();
        QJsonArray hosted = p.value(kServices).toArray();
        hosted.append(id);
        p.insert(kServices, hosted);
        procs.insert(QString::number(pid), p);
        m_doc.insert(kProcesses, procs);
    }

    // False when the process does not run.
    bool terminate(quint32 pid, quint32 exitCode)
    {
        // This copy is taken before the services are stopped. Stopping the last one removes a host
        // from the table, and the record below still needs its data.
        const QJsonObject p = processesObj().value(QString::number(pid)).toObject();
        if (p.isEmpty())
            return false;
        const QJsonArray hosted = p.value(kServices).toArray();
        // Services that die with their process report ERROR_PROCESS_ABORTED, not the exit code
        // given for the process.
        for (const QJsonValue& id : hosted)
            if (exists(id.toString()))
                stop(id.toString(), ERROR_PROCESS_ABORTED);
        // Read again after the stops, which have rewritten the process table. For a host that
        // already went, the removal does nothing.
        QJsonObject procs = processesObj();
        procs.remove(QString::number(pid));
        m_doc.insert(kProcesses, procs);
        QJsonObject ended = p;
        ended.insert(QStringLiteral("pid"), double(pid));
        ended.insert(QStringLiteral("exitCode"), double(exitCode));
        ended.insert(QStringLiteral("ended"), fileTimeJson(sim::fileTimeNow()));
        ended.insert(kServices, hosted);
        QJsonArray endedList = m_doc.value(kEnded).toArray();
        endedList.append(ended);
        while (endedList.size() > kMaxEvents)
            endedList.removeFirst();
        m_doc.insert(kEnded, endedList);
        return true;
    }

private:
    // Fills a new table. No events are recorded, so the default services are not announced as
    // created.
    void seed()
    {
        m_doc.insert(kServices, QJsonObject());
        m_doc.insert(kSeq, 0);
        for (const sim::DefaultService& d : sim::defaultServices()) {
            putService(d.name, QJsonObject{{QStringLiteral("name"), d.name},
                                           {QStringLiteral("state"), double(SERVICE_STOPPED)},
                                           {QStringLiteral("pid"), 0}});
            if (d.running) {
                QString expanded;
                ExpandEnvironmentStrings(d.imagePath, &expanded, 32767);
                // Applied to the default list, Dhcp gets process 1000, Dnscache opens 1004,
                // LanmanWorkstation and NlaSvc join it, and WlanSvc gets 1008: five services in
                // three processes.
                quint32 pid = findHost(expanded);
                if (pid == 0)
                    pid = newProcess(expanded);
                addToProcess(pid, d.name.toLower());
                QJsonObject s = service(d.name);
                s.insert(QStringLiteral("state"), double(SERVICE_RUNNING));
                s.insert(QStringLiteral("pid"), double(pid));
                putService(d.name, s);
            }
        }
    }

    // Refers to the document being updated, so a Machine must not outlive the update it was made
    // for.
    QJsonObject& m_doc;
};

sim::MachineStore store() { return sim::MachineStore(QStringLiteral("services")); }

// Field with the table's revision. It is missing until the first write, which reads as 0.
const QString kRev = QStringLiteral("rev");

// Every write gets the next revision, so an older look at the table is never taken for news.
void bumpRevision(QJsonObject& doc) { doc.insert(kRev, doc.value(kRev).toDouble() + 1); }

// ---- this process's handles and notification requests ---------------------------------------------------

struct Request
{
    quint32 mask = 0;
    // Belongs to the caller and is written at delivery, so it has to stay valid until the callback
    // has run or the handle is closed.
    SERVICE_NOTIFYW* buffer = nullptr;
    sim::Delivery delivery;
    bool cancelled = false; // read and written on the requesting thread only
    bool fired = false;     // queued to the requesting thread; the handle keeps it until it has run
};

// What a service or manager handle stands for. A manager handle leaves the service empty and uses
// seenSeq; a service handle uses the told fields.
struct ScHandle
{
    bool manager = false;
    QString service; // lower-case id
    quint32 access = 0;
    // The three told fields hold the state and process id last reported through this handle, so
    // that registering again does not report the same situation a second time.
    bool told = false;
    quint32 toldState = 0;
    quint32 toldPid = 0;
    // Number of the last creation or deletion event this manager handle has dealt with. Later ones
    // are news.
    qint64 seenSeq = 0;
    // At most one request at a time. The posted callback shares ownership, so closing the handle
    // does not pull the request from under it.
    std::shared_ptr<Request> pending;
};

// What a process handle stands for. It records identity and rights only; whether the process still
// runs is asked of the table.
struct ProcHandle
{
    quint32 pid = 0;
    quint32 access = 0;
    quint64 created = 0; // the creation time of the process opened, so a reused pid is told apart
};

struct RunningWatch
{
    QString id;
    std::function<void(bool)> fn;
    int known = -1; // -1 unknown, else running
};

// The service manager state of this process, which other processes do not see. When both mutexes
// are needed, checkMutex is taken before mutex.
struct Scm
{
    QMutex mutex;
    std::map<quintptr, ScHandle> handles;
    // Service handles count up from here and process handles from the far higher start below, each
    // in steps of 4, so the two kinds of number stay well apart.
    quintptr next = 0x5000;
    std::map<quintptr, ProcHandle> procHandles;
    quintptr nextProc = 0x40000000;
    QList<RunningWatch> watches;
    sim::PendingNotifications pending;
    // Requests registered and neither delivered nor cancelled. The poller runs only while this is
    // above 0, so each path that ends a request must lower it exactly once.
    std::atomic<int> outstanding{0};
    QTimer* poller = nullptr; // lives on the simulation thread
    QMutex checkMutex;        // one look at the table at a time, hooks and posts included
    // Starts below any real revision, so that even a table with revision 0 gets looked at.
    double lastRevision = -1;

    // Returns to the state of a new process. Watches stay registered but forget what they knew,
    // and the handle counters keep rising, so an old handle value does not come to mean a new
    // object.
    void reset()
    {
        QMutexLocker check(&checkMutex); // the order checkNotifications takes them in
        lastRevision = -1;
        QMutexLocker lock(&mutex);
        for (auto& h : handles)
            if (h.second.pending)
                --outstanding;
        handles.clear();
        procHandles.clear();
        for (RunningWatch& w : watches)
            w.known = -1;
    }
};

Scm& scm()
{
    static Scm* s = [] {
        auto* created = new Scm; // outlives the simulation thread at exit
        sim::addResetHook([created] { created->reset(); });
        return created;
    }();
    return *s;
}

void ensurePolling();

// Posts what is due to this process's requests and watches for the table as it stands.
void checkNotifications(const QJsonObject& doc)
{
    // A notification worked out under the mutex and posted after its release.
    struct Due
    {
        std::shared_ptr<Request> request;
        quintptr handle = 0;
        SERVICE_NOTIFYW filled;
        QVector<char16_t> names;
    };
    std::vector<Due> due;
    std::vector<std::pair<std::function<void(bool)>, bool>> watchCalls;
    const QJsonObject services = doc.value(kServices).toObject();
    // Held until the function returns, so two threads cannot report changes in the wrong order. As
    // it is not recursive, a watch function that called the service manager could come back here
    // and lock up.
    QMutexLocker check(&scm().checkMutex);
    const double revision = doc.value(kRev).toDouble();
    // Drops a look that was overtaken. If one thread has handled revision 8 and another arrives
    // with 7, the old states in 7 would seem to be new changes. An equal revision passes, because
    // a request may have been registered since that table was last checked.
    if (revision < scm().lastRevision)
        return;
    scm().lastRevision = revision;
    {
        Scm& s = scm();
        QMutexLocker lock(&s.mutex);
        for (auto& entry : s.handles) {
            ScHandle& h = entry.second;
            // A request already queued must not be queued again before its callback has run.
            if (!h.pending || h.pending->fired)
                continue;
            Due d;
            d.request = h.pending;
            d.filled = SERVICE_NOTIFYW();
            if (h.manager) {
                quint32 triggered = 0;
                // Moves past each newer event, including those the mask leaves out, so a later
                // request with a wider mask is not told of old ones.
                qint64 seen = h.seenSeq;
                for (const QJsonValue& v : doc.value(kEvents).toArray()) {
                    const QJsonObject e = v.toObject();
                    const qint64 seq = qint64(e.value(kSeq).toDouble());
                    if (seq <= h.seenSeq)
                        continue;
                    seen = std::max(seen, seq);
                    const bool created = e.value(QStringLiteral("created")).toBool();
                    const quint32 bit = created ? SERVICE_NOTIFY_CREATED : SERVICE_NOTIFY_DELETED;
                    if (!(h.pending->mask & bit))
                        continue;
                    triggered |= bit;
                    // A leading slash marks a created service and a bare name a deleted one.
                    // Creating Foo and then deleting Bar gives /Foo, NUL, Bar, NUL and one more
                    // NUL to close the list.
                    const QString name = (created ? QStringLiteral("/") : QString()) + e.value(QStringLiteral("name")).toString();
                    for (const QChar c : name)
                        d.names.append(c.unicode());
                    d.names.append(0);
                }
                h.seenSeq = seen;
                if (!triggered)
                    continue;
                d.names.append(0);
                d.filled.dwNotificationTriggered = triggered;
            } else {
                const QJsonObject svc = services.value(h.service).toObject();
                // Fires whatever the mask says, since a deleted service will bring no further
                // state to wait for.
                if (svc.isEmpty() || svc.value(QStringLiteral("marked")).toBool()) {
                    d.filled.dwNotificationStatus = ERROR_SERVICE_MARKED_FOR_DELETE;
                    d.filled.dwNotificationTriggered = SERVICE_NOTIFY_DELETE_PENDING;
                } else {
                    const quint32 state = quint32(svc.value(QStringLiteral("state")).toInt());
                    const quint32 pid = quint32(svc.value(QStringLiteral("pid")).toDouble());
                    // Waits on if the state is not in the mask or was already told with the same
                    // process id. After running in process 1004 has been told, running in 1008 is
                    // news: the service was restarted between two looks.
                    if (!(h.pending->mask & notifyBit(state)) || (h.told && h.toldState == state && h.toldPid == pid))
                        continue;
                    // Noted when the callback is queued and not when it runs.
                    h.told = true;
                    h.toldState = state;
                    h.toldPid = pid;
                    d.filled.dwNotificationTriggered = notifyBit(state);
                    d.filled.ServiceStatus.dwCurrentState = state;
                    d.filled.ServiceStatus.dwProcessId = pid;
                    d.filled.ServiceStatus.dwWin32ExitCode = quint32(svc.value(QStringLiteral("exitCode")).toDouble());
                }
            }
            h.pending->fired = true;
            d.handle = entry.first;
            due.push_back(std::move(d));
        }
        for (RunningWatch& w : s.watches) {
            const QJsonObject svc = services.value(w.id).toObject();
            // Only the running state counts as running; start-pending and stop-pending do not.
            const int running = quint32(svc.value(QStringLiteral("state")).toInt()) == SERVICE_RUNNING ? 1 : 0;
            if (running != w.known) {
                const bool first = w.known < 0;
                w.known = running;
                // If the first look finds the service running, the watch is not called. If it
                // finds it not running, the watch is called with false.
                if (!(first && running))
                    watchCalls.emplace_back(w.fn, running != 0);
            }
        }
    }
    // Called with the state mutex free but before anything is posted, so linked simulations have
    // already followed the change when a callback runs.
    for (auto& call : watchCalls)
        call.first(call.second);
    for (Due& d : due) {
        Scm& s = scm();
        // Counted before posting, as the callback may run and count itself off on another thread
        // before post() returns. Each begin is matched by one end, in the callback or below when
        // posting fails.
        s.pending.begin();
        const auto request = d.request;
        const SERVICE_NOTIFYW filled = d.filled;
        const QVector<char16_t> names = d.names;
        const quintptr handle = d.handle;
        // Runs later on the thread that registered the request. It holds copies of everything it
        // needs, because the list of due entries is gone by then.
        const bool posted = request->delivery.post([request, handle, filled, names] {
            Scm& sc = scm();
            {
                QMutexLocker lock(&sc.mutex);
                const auto it = sc.handles.find(handle);
                // The handle may have been closed in the meantime, and then closing has already
                // lowered the count. Clearing the request before the callback runs is what lets
                // the callback register again on the same handle.
                if (it != sc.handles.end() && it->second.pending == request) {
                    it->second.pending.reset();
                    --sc.outstanding;
                }
            }
            // After a cancel the caller may have released the buffer, so it must not be touched.
            if (!request->cancelled) {
                SERVICE_NOTIFYW* b = request->buffer;
                b->dwNotificationStatus = filled.dwNotificationStatus;
                b->ServiceStatus = filled.ServiceStatus;
                b->dwNotificationTriggered = filled.dwNotificationTriggered;
                if (!names.isEmpty()) {
                    // The names need memory that outlives this call. It is allocated with malloc
                    // and passes to the receiver through pszServiceNames; nothing here frees it.
                    auto* list = static_cast<char16_t*>(std::malloc(size_t(names.size()) * sizeof(char16_t)));
                    std::memcpy(list, names.constData(), size_t(names.size()) * sizeof(char16_t));
                    b->pszServiceNames = list;
                }
                if (b->pfnNotifyCallback)
                    b->pfnNotifyCallback(b);
            }
            sc.pending.end();
        });
        if (!posted)
            s.pending.end();
    }
}

// The table now, with due pending states moved on (and written back when they were).
QJsonObject current()
{
    QJsonObject doc = store().read();
    // A plain read is enough in the usual case. The table is written only to set up a new machine
    // or to move a state that is due.
    if (!doc.contains(kServices) || Machine::hasDue(doc, hostNow())) {
        store().update([&](QJsonObject& d) {
            Machine m(d);
            // Looks at the clock and the table again inside the update, because another process
            // may have moved the states since the read above.
            m.advance(hostNow());
            bumpRevision(d);
            doc = d;
            return true;
        });
    }
    return doc;
}

// Compares the creation time as well as the id, since an id can be given to a new process after
// the old one ended. A handle on the old process then counts as ended.
bool sameProcess(const QJsonObject& doc, const ProcHandle& h)
{
    const QJsonObject p = doc.value(kProcesses).toObject().value(QString::number(h.pid)).toObject();
    return !p.isEmpty() && fileTimeOf(p.value(QStringLiteral("created"))) == h.created;
}

// Process handles of this process whose process has ended become signalled.
void signalEndedProcesses(const QJsonObject& doc)
{
    QList<HANDLE> ended;
    {
        Scm& s = scm();
        QMutexLocker lock(&s.mutex);
        // Only handles opened with SYNCHRONIZE were registered as waitable. They are collected
        // under the mutex and signalled after it is released.
        for (const auto& h : s.procHandles)
            if ((h.second.access & SYNCHRONIZE) && !sameProcess(doc, h.second))
                ended.append(reinterpret_cast<HANDLE>(h.first));
    }
    for (HANDLE h : ended)
        sim::signalWaitable(h);
}

// Changes the table under its lock; then tells this process's waiting requests.
template<typename F>
auto change(F f) -> decltype(f(std::declval<Machine&>()))
{
    using R = decltype(f(std::declval<Machine&>()));
    R result{};
    QJsonObject after;
    store().update([&](QJsonObject& d) {
        Machine m(d);
        // Overdue states are moved first, so f decides on the present state: a service whose
        // pending start has run out counts as running.
        m.advance(hostNow());
        // f works inside the store's update and has to make its changes through m, as it is this
        // document that gets written.
        result = f(m);
        bumpRevision(d);
        after = d;
        return true;
    });
    // Done once the update is over, so watch functions do not run while the table is locked. The
    // copy taken inside the update is exactly the state that was written.
    checkNotifications(after);
    signalEndedProcesses(after);
    return result;
}

// Timer step on the simulation thread. Reading the table through current() moves states that are
// due and also brings in what other processes wrote.
void poll()
{
    Scm& s = scm();
    // Only while requests wait: a watch alone must not make a machine folder appear.
    if (s.outstanding.load() <= 0) {
        if (s.poller)
            s.poller->stop();
        return;
    }
    checkNotifications(current());
}

// Starts the timer if it is not running. The work is posted because a QTimer has to be created and
// started on the thread it lives on; that thread alone touches the poller pointer, so no lock is
// needed.
void ensurePolling()
{
    sim::Delivery::simulationThread().post([] {
        Scm& s = scm();
        if (!s.poller) {
            s.poller = new QTimer;
            s.poller->setInterval(20);
            QObject::connect(s.poller, &QTimer::timeout, [] { poll(); });
        }
        if (!s.poller->isActive())
            s.poller->start();
    });
}

// Hands out a copy, so the caller can go on without the mutex. Changes to that copy do not reach
// the handle, and code that registers or cancels a request must look the handle up again under the
// lock.
bool lookupHandle(SC_HANDLE handle, ScHandle* out)
{
    Scm& s = scm();
    QMutexLocker lock(&s.mutex);
    const auto it = s.handles.find(reinterpret_cast<quintptr>(handle));
    if (it == s.handles.end())
        return false;
    *out = it->second;
    return true;
}

// Files a new handle. The sequence number is where it starts listening for created and deleted
// services.
SC_HANDLE addHandle(ScHandle h, qint64 seq)
{
    Scm& s = scm();
    QMutexLocker lock(&s.mutex);
    const quintptr id = s.next;
    s.next += 4;
    h.seenSeq = seq;
    s.handles.emplace(id, std::move(h));
    return reinterpret_cast<SC_HANDLE>(id);
}

// Sets the last error and passes the value through, so a call can fail in a single return
// statement.
template<typename T>
T fail(Status code, T value)
{
    SetLastError(code);
    return value;
}

// Size of a string in a Windows record: UTF-16 with its terminator.
quint32 wideSize(const QString& s) { return quint32(s.size() + 1) * 2; }

} // namespace

SC_HANDLE OpenSCManagerW(const QString& machineName, const QString& databaseName, quint32 desiredAccess)
{
    if (const Status f = sim::enterCall("OpenSCManagerW", {QString::number(desiredAccess, 16)}))
        return fail<SC_HANDLE>(f, nullptr);
    // Only the local machine is simulated, so naming any other one is refused.
    if (!machineName.isEmpty())
        return fail<SC_HANDLE>(ERROR_ACCESS_DENIED, nullptr);
    if (!databaseName.isEmpty() && databaseName.compare(QLatin1String("ServicesActive"), Qt::CaseInsensitive) != 0)
        return fail<SC_HANDLE>(ERROR_DATABASE_DOES_NOT_EXIST, nullptr);
    const QJsonObject doc = current();
    ScHandle h;
    h.manager = true;
    h.access = desiredAccess | SC_MANAGER_CONNECT;
    // Starts at the present event number: this handle hears only of services created or deleted
    // from now on.
    return addHandle(h, qint64(doc.value(kSeq).toDouble()));
}

// Opens a service by name in any letter case. The rights asked for are granted as they are and
// checked when the handle is used.
SC_HANDLE OpenServiceW(SC_HANDLE manager, const QString& serviceName, quint32 desiredAccess)
{
    if (const Status f = sim::enterCall("OpenServiceW", {serviceName, QString::number(desiredAccess, 16)}))
        return fail<SC_HANDLE>(f, nullptr);
    ScHandle m;
    if (!lookupHandle(manager, &m) || !m.manager)
        return fail<SC_HANDLE>(ERROR_INVALID_HANDLE, nullptr);
    // Names that could not be a service's are told apart from names that are merely unknown.
    if (serviceName.isEmpty() || serviceName.size() > 256 || serviceName.contains(QLatin1Char('\\'))
        || serviceName.contains(QLatin1Char('/')))
        return fail<SC_HANDLE>(ERROR_INVALID_NAME, nullptr);
    const QJsonObject svc = current().value(kServices).toObject().value(serviceName.toLower()).toObject();
    if (svc.isEmpty())
        return fail<SC_HANDLE>(ERROR_SERVICE_DOES_NOT_EXIST, nullptr);
    // A service marked for deletion still opens; starting it or waiting on it fails.
    ScHandle h;
    h.service = serviceName.toLower();
    h.access = desiredAccess;
    return addHandle(h, 0);
}

// Closes a manager or service handle and withdraws its waiting request.
bool CloseServiceHandle(SC_HANDLE handle)
{
    if (const Status f = sim::enterCall("CloseServiceHandle"))
        return fail(f, false);
    Scm& s = scm();
    QMutexLocker lock(&s.mutex);
    const auto it = s.handles.find(reinterpret_cast<quintptr>(handle));
    if (it == s.handles.end())
        return fail(ERROR_INVALID_HANDLE, false);
    if (it->second.pending) {
        // The callback may already be queued on its thread and still holds the request. This flag
        // is what keeps it from writing to the buffer.
        it->second.pending->cancelled = true;
        // Lowered here because a callback that runs later finds no handle and leaves the count
        // alone.
        --s.outstanding;
    }
    s.handles.erase(it);
    return true;
}

namespace {

// The service behind a service handle with the given right, or the failure.
Status serviceFor(SC_HANDLE handle, quint32 right, ScHandle* out)
{
    // A manager handle is no service handle, even though both live in the same map.
    if (!lookupHandle(handle, out) || out->manager)
        return ERROR_INVALID_HANDLE;
    // All the bits asked for must have been granted, not just one of them.
    if ((out->access & right) != right)
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// Builds the Windows status record: the type comes from the registry, the rest from the table
// entry.
SERVICE_STATUS_PROCESS statusOf(const QJsonObject& svc)
{
    SERVICE_STATUS_PROCESS st;
    const Config config = readConfig(svc.value(QStringLiteral("name")).toString());
    st.dwServiceType = config.type;
    st.dwCurrentState = quint32(svc.value(QStringLiteral("state")).toInt());
    st.dwProcessId = quint32(svc.value(QStringLiteral("pid")).toDouble());
    st.dwWin32ExitCode = quint32(svc.value(QStringLiteral("exitCode")).toDouble());
    if (st.dwCurrentState == SERVICE_RUNNING)
        st.dwControlsAccepted = 1; // stop
    // Callers that wait for a pending state take their waiting time from this hint, in
    // milliseconds.
    if (st.dwCurrentState == SERVICE_START_PENDING || st.dwCurrentState == SERVICE_STOP_PENDING)
        st.dwWaitHint = 2000;
    return st;
}

// Common part of the two status calls; the first argument is the name under which the call is
// entered.
Status queryStatus(const char* call, SC_HANDLE service, SERVICE_STATUS_PROCESS* status)
{
    if (const Status f = sim::enterCall(call))
        return f;
    ScHandle h;
    if (const Status f = serviceFor(service, SERVICE_QUERY_STATUS, &h))
        return f;
    const QJsonObject doc = current();
    // A query may be the first to see a change. Checking here tells waiting requests at once and
    // not at the next timer step.
    checkNotifications(doc);
    const QJsonObject svc = doc.value(kServices).toObject().value(h.service).toObject();
    // The handle is still good but its service has gone, so the answer is that it was marked for
    // deletion.
    if (svc.isEmpty())
        return ERROR_SERVICE_MARKED_FOR_DELETE;
    *status = statusOf(svc);
    return ERROR_SUCCESS;
}

} // namespace

// Begins a start and returns while the service is start-pending. Later looks at the table take it
// on to running or stopped.
bool StartServiceW(SC_HANDLE service, quint32 numArgs, const QStringList& args)
{
    Q_UNUSED(numArgs)
    Q_UNUSED(args)
    if (const Status f = sim::enterCall("StartServiceW"))
        return fail(f, false);
    ScHandle h;
    if (const Status f = serviceFor(service, SERVICE_START, &h))
        return fail(f, false);
    const Status result = change([&](Machine& m) {
        // start() would answer that the service does not exist. With a handle that was once valid,
        // it must have been deleted since.
        if (!m.exists(h.service))
            return ERROR_SERVICE_MARKED_FOR_DELETE;
        return m.start(h.service, false);
    });
    if (result != ERROR_SUCCESS)
        return fail(result, false);
    // With requests waiting, the timer notices the end of the pending phase. With none, its first
    // step stops it again.
    ensurePolling();
    return true;
}

// Asks for the larger record and copies all but the process fields, so both status calls give the
// same answer.
bool QueryServiceStatus(SC_HANDLE service, SERVICE_STATUS* status)
{
    SERVICE_STATUS_PROCESS st;
    if (!status)
        return fail(ERROR_INVALID_PARAMETER, false);
    if (const Status f = queryStatus("QueryServiceStatus", service, &st))
        return fail(f, false);
    status->dwServiceType = st.dwServiceType;
    status->dwCurrentState = st.dwCurrentState;
    status->dwControlsAccepted = st.dwControlsAccepted;
    status->dwWin32ExitCode = st.dwWin32ExitCode;
    status->dwServiceSpecificExitCode = st.dwServiceSpecificExitCode;
    status->dwCheckPoint = st.dwCheckPoint;
    status->dwWaitHint = st.dwWaitHint;
    return true;
}

bool QueryServiceStatusEx(SC_HANDLE service, quint32 infoLevel, SERVICE_STATUS_PROCESS* status, quint32 bufSize,
                          quint32* bytesNeeded)
{
    if (infoLevel != SC_STATUS_PROCESS_INFO || !status)
        return fail(ERROR_INVALID_PARAMETER, false);
    // The size is checked before the handle, so a caller may ask for the required size with a
    // buffer of 0.
    if (bufSize < sizeof(SERVICE_STATUS_PROCESS)) {
        if (bytesNeeded)
            *bytesNeeded = sizeof(SERVICE_STATUS_PROCESS);
        return fail(ERROR_INSUFFICIENT_BUFFER, false);
    }
    if (const Status f = queryStatus("QueryServiceStatusEx", service, status))
        return fail(f, false);
    return true;
}

// Returns the configuration if the caller's buffer would hold the Windows record. The usual use is
// two calls: one to learn the size, one to fetch.
bool QueryServiceConfigW(SC_HANDLE service, QUERY_SERVICE_CONFIGW* config, quint32 bufSize, quint32* bytesNeeded)
{
    if (const Status f = sim::enterCall("QueryServiceConfigW"))
        return fail(f, false);
    ScHandle h;
    if (const Status f = serviceFor(service, SERVICE_QUERY_CONFIG, &h))
        return fail(f, false);
    const QJsonObject svc = current().value(kServices).toObject().value(h.service).toObject();
    if (svc.isEmpty())
        return fail(ERROR_SERVICE_MARKED_FOR_DELETE, false);
    const Config c = readConfig(svc.value(QStringLiteral("name")).toString());
    QUERY_SERVICE_CONFIGW result;
    result.dwServiceType = c.type;
    result.dwStartType = c.startType;
    result.dwErrorControl = 1;
    result.lpBinaryPathName = c.imagePath;
    result.lpServiceStartName = c.objectName;
    result.lpDisplayName = c.displayName;
    // Fixed part of 9 fields (a 32-bit layout), then the strings (dependencies as an empty double-NUL list).
    const quint32 needed = 36 + wideSize(result.lpBinaryPathName) + wideSize(result.lpLoadOrderGroup) + 4
        + wideSize(result.lpServiceStartName) + wideSize(result.lpDisplayName);
    // Set before the size is checked, so a call that fails for lack of room still says how much is
    // needed.
    if (bytesNeeded)
        *bytesNeeded = needed;
    if (!config || bufSize < needed)
        return fail(ERROR_INSUFFICIENT_BUFFER, false);
    *config = result;
    return true;
}

// Lists services of the wanted types and states, as many as fit in the given number of bytes. A
// caller with a small buffer repeats the call with the resume handle.
bool EnumServicesStatusExW(SC_HANDLE manager, quint32 infoLevel, quint32 serviceType, quint32 serviceState,
                           std::vector<ENUM_SERVICE_STATUS_PROCESSW>* services, quint32 bufSize,
                           quint32* bytesNeeded, quint32* servicesReturned, quint32* resumeHandle,
                           const QString& groupName)
{
    Q_UNUSED(groupName)
    if (const Status f = sim::enterCall("EnumServicesStatusExW",
                                        {QString::number(serviceType, 16), QString::number(serviceState),
                                         QString::number(resumeHandle ? *resumeHandle : 0)}))
        return fail(f, false);
    ScHandle m;
    if (!lookupHandle(manager, &m) || !m.manager)
        return fail(ERROR_INVALID_HANDLE, false);
    if (!(m.access & SC_MANAGER_ENUMERATE_SERVICE))
        return fail(ERROR_ACCESS_DENIED, false);
    // The state filter is a set of two bits, active and inactive, so 1 to 3 are its valid values.
    if (infoLevel != SC_ENUM_PROCESS_INFO || !services || !bytesNeeded || !servicesReturned
        || !(serviceState >= 1 && serviceState <= 3) || !(serviceType & (SERVICE_WIN32 | SERVICE_DRIVER)))
        return fail(ERROR_INVALID_PARAMETER, false);
    const QJsonObject all = current().value(kServices).toObject();
    std::vector<ENUM_SERVICE_STATUS_PROCESSW> matching;
    for (auto it = all.begin(); it != all.end(); ++it) { // keys are sorted: name order
        const QJsonObject svc = it.value().toObject();
        ENUM_SERVICE_STATUS_PROCESSW e;
        e.lpServiceName = svc.value(QStringLiteral("name")).toString();
        e.ServiceStatusProcess = statusOf(svc);
        e.lpDisplayName = readConfig(e.lpServiceName).displayName;
        if (!(e.ServiceStatusProcess.dwServiceType & serviceType))
            continue;
        // Pending states count as active, since the service has a process or is on its way to or
        // from running.
        const bool active = e.ServiceStatusProcess.dwCurrentState != SERVICE_STOPPED;
        if ((active && !(serviceState & SERVICE_ACTIVE)) || (!active && !(serviceState & SERVICE_INACTIVE)))
            continue;
        matching.push_back(e);
    }
    // The resume handle is a position in the filtered list, so it fits only if the same filters
    // are passed again. A value past the end is cut to the end and gives an empty, successful
    // result.
    const size_t first = resumeHandle ? std::min<size_t>(*resumeHandle, matching.size()) : 0;
    services->clear();
    quint32 used = 0;
    size_t i = first;
    for (; i < matching.size(); ++i) {
        // Dhcp with the display name DHCP Client takes 44 + 10 + 24 = 78 bytes, and Dnscache with
        // DNS Client 84. A buffer of 100 therefore holds the first only, and the next call resumes
        // at 1.
        const quint32 size = 44 + wideSize(matching[i].lpServiceName) + wideSize(matching[i].lpDisplayName);
        if (used + size > bufSize)
            break;
        used += size;
        services->push_back(matching[i]);
    }
    *servicesReturned = quint32(services->size());
    if (i < matching.size()) {
        // Counts what is still to come and not the whole list, so it is the buffer size that would
        // finish the job in the next call.
        quint32 rest = 0;
        for (size_t j = i; j < matching.size(); ++j)
            rest += 44 + wideSize(matching[j].lpServiceName) + wideSize(matching[j].lpDisplayName);
        *bytesNeeded = rest;
        if (resumeHandle)
            *resumeHandle = quint32(i);
        return fail(ERROR_MORE_DATA, false);
    }
    *bytesNeeded = 0;
    if (resumeHandle)
        *resumeHandle = 0;
    return true;
}

// Registers one notification for a handle. It fires once, so a caller that wants more registers
// again, which it may do from the callback. Errors are returned directly and the last error is not
// set.
Status NotifyServiceStatusChangeW(SC_HANDLE handle, quint32 notifyMask, SERVICE_NOTIFYW* notifyBuffer)
{
    if (const Status f = sim::enterCall("NotifyServiceStatusChangeW", {QString::number(notifyMask, 16)}))
        return f;
    if (!notifyBuffer || notifyBuffer->dwVersion != SERVICE_NOTIFY_STATUS_CHANGE || !notifyMask)
        return ERROR_INVALID_PARAMETER;
    ScHandle h;
    if (!lookupHandle(handle, &h))
        return ERROR_INVALID_HANDLE;
    // Creation and deletion belong to manager handles and state changes to service handles; a mask
    // that mixes them is refused.
    if (h.manager ? (notifyMask & ~(SERVICE_NOTIFY_CREATED | SERVICE_NOTIFY_DELETED))
                  : (notifyMask & (SERVICE_NOTIFY_CREATED | SERVICE_NOTIFY_DELETED)))
        return ERROR_INVALID_PARAMETER;
    if (!h.manager && !(h.access & SERVICE_QUERY_STATUS))
        return ERROR_ACCESS_DENIED;
    const QJsonObject doc = current();
    if (!h.manager) {
        const QJsonObject svc = doc.value(kServices).toObject().value(h.service).toObject();
        if (svc.isEmpty() || svc.value(QStringLiteral("marked")).toBool())
            return ERROR_SERVICE_MARKED_FOR_DELETE;
    }
    {
        Scm& s = scm();
        QMutexLocker lock(&s.mutex);
        // Looked up again under the lock, as the handle may have been closed, or given a request,
        // since the copy above was made.
        const auto it = s.handles.find(reinterpret_cast<quintptr>(handle));
        if (it == s.handles.end())
            return ERROR_INVALID_HANDLE;
        if (it->second.pending)
            return ERROR_ALREADY_REGISTERED;
        auto request = std::make_shared<Request>();
        request->mask = notifyMask;
        request->buffer = notifyBuffer;
        // The callback comes back to the thread that is calling now.
        request->delivery = sim::Delivery::currentThread();
        it->second.pending = request;
        ++s.outstanding;
    }
    // The state waited for may already be there. A service that runs when running is asked for is
    // reported straight away unless this handle was told before.
    checkNotifications(doc);
    ensurePolling();
    return ERROR_SUCCESS;
}

// ---- processes -----------------------------------------------------------------------------------------

namespace {

// Copies the entry out under the mutex. It succeeds for a process that has ended, as long as the
// handle is open.
bool lookupProcess(HANDLE handle, ProcHandle* out)
{
    Scm& s = scm();
    QMutexLocker lock(&s.mutex);
    const auto it = s.procHandles.find(reinterpret_cast<quintptr>(handle));
    if (it == s.procHandles.end())
        return false;
    *out = it->second;
    return true;
}

// A process handle opened with a query right: ERROR_SUCCESS, or why it cannot be queried.
Status lookupQueryableProcess(HANDLE handle, ProcHandle* out)
{
    if (!lookupProcess(handle, out))
        return ERROR_INVALID_HANDLE;
    if (!(out->access & (PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION)))
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// Reports whether the handle was one of ours. The process itself is not affected.
bool closeProcessHandle(void* handle)
{
    Scm& s = scm();
    QMutexLocker lock(&s.mutex);
    return s.procHandles.erase(reinterpret_cast<quintptr>(handle)) > 0;
}

// Registers the closer during static initialisation, before any process handle can exist. The
// value serves only to make that happen.
const bool kProcessCloserRegistered = [] {
    sim::addHandleCloser(&closeProcessHandle);
    return true;
}();

// Searches from the newest end, because a reused id can appear more than once. If nothing is found
// the object is empty, and callers read its fields as 0 or as empty text.
QJsonObject endedEntry(const QJsonObject& doc, quint32 pid)
{
    const QJsonArray ended = doc.value(kEnded).toArray();
    for (int i = ended.size() - 1; i >= 0; --i)
        if (quint32(ended.at(i).toObject().value(QStringLiteral("pid")).toDouble()) == pid)
            return ended.at(i).toObject();
    return {};
}

} // namespace

// Opens a running process. The rights asked for are recorded with the handle and checked by the
// calls that need them.
HANDLE OpenProcess(quint32 desiredAccess, bool inheritHandle, quint32 processId)
{
    Q_UNUSED(inheritHandle)
    Q_UNUSED(kProcessCloserRegistered)
    if (const Status f = sim::enterCall("OpenProcess", {QString::number(desiredAccess, 16), QString::number(processId)}))
        return fail<HANDLE>(f, nullptr);
    if (processId == 0)
        return fail<HANDLE>(ERROR_INVALID_PARAMETER, nullptr);
    if (processId == 4)
        return fail<HANDLE>(ERROR_ACCESS_DENIED, nullptr); // System
    const QJsonObject entry = current().value(kProcesses).toObject().value(QString::number(processId)).toObject();
    if (entry.isEmpty())
        return fail<HANDLE>(ERROR_INVALID_PARAMETER, nullptr);
    Scm& s = scm();
    QMutexLocker lock(&s.mutex);
    const quintptr id = s.nextProc;
    s.nextProc += 4;
    // The creation time ties the handle to this very process, so a later one with the same id is
    // not mistaken for it.
    s.procHandles.emplace(id, ProcHandle{processId, desiredAccess, fileTimeOf(entry.value(QStringLiteral("created")))});
    // Only a handle with this right can be waited on. It starts unsignalled and is signalled when
    // change() finds its process ended.
    if (desiredAccess & SYNCHRONIZE)
        sim::registerWaitable(reinterpret_cast<HANDLE>(id), false);
    return reinterpret_cast<HANDLE>(id);
}

// Compares the times as whole 64-bit values; a null pointer counts as time 0.
long CompareFileTime(const FILETIME* a, const FILETIME* b)
{
    const quint64 x = a ? fileTimeValue(*a) : 0;
    const quint64 y = b ? fileTimeValue(*b) : 0;
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Gives the creation time and, once the process has ended, the exit time, which is 0 while it
// runs. Processor times are not simulated and read as 0.
bool GetProcessTimes(HANDLE process, FILETIME* creationTime, FILETIME* exitTime, FILETIME* kernelTime,
                     FILETIME* userTime)
{
    if (const Status f = sim::enterCall("GetProcessTimes"))
        return fail(f, false);
    ProcHandle p;
    if (const Status refused = lookupQueryableProcess(process, &p))
        return fail(refused, false);
    if (!creationTime || !exitTime)
        return fail(ERROR_INVALID_PARAMETER, false);
    *creationTime = toFileTime(p.created);
    const QJsonObject doc = current();
    const bool running = sameProcess(doc, p);
    *exitTime = toFileTime(running ? 0 : fileTimeOf(endedEntry(doc, p.pid).value(QStringLiteral("ended"))));
    if (kernelTime)
        *kernelTime = FILETIME{};
    if (userTime)
        *userTime = FILETIME{};
    return true;
}

// Works with any right and also after the process has ended, since the id is kept with the handle.
quint32 GetProcessId(HANDLE process)
{
    ProcHandle p;
    if (!lookupProcess(process, &p))
        return fail(ERROR_INVALID_HANDLE, 0u);
    return p.pid;
}

// Gives the image path in its device form. The length and right checks are those of
// QueryFullProcessImageNameW.
quint32 GetProcessImageFileNameW(HANDLE process, QString* imageFileName, quint32 size)
{
    QString image;
    quint32 length = 2048;
    if (!QueryFullProcessImageNameW(process, PROCESS_NAME_NATIVE, &image, &length))
        return 0;
    if (!imageFileName || size == 0)
        return fail(ERROR_INSUFFICIENT_BUFFER, 0u);
    // The terminator needs a place too. With a size of 5 the caller gets 4 characters, the result
    // 5 and the error for a short buffer.
    if (quint32(image.size()) >= size) {
        *imageFileName = image.left(int(size) - 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    *imageFileName = image;
    return quint32(image.size());
}

bool QueryFullProcessImageNameW(HANDLE process, quint32 flags, QString* exeName, quint32* size)
{
    if (const Status f = sim::enterCall("QueryFullProcessImageNameW"))
        return fail(f, false);
    ProcHandle p;
    if (const Status refused = lookupQueryableProcess(process, &p))
        return fail(refused, false);
    if (!exeName || !size)
        return fail(ERROR_INVALID_PARAMETER, false);
    const QJsonObject doc = current();
    QJsonObject entry = doc.value(kProcesses).toObject().value(QString::number(p.pid)).toObject();
    if (entry.isEmpty())
        entry = endedEntry(doc, p.pid); // an ended process keeps its name while handles are open
    QString image = entry.value(QStringLiteral("image")).toString();
    // Replaces the two characters of the drive: C:\Windows\a.exe becomes
    // \Device\HarddiskVolume3\Windows\a.exe.
    if (flags & PROCESS_NAME_NATIVE)
        image = QStringLiteral("\\Device\\HarddiskVolume3") + image.mid(2);
    // On entry the size has to leave room for the terminator, while the length handed back does
    // not count it.
    if (quint32(image.size()) + 1 > *size)
        return fail(ERROR_INSUFFICIENT_BUFFER, false);
    *exeName = image;
    *size = quint32(image.size());
    return true;
}

bool TerminateProcess(HANDLE process, quint32 exitCode)
{
    if (const Status f = sim::enterCall("TerminateProcess", {QString::number(exitCode, 16)}))
        return fail(f, false);
    ProcHandle p;
    if (!lookupProcess(process, &p))
        return fail(ERROR_INVALID_HANDLE, false);
    if (!(p.access & PROCESS_TERMINATE))
        return fail(ERROR_ACCESS_DENIED, false);
    // False here means the process was no longer running, which is reported as denied access.
    if (!change([&](Machine& m) { return m.terminate(p.pid, exitCode); }))
        return fail(ERROR_ACCESS_DENIED, false);
    return true;
}

// Gives STILL_ACTIVE while the id is in the table of running processes, and otherwise the code
// kept with the ended entry.
bool GetExitCodeProcess(HANDLE process, quint32* exitCode)
{
    if (const Status f = sim::enterCall("GetExitCodeProcess"))
        return fail(f, false);
    ProcHandle p;
    if (!lookupProcess(process, &p) || !exitCode)
        return fail(ERROR_INVALID_HANDLE, false);
    const QJsonObject doc = current();
    if (doc.value(kProcesses).toObject().contains(QString::number(p.pid)))
        *exitCode = STILL_ACTIVE;
    else
        *exitCode = quint32(endedEntry(doc, p.pid).value(QStringLiteral("exitCode")).toDouble());
    return true;
}

// ---- test control --------------------------------------------------------------------------------------

namespace sim {

namespace {

// Converts a running or an ended process entry. Hosted services are stored as lower-case ids, so
// the service table is needed to show their installed names; a service deleted since is shown by
// its id.
ProcessInfo toProcessInfo(quint32 pid, const QJsonObject& p, const QJsonObject& services)
{
    ProcessInfo info;
    info.parentId = quint32(p.value(QStringLiteral("parent")).toDouble());
    info.creationTime = fileTimeOf(p.value(QStringLiteral("created")));
    info.processId = pid;
    info.imagePath = p.value(QStringLiteral("image")).toString();
    info.commandLine = p.value(QStringLiteral("commandLine")).toString();
    for (const QJsonValue& id : p.value(kServices).toArray()) {
        const QString shown = services.value(id.toString()).toObject().value(QStringLiteral("name")).toString();
        info.services.append(shown.isEmpty() ? id.toString() : shown);
    }
    return info;
}

} // namespace

// Takes one look at the table. An unknown name gives the default record, in which exists is false.
ServiceInfo serviceInfo(const QString& name)
{
    const QJsonObject svc = current().value(kServices).toObject().value(name.toLower()).toObject();
    ServiceInfo info;
    if (svc.isEmpty())
        return info;
    info.exists = true;
    info.name = svc.value(QStringLiteral("name")).toString();
    info.state = quint32(svc.value(QStringLiteral("state")).toInt());
    info.processId = quint32(svc.value(QStringLiteral("pid")).toDouble());
    info.markedForDelete = svc.value(QStringLiteral("marked")).toBool();
    info.exitCode = quint32(svc.value(QStringLiteral("exitCode")).toDouble());
    info.starts = svc.value(QStringLiteral("starts")).toInt();
    return info;
}

// The order is that of the lower-case names, as these are the keys of the table.
QStringList serviceNames()
{
    QStringList names;
    const QJsonObject all = current().value(kServices).toObject();
    for (auto it = all.begin(); it != all.end(); ++it)
        names.append(it.value().toObject().value(QStringLiteral("name")).toString());
    return names;
}

void createService(const QString& name, const QString& imagePath, quint32 type, quint32 startType,
                   const QString& objectName)
{
    // The registry key is written before the table entry, so whoever is told of the new service
    // finds its configuration in place. For a service that exists, only the key is rewritten and
    // nobody is told.
    const QString key = serviceKey(name);
    setRegistryString(key, QStringLiteral("DisplayName"), name);
    setRegistryString(key, QStringLiteral("ImagePath"), imagePath, true);
    setRegistryDword(key, QStringLiteral("Type"), type);
    setRegistryDword(key, QStringLiteral("Start"), startType);
    if (!objectName.isEmpty())
        setRegistryString(key, QStringLiteral("ObjectName"), objectName);
    change([&](Machine& m) {
        if (!m.exists(name))
            m.install(name);
        return true;
    });
}

void deleteService(const QString& name)
{
    change([&](Machine& m) {
        if (!m.exists(name))
            return false;
        // Marked first in either case. A stopped service goes right here; one still active goes
        // when stop() finds the mark.
        m.setField(name, QStringLiteral("marked"), true);
        if (quint32(m.service(name).value(QStringLiteral("state")).toInt()) == SERVICE_STOPPED)
            m.remove(name);
        return true;
    });
}

// Stored with the service and read at its next non-immediate start. A start already pending keeps
// the time and outcome it was given.
void setServiceStartBehaviour(const QString& name, int pendingMs, bool endsRunning)
{
    change([&](Machine& m) {
        if (!m.exists(name))
            return false;
        m.setField(name, QStringLiteral("pendingMs"), pendingMs);
        m.setField(name, QStringLiteral("endsRunning"), endsRunning);
        return true;
    });
}

void refuseServiceStart(const QString& name, Status code, int times)
{
    change([&](Machine& m) {
        if (!m.exists(name))
            return false;
        m.setField(name, QStringLiteral("refusal"), double(code));
        // Passing ERROR_SUCCESS as the code withdraws an earlier refusal.
        m.setField(name, QStringLiteral("refusals"), code == ERROR_SUCCESS ? 0 : times);
        return true;
    });
}

bool startService(const QString& name)
{
    return change([&](Machine& m) { return m.start(name, true) == ERROR_SUCCESS; });
}

// Stops a service at once or by way of stop-pending. Nothing happens if it is unknown or already
// stopped.
void stopService(const QString& name, int pendingMs)
{
    change([&](Machine& m) {
        if (!m.exists(name) || quint32(m.service(name).value(QStringLiteral("state")).toInt()) == SERVICE_STOPPED)
            return false;
        if (pendingMs <= 0) {
            m.stop(name, ERROR_SUCCESS);
        } else {
            // While stopping, the service keeps its process id and its place in the host; advance
            // calls stop() to clear them when the time comes.
            QJsonObject s = m.service(name);
            s.insert(QStringLiteral("state"), double(SERVICE_STOP_PENDING));
            s.insert(QStringLiteral("until"), double(hostNow() + hostMilliseconds(pendingMs)));
            s.insert(QStringLiteral("next"), double(SERVICE_STOPPED));
            s.insert(QStringLiteral("nextExit"), 0);
            m.putService(name, s);
        }
        return true;
    });
    ensurePolling();
}

void restartService(const QString& name)
{
    // Both steps fall into one change, so no other look at the table finds the service stopped and
    // watches see no interruption. A request notices it through the new process id, if the service
    // had its process to itself.
    change([&](Machine& m) {
        if (!m.exists(name))
            return false;
        if (quint32(m.service(name).value(QStringLiteral("state")).toInt()) != SERVICE_STOPPED)
            m.stop(name, ERROR_SUCCESS);
        return m.start(name, true) == ERROR_SUCCESS;
    });
}

void setServiceRunning(const QString& name, bool running)
{
    if (running)
        startService(name);
    else
        stopService(name);
}

// Only registers. The function is first called when a later check finds the service not running,
// or sees it change.
void watchServiceRunning(const QString& name, std::function<void(bool)> fn)
{
    Scm& s = scm();
    QMutexLocker lock(&s.mutex);
    s.watches.append(RunningWatch{name.toLower(), std::move(fn), -1});
}

QList<ProcessInfo> processes()
{
    const QJsonObject doc = current();
    const QJsonObject procs = doc.value(kProcesses).toObject();
    QList<ProcessInfo> list;
    for (auto it = procs.begin(); it != procs.end(); ++it)
        list.append(toProcessInfo(it.key().toUInt(), it.value().toObject(), doc.value(kServices).toObject()));
    // The table's keys are text, in which 1000 comes before 996, so the list is put into numeric
    // order here.
    std::sort(list.begin(), list.end(), [](const ProcessInfo& a, const ProcessInfo& b) { return a.processId < b.processId; });
    return list;
}

ProcessInfo processInfo(quint32 processId)
{
    const QJsonObject doc = current();
    const QJsonObject p = doc.value(kProcesses).toObject().value(QString::number(processId)).toObject();
    return p.isEmpty() ? ProcessInfo() : toProcessInfo(processId, p, doc.value(kServices).toObject());
}

// The process is not a service host, so no service joins it, and its creation is not announced to
// WMI subscribers.
quint32 createProcess(const QString& commandLine)
{
    return change([&](Machine& m) { return m.newProcess(commandLine, false); });
}

quint32 startProcess(const ProcessSpec& spec)
{
    const quint32 pid = change([&](Machine& m) {
        return m.newProcess(spec.imagePath, false, spec.parentId, spec.creationTime, spec.processId);
    });
    // Announced after the change is written, so a subscriber that looks the process up finds it.
    if (spec.notify)
        announceProcessCreation(pid);
    return pid;
}

bool endProcess(quint32 processId, quint32 exitCode)
{
    return change([&](Machine& m) { return m.terminate(processId, exitCode); });
}

// Counts handles on ended processes too, until they are closed.
int openProcessHandles()
{
    Scm& s = scm();
    QMutexLocker lock(&s.mutex);
    return int(s.procHandles.size());
}

quint64 fileTimeNow()
{
    // 1601-01-01 to 1970-01-01 in milliseconds, then 100-ns units; strictly rising so two processes
    // never share a creation time.
    static std::atomic<quint64> last{0};
    // One second after the start of 1970 gives (1000 + 11644473600000) * 10000 =
    // 116444736010000000.
    const quint64 now = quint64(QDateTime::currentMSecsSinceEpoch() + 11644473600000LL) * 10000u;
    quint64 prev = last.load();
    quint64 next;
    // If another thread stored a value first, the exchange fails and loads that value into prev,
    // and the next round goes above it. Two calls in the same millisecond thus give n and n + 1.
    do {
        next = std::max(now, prev + 1);
    } while (!last.compare_exchange_weak(prev, next));
    return next;
}

// Holds processes ended through endProcess as well as TerminateProcess, and only the latest 256 of
// them.
QList<ProcessInfo> terminatedProcesses()
{
    const QJsonObject doc = current();
    QList<ProcessInfo> list;
    for (const QJsonValue& v : doc.value(kEnded).toArray()) {
        const QJsonObject e = v.toObject();
        list.append(toProcessInfo(quint32(e.value(QStringLiteral("pid")).toDouble()), e, doc.value(kServices).toObject()));
    }
    return list;
}

int outstandingServiceNotifications() { return scm().outstanding.load(); }

} // namespace sim

} // namespace winapi
