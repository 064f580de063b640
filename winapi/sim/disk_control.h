#pragma once
#include "winapi/errors.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Test control of the machine's disk: shell links, modules and localized names as small files.
// Included by control.h. Every path may be a drive path ("C:\Users\...") or a host path.
namespace winapi::sim {

// The host path of a path of the machine (see GetLongPathName), for writing fixtures with Qt.
QString diskPath(const QString& path);

// The two Start-menu program folders as SHGetKnownFolderPath gives them (host paths on this machine).
QString commonProgramsFolder();
QString userProgramsFolder();

struct SimShellLink
{
    QString target;      // may hold %VARIABLES%
    bool shellItem = false; // points to a shell item that is not a file (the target is ignored)
    QString arguments;
    QString iconPath;    // stored as written (not expanded)
    int iconIndex = 0;
};
// Writes a shell link file (parent folders are made).
void writeShellLink(const QString& path, const SimShellLink& link);

struct SimIconImage
{
    int size = 32;
    QColor color;
};
struct SimIconGroup
{
    QString name;    // a named group; empty: numbered by id
    quint16 id = 1;
    QList<SimIconImage> images;
};
struct SimModule
{
    QList<SimIconGroup> iconGroups;
    QMap<quint32, QString> strings;
};
// Writes a module file (an .exe or .dll with these resources; parent folders are made).
void writeModule(const QString& path, const SimModule& module);

// Records a localized name in the desktop.ini of `folder` (UTF-16 with a byte-order mark, as the shell
// writes it): for the folder itself when fileName is empty, else for that file in it. resource is the
// value as stored, e.g. "@%SystemRoot%\system32\shell32.dll,-21787".
void writeLocalizedName(const QString& folder, const QString& fileName, const QString& resource);

// The colour of shell32.dll's icon group at an enumeration position (the system has 20).
QColor systemIconColor(int position);
// The ids of shell32.dll's string resources the system keeps for the Start-menu folders.
constexpr quint32 kAccessoriesNameId = 21761;
constexpr quint32 kSystemToolsNameId = 21788;

// The type GetDriveType gives for a drive letter (DRIVE_REMOTE: a letter mapped to a share, whose paths
// are on another machine). Unset: C and every drive with a folder on the machine's disk are fixed, others
// do not exist. resetMachine() clears it.
void setDriveType(QChar letter, quint32 type);
// Every path on another machine that a facade call of this process was asked to open, oldest first
// (resetMachine() clears it). The call then fails with ERROR_BAD_NETPATH.
QStringList networkPathOpens();

// Each IPersistFile::Load of a shell link first waits this long (0: no wait).
void setShellLinkLoadDelay(int ms);

// Icon handles not yet destroyed, modules not yet freed (this process).
int liveIconCount();
int loadedModuleCount();

} // namespace winapi::sim
