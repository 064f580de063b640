#pragma once
#include "winapi/window.h"

// A hidden window whose messages go to windowProc(). A top-level one also receives the system's
// broadcasts (power events, display changes); a message-only one does not.
class MessageWnd
{
public:
    // Throws SystemError when the class cannot be registered or the window not made.
    explicit MessageWnd(bool topLevel);
    virtual ~MessageWnd();

    MessageWnd(const MessageWnd&) = delete;
    MessageWnd& operator=(const MessageWnd&) = delete;

    winapi::HWND hwnd() const { return m_hwnd; }

    // Default: DefWindowProc.
    virtual winapi::LRESULT windowProc(winapi::UINT message, winapi::WPARAM wParam, winapi::LPARAM lParam);

    static const QString className;

private:
    static winapi::LRESULT classProc(winapi::HWND hwnd, winapi::UINT message, winapi::WPARAM wParam,
                                     winapi::LPARAM lParam);

    winapi::HWND m_hwnd = 0;
};
