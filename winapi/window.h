#pragma once
#include "winapi/errors.h"
#include "winapi/kernel.h"

#include <QString>

#include <functional>

// Window manager: window classes, the machine's table of top-level windows, finding them, messages and
// broadcasts, and showing another process's window.
namespace winapi {

using HWND = quintptr; // 0: no window
using UINT = quint32;
using WPARAM = quintptr;
using LPARAM = qintptr;
using LRESULT = qintptr;

using LONG_PTR = qintptr;
using ATOM = quint16;

constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SETTINGCHANGE = 0x001A;
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_POWERBROADCAST = 0x0218;
constexpr UINT WM_USER = 0x0400;
constexpr WPARAM WA_ACTIVE = 1;

// WM_POWERBROADCAST events (wParam).
constexpr WPARAM PBT_APMSUSPEND = 4;
constexpr WPARAM PBT_APMRESUMESUSPEND = 7;
constexpr WPARAM PBT_APMPOWERSTATUSCHANGE = 10;
constexpr WPARAM PBT_APMRESUMEAUTOMATIC = 18;

// Parent of a message-only window (no broadcasts, not in the window table); target of a broadcast.
constexpr HWND HWND_MESSAGE = static_cast<HWND>(-3);
constexpr HWND HWND_BROADCAST = 0xFFFF;

// Index of the pointer-sized user data every window has besides its class's extra bytes.
constexpr int GWLP_USERDATA = -21;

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

// What lParam of WM_NCCREATE and WM_CREATE points at.
struct CREATESTRUCT
{
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = 0;
    HWND hwndParent = 0;
    QString className;
    QString windowName;
};

// A window class of this process. Its procedure receives every message of its windows.
struct WNDCLASSEX
{
    quint32 style = 0;
    WindowProc lpfnWndProc;
    int cbWndExtra = 0; // bytes of extra memory per window, read and written with Get/SetWindowLongPtr
    HINSTANCE hInstance = 0;
    QString lpszClassName;
};

// Registers a class for this process; 0 with ERROR_CLASS_ALREADY_EXISTS when the name (case-insensitive)
// is taken, ERROR_INVALID_PARAMETER without a name or procedure.
ATOM RegisterClassEx(const WNDCLASSEX& windowClass);
// False with ERROR_CLASS_DOES_NOT_EXIST, or ERROR_CLASS_HAS_WINDOWS while a window of it lives.
bool UnregisterClass(const QString& className, HINSTANCE instance);

// Creates a window of a registered class on this thread. With no parent it is a top-level window, entered
// in the machine's window table (hidden unless WS_VISIBLE) and reached by broadcasts; with HWND_MESSAGE a
// message-only window. The class procedure receives WM_NCCREATE (FALSE fails the creation), WM_NCCALCSIZE and
// WM_CREATE (-1 fails it), each with lParam pointing at a CREATESTRUCT carrying param, before this returns.
// 0 on failure (last error set; ERROR_CANNOT_FIND_WND_CLASS for an unknown class).
HWND CreateWindowEx(quint32 exStyle, const QString& className, const QString& windowName, quint32 style,
                    HWND parent, HINSTANCE instance, void* param);

// The window's extra memory at a byte index (or GWLP_USERDATA). Set returns the previous value; both give 0
// with ERROR_INVALID_INDEX for an index outside the class's extra bytes, ERROR_INVALID_WINDOW_HANDLE for a
// window that is not of this process.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);

// The default handling of a message: TRUE for WM_NCCREATE, 0 for everything else.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Sends a message. To a window of this thread the procedure runs at once and its result is returned; to a
// window of another thread or process the message is queued there and 0 returned (this host does not wait).
// HWND_BROADCAST sends to every top-level window of the machine. 0 with ERROR_INVALID_WINDOW_HANDLE for an
// unknown window.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Enters a top-level window of this process in the machine's window table, so other processes can find
// it by class and title. A toolkit window (the Qt main window) is entered this way once it exists; its
// windowProc turns WM_SHOWWINDOW and WM_ACTIVATE into showing and raising the real window. Class names
// are not checked against registered classes. 0 on failure (last error set).
HWND CreateWindowEx(quint32 exStyle, const QString& className, const QString& windowName, quint32 style,
                    WindowProc windowProc);

// Removes the window from the table; only its creating thread may. A window of a registered class receives
// WM_DESTROY and WM_NCDESTROY first. False with ERROR_INVALID_WINDOW_HANDLE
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

// ---- Subclassing, monitors and DPI ----------------------------------------------------------------------
// A toolkit window (a QWindow with a native handle) is addressed by its winId(). Its original procedure
// stands for the toolkit's own: WM_CLOSE lets the close request through, everything else returns 0.
// The window receives WM_CLOSE for a close request of the user or the window manager, WM_SHOWWINDOW when
// shown or hidden, WM_GETDPISCALEDSIZE then WM_DPICHANGED when it comes onto a monitor of another DPI (or
// its monitor's DPI changes), and WM_NCDESTROY last when its native window goes away.
namespace winapi {

using HMONITOR = quintptr; // 0: none
using HDC = quintptr;
using WNDPROC = LRESULT (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_DPICHANGED = 0x02E0;
constexpr UINT WM_GETDPISCALEDSIZE = 0x02E4;

constexpr int GWL_WNDPROC = -4;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

constexpr quint32 WS_OVERLAPPED = 0x00000000u;
constexpr quint32 WS_CAPTION = 0x00C00000u; // title bar, includes WS_BORDER
constexpr quint32 WS_BORDER = 0x00800000u;
constexpr quint32 WS_SYSMENU = 0x00080000u;
constexpr quint32 WS_THICKFRAME = 0x00040000u;
constexpr quint32 WS_MINIMIZEBOX = 0x00020000u;
constexpr quint32 WS_MAXIMIZEBOX = 0x00010000u;
constexpr quint32 WS_POPUP = 0x80000000u;
constexpr quint32 WS_EX_DLGMODALFRAME = 0x00000001u;
constexpr quint32 WS_EX_TOOLWINDOW = 0x00000080u;

constexpr quint32 MONITOR_DEFAULTTONULL = 0;
constexpr quint32 MONITOR_DEFAULTTOPRIMARY = 1;
constexpr quint32 MONITOR_DEFAULTTONEAREST = 2;

constexpr int MDT_EFFECTIVE_DPI = 0;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr UINT USER_DEFAULT_SCREEN_DPI = 96;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;

struct RECT
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct SIZE
{
    int cx = 0;
    int cy = 0;
};

inline constexpr quint16 LOWORD(quintptr v) { return static_cast<quint16>(v & 0xFFFF); }
inline constexpr quint16 HIWORD(quintptr v) { return static_cast<quint16>((v >> 16) & 0xFFFF); }

// GWL_WNDPROC: the window procedure (a WNDPROC as a number); GWL_STYLE, GWL_EXSTYLE: the styles, which
// for a toolkit window follow its window flags. 0 with ERROR_INVALID_WINDOW_HANDLE for an unknown window.
qintptr GetWindowLongW(HWND hwnd, int index);
// Sets GWL_WNDPROC and returns the previous procedure; other indexes fail with ERROR_INVALID_PARAMETER.
qintptr SetWindowLongW(HWND hwnd, int index, qintptr value);
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The window's outer rectangle (frame included) in virtual-desktop pixels; for a toolkit window the
// frame is the one its styles have at its monitor's DPI. hwndInsertAfter is ignored (no z-order here).
bool SetWindowPos(HWND hwnd, HWND hwndInsertAfter, int x, int y, int cx, int cy, UINT flags);
bool GetWindowRect(HWND hwnd, RECT* rect);

// Monitors: one per screen of the toolkit (unless a test laid them out), each with its own DPI.
HMONITOR MonitorFromWindow(HWND hwnd, quint32 flags);
HMONITOR MonitorFromRect(const RECT& rect, quint32 flags);

// The screen device context; its LOGPIXELSX/LOGPIXELSY are the system DPI.
HDC GetDC(HWND hwnd);
int GetDeviceCaps(HDC hdc, int index);
int ReleaseDC(HWND hwnd, HDC hdc);

// Enlarges a client rectangle to the window rectangle for the styles, at the system DPI.
bool AdjustWindowRectEx(RECT* rect, quint32 style, bool menu, quint32 exStyle);

// Only reached through GetProcAddress: "shcore.dll" from Windows 8.1 on, "User32.dll" from Windows 10 1607.
using GetDpiForMonitorFn = HRESULT (*)(HMONITOR monitor, int dpiType, UINT* dpiX, UINT* dpiY);
using AdjustWindowRectExForDpiFn = bool (*)(RECT* rect, quint32 style, bool menu, quint32 exStyle, UINT dpi);

} // namespace winapi
