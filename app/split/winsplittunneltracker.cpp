#include "split/winsplittunneltracker.h"

#include "split/winprocessinfo.h"

#include "win/remotepath.h"

#include <QDebug>

namespace {

// An image on another machine is not opened again for its id: it could not be in the list anyway.
bool isAppIdReadable(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (isRemotePath(path)) {
        qInfo() << "Not reading the app ID of an image on another machine:" << path;
        return false;
    }
    return true;
}

} // namespace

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
    if (isAppIdReadable(path))
        id.getAppId(nullptr, path);
    if (id.isNull()) {
        qWarning() << "Couldn't get app ID for PID" << pid << "(from parent" << parentPid << ")";
    } else {
        processTaken = m_apps.checkExcludeApp(process, id, pid)
            || m_apps.checkDescendant(process, id, path, pid, parentPid);
        if (!processTaken) {
            const QString parentPath = WinProcessInfo::processImagePath(parent);
            FirewallAppId parentId;
            if (isAppIdReadable(parentPath))
                parentId.getAppId(nullptr, parentPath);
            if (parentId.isNull())
                qWarning() << "Couldn't get app ID for parent" << parentPid << "of new process" << pid << "-" << path;
            else
                m_apps.checkParent(process, id, path, pid, parent, parentId, parentPid, &processTaken, &parentTaken);
        }
    }
    if (!processTaken)
        winapi::CloseHandle(process);
    if (!parentTaken)
        winapi::CloseHandle(parent);
}
