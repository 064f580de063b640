#pragma once
#include <QString>

// True for a path that Windows would open on another machine: "\\host\share", "//host/share", the device
// forms "\\?\UNC\...", "\\.\GLOBALROOT\Device\Mup\...", "\??\UNC\...", "\Device\Mup\...",
// "\Device\LanmanRedirector\...", a "file://host/" URL, and a drive letter mapped to a share (asked of
// the system). A form it cannot place is taken as remote. Such paths are never opened: reading a shortcut,
// drawing an icon or taking an application id must not reach out to a file server, which would be offered
// the user's network credentials.
bool isRemotePath(const QString& path);
