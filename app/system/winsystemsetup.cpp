#include "system/winsystemsetup.h"

#include "core/error.h"
#include "system/taskscheduler.h"
#include "winapi/registry.h"
#include "winapi/scm.h"

#include <QDebug>

namespace {

// One write through a key opened (and created when missing) for it alone. A failure is only logged: the
// next value is written all the same.
void writeMachineDword(const QString& keyPath, const QString& name, quint32 value, quint32 view = 0)
{
    winapi::HKEY key = nullptr;
    winapi::Status status = winapi::RegCreateKeyExW(winapi::HKEY_LOCAL_MACHINE, keyPath, winapi::REG_OPTION_NON_VOLATILE,
                                                    winapi::KEY_SET_VALUE | view, &key);
    if (status == winapi::ERROR_SUCCESS) {
        status = winapi::RegSetValueExW(key, name, winapi::REG_DWORD, winapi::regDwordData(value));
        winapi::RegCloseKey(key);
    }
    if (status != winapi::ERROR_SUCCESS)
        qWarning() << "Cannot write" << keyPath << name << SystemError(ZV_HERE, int(status));
}

} // namespace

WinSystemSetup* WinSystemSetup::instance()
{
    static WinSystemSetup setup;
    return &setup;
}

bool WinSystemSetup::queryAutostart() { return TaskScheduler::query().value_or(false); }
bool WinSystemSetup::createAutostart() { return TaskScheduler::create(); }
bool WinSystemSetup::removeAutostart() { return TaskScheduler::remove(); }

void WinSystemSetup::setServiceToAutostart(const QString& service)
{
    writeMachineDword(QStringLiteral("SYSTEM\\CurrentControlSet\\services\\%1").arg(service), QStringLiteral("Start"),
                      winapi::SERVICE_AUTO_START);
}

// The 32-bit program reaches the native key of 64-bit Windows.
void WinSystemSetup::setRasManParameter(const QString& name, int value)
{
    writeMachineDword(QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\RasMan\\Parameters"), name, quint32(value),
                      winapi::KEY_WOW64_64KEY);
}
