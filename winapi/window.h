#pragma once
#include "winapi/errors.h"

#include <QString>

#include <functional>

// Window manager: the machine's table of top-level windows, finding them, and showing another process's window.
namespace winapi {

using HWND = quintptr; // 0: no window
using UINT = quint32;
using WPARAM = quintptr;
using LPARAM = qintptr;
using LRESULT = qintptr;

constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr WPARAM WA_ACTIVE = 1;

constexpr quint32 WS_VISIBLE = 0x10000000u;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// Receives the messages the system sends the window, on the thread that created it.
using WindowProc = std::function<LRESULT(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)>;

// Enters a top-level window of this process in the machine's window table, so other processes can find
// it by class and title. A toolkit window (the Qt main window) is entered this way once it exists; its
// windowProc turns WM_SHOWWINDOW and WM_ACTIVATE into showing and raising the real window. Class names
// are not checked against registered classes. 0 on failure (last error set).
HWND CreateWindowEx(quint32 exStyle, const QString& className, const QString& windowName, quint32 style,
                    WindowProc windowProc);

// Removes the window from the table; only its creating thread may. False with ERROR_INVALID_WINDOW_HANDLE
// for an unknown window, ERROR_ACCESS_DENIED for another thread's.
bool DestroyWindow(HWND hwnd);

// The most recently created live top-level window whose class and title match (case-insensitive; an
// empty className or windowName matches any), hidden ones included; 0 when there is none (last error
// ERROR_SUCCESS). Entries of processes that have ended are dropped from the table.
HWND FindWindow(const QString& className, const QString& windowName);

// Shows (any command but SW_HIDE) or hides the window; it receives WM_SHOWWINDOW (wParam TRUE or FALSE,
// lParam 0). A window of this thread receives it before the call returns; one of another thread or
// process receives it queued, on its creating thread. Returns whether the window was visible before.
bool ShowWindow(HWND hwnd, int command);

// Brings the window to the foreground; it receives WM_ACTIVATE with WA_ACTIVE, delivered as for
// ShowWindow. False with ERROR_INVALID_WINDOW_HANDLE for an unknown window.
bool SetForegroundWindow(HWND hwnd);

} // namespace winapi
