#pragma once
#include "shell/nativewindowscaler.h"
#include "shell/subclasswnd.h"
#include "win/windynamicfunction.h"

// Follows the monitor's DPI through the window's own messages: WM_DPICHANGED when it moves to a monitor
// of another DPI, WM_GETDPISCALEDSIZE before that; the title bar's close only emits closeClicked.
class WinScaler : public NativeWindowScaler, public SubclassWnd
{
    Q_OBJECT
public:
    WinScaler(QWindow* window, QSizeF logicalSize);

    double scale() override;
    void resize(QSizeF logicalSize) override;
    winapi::LRESULT handleMessage(winapi::UINT msg, winapi::WPARAM wParam, winapi::LPARAM lParam) override;

private:
    winapi::LRESULT dpiScaledSize(winapi::WPARAM dpi, winapi::LPARAM size);
    void resizeScaled() { resizeWindow(m_logicalSize * m_scale); }

    QSizeF m_logicalSize;
    double m_scale = 1.0;
    WinDynamicFunction m_getDpiForMonitor;
    WinDynamicFunction m_adjustWindowRectExForDpi;
};
