/*
 * Opens a module just for its resources and reads icon group names and strings from it. The module
 * stays loaded as long as the object lives, and the constructor throws on failure, so the methods
 * can rely on a valid handle.
 */
#include "win/winresourcemodule.h"

#include "core/error.h"
#include "winapi/kernel.h"

WinResourceModule::WinResourceModule(const QString& file)
{
    // Loaded as data, the module's code is not run.
    m_module = winapi::LoadLibraryEx(file, nullptr, winapi::LOAD_LIBRARY_AS_IMAGE_RESOURCE | winapi::LOAD_LIBRARY_AS_DATAFILE);
    if (!m_module) {
        const SystemError error(ZV_HERE);
        qWarning() << "Can't load" << file << "to read icons";
        throw error;
    }
}

WinResourceModule::~WinResourceModule()
{
    winapi::FreeLibrary(m_module);
}

std::pair<WinResourceName, WinResourceName> WinResourceModule::iconGroupNames(int index, const QString& pathForMessages) const
{
    WinResourceName first;
    WinResourceName found;
    // With index 2 the callback counts 2, 1, 0 and takes the third group. A negative index never
    // reaches 0, and one past the end runs out of groups; in both cases found stays empty while
    // first names the first group, if there is one.
    int countdown = index;
    const bool complete = winapi::EnumResourceNamesEx(
        m_module, winapi::RT_GROUP_ICON(),
        [&](winapi::HMODULE, winapi::LPCWSTR, winapi::LPCWSTR name) {
            if (first.isEmpty())
                first = name;
            if (countdown == 0) {
                found = name;
                return false;
            }
            if (countdown > 0)
                --countdown;
            return true;
        },
        0, winapi::LANG_NEUTRAL);
    if (!complete) {
        const winapi::Status error = winapi::GetLastError();
        // Stopping at the wanted group also ends the enumeration early, so the user-stop code is
        // normal, as is a module without icons.
        if (error != winapi::ERROR_SUCCESS && error != winapi::ERROR_RESOURCE_TYPE_NOT_FOUND
            && error != winapi::ERROR_RESOURCE_ENUM_USER_STOP)
            qWarning() << "Couldn't enumerate icons in" << pathForMessages << "-" << SystemError(ZV_HERE, static_cast<int>(error));
    }
    return {first, found};
}

QString WinResourceModule::loadString(winapi::UINT id) const
{
    QString text;
    // A length of 0 counts as failure, so an empty string throws too.
    if (winapi::LoadString(m_module, id, &text, 0) > 0)
        return text;
    const SystemError error(ZV_HERE);
    qInfo() << "Can't load string resource" << id;
    throw error;
}
