#pragma once
#include "winapi/errors.h"

#include <QByteArray>
#include <QList>
#include <QString>

// File security: who may open a file the program creates.
namespace winapi {

// Well-known accounts, as string SIDs.
constexpr char SID_LOCAL_SYSTEM[] = "S-1-5-18";
constexpr char SID_BUILTIN_ADMINISTRATORS[] = "S-1-5-32-544";

constexpr quint32 FILE_ALL_ACCESS = 0x001F01FF;

// The SID of the user the process runs as (the token's user), as a string; empty on failure (last error set).
QString GetCurrentUserSid();

// One allow entry of an access list: a trustee by string SID and the rights it gets.
struct AccessAllowed
{
    QString sid;
    quint32 mask = FILE_ALL_ACCESS;
    bool operator==(const AccessAllowed& o) const { return sid == o.sid && mask == o.mask; }
};

// CreateFileW(path, GENERIC_WRITE, no sharing, security attributes, CREATE_NEW) whose descriptor holds a
// protected access list of exactly these entries (nothing inherited from the folder), then WriteFile of
// content and CloseHandle. The file is private from its creation on: no other account can open it while it
// is being written. ERROR_FILE_EXISTS when something is already at path (it is left alone).
Status CreateFileWithAccessList(const QString& path, const QList<AccessAllowed>& access, const QByteArray& content);

} // namespace winapi
