#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Test control of the stand-ins for the Windows command-line tools (schtasks, sc, wmic, netsh, chcp) and of
// the machine state they act on. Included by control.h; the program never includes it.
namespace winapi::sim {

// The names the stand-ins answer to, without ".exe".
QStringList toolNames();

enum class ToolFault {
    None,
    CannotStart, // the program file is there but cannot be executed
    ExitCode,    // prints `output` and ends with `exitCode`, doing nothing else
    Crash,       // ends by a signal
    Hang,        // never ends on its own (gives up after two minutes)
    Garbage,     // prints bytes that are no text and ends with 0
};

struct ToolBehaviour
{
    ToolFault fault = ToolFault::None;
    int exitCode = 1;
    QByteArray output;
    // Only runs whose arguments, joined by blanks, contain this text (case-insensitive); empty: every run.
    QString argumentsContain;
    // How many matching runs get the fault; < 0: every one.
    int times = -1;
};

// One fault per tool; a later call replaces it, ToolFault::None clears it.
void setToolBehaviour(const QString& tool, const ToolBehaviour& behaviour);
void clearToolBehaviours();

struct ToolRun
{
    QString tool;
    QStringList arguments;
};
// The runs of the stand-ins on this machine (the last thousand), oldest first; only those of `tool` when given.
QList<ToolRun> toolRuns(const QString& tool = {});
void clearToolRuns();

// What chcp reports (437 until set).
void setConsoleCodePage(int codePage);
int consoleCodePage();

// The Task Scheduler's tasks, as schtasks stores them from their XML definition.
struct ScheduledTask
{
    QString name;
    // Element texts by their path below the document element ("Principals/Principal/RunLevel").
    QMap<QString, QString> fields;
    QString xml;
    QString field(const QString& path) const { return fields.value(path); }
};
QList<ScheduledTask> scheduledTasks();
void setScheduledTasks(const QList<ScheduledTask>& tasks);

// The Windows Firewall rule table that netsh advfirewall acts on.
struct FirewallRule
{
    QString name;
    QString direction = QStringLiteral("in"); // "in" or "out"
    QString action = QStringLiteral("block"); // "allow" or "block"
    bool enabled = false;
    QString program;
    QString edge; // edge traversal as given ("yes", "no"), empty when not set
    bool operator==(const FirewallRule& o) const
    {
        return name == o.name && direction == o.direction && action == o.action && enabled == o.enabled
            && program == o.program && edge == o.edge;
    }
};
QList<FirewallRule> firewallRules();
void setFirewallRules(const QList<FirewallRule>& rules);

// The stack resets netsh performed ("int ip reset <log file>", "winsock reset"), oldest first.
QStringList networkResets();

} // namespace winapi::sim
