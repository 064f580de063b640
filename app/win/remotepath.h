#pragma once
#include <QString>

// True for a path that names another machine ("\\host\share\...", "//host/share", "\\?\UNC\host\...").
// Such paths are never opened: reading a shortcut or drawing an icon must not reach out to a file server.
bool isRemotePath(const QString& path);
