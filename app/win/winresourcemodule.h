#pragma once
#include "win/winresourcename.h"
#include "winapi/resource.h"

#include <QString>

#include <utility>

// A module loaded only for its resources (nothing in it runs); freed with the object.
class WinResourceModule
{
public:
    // Throws SystemError when the file cannot be loaded.
    explicit WinResourceModule(const QString& file);
    ~WinResourceModule();
    WinResourceModule(const WinResourceModule&) = delete;
    WinResourceModule& operator=(const WinResourceModule&) = delete;

    winapi::HMODULE handle() const { return m_module; }

    // (first icon group, icon group at enumeration position index); either may be empty. A negative index
    // finds nothing, so only the first group comes back. Failures are logged, not thrown.
    std::pair<WinResourceName, WinResourceName> iconGroupNames(int index, const QString& pathForMessages) const;

    // The string resource; throws SystemError when it is missing.
    QString loadString(winapi::UINT id) const;

private:
    winapi::HMODULE m_module = 0;
};
