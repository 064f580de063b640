/*
 * Keeps the last known list of screens and signals when a newly supplied list differs from it. The
 * shared instance is a QtScreens, which passes its own readings to updateScreens.
 */
#include "shell/platformscreens.h"

#include "shell/qtscreens.h"

#include <QDebug>

namespace {

void logScreens(const QList<ScreenInfo>& screens)
{
    for (int i = 0; i < screens.size(); ++i) {
        const ScreenInfo& s = screens[i];
        if (s.primary)
            qInfo() << "-" << i << s.geometry << s.availableGeometry << "(primary)";
        else
            qInfo() << "-" << i << s.geometry << s.availableGeometry;
    }
}

} // namespace

PlatformScreens* PlatformScreens::instance()
{
    static QtScreens screens;
    return &screens;
}

void PlatformScreens::updateScreens(const QList<ScreenInfo>& screens)
{
    qInfo() << "Updating screens due to notification";
    // The order counts: the same screens listed differently are a change.
    if (screens == m_screens) {
        qInfo() << "Screens did not change (have" << m_screens.size() << "screens)";
        return;
    }
    qInfo().nospace() << "Screens changed from (" << m_screens.size() << "):";
    logScreens(m_screens);
    qInfo().nospace() << "to (" << screens.size() << "):";
    logScreens(screens);
    // Stored before the signal, so that a slot calling screens() gets the new list.
    m_screens = screens;
    emit screensChanged();
}
