#include "winapi/sim/tools_store.h"

#include "winapi/kernel.h"
#include "winapi/sim/disk_internal.h"
#include "winapi/sim/machinestore.h"
#include "winapi/sim/simcore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

namespace winapi {

QString ProcessImagePath(const QString& path)
{
    // Called for its side effect: the tool links have to exist before a path to one of them is
    // resolved.
    sim::toolDirectory();
    return sim::hostPath(path);
}

namespace sim {

namespace {

// The store documents: the first holds "behaviours", "runs" and "codePage", the second "tasks",
// the third "rules" and "resets".
const QString kTools = QStringLiteral("tools");
const QString kTasks = QStringLiteral("tasks");
const QString kFirewall = QStringLiteral("firewall");

QString wintoolPath() { return QStringLiteral(ZV_WINTOOL_DIR "/wintool"); }

// Both spellings answer, as on Windows where ".exe" may be left out.
QStringList toolFileNames(const QString& tool) { return {tool, tool + QLatin1String(".exe")}; }

QJsonArray toJson(const QStringList& list) { return QJsonArray::fromStringList(list); }

QStringList toStringList(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& v : value.toArray())
        list << v.toString();
    return list;
}

QJsonObject toJson(const ToolBehaviour& b)
{
    // The fault is stored as its number, so reordering ToolFault would change the meaning of
    // stored entries. The output goes through base64 because a JSON string cannot hold arbitrary
    // bytes.
    return {{"fault", static_cast<int>(b.fault)},
            {"exitCode", b.exitCode},
            {"output", QString::fromLatin1(b.output.toBase64())},
            {"argumentsContain", b.argumentsContain},
            {"times", b.times}};
}

// An empty object gives the defaults: no fault, exit code 1, times -1. beginToolRun relies on this
// for a tool that has no entry.
ToolBehaviour behaviourFromJson(const QJsonObject& o)
{
    ToolBehaviour b;
    b.fault = static_cast<ToolFault>(o.value("fault").toInt());
    b.exitCode = o.value("exitCode").toInt(1);
    b.output = QByteArray::fromBase64(o.value("output").toString().toLatin1());
    b.argumentsContain = o.value("argumentsContain").toString();
    b.times = o.value("times").toInt(-1);
    return b;
}

QJsonObject toJson(const ScheduledTask& t)
{
    QJsonObject fields;
    for (auto it = t.fields.cbegin(); it != t.fields.cend(); ++it)
        fields.insert(it.key(), it.value());
    return {{"name", t.name}, {"fields", fields}, {"xml", t.xml}};
}

ScheduledTask taskFromJson(const QJsonObject& o)
{
    ScheduledTask t;
    t.name = o.value("name").toString();
    const QJsonObject fields = o.value("fields").toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        t.fields.insert(it.key(), it.value().toString());
    t.xml = o.value("xml").toString();
    return t;
}

QJsonObject toJson(const FirewallRule& r)
{
    return {{"name", r.name},       {"direction", r.direction}, {"action", r.action},
            {"enabled", r.enabled}, {"program", r.program},     {"edge", r.edge}};
}

FirewallRule ruleFromJson(const QJsonObject& o)
{
    FirewallRule r;
    r.name = o.value("name").toString();
    r.direction = o.value("direction").toString();
    r.action = o.value("action").toString();
    r.enabled = o.value("enabled").toBool();
    r.program = o.value("program").toString();
    r.edge = o.value("edge").toString();
    return r;
}

QList<ScheduledTask> tasksFrom(const QJsonObject& doc)
{
    QList<ScheduledTask> tasks;
    for (const QJsonValue& v : doc.value("tasks").toArray())
        tasks << taskFromJson(v.toObject());
    return tasks;
}

QList<FirewallRule> rulesFrom(const QJsonObject& doc)
{
    QList<FirewallRule> rules;
    for (const QJsonValue& v : doc.value("rules").toArray())
        rules << ruleFromJson(v.toObject());
    return rules;
}

void linkTool(const QDir& dir, const QString& fileName)
{
    const QString path = dir.filePath(fileName);
    // exists() follows links and is false for a dangling one, so isSymLink() is asked as well. A
    // file put there by blockTool also counts as present, which keeps a tool blocked when
    // toolDirectory() runs again.
    if (!QFileInfo(path).isSymLink() && !QFileInfo::exists(path))
        QFile::link(wintoolPath(), path);
}

// A tool that cannot start: a file of that name that may not be executed.
void blockTool(const QDir& dir, const QString& tool)
{
    for (const QString& name : toolFileNames(tool)) {
        const QString path = dir.filePath(name);
        // The link has to go first: opening the path for writing would follow it and overwrite the
        // wintool program that all the names share.
        QFile::remove(path);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("not a program\n");
        // Read and write for the owner, with no execute bit, is what makes starting the file fail.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// Covers all the tools, not just one. A regular file under a tool's name is taken for a blocked
// tool and replaced by the link; links already there are kept.
void unblockTools(const QDir& dir)
{
    for (const QString& tool : toolNames())
        for (const QString& name : toolFileNames(tool)) {
            const QFileInfo info(dir.filePath(name));
            if (info.exists() && !info.isSymLink())
                QFile::remove(info.filePath());
            linkTool(dir, name);
        }
}

} // namespace

QStringList toolNames()
{
    return {QStringLiteral("schtasks"), QStringLiteral("sc"), QStringLiteral("wmic"), QStringLiteral("netsh"),
            QStringLiteral("chcp")};
}

QString toolDirectory()
{
    // Safe to repeat: the directory is created when absent, and linkTool leaves names that already
    // exist alone.
    QDir dir(hostPath(systemDirectory()));
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
    for (const QString& tool : toolNames())
        for (const QString& name : toolFileNames(tool))
            linkTool(dir, name);
    return dir.path();
}

void setToolBehaviour(const QString& tool, const ToolBehaviour& behaviour)
{
    const QDir dir(toolDirectory());
    if (behaviour.fault == ToolFault::CannotStart)
        blockTool(dir, tool);
    else
        unblockTools(dir);
    MachineStore(kTools).update([&](QJsonObject& doc) {
        // QJsonObject is a value, so this is a copy; the change only reaches the document through
        // the insert at the end.
        QJsonObject all = doc.value("behaviours").toObject();
        if (behaviour.fault == ToolFault::None)
            all.remove(tool);
        else
            all.insert(tool, toJson(behaviour));
        doc.insert("behaviours", all);
        return true;
    });
}

void clearToolBehaviours()
{
    unblockTools(QDir(toolDirectory()));
    MachineStore(kTools).update([](QJsonObject& doc) {
        doc.remove("behaviours");
        return true;
    });
}

ToolBehaviour beginToolRun(const QString& tool, const QStringList& arguments)
{
    ToolBehaviour result;
    // Logs the run and uses up one count of the fault in the same update, so the two cannot get
    // out of step.
    const auto record = [&](QJsonObject& doc) {
        QJsonArray runs = doc.value("runs").toArray();
        runs.append(QJsonObject{{"tool", tool}, {"arguments", toJson(arguments)}});
        // A long-lived machine folder keeps only the recent runs.
        constexpr int kKeptRuns = 1000;
        // Drops from the front, where the oldest runs are, since new ones are appended.
        while (runs.size() > kKeptRuns)
            runs.removeFirst();
        doc.insert("runs", runs);

        QJsonObject all = doc.value("behaviours").toObject();
        ToolBehaviour b = behaviourFromJson(all.value(tool).toObject());
        const bool matches = b.argumentsContain.isEmpty()
            || arguments.join(QLatin1Char(' ')).contains(b.argumentsContain, Qt::CaseInsensitive);
        // The callback may run again on a retry, so a fault chosen by an earlier attempt must not
        // linger.
        result = ToolBehaviour();
        // With times 2, the first matching run gets the fault and stores 1, the second gets it and
        // stores 0, and the third runs normally. Runs whose arguments do not match use up no
        // count.
        if (b.fault != ToolFault::None && matches && b.times != 0) {
            result = b;
            if (b.times > 0) {
                --b.times;
                all.insert(tool, toJson(b));
                doc.insert("behaviours", all);
            }
        }
        return true;
    };
    // A run that is not recorded would go unseen by the tests: try again when the lock was too busy.
    constexpr int kAttempts = 3;
    // Ends with the first update that succeeds. If record never gets to run, the result is still
    // the default behaviour without a fault.
    for (int attempt = 0; attempt < kAttempts; ++attempt)
        if (MachineStore(kTools).update(record))
            break;
    return result;
}

QList<ToolRun> toolRuns(const QString& tool)
{
    QList<ToolRun> runs;
    for (const QJsonValue& v : MachineStore(kTools).read().value("runs").toArray()) {
        const QJsonObject o = v.toObject();
        const ToolRun run{o.value("tool").toString(), toStringList(o.value("arguments"))};
        // The name is compared exactly, including case; an empty one selects all the runs.
        if (tool.isEmpty() || run.tool == tool)
            runs << run;
    }
    return runs;
}

void clearToolRuns()
{
    MachineStore(kTools).update([](QJsonObject& doc) {
        doc.remove("runs");
        return true;
    });
}

void setConsoleCodePage(int codePage)
{
    MachineStore(kTools).update([&](QJsonObject& doc) {
        doc.insert("codePage", codePage);
        return true;
    });
}

int consoleCodePage() { return MachineStore(kTools).read().value("codePage").toInt(437); }

QList<ScheduledTask> scheduledTasks() { return tasksFrom(MachineStore(kTasks).read()); }

void setScheduledTasks(const QList<ScheduledTask>& tasks)
{
    // Ignores the tasks read from the store, so the given list replaces them all.
    updateScheduledTasks([&](QList<ScheduledTask>& all) {
        all = tasks;
        return true;
    });
}

// Reads, changes and writes back within one update, so a tool and a test do not overwrite each
// other's work as they could with scheduledTasks() followed by setScheduledTasks(). When change
// returns false the document is left as it was, whatever was done to the list.
bool updateScheduledTasks(const std::function<bool(QList<ScheduledTask>&)>& change)
{
    return MachineStore(kTasks).update([&](QJsonObject& doc) {
        QList<ScheduledTask> tasks = tasksFrom(doc);
        if (!change(tasks))
            return false;
        QJsonArray array;
        for (const ScheduledTask& t : tasks)
            array.append(toJson(t));
        doc.insert("tasks", array);
        return true;
    });
}

QList<FirewallRule> firewallRules() { return rulesFrom(MachineStore(kFirewall).read()); }

void setFirewallRules(const QList<FirewallRule>& rules)
{
    // The resets parameter is left alone, so updateFirewall writes the recorded resets back
    // unchanged.
    updateFirewall([&](QList<FirewallRule>& all, QStringList&) {
        all = rules;
        return true;
    });
}

QStringList networkResets() { return toStringList(MachineStore(kFirewall).read().value("resets")); }

// Works like updateScheduledTasks, but on two lists in one document: change gets both, and both
// are written back even when it touched only one.
bool updateFirewall(const std::function<bool(QList<FirewallRule>&, QStringList& resets)>& change)
{
    return MachineStore(kFirewall).update([&](QJsonObject& doc) {
        QList<FirewallRule> rules = rulesFrom(doc);
        QStringList resets = toStringList(doc.value("resets"));
        if (!change(rules, resets))
            return false;
        QJsonArray array;
        for (const FirewallRule& r : rules)
            array.append(toJson(r));
        doc.insert("rules", array);
        doc.insert("resets", toJson(resets));
        return true;
    });
}

} // namespace sim
} // namespace winapi
