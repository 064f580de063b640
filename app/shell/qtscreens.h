#pragma once
#include "shell/platformscreens.h"

#include <QTimer>

class QScreen;

// The screens as the toolkit reports them. A change of a screen's work area is read at once and opens a
// quiet period; notifications within it are not read one by one, and its end reads the final state.
class QtScreens : public PlatformScreens
{
    Q_OBJECT
public:
    static constexpr int quietPeriodMs = 500;

    QtScreens();

protected:
    virtual QList<ScreenInfo> readScreens() const;
    void watchScreen(QScreen* screen);

private:
    void reread();
    void onScreenAdded(QScreen* screen);

    QTimer m_timer;
};
