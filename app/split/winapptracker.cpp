#include "split/winapptracker.h"

#include "core/error.h"
#include "split/winprocessinfo.h"
#include "win/remotepath.h"
#include "win/shelllinkreader.h"
#include "winapi/process.h"

#include <QDebug>

#include <algorithm>

namespace {

QByteArray bytesOf(const FirewallAppId& id) { return id.toByteArray(); }

// Moves the id into a new owned object (FirewallAppId is not copyable).
std::unique_ptr<FirewallAppId> takeId(FirewallAppId& id)
{
    // After the swap the caller's id holds what a new FirewallAppId holds, so it no longer
    // describes the process.
    auto owned = std::make_unique<FirewallAppId>();
    owned->swap(id);
    return owned;
}

QDebug operator<<(QDebug d, const FirewallAppId& id) { return debugAppId(d, id); }

} // namespace

WinAppTracker::WinAppTracker(QObject* parent) : QObject(parent) {}

WinAppTracker::~WinAppTracker()
{
    // untrack() erases the entry, so begin() is a different one each round. It also edits the
    // rule's pid set, so this has to run while m_rules still exists.
    while (!m_tracked.empty())
        untrack(m_tracked.begin()->first);
}

// The pointer stays valid until setExcludeApps() erases the rule: rules live behind unique_ptr, so
// inserting or erasing others does not move them.
WinAppTracker::ExcludeRule* WinAppTracker::findRule(const FirewallAppId& id) const
{
    const auto it = m_rules.find(bytesOf(id));
    return it == m_rules.end() ? nullptr : it->second.get();
}

bool WinAppTracker::setExcludeApps(const QMap<QString, QString>& bypass)
{
    qDebug() << bypass;
    // Only a shortcut in the list needs the shell-link reader.
    std::unique_ptr<ShellLinkReader> reader;
    const QStringList paths = bypass.keys() + bypass.values();
    if (std::any_of(paths.begin(), paths.end(),
                    [](const QString& p) { return p.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive); })) {
        try {
            reader = std::make_unique<ShellLinkReader>();
        } catch (const Error& e) {
            qWarning() << "Unable to resolve shell links -" << e;
        }
    }
    std::map<QByteArray, std::unique_ptr<ExcludeRule>> fresh;
    for (auto it = bypass.begin(); it != bypass.end(); ++it) {
        const QString path = it.value().isEmpty() ? it.key() : it.value();
        // Taking its id opens the file, and a shortcut's target would be opened in turn.
        if (isRemotePath(path)) {
            qWarning() << "Not bypassing an application on another machine:" << path;
            continue;
        }
        auto rule = std::make_unique<ExcludeRule>();
        rule->id = std::make_unique<FirewallAppId>();
        QString resolved;
        rule->id->getAppId(reader.get(), path, &resolved);
        if (rule->id->isNull())
            continue;
        rule->path = resolved;
        fresh.emplace(bytesOf(*rule->id), std::move(rule)); // the first entry wins
    }
    for (auto it = m_rules.begin(); it != m_rules.end();) {
        if (fresh.count(it->first)) {
            fresh.erase(it->first); // kept as it is, group included
            ++it;
            continue;
        }
        const QList<quint32> pids = it->second->pids.values();
        for (quint32 pid : pids)
            untrack(pid);
        it = m_rules.erase(it);
    }
    for (auto& entry : fresh) {
        entry.second->signerNames = WinProcessInfo::signerNames(entry.second->path);
        m_rules.emplace(entry.first, std::move(entry.second));
    }
    dump();
    emit appIdsChanged();
    for (const auto& r : m_rules)
        if (!r.second->signerNames.empty())
            return true;
    qInfo() << "No signed apps in" << "exclude" << "list, do not need to monitor processes";
    return false;
}

std::set<QByteArray> WinAppTracker::appIds() const
{
    std::set<QByteArray> ids;
    for (const auto& r : m_rules)
        ids.insert(r.first);
    // A descendant's id need not match a rule, so it is added here; one equal to a rule's id
    // merges in the set.
    for (const auto& t : m_tracked)
        ids.insert(bytesOf(*t.second.appId));
    return ids;
}

// Handles a process whose own id matches a rule. On true the handle has been stored or closed; on
// false the handle and id are untouched, so the caller can go on to the next check.
bool WinAppTracker::checkExcludeApp(winapi::HANDLE process, FirewallAppId& id, quint32 pid)
{
    if (m_tracked.count(pid)) {
        qInfo() << "Already have" << "exclude" << "PID" << pid << "-" << id << "- nothing to do";
        winapi::CloseHandle(process);
        return true;
    }
    ExcludeRule* rule = findRule(id);
    if (!rule)
        return false;
    if (rule->signerNames.empty()) {
        winapi::CloseHandle(process); // the rule's own id already covers the program
        return true;
    }
    qInfo() << "PID" << pid << "is" << "exclude" << "app" << *rule->id;
    trackProcess(rule, process, pid, id);
    dump();
    emit appIdsChanged();
    return true;
}

// Puts a process into its parent's group when the parent is tracked and the child shares a signer
// with the rule: for rule signers {X, Y}, a child signed by {Y, Z} joins and one signed by {Z}
// does not. The child gets the parent's rule, so its own children can join through it in turn. On
// false nothing has changed.
bool WinAppTracker::checkDescendant(winapi::HANDLE process, FirewallAppId& id, const QString& path, quint32 pid,
                                    quint32 parentPid)
{
    const auto parent = m_tracked.find(parentPid);
    if (parent == m_tracked.end() || parent->second.rule->signerNames.empty())
        return false;
    ExcludeRule* rule = parent->second.rule;
    const std::set<QString> signers = WinProcessInfo::signerNames(path);
    bool descendant = false;
    for (const QString& s : rule->signerNames)
        descendant = descendant || signers.count(s) > 0;
    if (!descendant)
        return false;
    qInfo() << "PID" << pid << "(parent" << parentPid << ") is descendant of excluded app" << *rule->id;
    trackProcess(rule, process, pid, id);
    dump();
    emit appIdsChanged();
    return true;
}

// Tracks the parent first when its id matches a signed rule, because checkDescendant() finds a
// group only through a tracked parent. The parent stays tracked even when the child turns out to
// share no signer.
void WinAppTracker::checkParent(winapi::HANDLE process, FirewallAppId& id, const QString& path, quint32 pid,
                                winapi::HANDLE parent, FirewallAppId& parentId, quint32 parentPid,
                                bool* processTaken, bool* parentTaken)
{
    ExcludeRule* rule = findRule(parentId);
    if (!rule)
        return;
    qInfo() << "Parent" << parentPid << "matches" << "exclude" << "rule for" << parentId;
    if (rule->signerNames.empty())
        return;
    qInfo() << "Parent" << parentPid << "was not known but is" << "exclude" << "- add it to" << parentId;
    trackProcess(rule, parent, parentPid, parentId);
    *parentTaken = true;
    dump();
    *processTaken = checkDescendant(process, id, path, pid, parentPid);
    // checkDescendant() has already emitted the signal if it took the child; otherwise the added
    // parent still has to be announced.
    if (!*processTaken)
        emit appIdsChanged();
}

void WinAppTracker::trackProcess(ExcludeRule* rule, winapi::HANDLE process, quint32 pid, FirewallAppId& id)
{
    // For a new pid this creates a blank entry, whose null rule and process skip the release of
    // old values below.
    TrackedProcess& t = m_tracked[pid];
    // A process moving to another group leaves its old one, so no pid sits in two groups.
    if (t.rule && t.rule != rule)
        t.rule->pids.remove(pid);
    rule->pids.insert(pid);
    if (t.process && t.process != process)
        winapi::CloseHandle(t.process);
    delete t.notifier;
    t.process = process;
    t.notifier = new winapi::EventNotifier(process, this);
    connect(t.notifier, &winapi::EventNotifier::activated, this, &WinAppTracker::onProcessExited);
    t.appId = takeId(id);
    t.rule = rule;
}

// Undoes trackProcess() on both sides, the rule's pid set and the map entry; an unknown pid is
// ignored. The callers emit the signal.
void WinAppTracker::untrack(quint32 pid)
{
    auto it = m_tracked.find(pid);
    if (it == m_tracked.end())
        return;
    it->second.rule->pids.remove(pid);
    delete it->second.notifier;
    winapi::CloseHandle(it->second.process);
    m_tracked.erase(it);
}

void WinAppTracker::onProcessExited(winapi::HANDLE handle)
{
    const quint32 pid = winapi::GetProcessId(handle);
    const auto it = m_tracked.find(pid);
    // The pid may be gone, or tracked again under another handle. An event for a handle other than
    // the stored one must not remove the present entry.
    if (it == m_tracked.end() || it->second.process != handle) {
        qInfo() << "Already removed PID" << pid;
        return;
    }
    // Logged before untrack(), which destroys the id printed here.
    qInfo() << "PID" << pid << "exited -" << "exclude" << "app" << *it->second.appId << "- group"
            << *it->second.rule->id;
    untrack(pid);
    dump();
    emit appIdsChanged();
}

// Follows each rule's pids to their entries, then compares totals to catch entries that no rule
// lists: rules with 2 and 1 pids against 4 tracked processes give 3, not 4, so the result is
// false.
bool WinAppTracker::consistent() const
{
    int sum = 0;
    for (const auto& r : m_rules) {
        sum += r.second->pids.size();
        for (quint32 pid : r.second->pids) {
            const auto t = m_tracked.find(pid);
            if (t == m_tracked.end() || t->second.rule != r.second.get())
                return false;
        }
    }
    return sum == int(m_tracked.size());
}

// Logs the groups and flags the same broken links that consistent() tests for, without repairing
// them.
void WinAppTracker::dump() const
{
    qInfo() << "===" << "exclude" << "app tracker dump ===";
    qInfo() << m_rules.size() << "apps";
    int sum = 0;
    for (const auto& r : m_rules) {
        qInfo().nospace() << "[" << r.second->pids.size() << "] " << *r.second->id;
        sum += r.second->pids.size();
        for (quint32 pid : r.second->pids) {
            const auto t = m_tracked.find(pid);
            if (t == m_tracked.end())
                qWarning() << " -" << pid << "**MISSING**";
            else if (t->second.rule != r.second.get())
                qWarning() << "  ^ **MISMATCH**" << *t->second.rule->id;
            else
                qInfo() << " -" << pid << *t->second.appId;
        }
    }
    qInfo() << "Total" << sum << "processes";
    if (sum != int(m_tracked.size()))
        qWarning() << "**MISMATCH** Expected" << sum << "- have" << int(m_tracked.size());
}
