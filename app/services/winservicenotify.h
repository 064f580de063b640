#pragma once
#include "winapi/kernel.h"
#include "winapi/scm.h"

#include <memory>

// The status-change record handed to the service manager for one request; frees the name list the system
// allocated together with the record.
struct WinServiceNotify
{
    winapi::SERVICE_NOTIFYW notify;

    WinServiceNotify() = default;
    ~WinServiceNotify()
    {
        if (notify.pszServiceNames)
            winapi::LocalFree(notify.pszServiceNames);
    }
    WinServiceNotify(const WinServiceNotify&) = delete;
    WinServiceNotify& operator=(const WinServiceNotify&) = delete;

    // A zeroed record for callback and context.
    static std::unique_ptr<WinServiceNotify> make(winapi::PFN_SC_NOTIFY_CALLBACK callback, void* context)
    {
        auto record = std::make_unique<WinServiceNotify>();
        record->notify.dwVersion = winapi::SERVICE_NOTIFY_STATUS_CHANGE;
        record->notify.pfnNotifyCallback = callback;
        record->notify.pContext = context;
        return record;
    }
};
