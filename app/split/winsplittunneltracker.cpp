/*
 * Turns each new process into an app id and offers it to the WinAppTracker, trying the cheapest
 * and most direct match first: its own rule, then a tracked parent, then a parent that matches a
 * rule but is not yet in its group. Handles that no check took are closed at the end, so each has
 * one owner on every path.
 */
#include "split/winsplittunneltracker.h"

#include "split/winprocessinfo.h"

#include <QDebug>

WinSplitTunnelTracker::WinSplitTunnelTracker(QObject* parent) : QObject(parent)
{
    connect(&m_apps, &WinAppTracker::appIdsChanged, this, &WinSplitTunnelTracker::appIdsChanged);
}

void WinSplitTunnelTracker::onNewProcess(winapi::HANDLE process, quint32 pid, winapi::HANDLE parent,
                                         quint32 parentPid)
{
    bool processTaken = false;
    bool parentTaken = false;
    const QString path = WinProcessInfo::processImagePath(process);
    FirewallAppId id;
    if (!path.isEmpty())
        id.getAppId(nullptr, path);
    if (id.isNull()) {
        qWarning() << "Couldn't get app ID for PID" << pid << "(from parent" << parentPid << ")";
    } else {
        // The order matters: a process with its own rule joins that one rather than its parent's.
        // A check that returns false leaves the handle and id usable for the next.
        processTaken = m_apps.checkExcludeApp(process, id, pid)
            || m_apps.checkDescendant(process, id, path, pid, parentPid);
        if (!processTaken) {
            const QString parentPath = WinProcessInfo::processImagePath(parent);
            FirewallAppId parentId;
            if (!parentPath.isEmpty())
                parentId.getAppId(nullptr, parentPath);
            if (parentId.isNull())
                qWarning() << "Couldn't get app ID for parent" << parentPid << "of new process" << pid << "-" << path;
            else
                m_apps.checkParent(process, id, path, pid, parent, parentId, parentPid, &processTaken, &parentTaken);
        }
    }
    // When taken, the tracker has stored the handle or closed it already, so closing it here would
    // be a second close.
    if (!processTaken)
        winapi::CloseHandle(process);
    if (!parentTaken)
        winapi::CloseHandle(parent);
}
