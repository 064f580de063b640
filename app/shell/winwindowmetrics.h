#pragma once
#include "shell/nativewindowmetrics.h"
#include "win/messagewnd.h"
#include "win/windynamicfunction.h"

#include "winapi/window.h"

// The scale of a monitor: its effective DPI when the system can tell per monitor, else the system DPI;
// divided by 96.
double monitorScale(winapi::GetDpiForMonitorFn getDpiForMonitor, winapi::HMONITOR monitor);

// Monitor scale and frame thickness on Windows; a hidden top-level window hears display changes.
class WinWindowMetrics : public NativeWindowMetrics, public MessageWnd
{
    Q_OBJECT
public:
    WinWindowMetrics();

    double screenScale(const ScreenInfo& screen) override;
    QMarginsF frameMargins(QWindow* window, double scale) override;

protected:
    winapi::LRESULT windowProc(winapi::UINT message, winapi::WPARAM wParam, winapi::LPARAM lParam) override;

private:
    WinDynamicFunction m_adjustWindowRectExForDpi;
    WinDynamicFunction m_getDpiForMonitor;
};
