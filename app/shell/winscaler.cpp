/*
 * Keeps a window's client area at its logical size times the monitor scale. The scale is measured
 * on request in scale() and afterwards updated from DPI messages, while resize() changes the
 * logical size; both end in resizeScaled(). Window messages arrive in handleMessage(), which
 * answers some itself and passes the others to SubclassWnd.
 */
#include "shell/winscaler.h"

#include "shell/winwindowmetrics.h"

#include <QDebug>
#include <QWindow>

// The caller owns the returned object.
NativeWindowScaler* createWindowScaler(QWindow* window, QSizeF logicalSize)
{
    return new WinScaler(window, logicalSize);
}

WinScaler::WinScaler(QWindow* window, QSizeF logicalSize)
    : NativeWindowScaler(window, logicalSize), SubclassWnd(window->winId()), m_logicalSize(logicalSize),
      m_getDpiForMonitor(QStringLiteral("shcore.dll"), "GetDpiForMonitor"),
      m_adjustWindowRectExForDpi(QStringLiteral("User32.dll"), "AdjustWindowRectExForDpi")
{
    // m_scale is still 1.0 here; the monitor's real scale is applied once scale() is called.
    resize(logicalSize * 1.0);
}

// More than a getter: it measures the nearest monitor again, stores the result and resizes the
// window.
double WinScaler::scale()
{
    const winapi::HMONITOR monitor = winapi::MonitorFromWindow(hwnd(), winapi::MONITOR_DEFAULTTONEAREST);
    m_scale = monitorScale(m_getDpiForMonitor.as<winapi::GetDpiForMonitorFn>(), monitor);
    resizeScaled();
    return m_scale;
}

void WinScaler::resize(QSizeF logicalSize)
{
    m_logicalSize = logicalSize;
    resizeScaled();
}

winapi::LRESULT WinScaler::handleMessage(winapi::UINT msg, winapi::WPARAM wParam, winapi::LPARAM lParam)
{
    switch (msg) {
    case winapi::WM_CLOSE:
        // Never closed by the system: the page decides (it hides the window).
        emit closeClicked();
        return 0;
    case winapi::WM_SHOWWINDOW:
        // wParam is nonzero when the window is being shown and zero when it is being hidden.
        if (wParam)
            resizeScaled();
        return SubclassWnd::handleMessage(msg, wParam, lParam);
    case winapi::WM_DPICHANGED: {
        // lParam points to the window rectangle the system suggests for the new DPI. Taking it
        // first puts the window in place; the size is then set again from the logical size.
        const auto* rect = reinterpret_cast<const winapi::RECT*>(lParam);
        const int width = rect->right - rect->left;
        const int height = rect->bottom - rect->top;
        winapi::SetWindowPos(hwnd(), 0, rect->left, rect->top, width, height,
                             winapi::SWP_NOZORDER | winapi::SWP_NOACTIVATE);
        const int dpi = winapi::LOWORD(wParam);
        // 96 DPI is scale 1.0, so 144 gives 1.5. Stored before resizeScaled(), which multiplies by
        // it.
        m_scale = dpi / 96.0;
        resizeScaled();
        emit scaleChanged(m_scale);
        qInfo() << "new dpi:" << dpi << "rect:" << rect->left << rect->top << width << height;
        return 0;
    }
    case winapi::WM_GETDPISCALEDSIZE:
        return dpiScaledSize(wParam, lParam);
    default:
        return SubclassWnd::handleMessage(msg, wParam, lParam);
    }
}

// Tells the system the outer window size wanted at the coming DPI. For a logical 200 x 200 at 144
// DPI the client is 300 x 300, and the frame for that DPI is added around it. Returning 1 makes
// the system use the size written to the output; returning 0 leaves it to its own linear scaling.
winapi::LRESULT WinScaler::dpiScaledSize(winapi::WPARAM dpi, winapi::LPARAM size)
{
    const auto adjust = m_adjustWindowRectExForDpi.as<winapi::AdjustWindowRectExForDpiFn>();
    if (!adjust) {
        qWarning() << "Could not find AdjustWindowRectExForDpi(), WM_GETDPISCALEDSIZE will have default behavior";
        return 0;
    }
    const double s = dpi / 96.0;
    const QSize client = (m_logicalSize * s).toSize();
    winapi::RECT rect{0, 0, client.width(), client.height()};
    const auto style = static_cast<quint32>(winapi::GetWindowLongW(hwnd(), winapi::GWL_STYLE));
    const auto exStyle = static_cast<quint32>(winapi::GetWindowLongW(hwnd(), winapi::GWL_EXSTYLE));
    adjust(&rect, style, false, exStyle, static_cast<winapi::UINT>(dpi));
    auto* out = reinterpret_cast<winapi::SIZE*>(size);
    out->cx = rect.right - rect.left;
    out->cy = rect.bottom - rect.top;
    qInfo() << "scaling - DPI:" << dpi << "scale:" << s;
    qInfo() << "log size:" << m_logicalSize.width() << "x" << m_logicalSize.height();
    qInfo() << "new client:" << client.width() << "x" << client.height();
    qInfo() << "new size:" << out->cx << "x" << out->cy;
    resizeScaled();
    return 1;
}
