#pragma once
#include "winapi/security.h"

#include <optional>

// Test control of file security. Included by control.h.
namespace winapi::sim {

// The access list a file was created with through CreateFileWithAccessList, while that file is still there;
// nullopt for a file made any other way. resetMachine() forgets them.
std::optional<QList<AccessAllowed>> fileAccessList(const QString& path);

// The SID GetCurrentUserSid gives.
QString currentUserSid();

} // namespace winapi::sim
