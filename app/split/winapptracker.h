#pragma once
#include "firewall/firewallappid.h"
#include "winapi/event.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <set>

// The exclude rules made from the bypass list and, for signed programs, the running processes of each
// rule's group. GUI thread only.
class WinAppTracker : public QObject
{
    Q_OBJECT
public:
    explicit WinAppTracker(QObject* parent = nullptr);
    ~WinAppTracker() override;

    // Rebuilds the rules from the bypass map (program path -> link target or empty); true when any rule
    // has signers.
    bool setExcludeApps(const QMap<QString, QString>& bypass);

    // Every rule id and every tracked process's id, as byte copies in appIdLess order, each once.
    std::set<QByteArray> appIds() const;

    // Takes over the handle when it returns true.
    bool checkExcludeApp(winapi::HANDLE process, FirewallAppId& id, quint32 pid);
    bool checkDescendant(winapi::HANDLE process, FirewallAppId& id, const QString& path, quint32 pid,
                         quint32 parentPid);
    // May take both handles (*processTaken / *parentTaken tell which).
    void checkParent(winapi::HANDLE process, FirewallAppId& id, const QString& path, quint32 pid,
                     winapi::HANDLE parent, FirewallAppId& parentId, quint32 parentPid, bool* processTaken,
                     bool* parentTaken);

    // Test view.
    int trackedCount() const { return int(m_tracked.size()); }
    bool isTracked(quint32 pid) const { return m_tracked.count(pid) > 0; }
    // True when the group invariant holds (every pid of a rule is tracked under that rule, no other).
    bool consistent() const;

signals:
    void appIdsChanged();

private:
    struct ExcludeRule
    {
        std::unique_ptr<FirewallAppId> id;
        QString path;
        std::set<QString> signerNames;
        QSet<quint32> pids;
    };
    struct TrackedProcess
    {
        winapi::HANDLE process = nullptr;
        winapi::EventNotifier* notifier = nullptr;
        std::unique_ptr<FirewallAppId> appId;
        ExcludeRule* rule = nullptr;
    };

    ExcludeRule* findRule(const FirewallAppId& id) const;
    void trackProcess(ExcludeRule* rule, winapi::HANDLE process, quint32 pid, FirewallAppId& id);
    void untrack(quint32 pid);
    void onProcessExited(winapi::HANDLE handle);
    void dump() const;

    std::map<QByteArray, std::unique_ptr<ExcludeRule>> m_rules;
    std::map<quint32, TrackedProcess> m_tracked;
};
