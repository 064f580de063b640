#pragma once
#include "winapi/wmi.h"

// Test control of simulated WMI. Included by control.h. Process-creation events come from
// startProcess/announceProcessCreation (scm_control.h) or are scripted here.
namespace winapi::sim {

// Notification subscriptions of this process that are in force.
int wmiSubscriptions();
// The query texts of those subscriptions.
QStringList wmiSubscriptionQueries();
// Delivers a process-creation event with exactly these values (a CIM date from the FILETIME count).
void scriptProcessCreationEvent(quint32 processId, quint32 parentId, quint64 creationTime);
// The CIM date-time text WMI gives for a FILETIME count (UTC, microseconds).
QString cimDateTime(quint64 fileTime);
// WMI restarts: every subscription ends with SetStatus(WBEM_STATUS_COMPLETE, WBEM_E_SHUTTING_DOWN).
void restartWmi();

} // namespace winapi::sim
