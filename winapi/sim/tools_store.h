#pragma once
#include "winapi/sim/tools_control.h"

#include <QJsonObject>

// The machine state behind the tool stand-ins, shared by the stand-ins themselves and by the test control.
// Simulation only.
namespace winapi::sim {

// The host folder of the machine's system directory; its tool files are made on first use, each a link
// to the one stand-in program.
QString toolDirectory();

// Records a run of a stand-in and returns the fault it must show (consuming one of its times).
ToolBehaviour beginToolRun(const QString& tool, const QStringList& arguments);

// Read-modify-write of the task list and the firewall table, under their lock.
bool updateScheduledTasks(const std::function<bool(QList<ScheduledTask>&)>& change);
bool updateFirewall(const std::function<bool(QList<FirewallRule>&, QStringList& resets)>& change);

} // namespace winapi::sim
