/*
 * Measures monitor scale and window frame thickness through the Windows API, and reports display
 * changes. Callers get a scale from screenScale() first and hand it to frameMargins(), which
 * returns margins in logical units for that scale. DPI functions are looked up at run time, with
 * older calls as fallback.
 */
#include "shell/winwindowmetrics.h"

#include <QWindow>

#include <cmath>

namespace {

// The main window's logical client size, whose frame is measured.
constexpr int kClientWidth = 291;
constexpr int kClientHeight = 476;

} // namespace

double monitorScale(winapi::GetDpiForMonitorFn getDpiForMonitor, winapi::HMONITOR monitor)
{
    if (getDpiForMonitor) {
        // Preset to 96, so a call that leaves them untouched yields scale 1.0.
        winapi::UINT dpiX = 96;
        winapi::UINT dpiY = 96;
        getDpiForMonitor(monitor, winapi::MDT_EFFECTIVE_DPI, &dpiX, &dpiY);
        return dpiX / 96.0;
    }
    const winapi::HDC dc = winapi::GetDC(0);
    const int dpi = winapi::GetDeviceCaps(dc, winapi::LOGPIXELSX);
    winapi::ReleaseDC(0, dc);
    return dpi / 96.0;
}

WinWindowMetrics::WinWindowMetrics()
    : MessageWnd(true), m_adjustWindowRectExForDpi(QStringLiteral("User32.dll"), "AdjustWindowRectExForDpi"),
      m_getDpiForMonitor(QStringLiteral("shcore.dll"), "GetDpiForMonitor")
{
}

double WinWindowMetrics::screenScale(const ScreenInfo& screen)
{
    const QRect& g = screen.geometry;
    // RECT excludes its right and bottom edges, so they are position plus size; QRect::right()
    // would be one less.
    const winapi::RECT rect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
    return monitorScale(m_getDpiForMonitor.as<winapi::GetDpiForMonitorFn>(),
                        winapi::MonitorFromRect(rect, winapi::MONITOR_DEFAULTTONEAREST));
}

QMarginsF WinWindowMetrics::frameMargins(QWindow* window, double scale)
{
    // winId() would create the native window; a window without one has no frame yet.
    if (!window || !window->handle() || !(scale > 0))
        return {};
    const auto hwnd = static_cast<winapi::HWND>(window->winId());
    // Turns the scale back into a DPI, rounded to the nearest integer: 1.25 gives 120.
    const auto dpi = static_cast<winapi::UINT>(std::lround(scale * 96));
    // The adjust call grows this client rectangle to the outer window, so left and top become
    // negative by the frame thickness. At scale 1.5 a left of -12 becomes a margin of 8 logical
    // units, and a right of 303 gives (303 - 291) / 1.5 = 8.
    winapi::RECT rect{0, 0, kClientWidth, kClientHeight};
    const auto style = static_cast<quint32>(winapi::GetWindowLongW(hwnd, winapi::GWL_STYLE));
    const auto exStyle = static_cast<quint32>(winapi::GetWindowLongW(hwnd, winapi::GWL_EXSTYLE));
    if (const auto adjust = m_adjustWindowRectExForDpi.as<winapi::AdjustWindowRectExForDpiFn>())
        adjust(&rect, style, false, exStyle, dpi);
    else
        winapi::AdjustWindowRectEx(&rect, style, false, exStyle);
    return QMarginsF(-rect.left / scale, -rect.top / scale, (rect.right - kClientWidth) / scale,
                     (rect.bottom - kClientHeight) / scale);
}

winapi::LRESULT WinWindowMetrics::windowProc(winapi::UINT message, winapi::WPARAM wParam, winapi::LPARAM lParam)
{
    if (message == winapi::WM_DISPLAYCHANGE)
        emit displayChanged();
    // Passed on even after the signal, so the base class still handles the message.
    return MessageWnd::windowProc(message, wParam, lParam);
}
