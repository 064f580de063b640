#pragma once
#include "shell/screeninfo.h"

#include <QList>
#include <QObject>

// The list of screens in the order the toolkit lists them; screensChanged when it changes.
class PlatformScreens : public QObject
{
    Q_OBJECT
public:
    // Created on first use (as QtScreens), kept until process exit.
    static PlatformScreens* instance();

    QList<ScreenInfo> screens() const { return m_screens; }
    void updateScreens(const QList<ScreenInfo>& screens);

signals:
    void screensChanged();

protected:
    PlatformScreens() = default;

private:
    QList<ScreenInfo> m_screens;
};
