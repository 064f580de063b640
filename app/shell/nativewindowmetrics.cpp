/*
 * Supplies the default metrics, a scale of 1 and a frame without thickness, whatever the
 * arguments.
 */
#include "shell/nativewindowmetrics.h"

double NativeWindowMetrics::screenScale(const ScreenInfo&)
{
    return 1.0;
}

QMarginsF NativeWindowMetrics::frameMargins(QWindow*, double)
{
    return {};
}
