#pragma once
#include "core/error.h"
#include "winapi/scm.h"

#include <QString>

// Owner of a service or manager handle: closes a non-null handle when released or destroyed.
class ServiceHandle
{
public:
    ServiceHandle() = default;
    explicit ServiceHandle(winapi::SC_HANDLE handle) : m_handle(handle) {}
    ~ServiceHandle() { release(); }
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;

    winapi::SC_HANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

    void reset(winapi::SC_HANDLE handle = nullptr)
    {
        release();
        m_handle = handle;
    }
    void release()
    {
        if (m_handle)
            winapi::CloseServiceHandle(m_handle);
        m_handle = nullptr;
    }

    // "<code> <system text>", the way service failures are logged.
    static QString errorText(winapi::Status code)
    {
        return QStringLiteral("%1 %2").arg(errorCodeText(int(code)), systemMessageText(int(code)));
    }

private:
    winapi::SC_HANDLE m_handle = nullptr;
};
