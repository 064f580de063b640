/*
 * Creates a hidden window and routes its messages to a C++ object. The constructor registers the
 * shared window class on first use and passes this to CreateWindowEx; classProc() stores that
 * pointer in the window at WM_CREATE and from then on forwards messages to windowProc().
 */
#include "win/messagewnd.h"

#include "core/error.h"

const QString MessageWnd::className = QStringLiteral("wndclass_messagewnd");

namespace {

// Registered once per process; first use is on the GUI thread.
bool s_classRegistered = false;

} // namespace

MessageWnd::MessageWnd(bool topLevel)
{
    using namespace winapi;
    if (!s_classRegistered) {
        WNDCLASSEX wc;
        wc.lpfnWndProc = &MessageWnd::classProc;
        // Reserves room in each window for the object pointer, kept at offset 0.
        wc.cbWndExtra = sizeof(MessageWnd*);
        wc.hInstance = GetModuleHandle();
        wc.lpszClassName = className;
        if (!RegisterClassEx(wc))
            throw SystemError(ZV_HERE);
        // Set only after success, so a failed registration is tried again by the next object.
        s_classRegistered = true;
    }
    m_hwnd = CreateWindowEx(0, className, QString(), 0, topLevel ? 0 : HWND_MESSAGE, GetModuleHandle(), this);
    if (!m_hwnd)
        throw SystemError(ZV_HERE);
}

MessageWnd::~MessageWnd()
{
    // Messages sent while the window is destroyed reach this class's windowProc(), not an
    // override, because the derived part is already gone. The same holds for messages during
    // creation.
    if (m_hwnd)
        winapi::DestroyWindow(m_hwnd);
}

winapi::LRESULT MessageWnd::windowProc(winapi::UINT message, winapi::WPARAM wParam, winapi::LPARAM lParam)
{
    return winapi::DefWindowProc(m_hwnd, message, wParam, lParam);
}

winapi::LRESULT MessageWnd::classProc(winapi::HWND hwnd, winapi::UINT message, winapi::WPARAM wParam,
                                      winapi::LPARAM lParam)
{
    using namespace winapi;
    // The object is not stored before WM_CREATE.
    if (message == WM_NCCREATE || message == WM_NCCALCSIZE)
        return DefWindowProc(hwnd, message, wParam, lParam);
    if (message == WM_CREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<MessageWnd*>(GetWindowLongPtr(hwnd, 0));
    // Without a stored pointer there is no object to call, so the default handling applies.
    if (!self)
        return DefWindowProc(hwnd, message, wParam, lParam);
    if (!self->m_hwnd)
        self->m_hwnd = hwnd; // messages sent during creation already know their window
    return self->windowProc(message, wParam, lParam);
}
