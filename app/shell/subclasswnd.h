#pragma once
#include "winapi/window.h"

#include <map>

// Puts handleMessage in front of a window's procedure. The window keeps the shared procedure after this
// object is gone (messages then go straight to the previous procedure) until its WM_NCDESTROY puts the
// previous procedure back. One object at a time per window: while one lives, another for the same
// window is refused (its hwnd() is null); once it is gone, the next takes the window over.
class SubclassWnd
{
public:
    explicit SubclassWnd(winapi::HWND hwnd);
    virtual ~SubclassWnd();
    SubclassWnd(const SubclassWnd&) = delete;
    SubclassWnd& operator=(const SubclassWnd&) = delete;

    // Default: the previous procedure.
    virtual winapi::LRESULT handleMessage(winapi::UINT msg, winapi::WPARAM wParam, winapi::LPARAM lParam);

    // Null once the window is destroyed.
    winapi::HWND hwnd() const { return m_hwnd; }

private:
    struct Entry
    {
        SubclassWnd* object = nullptr;
        winapi::WNDPROC previous = nullptr;
    };
    static std::map<winapi::HWND, Entry> s_subclassedWindows;

    static winapi::LRESULT subclassWndProc(winapi::HWND hwnd, winapi::UINT msg, winapi::WPARAM wParam,
                                           winapi::LPARAM lParam);

    winapi::HWND m_hwnd = 0;
};
