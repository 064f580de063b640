#include "shell/subclasswnd.h"

#include "winapi/kernel.h"

#include <QDebug>

std::map<winapi::HWND, SubclassWnd::Entry> SubclassWnd::s_subclassedWindows;

SubclassWnd::SubclassWnd(winapi::HWND hwnd) : m_hwnd(hwnd)
{
    // Already ours: a second SetWindowLongW would make the shared procedure its own previous one.
    const auto known = s_subclassedWindows.find(hwnd);
    if (known != s_subclassedWindows.end()) {
        if (!known->second.object) {
            // The object before is gone; the window still runs the shared procedure.
            known->second.object = this;
            return;
        }
        qWarning() << "Window" << hwnd << "is already subclassed; not subclassing it again";
        m_hwnd = 0;
        return;
    }
    const qintptr previous = winapi::SetWindowLongW(hwnd, winapi::GWL_WNDPROC,
                                                    reinterpret_cast<qintptr>(&SubclassWnd::subclassWndProc));
    if (!previous) {
        // The window keeps its own procedure; nothing reaches handleMessage.
        qWarning() << "Unable to subclass window" << hwnd << "-" << winapi::GetLastError();
        m_hwnd = 0;
        return;
    }
    s_subclassedWindows[hwnd] = Entry{this, reinterpret_cast<winapi::WNDPROC>(previous)};
}

SubclassWnd::~SubclassWnd()
{
    if (!m_hwnd)
        return;
    const auto it = s_subclassedWindows.find(m_hwnd);
    if (it != s_subclassedWindows.end() && it->second.object == this)
        it->second.object = nullptr;
}

winapi::LRESULT SubclassWnd::handleMessage(winapi::UINT msg, winapi::WPARAM wParam, winapi::LPARAM lParam)
{
    const auto it = s_subclassedWindows.find(m_hwnd);
    if (it == s_subclassedWindows.end())
        return 0;
    return winapi::CallWindowProcW(it->second.previous, m_hwnd, msg, wParam, lParam);
}

winapi::LRESULT SubclassWnd::subclassWndProc(winapi::HWND hwnd, winapi::UINT msg, winapi::WPARAM wParam,
                                             winapi::LPARAM lParam)
{
    const auto it = s_subclassedWindows.find(hwnd);
    if (it == s_subclassedWindows.end())
        return 0;
    // A copy, because the previous procedure is still needed after the erase below.
    const Entry entry = it->second;
    if (msg != winapi::WM_NCDESTROY) {
        if (entry.object)
            return entry.object->handleMessage(msg, wParam, lParam);
        return winapi::CallWindowProcW(entry.previous, hwnd, msg, wParam, lParam);
    }
    winapi::SetWindowLongW(hwnd, winapi::GWL_WNDPROC, reinterpret_cast<qintptr>(entry.previous));
    s_subclassedWindows.erase(it);
    // The object may outlive its window. With a null handle its destructor no longer touches the
    // map, where the system could by then have reused the handle for another window.
    if (entry.object)
        entry.object->m_hwnd = 0;
    // The last message goes straight to the previous procedure; handleMessage does not see it.
    return winapi::CallWindowProcW(entry.previous, hwnd, winapi::WM_NCDESTROY, wParam, lParam);
}
