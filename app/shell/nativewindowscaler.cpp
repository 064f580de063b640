/*
 * Sizes a window one to one with its logical size, at a fixed scale of 1.
 */
#include "shell/nativewindowscaler.h"

#include <QWindow>

NativeWindowScaler::NativeWindowScaler(QWindow* window, QSizeF logicalSize) : m_window(window)
{
    resizeWindow(logicalSize);
}

double NativeWindowScaler::scale()
{
    return 1.0;
}

void NativeWindowScaler::resize(QSizeF logicalSize)
{
    resizeWindow(logicalSize);
}

void NativeWindowScaler::resizeWindow(QSizeF size)
{
    // A negative width or height makes the size invalid and leaves the window unchanged. Rounding
    // turns 100.6 x 50.2 into 101 x 50.
    if (m_window && size.isValid())
        m_window->resize(size.toSize());
}
