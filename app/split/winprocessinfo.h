#pragma once
#include "winapi/event.h"

#include <QString>

#include <set>

// What the bypass trackers read about an executable or a running process.
namespace WinProcessInfo {

// The executable of the process: the Win32 path, else the device path under "\\?\GLOBALROOT"; empty
// when neither can be read.
QString processImagePath(winapi::HANDLE process);

// The identities (certificate thumbprints) of the signers of an executable whose signature verifies;
// empty for an unsigned file or one whose signature does not verify. The display names are logged.
std::set<QString> signerNames(const QString& path);

} // namespace WinProcessInfo
