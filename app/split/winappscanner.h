#pragma once
#include "split/appscanner.h"
#include "split/runningworkerthread.h"

#include <QString>
#include <QStringList>

#include <memory>

// Lists the applications of the Start menu (all users, then the current user), one shortcut per
// executable, on a worker thread of its own with COM initialised there.
class WinAppScanner : public AppScanner
{
    Q_OBJECT
public:
    WinAppScanner();
    ~WinAppScanner() override;

    void scan() override;

private:
    // Lets the worker hand a result over only while the scanner exists.
    struct Receiver;
    std::shared_ptr<Receiver> m_receiver;
    RunningWorkerThread m_worker;
};

// The display name of an executable or shortcut path.
QString appNameFromPath(const QString& path);
// The shell's localized name of a file or folder; empty when it has none.
QString localizedName(const QString& path);
// The display names of the folders between root and the shortcut, outermost first.
QStringList folderChain(const QString& root, const QString& linkPath);
// The long form of an existing path with backslashes; empty (logged) when it cannot be had.
QString canonicalPath(const QString& path);
// Whether a canonical shortcut target is offered: an executable outside the program's own directory.
bool isOfferedTarget(const QString& target, const QString& ownDirectory);
// The web-application host ("...\WWAHost.exe"); empty when the system directory is unknown.
QString webHostPath();
QString webHostName();
