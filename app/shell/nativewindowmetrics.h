#pragma once
#include "shell/screeninfo.h"

#include <QMarginsF>
#include <QObject>

class QWindow;

// Monitor scale and window-frame thickness of the platform.
class NativeWindowMetrics : public QObject
{
    Q_OBJECT
public:
    NativeWindowMetrics() = default;

    // The scale of the monitor that shows the screen.
    virtual double screenScale(const ScreenInfo& screen);
    // The frame's left, top, right and bottom thickness in logical units at that scale.
    virtual QMarginsF frameMargins(QWindow* window, double scale);

signals:
    void displayChanged();
};
