/*
 * Turns Qt's screen notifications into updateScreens calls with a freshly read list. A single-shot
 * timer marks the quiet period: while it runs, notifications are not read, and its timeout reads
 * the final state.
 */
#include "shell/qtscreens.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

QtScreens::QtScreens()
{
    m_timer.setInterval(quietPeriodMs);
    m_timer.setSingleShot(true);
    // The last change of a burst must not be lost: read once more when the quiet period ends.
    connect(&m_timer, &QTimer::timeout, this, [this] { updateScreens(readScreens()); });
    if (!qGuiApp)
        return;
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &QtScreens::onScreenAdded);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &QtScreens::reread);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &QtScreens::reread);
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        watchScreen(screen);
    // During construction this virtual call runs QtScreens::readScreens, not an override in a
    // derived class.
    if (!m_timer.isActive())
        updateScreens(readScreens());
}

QList<ScreenInfo> QtScreens::readScreens() const
{
    QList<ScreenInfo> result;
    if (!qGuiApp)
        return result;
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens)
        if (screen)
            result.append(ScreenInfo{screen == primary, screen->geometry(), screen->availableGeometry()});
    return result;
}

void QtScreens::watchScreen(QScreen* screen)
{
    // The order of these connections matters, as slots run in the order they were connected:
    // reread must find the timer still idle to read the first change at once. Each further change
    // restarts the timer, so changes at 0, 200 and 400 ms are read at 0 and 900 ms.
    connect(screen, &QScreen::availableGeometryChanged, this, &QtScreens::reread);
    connect(screen, &QScreen::availableGeometryChanged, &m_timer, qOverload<>(&QTimer::start));
}

void QtScreens::reread()
{
    if (!m_timer.isActive())
        updateScreens(readScreens());
}

void QtScreens::onScreenAdded(QScreen* screen)
{
    qInfo() << "new screen added" << screen;
    if (screen)
        watchScreen(screen);
    reread();
}
