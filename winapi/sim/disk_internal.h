#pragma once
#include "winapi/errors.h"

#include <QString>

// The machine's disk: drive paths ("C:\Windows") live under the machine folder's "disk" folder, one
// folder per drive letter, and are matched without regard to case as on Windows. Other absolute paths
// are this host's own. Simulation only.
namespace winapi::sim {

// The host path for a path of the machine; empty with *error set for a path on another machine
// (ERROR_BAD_NETPATH) or an empty one. Components are matched without regard to case; a missing one is
// kept as written.
QString hostPath(const QString& path, Status* error = nullptr);

// A path of the machine that names another machine ("\\host\share", "//host/share").
bool isRemotePath(const QString& path);

// The type of a drive letter's drive (see setDriveType).
quint32 driveType(QChar letter);

// Makes sure the system directory holds its modules (shell32.dll, WWAHost.exe).
void ensureSystemFiles();

QString systemDirectory();

} // namespace winapi::sim
